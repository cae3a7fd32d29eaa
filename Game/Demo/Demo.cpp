/*
 * Records network packets into a compressed demo file and plays them back, with an optional camera
 * track in a second file. The constructor opens the streams that the settings ask for and sets
 * m_ok by whether that worked. After a header the demo is a row of records, each with a tick, a
 * size and the payload; a record with the marker tick carries a plain value in place of the size
 * and has no payload. In playback readPacket is called repeatedly with the current tick and holds
 * a block back until its tick has come. close ends both streams and frees the header, the buffer
 * and the camera.
 */
#include "Game/Demo/Demo.h"

#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Game/Demo/DemoCamera.h"
#include "Game/Demo/DemoHost.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/CompressedStream.h"

#include <cstring>
#include <ctime>
#include <new>

namespace game {

namespace {

const char* const kRecordCameraScript = "Settings/demo-recordcam.con";
const char* const kPlayCameraScript = "Settings/demo-playcam.con";

// Writes the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0. The
// unsigned copy keeps the shifts well defined for negative values.
void putInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Reverses putInt32, starting from the highest byte; bytes must hold at least four.
std::int32_t getInt32(const std::uint8_t* bytes)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return static_cast<std::int32_t>(v);
}

// Opens a file through the file manager inside a compressed stream of the
// given mode; the compressed stream holds the only reference to the file.
net::CompressedStream* openCompressed(const std::string& path, io::FileOpenMode mode, io::FileAccess access,
                                      int compressedMode)
{
    if (!io::g_fileManager || path.empty())
        return nullptr;
    io::IStream* file = io::g_fileManager->open(path, mode, access, 0);
    if (!file)
        return nullptr;
    auto* stream = new net::CompressedStream(file, compressedMode);
    // Released only now that the compressed stream holds the file; any earlier, the file would be
    // gone before it was used.
    file->release();
    const bool ready = compressedMode == net::CompressedStream::kModeRead ? stream->canRead() : stream->canWrite();
    // The caller gets either a stream ready for its mode or null, so it has just one case to test.
    if (!ready) {
        stream->release();
        return nullptr;
    }
    return stream;
}

} // namespace

// Settings that do not validate open nothing. In each mode the scripts run last, once the files
// they go with are open. The camera object is made before a camera file is opened, because the
// open methods hand it the stream.
Demo::Demo(const DemoSettings& settings, IDemoRecordingSource* source, IDemoCameraScene* scene)
    : m_settings(settings), m_header(std::make_unique<DemoHeader>())
{
    if (!m_settings.validate())
        return;
    switch (m_settings.m_demoMode) {
    case DMRecord:
        m_ok = openForWriting(source);
        // A recording without a camera track has no camera object at all, which is why other
        // methods test m_camera for null.
        if (m_ok && m_settings.m_cameraMode == DCMRecord) {
            m_camera = std::make_unique<DemoCamera>(*this, scene);
            m_ok = openCameraForWriting();
            if (m_ok)
                runScript(kRecordCameraScript);
        }
        break;
    case DMPlayback:
        m_camera = std::make_unique<DemoCamera>(*this, scene);
        m_ok = openForReading();
        // Without a readable demo the camera file is not touched, so a failed playback leaves no
        // new camera file behind.
        if (!m_ok)
            break;
        switch (m_settings.m_cameraMode) {
        case DCMUser:
            break;
        case DCMRecord:
            m_ok = openCameraForWriting();
            if (m_ok)
                runScript(kRecordCameraScript);
            break;
        case DCMPlayback:
            m_ok = openCameraForReading();
            if (m_ok)
                runScript(kPlayCameraScript);
            break;
        default:
            m_ok = false;
            break;
        }
        break;
    case DMRender:
        m_camera = std::make_unique<DemoCamera>(*this, scene);
        // State 1 waits for the start of the rendering: readPacket moves it to 2 at a marker of
        // value 0, and takeRenderStart moves it on to 3.
        m_renderState = 1;
        // The demo must be opened first: openForReading resets the camera to not playing with no
        // read stream, which would undo openCameraForReading.
        m_ok = openForReading() && openCameraForReading();
        if (m_ok)
            runScript(kPlayCameraScript);
        break;
    case DMRenderSound:
        m_camera = std::make_unique<DemoCamera>(*this, scene);
        m_ok = openForReading() && openCameraForReading();
        if (m_ok)
            runScript(kRecordCameraScript);
        break;
    default:
        break;
    }
}

