/*
 * Writes and plays the camera track of a demo and turns the operator's controls into a view. When
 * recording, recordFrames takes currentSample, smooths it over a short history and encodes it to
 * the write stream. When playing, fillBuffer keeps a window of upcoming samples, and
 * getViewTransform blends the first two. Without a track, handleInput changes the follow and orbit
 * state, from which getViewTransform builds the view. Both paths leave their result in m_view,
 * which recording and the switch to the free camera read back, so a view must be built or set
 * before either has a meaningful position.
 */
#include "Game/Demo/DemoCamera.h"

#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoHost.h"
#include "IO/Console/IConsole.h"
#include "IO/File/Stream.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace game {

namespace {

// This is a length of 100000 units squared, so the check in readCameraSample needs no square root.
constexpr float kPositionLimitSquared = 1e10f;
// follow wraps its search at this count, so candidate indices run from 0 to 255.
constexpr int kPlayerSlots = 256;

// The time scales of the weapon-select keys 1 to 9, in percent.
constexpr int kTimeScales[9] = {0, 100, 5, 25, 50, 75, 150, 300, 1000};

// Latch slots of the watched buttons.
enum Latch { LToggleMode, LAltFire, LAction, LReload, LWeapon1 };

// Looks the variable up by name on each call, so steering follows a changed value from the next
// control frame on.
float varFloat(const char* name, float defaultValue)
{
    return *core::Vars::getFloat(name, defaultValue);
}

int varInt(const char* name, int defaultValue)
{
    return *core::Vars::getInt(name, defaultValue);
}

// Writes the lowest byte first whatever the machine's byte order and moves the caller's pointer on
// by four: 0x01020304 becomes 04 03 02 01. The shifts run on the unsigned copy, so negative values
// keep their bit pattern.
void putInt(std::uint8_t*& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<std::uint8_t>(v >> shift);
}

void putFloat(std::uint8_t*& out, float value)
{
    // The float's bits are copied unchanged into an integer, so readFloat restores exactly the
    // same value.
    std::int32_t bits;
    std::memcpy(&bits, &value, 4);
    putInt(out, bits);
}

// A short read counts as failure, so a sample cut off at the end of the stream is rejected instead
// of being half used.
bool readBytes(io::IStreamBase& stream, void* out, std::uint32_t n)
{
    return stream.read(out, n) == n;
}

bool readInt(io::IStreamBase& stream, std::int32_t& value)
{
    std::uint8_t b[4];
    if (!readBytes(stream, b, 4))
        return false;
    // Each byte is widened to unsigned before its shift, because shifting a promoted signed int
    // into the top bit could overflow.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool readFloat(io::IStreamBase& stream, float& value)
{
    std::int32_t bits;
    if (!readInt(stream, bits))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

// fmod keeps the sign, so 370 becomes 10 and -370 becomes -10. Both still name the same direction.
float wrapDegrees(float degrees)
{
    return std::fmod(degrees, 360.0f);
}

// The view transform of a sample's rotation and position.
math::Mat4 transformOf(const math::Quat& rotation, const math::Vec3& position)
{
    math::Mat4 m;
    rotation.toMatrix(m);
    m.setTranslation(position);
    return m;
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

// The defaults of the variables read further down are repeated at those reads, so a changed
// default has to be changed in both places.
void declareDemoCameraVars()
{
    core::Vars::getFloat("demo-slomo-cam", 0.0f);
    core::Vars::getFloat("demo-fspeed", 100.0f);
    core::Vars::getInt("demo-cam-offset", 1);
    core::Vars::getFloat("demo-cam-offset-speed", 1.0f);
    core::Vars::getFloat("demo-cam-offset-min", 0.2f);
    core::Vars::getFloat("demo-cam-offset-slow", 0.8f);
    core::Vars::getFloat("demo-cam-mouse-wheel-scale", 0.85f);
    core::Vars::getInt("demo-cam-360-capture", 0);
    core::Vars::getFloat("demo-cam-360-capture-move", 0.0f);
    core::Vars::getFloat("demo-cam-fixed-interpolate", 0.02f);
    core::Vars::getFloat("demo-cam-interpolate-keys", 0.5f);
    core::Vars::getFloat("demo-cam-interpolate-Mouse", 0.5f);
    core::Vars::getInt("demo-cam-force-write-freecam", 0);
}

// The output buffer must hold kMaxSampleBytes. An attached sample takes 10 + 4 + 1 + 20 = 35
// bytes, a free one 10 + 28 = 38. The field order and the choice between the two forms must match
// readCameraSample, since the samples carry no length and one mismatch would shift everything
// after it.
int encodeCameraSample(const DemoCameraFrame& frame, bool forcedFree, std::uint8_t* out)
{
    std::uint8_t* p = out;
    const bool attached = frame.m_attached == 1;
    putInt(p, static_cast<std::int32_t>(frame.m_tick));
    putInt(p, attached ? 1 : 0);
    *p++ = frame.m_freeCamera ? 1 : 0;
    *p++ = forcedFree ? 1 : 0;
    // This is the same test the reader makes from the flags. An attached sample in free view
    // therefore takes the second form, although its attached field still says 1.
    if (attached && !frame.m_freeCamera && !forcedFree) {
        putInt(p, frame.m_playerIndex);
        *p++ = frame.m_viewMode ? 1 : 0;
        for (float v : {frame.m_yaw, frame.m_pitch, frame.m_distance, frame.m_offsetX, frame.m_offsetY})
            putFloat(p, v);
    } else {
        for (float v : {frame.m_rotation.x, frame.m_rotation.y, frame.m_rotation.z, frame.m_rotation.w})
            putFloat(p, v);
        for (float v : {frame.m_position.x, frame.m_position.y, frame.m_position.z})
            putFloat(p, v);
    }
    return static_cast<int>(p - out);
}

bool readCameraSample(io::IStreamBase& stream, DemoCameraFrame& frame)
{
    // The reset matters because only one of the two forms is read; the fields of the other keep
    // their defaults instead of values from an earlier sample.
    frame = DemoCameraFrame();
    std::int32_t tick = 0;
    std::int32_t attached = 0;
    std::uint8_t flags[2];
    if (!readInt(stream, tick) || !readInt(stream, attached) || !readBytes(stream, flags, 2))
        return false;
    frame.m_tick = tick;
    frame.m_freeCamera = flags[0] != 0;
    const bool forcedFree = flags[1] != 0;
    // A forced-free sample was written with rotation and position even if its attached field is 1,
    // so clearing the flag here picks the right form and makes playback use the free view.
    frame.m_attached = attached == 1 && !forcedFree ? 1 : 0;
    if (frame.m_attached && !frame.m_freeCamera) {
        std::uint8_t viewMode;
        if (!readInt(stream, frame.m_playerIndex) || !readBytes(stream, &viewMode, 1))
            return false;
        frame.m_viewMode = viewMode != 0;
        for (float* v : {&frame.m_yaw, &frame.m_pitch, &frame.m_distance, &frame.m_offsetX, &frame.m_offsetY})
            if (!readFloat(stream, *v))
                return false;
        return true;
    }
    for (float* v : {&frame.m_rotation.x, &frame.m_rotation.y, &frame.m_rotation.z, &frame.m_rotation.w})
        if (!readFloat(stream, *v))
            return false;
    for (float* v : {&frame.m_position.x, &frame.m_position.y, &frame.m_position.z})
        if (!readFloat(stream, *v))
            return false;
    // The negated comparison also catches NaN, which compares false with everything. Such a
    // position becomes the default vector, but the sample still counts as read, so the stream
    // stays aligned.
    if (!(frame.m_position.lengthSquared() <= kPositionLimitSquared)) // NaN too
        frame.m_position = math::Vec3();
    return true;
}

// The demo is kept by reference and has to outlive the camera. The scene may be null, which the
// methods check before using it.
DemoCamera::DemoCamera(Demo& demo, IDemoCameraScene* scene) : m_demo(demo), m_scene(scene) {}

DemoCamera::~DemoCamera()
{
    if (m_scene)
        m_scene->releaseFreeCamera();
}

// --- recording --------------------------------------------------------------------

DemoCameraFrame DemoCamera::currentSample()
{
    // The default sample is unattached, so the early returns below are written in the rotation and
    // position form.
    DemoCameraFrame frame;
    frame.m_tick = core::getTick();
    math::Mat4 view;
    const auto local = m_scene ? m_scene->getLocalPlayerView(m_seat, view) : IDemoCameraScene::LocalView::None;
    switch (local) {
    case IDemoCameraScene::LocalView::NoObject:
        frame.m_position = math::Vec3(0.0f, 100.0f, 0.0f);
        return frame;
    case IDemoCameraScene::LocalView::NoCamera:
        return frame;
    case IDemoCameraScene::LocalView::Camera:
        frame.m_rotation.fromMatrix(view);
        frame.m_position = view.getTranslation();
        return frame;
    case IDemoCameraScene::LocalView::None:
        break;
    }
    // With no local player view to record, the sample describes the operator's own camera. It
    // carries both the orbit values and the last built view, and encodeCameraSample picks which of
    // them reaches the file.
    frame.m_freeCamera = m_freeView;
    frame.m_playerIndex = m_scene && m_scene->playerExists(m_playerIndex) ? m_playerIndex : -1;
    frame.m_yaw = m_yaw;
    frame.m_pitch = m_pitch;
    frame.m_viewMode = m_viewMode != 0;
    frame.m_distance = m_distance;
    frame.m_offsetX = m_offsetX;
    frame.m_offsetY = m_offsetY;
    frame.m_attached = m_following ? 1 : 0;
    frame.m_rotation.fromMatrix(m_view);
    frame.m_position = m_view.getTranslation();
    return frame;
}

void DemoCamera::recordFrames(int count)
{
    // A demo being played contributes no samples until it is synced, and the return comes before
    // the history is touched, so no earlier view is mixed into the first samples.
    if (m_demo.isPlaying() && !m_demo.isSynced())
        return;
    if (count <= 0 || !m_writeStream)
        return;
    DemoCameraFrame sample = currentSample();

    // Four samples of history smooth the track; the first sample fills it.
    if (m_historyCount == 0) {
        // Filling all four entries with the first sample makes the first average equal that
        // sample, instead of pulling it towards the default position.
        for (DemoCameraFrame& h : m_history)
            h = sample;
        m_historyCount = kBufferSize;
    } else {
        for (int i = 0; i + 1 < kBufferSize; ++i)
            m_history[i] = m_history[i + 1];
        m_history[kBufferSize - 1] = sample;
    }
    // The plain mean trails a moving camera: positions 0, 1, 2, 3 along an axis give 1.5. The
    // history advances once per call, not once per written tick.
    math::Vec3 mean;
    for (const DemoCameraFrame& h : m_history) {
        mean.x += h.m_position.x;
        mean.y += h.m_position.y;
        mean.z += h.m_position.z;
    }
    sample.m_position = math::Vec3(mean.x / kBufferSize, mean.y / kBufferSize, mean.z / kBufferSize);
    math::Quat rotation;
    // Each step goes halfway to the next newer rotation, so the newest one counts for about a
    // half, the one before for a quarter and the two oldest for an eighth each.
    rotation.slerp(m_history[0].m_rotation, m_history[1].m_rotation, 0.5f);
    rotation.slerp(rotation, m_history[2].m_rotation, 0.5f);
    rotation.slerp(rotation, m_history[3].m_rotation, 0.5f);
    sample.m_rotation = rotation;

    const bool forcedFree = varInt("demo-cam-force-write-freecam", 0) > 0;
    std::uint8_t bytes[kMaxSampleBytes];
    // The same smoothed view is written for each tick: a count of 3 at tick 100 gives samples 100,
    // 101 and 102.
    for (int i = 0; i < count; ++i) {
        // The tick is 64-bit here, so the comparison works before encodeCameraSample narrows it to
        // the file's field.
        if (sample.m_tick > INT32_MAX) {
            // The file keeps 32-bit ticks: a clock beyond them ends the track.
            if (!m_tickRangeReported) {
                m_tickRangeReported = true;
                QV_LOG << "Camera track of '" << m_demo.getSettings().m_cameraFile << "' ends at tick " << INT32_MAX
                       << ": later ticks do not fit the file";
            }
            return;
        }
        const int n = encodeCameraSample(sample, forcedFree, bytes);
        if (m_writeStream->write(bytes, static_cast<std::uint32_t>(n)) != static_cast<std::uint32_t>(n))
            return;
        ++sample.m_tick;
    }
}

// --- playing the track ------------------------------------------------------------

bool DemoCamera::fillBuffer()
{
    // With nothing left to read, the buffer stays as it is, past samples included. If it was full,
    // getViewTransform can go on showing the last part of the track.
    if (!m_readStream || m_readStream->getAvailableBytes() == 0) {
        m_trackEnded = true;
        return false;
    }
    const std::int64_t now = core::getTick();
    int kept = 0;
    // Moves the samples that are still due to the front in their order, so m_buffer[0] is the
    // earliest one not yet past.
    for (int i = 0; i < m_buffered; ++i)
        if (m_buffer[i].m_tick >= now)
            m_buffer[kept++] = m_buffer[i];
    m_buffered = kept;
    while (m_buffered < kBufferSize) {
        DemoCameraFrame sample;
        if (!readCameraSample(*m_readStream, sample)) {
            m_trackEnded = true;
            return false;
        }
        // The shift is fixed once, from the first sample read. Unsynced, a track starting at tick
        // 500 and played from tick 2000 gets an offset of 1500 and begins at once; synced, the
        // offset stays 0 and the recorded ticks count as they are.
        if (!m_timeOffsetKnown) {
            m_timeOffsetKnown = true;
            if (!m_demo.getSettings().m_syncCameraAndDemo)
                m_timeOffset = now - sample.m_tick;
        }
        sample.m_tick += m_timeOffset;
        if (sample.m_tick < now)
            continue; // still in the past: read the next one
        m_buffer[m_buffered++] = sample;
    }
    return true;
}

// Places the eye at the given distance from a pivot on the player's object and looks back at the
// pivot. It fails, leaving view untouched, when there is no scene or the object has no transform.
bool DemoCamera::orbitView(int playerIndex, int viewMode, float yaw, float pitch, float distance, float offsetX,
                           float offsetY, math::Mat4& view)
{
    math::Mat4 world;
    if (!m_scene || !m_scene->getPlayerObjectTransform(playerIndex, world))
        return false;
    math::Mat4 turn;
    // Yaw is wrapped only here, after any blending. Blending 350 and 370 halfway gives 360,
    // whereas wrapping first would blend 350 and 10 to 180 and swing the view round.
    turn.setRotationDegrees(wrapDegrees(yaw), wrapDegrees(pitch), 0.0f);
    math::Vec3 offset;
    turn.rotateVector(math::Vec3(0.0f, 0.0f, -distance), offset);
    const math::Vec3 up = world.getRow(1);
    const math::Vec3 side = world.getRow(0);
    math::Vec3 pivot = world.getTranslation();
    // Note the axes: offsetX shifts the pivot along row 1 of the object's matrix and offsetY along
    // row 0.
    pivot = math::Vec3(pivot.x + up.x * offsetX + side.x * offsetY, pivot.y + up.y * offsetX + side.y * offsetY,
                       pivot.z + up.z * offsetX + side.z * offsetY);
    // In view mode 1 the offset also turns with the object, so the camera keeps its place relative
    // to it. In mode 0 the yaw and pitch are relative to the world axes.
    if (viewMode == 1)
        world.rotateVectorInPlace(offset);
    const math::Vec3 eye(pivot.x + offset.x, pivot.y + offset.y, pivot.z + offset.z);
    view.setLookAt(eye, pivot, math::Vec3(0.0f, 1.0f, 0.0f));
    // The translation must hold the eye itself, because currentSample reads it back as the camera
    // position.
    view.setTranslation(eye);
    return true;
}

bool DemoCamera::getViewTransform(math::Mat4& view, float& zoom, int seat, float blend)
{
    zoom = 1.0f;
    if (m_playing) {
        // A failed refill is fatal only when the window is short; four samples left from an
        // earlier call still give a view.
        if (!fillBuffer() && m_buffered < kBufferSize)
            return false;
        const DemoCameraFrame& a = m_buffer[0];
        const DemoCameraFrame& b = m_buffer[1];
        // The first sample alone decides the kind of view, and below also the player and view
        // mode, since these cannot be blended.
        if (a.m_freeCamera || !a.m_attached) {
            math::Vec3 position;
            position.lerp(a.m_position, b.m_position, blend);
            math::Quat rotation;
            rotation.slerp(a.m_rotation, b.m_rotation, blend);
            rotation.normalize();
            view = transformOf(rotation, position);
        } else if (!orbitView(a.m_playerIndex, a.m_viewMode ? 1 : 0, lerp(a.m_yaw, b.m_yaw, blend),
                              lerp(a.m_pitch, b.m_pitch, blend), lerp(a.m_distance, b.m_distance, blend),
                              lerp(a.m_offsetX, b.m_offsetX, blend), lerp(a.m_offsetY, b.m_offsetY, blend), view)) {
            return false;
        }
        m_view = view;
        return true;
    }
    // Holding the free view overrides following without clearing it, so the orbit returns when the
    // free view ends.
    if (m_freeView || !m_following) {
        if (!m_scene || !m_scene->getFreeCameraView(seat, view))
            return false;
    } else if (!orbitView(m_playerIndex, m_viewMode, m_yaw, m_pitch, m_distance, m_offsetX, m_offsetY, view)) {
        return false;
    }
    // Stored only on success, so after a failure m_view still holds the last good view.
    m_view = view;
    return true;
}

// --- operator controls ------------------------------------------------------------

bool DemoCamera::pressed(int action, const io::PlayerInputFrame& frame)
{
    int slot;
    switch (action) {
    case io::PIToggleCameraMode: slot = LToggleMode; break;
    case io::PIAltFire: slot = LAltFire; break;
    case io::PIAction: slot = LAction; break;
    case io::PIReload: slot = LReload; break;
    // The nine weapon-select actions take slots 4 to 12, which fit the 16 bytes of m_latch.
    default: slot = LWeapon1 + (action - io::PIWeaponSelect1); break;
    }
    const bool down = frame.values[action] > 0.5f;
    const bool wasDown = m_latch[slot] != 0;
    m_latch[slot] = down ? 1 : 0;
    return down && !wasDown;
}

void DemoCamera::stopFollowing()
{
    m_following = false;
    // The free camera takes over from the last built view, so the picture does not jump when
    // following stops.
    if (m_scene)
        m_scene->setFreeCameraTransform(m_view);
}

void DemoCamera::follow(int direction)
{
    if (m_scene) {
        int index = m_playerIndex;
        // The search begins beside the current player and reaches that player last, so when no one
        // else can be followed the choice stays the same.
        for (int step = 0; step < kPlayerSlots; ++step) {
            // The second modulo handles negative results: from 0 going back, -1 % 256 is -1, and
            // adding 256 gives 255.
            index = ((index + direction) % kPlayerSlots + kPlayerSlots) % kPlayerSlots;
            if (m_scene->canFollowPlayer(index)) {
                m_playerIndex = index;
                m_following = true;
                return;
            }
        }
    }
    stopFollowing();
}

void DemoCamera::followNext()
{
    follow(1);
}

void DemoCamera::followPrevious()
{
    follow(-1);
}

void DemoCamera::toggleFollow()
{
    if (m_following) {
        stopFollowing();
        return;
    }
    // stopFollowing leaves the player index alone, so toggling twice returns to the same player if
    // they can still be followed.
    if (m_scene && m_scene->canFollowPlayer(m_playerIndex))
        m_following = true;
    else
        followNext();
}

void DemoCamera::steerOrbit(const io::PlayerInputFrame& frame, float step)
{
    if (varInt("demo-cam-360-capture", 0) != 0) {
        const float move = varFloat("demo-cam-360-capture-move", 0.0f);
        if (move != 0.0f) {
            m_yaw += move;
            // The move is reset once applied, so each value set turns the view a single time. In
            // this mode the other steering inputs are ignored.
            core::Vars::assign("demo-cam-360-capture-move", "0");
        }
        return;
    }
    const float mouse = varFloat("demo-cam-interpolate-Mouse", 0.5f);
    const float keys = varFloat("demo-cam-interpolate-keys", 0.5f);
    const float inputs[6] = {frame.values[io::PIMouseLookX], frame.values[io::PIMouseLookY],
                             -frame.values[io::PIThrottle],  frame.values[io::PIYaw],
                             frame.values[io::PILie],        frame.values[io::PICrouch]};
    // Each call closes a fixed share of the gap to the input. With 0.5, a key held at 1 gives 0.5,
    // 0.75, 0.875; a share of 1 switches smoothing off.
    for (int i = 0; i < 6; ++i)
        m_smoothed[i] += (inputs[i] - m_smoothed[i]) * (i < 2 ? mouse : keys);

    const float speed = varFloat("demo-cam-offset-speed", 1.0f);
    const float sprint = frame.values[io::PISprint];
    // Sprint slows only the change of distance: fully held with the default 0.8, it leaves 0.2 of
    // the speed. Throttle was negated above, so positive throttle moves the camera closer.
    m_distance += (1.0f - sprint * varFloat("demo-cam-offset-slow", 0.8f)) * speed * m_smoothed[2] * step;
    const float turnSpeed = varFloat("demo-fspeed", 100.0f);
    m_pitch += step * m_smoothed[1] * turnSpeed;
    m_yaw += step * m_smoothed[0] * turnSpeed;
    m_offsetY += step * speed * m_smoothed[3];
    m_offsetX += step * (m_smoothed[4] - m_smoothed[5]) * speed;

    m_offsetX = std::clamp(m_offsetX, -10.0f, 10.0f);
    m_offsetY = std::clamp(m_offsetY, -10.0f, 10.0f);
    const float minimum = varFloat("demo-cam-offset-min", 0.2f);
    // std::clamp needs its lower bound no greater than the upper, so the upper bound rises with a
    // minimum set above 1000.
    m_distance = std::clamp(m_distance, minimum, std::max(minimum, 1000.0f));
    // Stopping short of 90 degrees keeps the line of sight in view mode 0 from running parallel to
    // the fixed up vector orbitView passes to setLookAt.
    m_pitch = std::clamp(m_pitch, -89.0f, 89.0f);

    const float wheel = varFloat("demo-cam-mouse-wheel-scale", 0.85f);
    // The wheel scales the distance, so a step is finer close up: 2.0 becomes 1.7 with 0.85, and
    // the opposite step divides back to 2.0. The zero test avoids a division by zero.
    if (frame.values[io::PINextItem] != 0.0f)
        m_distance *= wheel;
    else if (frame.values[io::PIPrevItem] != 0.0f && wheel != 0.0f)
        m_distance /= wheel;
}

void DemoCamera::handleInput(const io::PlayerInputFrame& frame, float step)
{
    // The free camera must exist before anything below places or moves it.
    if (!m_scene || !m_scene->ensureFreeCamera())
        return;
    // The first control frame only sets up. When a camera track is to be recorded and none is
    // playing, time stands still until a weapon-select key chooses a scale.
    if (!m_started) {
        m_started = true;
        if (m_demo.isCameraRecording() && !m_playing)
            m_scene->setTimeScale(0);
        return;
    }
    if (pressed(io::PIToggleCameraMode, frame))
        m_viewMode = m_viewMode ? 0 : 1;
    if (pressed(io::PIAltFire, frame))
        toggleFollow();
    const bool fire = frame.values[io::PIFire] != 0.0f;
    // Only the frame on which fire goes down places the free camera; repeating this while it is
    // held would keep resetting its movement. m_freeView still holds the previous frame's state
    // here, so it must be updated afterwards.
    if (fire && !m_freeView)
        m_scene->setFreeCameraTransform(m_view);
    m_freeView = fire;
    if (pressed(io::PIAction, frame)) {
        if (frame.values[io::PISprint] > 0.5f)
            followPrevious();
        else
            followNext();
    }
    if (pressed(io::PIReload, frame)) {
        if (m_demo.isCameraRecording())
            m_demo.closeStreams();
        if (io::g_mainConsole) {
            std::string output;
            io::g_mainConsole->execute("renderer.stopRenderMovie\n", output, false, false, false, false, false);
        }
    }
    for (int i = 0; i < 9; ++i)
        if (pressed(io::PIWeaponSelect1 + i, frame))
            m_scene->setTimeScale(kTimeScales[i]);
    // Runs after the buttons, so a change of mode or player made in this frame already decides
    // which camera the movement steers.
    if (m_freeView || !m_following)
        m_scene->updateFreeCamera(frame, step);
    else
        steerOrbit(frame, step);
}

} // namespace game