Demo::~Demo()
{
    // Does no harm after an earlier close, since the stream pointers are null by then.
    close();
}

void Demo::runScript(const char* file)
{
    if (io::g_mainConsole)
        io::g_mainConsole->run(file);
}

bool Demo::openForWriting(IDemoRecordingSource* source)
{
    if (m_demoStream)
        return false;
    // CreateNew: an existing file makes the open fail.
    m_demoStream = openCompressed(m_settings.m_demoFile, io::FileOpenMode::CreateNew, io::FileAccess::Write,
                                  net::CompressedStream::kModeWrite);
    if (!m_demoStream)
        return false;
    // Must be set before the header goes out, because writeBytes ignores calls while not
    // recording.
    m_recording = true;
    m_header->m_version = kVersion;
    m_header->m_creationTime = static_cast<std::int32_t>(std::time(nullptr));
    // Without a source the three texts keep the values the header was made with.
    if (source) {
        m_header->m_serverName = source->getServerName();
        m_header->m_mapName = source->getMapName();
        m_header->m_gameMode = source->getGameModeName();
    }
    m_record.clear();
    putInt32(m_record, m_header->m_version);
    putInt32(m_record, m_header->m_creationTime);
    // Each text is its length in four bytes and then its characters, with no terminator: five
    // characters take 9 bytes.
    for (const std::string* text : {&m_header->m_serverName, &m_header->m_mapName, &m_header->m_gameMode}) {
        putInt32(m_record, static_cast<std::int32_t>(text->size()));
        m_record.insert(m_record.end(), text->begin(), text->end());
    }
    writeBytes(m_record.data(), static_cast<std::uint32_t>(m_record.size()));
    // writeBytes returns nothing, so the flag is the way to learn that the header was not written.
    return !m_writeFailed;
}

bool Demo::readHeaderText(std::string& text)
{
    std::uint8_t bytes[4];
    if (m_demoStream->read(bytes, 4) != 4)
        return false;
    const std::int32_t length = getInt32(bytes);
    text.clear();
    // An empty text has no bytes after its length; a negative length is read the same way.
    if (length < 1)
        return true;
    // Checked before the resize, so a damaged length cannot ask for a huge string.
    if (length > kMaxHeaderText)
        return false;
    text.resize(static_cast<std::size_t>(length));
    return m_demoStream->read(text.data(), static_cast<std::uint32_t>(length)) == static_cast<std::uint32_t>(length);
}

bool Demo::openForReading()
{
    if (m_demoStream)
        return false;
    // Allocated at the full capacity, which is also the largest block readBlockHeader lets
    // through.
    if (!m_buffer) {
        m_buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(m_bufferCapacity)]);
        if (!m_buffer)
            return false;
    }
    m_demoStream = openCompressed(m_settings.m_demoFile, io::FileOpenMode::OpenExisting, io::FileAccess::Read,
                                  net::CompressedStream::kModeRead);
    if (!m_demoStream)
        return false;
    m_recording = false;
    std::uint8_t bytes[8];
    // The fixed fields come first in the file but are stored in the header only after the three
    // texts have been read.
    const bool ok = m_demoStream->read(bytes, 8) == 8 && readHeaderText(m_header->m_serverName) &&
                    readHeaderText(m_header->m_mapName) && readHeaderText(m_header->m_gameMode);
    if (!ok) {
        QV_LOG << "Demo file '" << m_settings.m_demoFile << "' has no valid header";
        // Closing the stream here also makes isPlaying false again.
        closeDemoStream();
        if (m_cameraStream) {
            m_cameraStream->release();
            m_cameraStream = nullptr;
        }
        return false;
    }
    m_header->m_version = getInt32(bytes);
    m_header->m_creationTime = getInt32(bytes + 4);
    // Starts the camera without a track; openCameraForReading, called after this, switches it to
    // one.
    if (m_camera) {
        m_camera->setPlaying(false);
        m_camera->setReadStream(nullptr);
    }
    return true;
}

// An existing camera file is not overwritten but makes the open fail. The camera gets a plain
// pointer, while this object keeps the reference and releases it in closeCameraStream.
bool Demo::openCameraForWriting()
{
    if (m_cameraStream)
        return false;
    m_cameraStream = openCompressed(m_settings.m_cameraFile, io::FileOpenMode::CreateNew, io::FileAccess::Write,
                                    net::CompressedStream::kModeWrite);
    if (!m_cameraStream)
        return false;
    m_cameraRecording = true;
    m_cameraPlaying = false;
    if (m_camera) {
        m_camera->setWriteStream(m_cameraStream);
        m_camera->setReadStream(nullptr);
    }
    return true;
}

bool Demo::openCameraForReading()
{
    if (m_cameraStream)
        return false;
    m_cameraStream = openCompressed(m_settings.m_cameraFile, io::FileOpenMode::OpenExisting, io::FileAccess::Read,
                                    net::CompressedStream::kModeRead);
    if (!m_cameraStream)
        return false;
    m_cameraRecording = false;
    m_cameraPlaying = true;
    if (m_camera) {
        m_camera->setPlaying(true);
        m_camera->setReadStream(m_cameraStream);
    }
    return true;
}

// --- writing ----------------------------------------------------------------------

void Demo::writeBytes(const void* data, std::uint32_t size)
{
    // After one failed write the rest is dropped, since records that follow a broken one could not
    // be told apart.
    if (!m_demoStream || !m_recording || m_writeFailed)
        return;
    // A short write counts as a failure too.
    if (m_demoStream->write(data, size) != size) {
        // The rest of the recording cannot be kept; say so once.
        m_writeFailed = true;
        QV_LOG << "Writing the demo file '" << m_settings.m_demoFile << "' failed; the recording stops here";
    }
}

// The size is written as given even without a payload; writeMarker uses that to store its value.
// Head and payload go out in one write.
void Demo::writeRecord(std::int32_t tick, std::int32_t size, const std::uint8_t* payload)
{
    m_record.clear();
    putInt32(m_record, tick);
    putInt32(m_record, size);
    if (payload && size > 0)
        m_record.insert(m_record.end(), payload, payload + size);
    writeBytes(m_record.data(), static_cast<std::uint32_t>(m_record.size()));
}

void Demo::writePacket(int tick, const net::BitStream& packet)
{
    const std::uint32_t bits = packet.getLength();
    const std::uint8_t* data = packet.getData();
    // Empty packets are skipped; size 0 is what writeEnd writes.
    if (bits == 0 || !data)
        return;
    // Rounds up: 13 bits take 13 / 8 + 1 = 2 bytes. Of the second byte just the low 13 % 8 = 5
    // bits are kept below, with the mask 31.
    const std::uint32_t bytes = bits / 8 + (bits % 8 ? 1 : 0);
    if (bytes > static_cast<std::uint32_t>(m_bufferCapacity)) {
        // No player could read it back.
        QV_LOG << "Demo packet of " << bytes << " bytes not recorded (at most " << m_bufferCapacity << ")";
        return;
    }
    m_record.clear();
    putInt32(m_record, tick);
    putInt32(m_record, static_cast<std::int32_t>(bytes));
    m_record.insert(m_record.end(), data, data + bytes);
    // The bits past the packet's end are zero in the file.
    if (bits % 8)
        m_record.back() &= static_cast<std::uint8_t>((1u << (bits % 8)) - 1u);
    writeBytes(m_record.data(), static_cast<std::uint32_t>(m_record.size()));
}

// The value must not exceed the buffer capacity, or readBlockHeader ends the playback at it. The
// value 0 is the one that starts a rendering.
void Demo::writeMarker(int value)
{
    writeRecord(kTickMarker, value, nullptr);
}

// The reader knows the end by no data following this record, not by the size 0 alone, so it has to
// be written last.
void Demo::writeEnd(int tick)
{
    writeRecord(tick, 0, nullptr);
}

// --- reading ----------------------------------------------------------------------

void Demo::endPlayback(const std::string& reason)
{
    // From here on readPacket returns false at once. The demo stream itself stays open until
    // close.
    m_ended = true;
    // A camera track kept in step with the demo ends with it: a track being
    // written is finished, a track being played has run out.
    if (m_settings.m_syncCameraAndDemo && m_cameraStream) {
        closeCameraStream();
        if (m_camera && m_camera->isPlaying())
            m_camera->endTrack();
    }
    // An empty reason is the ordinary end and goes unreported.
    if (reason.empty())
        return;
    const std::string text = "Demo playback stopped: '" + m_settings.m_demoFile + "' " + reason;
    QV_LOG << text;
    io::printToMainConsole(text + "\n");
}

// Reads the next head into m_blockTick and m_blockSize. Each false return has gone through
// endPlayback first, so callers just pass it on.
bool Demo::readBlockHeader()
{
    std::uint8_t bytes[8];
    const std::uint32_t got = m_demoStream->read(bytes, 8);
    if (got != 8) {
        // Nothing at all at the end of intact data is the end of the demo.
        endPlayback(got == 0 && !m_demoStream->hasError() ? std::string() : "is damaged or cut off");
        return false;
    }
    m_blockTick = getInt32(bytes);
    m_blockSize = getInt32(bytes + 4);
    // Every header is held to the buffer's size, a marker's value too.
    if (m_blockSize > m_bufferCapacity) {
        endPlayback("holds a block of " + std::to_string(m_blockSize) + " bytes (at most " +
                    std::to_string(m_bufferCapacity) + ")");
        return false;
    }
    // A marker is exempt, because its size field is a plain value that may be negative.
    if (m_blockTick != kTickMarker && (m_blockSize < 0 || m_blockTick < kTickAtOnce)) {
        endPlayback("holds a damaged block");
        return false;
    }
    // A marker or a block of size 0 standing last is not delivered; playback ends quietly with it.
    if (m_demoStream->getAvailableBytes() == 0) {
        // The data ended with this header: the end record ends the demo;
        // a block whose payload is missing, or damaged data, was cut off.
        const bool cutOff = m_demoStream->hasError() || (m_blockTick != kTickMarker && m_blockSize > 0);
        endPlayback(cutOff ? "is damaged or cut off" : std::string());
        return false;
    }
    return true;
}

// Hands out at most one block per call. When the next block lies in the future it returns true
// with an empty buffer; false means that there is nothing more to read.
bool Demo::readPacket(int currentTick, net::BitStream& out)
{
    if (!m_demoStream || m_ended || m_recording)
        return false;
    // A head is read once and remembered while its block waits. Reading again would take payload
    // bytes for the next head.
    if (!m_blockPending) {
        if (!readBlockHeader())
            return false;
        // Markers have no payload, so the next head follows directly, and several in a row are
        // passed over here.
        while (m_blockTick == kTickMarker) {
            if (m_blockSize == 0 && m_renderState == 1)
                m_renderState = 2;
            if (!readBlockHeader())
                return false;
        }
        m_blockPending = true;
    }
    // Blocks with the at-once tick skip the timing and do not set the clock.
    if (m_blockTick != kTickAtOnce) {
        // The first timed block sets the simulation clock to its own tick, and so does a gap of
        // more than 100 ticks: at tick 500 a block for 601 moves the clock, while one for 600 is
        // waited for. The 64-bit difference cannot overflow.
        if (!m_synced || static_cast<std::int64_t>(m_blockTick) - currentTick > 100) {
            core::setTick(static_cast<unsigned>(m_blockTick));
            currentTick = m_blockTick;
            m_synced = true;
        }
        // m_blockPending stays set, so the next call tests this same block again.
        if (m_blockTick > currentTick) {
            out.setReadBuffer(m_buffer.get(), 0);
            return true;
        }
    }
    // readBlockHeader has already held the size between 0 and the buffer's capacity, so the read
    // fits.
    const auto size = static_cast<std::uint32_t>(m_blockSize);
    if (size > 0 && m_demoStream->read(m_buffer.get(), size) != size) {
        endPlayback("is damaged or cut off");
        return false;
    }
    out.setReadBuffer(m_buffer.get(), size);
    // Cleared once the payload is consumed, which leaves the stream at the next head.
    m_blockPending = false;
    return true;
}

// --- state ------------------------------------------------------------------------

bool Demo::isRecording() const
{
    return m_demoStream && m_recording;
}

bool Demo::isPlaying() const
{
    // Stays true after the demo has run out, until the stream is closed.
    return m_demoStream && !m_recording;
}

// Gives true once per start marker taken: the step from 2 to 3 makes later calls false.
bool Demo::takeRenderStart()
{
    if (m_renderState != 2)
        return false;
    m_renderState = 3;
    return true;
}

bool Demo::isCameraFinished() const
{
    return m_camera && m_camera->isPlaying() && m_camera->hasTrackEnded();
}

void Demo::recordCameraFrames(int count)
{
    if (m_camera)
        m_camera->recordFrames(count);
}

// Hands over the queued frames in order of arrival, each with the same step. The queue is emptied
// even without a camera, so old input cannot pile up.
void Demo::processCameraInput(float step)
{
    while (!m_cameraInput.empty()) {
        const io::PlayerInputFrame frame = m_cameraInput.front();
        m_cameraInput.pop_front();
        if (m_camera)
            m_camera->handleInput(frame, step);
    }
}

void Demo::queueCameraInput(const io::PlayerInputFrame& frame)
{
    // Input that arrives while no demo is open for playback is dropped.
    if (isPlaying())
        m_cameraInput.push_back(frame);
}

// --- closing ----------------------------------------------------------------------

void Demo::closeDemoStream()
{
    if (!m_demoStream)
        return;
    // A recording whose close fails counts as a failed write, so close reports it; an error
    // already logged is not logged twice.
    if (!m_demoStream->close() && m_recording && !m_writeFailed) {
        m_writeFailed = true;
        QV_LOG << "Finishing the demo file '" << m_settings.m_demoFile << "' failed";
    }
    m_demoStream->release();
    m_demoStream = nullptr;
}

void Demo::closeCameraStream()
{
    // The camera lets go of its streams before they are released, so it is not left with a
    // dangling pointer.
    if (m_camera) {
        m_camera->setWriteStream(nullptr);
        m_camera->setReadStream(nullptr);
    }
    if (!m_cameraStream)
        return;
    if (!m_cameraStream->close() && m_cameraRecording)
        QV_LOG << "Finishing the camera file '" << m_settings.m_cameraFile << "' failed";
    m_cameraStream->release();
    m_cameraStream = nullptr;
}

void Demo::closeStreams()
{
    closeCameraStream();
    closeDemoStream();
}

bool Demo::close()
{
    // Comes before the camera is freed, because closing the camera stream still uses it.
    closeStreams();
    m_camera.reset();
    m_buffer.reset();
    m_header.reset();
    m_cameraInput.clear();
    // Covers the demo file only; a camera file that could not be finished is just logged.
    return !m_writeFailed;
}

} // namespace game
