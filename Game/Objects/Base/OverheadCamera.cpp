/*
 * Moves the object tree the camera belongs to over the map, facing straight down and, where there
 * is terrain, at a set height above it. Player input becomes a velocity on x and z, and move
 * applies it, keeps the position inside the map, works out the height and writes the result to the
 * root object. Initialisation and direct placement also go through move, so they end with the same
 * height and orientation. Only the server, or a game without game logic, moves the camera;
 * elsewhere a requested position is posted to the view services.
 */
#include "Game/Objects/Base/OverheadCamera.h"

#include "Core/Vars.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Physics/IHeightmap.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IViewServices.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>
#include <utility>

namespace world {

namespace {

constexpr int kNetworkableOverheadCamera = 39025;

float* acceleration()
{
    // Looked up once and kept as a pointer, so later changes of the variable take effect on the
    // next step; 250 is its starting value.
    static float* value = core::Vars::getFloat("overheadCamera-acceleration", 250.0f);
    return value;
}

// The game logic is the server's, or there is none.
bool serverOrNoGameLogic()
{
    IWorldGame* game = getWorldGame();
    return !game || game->isServer();
}

float axisInput(const io::PlayerInputFrame& record, int action)
{
    // Each action has one bit in validMask, and an axis whose bit is clear counts as 0. For action
    // 3 and mask 8, 8 >> 3 & 1 is 1, so the value is used.
    return (record.validMask >> action & 1u) ? math::clampUnit(record.values[action]) : 0.0f;
}

void stepVelocity(float& velocity, float input, float dt, float maxSpeed)
{
    const float rate = dt * *acceleration();
    if (input != 0.0f) {
        velocity += rate * input;
        velocity = velocity < -maxSpeed ? -maxSpeed : velocity > maxSpeed ? maxSpeed : velocity;
    } else if (velocity > 0.0f) {
        velocity = std::fmax(0.0f, velocity - rate);
    } else if (velocity < 0.0f) {
        velocity = std::fmin(0.0f, velocity + rate);
    }
}

} // namespace

void registerOverheadCameraVars()
{
    acceleration();
}

OverheadCameraTemplate::OverheadCameraTemplate()
{
    // Added here because virtual calls in the base constructor do not reach this class's override.
    updateFlags(OverheadCameraTemplate::getDefaultFlags(), 0);
}

int OverheadCameraTemplate::getClassId()
{
    return kClassIdOverheadCameraTemplate;
}

IObjectTemplate* OverheadCameraTemplate::castToClass(int classId)
{
    if (classId == kClassIdOverheadCameraTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

IObject* OverheadCameraTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new OverheadCamera(this);
}

bool OverheadCameraTemplate::saveConsoleLines(std::ostream& stream)
{
    // The bundle's lines make the template active and keep what the camera
    // shares with every bundle; its own three values follow.
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    const std::pair<const char*, float> values[] = {{"fOV", m_fOV}, {"speed", m_speed}, {"height", m_height}};
    for (const auto& value : values) {
        text += "ObjectTemplate.";
        text += value.first;
        text += ' ';
        io::appendConsoleFloat(text, value.second);
        text += '\n';
    }
    return writeConsoleText(stream, text);
}

OverheadCamera::OverheadCamera(OverheadCameraTemplate* t) : Bundle(t)
{
    updateFlags(OFHasUpdate | OFIsDynamic, 0);
}

OverheadCameraTemplate* OverheadCamera::overheadTemplate() const
{
    IObjectTemplate* t = getTemplate();
    // Null when there is no template or it is of another class. Callers that need a value then use
    // the template's own defaults: 10, 2.3 and 160.
    return t ? static_cast<OverheadCameraTemplate*>(t->castToClass(kClassIdOverheadCameraTemplate)) : nullptr;
}

void* OverheadCamera::queryInterface(int interfaceId)
{
    if (interfaceId == kIdCamera)
        return static_cast<ICamera*>(this);
    return Bundle::queryInterface(interfaceId);
}

void OverheadCamera::initialize()
{
    Bundle::initialize();
    // The time is small but not negative, so the velocity survives; the call is there to set
    // height and orientation.
    move(m_velocity.x, m_velocity.z, 0.001f);
}

void OverheadCamera::onInitialize()
{
    OverheadCameraTemplate* t = overheadTemplate();
    if (t && !t->getNetworkableInfo().empty())
        ObjectUtils::createNetworkable(this, kNetworkableOverheadCamera);
}

void OverheadCamera::destroy(bool calledDirectly)
{
    if (isObjectDestroyed())
        return;
    Bundle::destroy(calledDirectly);
}

void OverheadCamera::setAbsolutePosition(const math::Vec3& position)
{
    if (!serverOrNoGameLogic()) {
        if (IViewServices* services = getViewServices())
            services->postOverheadCameraPosition(position);
        return;
    }
    IObject* root = getRoot(this);
    if (root == this)
        Bundle::setAbsolutePosition(position);
    else
        root->setAbsolutePosition(position);
    // A negative time stops the panning and sets height and orientation again, so with terrain
    // present the y of the given position does not last.
    move(m_velocity.x, m_velocity.z, -1.0f);
}

math::Mat4 OverheadCamera::getViewTransformation(float)
{
    return getAbsoluteTransformation();
}

float OverheadCamera::getMaxSpeed() const
{
    OverheadCameraTemplate* t = overheadTemplate();
    return (t ? t->m_speed : 10.0f) * m_zoomFactor;
}

float OverheadCamera::getFOV()
{
    OverheadCameraTemplate* t = overheadTemplate();
    return t ? t->m_fOV : 2.3f;
}

void OverheadCamera::handlePlayerInput(IPlayer*, const io::PlayerInputFrame& record, float dt, int)
{
    if (getParent() || !serverOrNoGameLogic())
        return;
    IViewServices* services = getViewServices();
    const bool networked = !services || services->getOverheadCameraNetworkedFlag();
    if (!networked && viewGameStatus() != 4)
        return;
    const float maxSpeed = getMaxSpeed();
    stepVelocity(m_velocity.x, axisInput(record, io::PIYaw), dt, maxSpeed);
    stepVelocity(m_velocity.z, axisInput(record, io::PIThrottle), dt, maxSpeed);
    m_velocity.y = 0.0f;
    if (m_velocity.x == 0.0f && m_velocity.z == 0.0f)
        return;
    move(m_velocity.x, m_velocity.z, dt);
}

void OverheadCamera::move(float velocityX, float velocityZ, float dt)
{
    if (!serverOrNoGameLogic())
        return;
    IObject* root = getRoot(this);
    math::Mat4 m = root->getAbsoluteTransformation();
    math::Vec3 p = m.getTranslation();
    if (dt >= 0.0f) {
        p.x += dt * velocityX;
        p.z += dt * velocityZ;
    } else {
        m_velocity = math::Vec3();
    }
    if (physics::IHeightmapCluster* terrain = physics::g_heightmapCluster) {
        if (physics::IHeightmap* map = terrain->getPrimaryHeightmap()) {
            // Done before the heights are sampled, so that they belong to the final x and z.
            p.x = std::fmax(map->getMinX(), std::fmin(map->getMaxX(), p.x));
            p.z = std::fmax(map->getMinZ(), std::fmin(map->getMaxZ(), p.z));
        }
        // The mean of five points, the centre and four at 2 units, which smooths the ride over
        // bumps. Heights of 10, 12, 8, 10 and 20 give 0.2 * 60 = 12; with a surface no higher and
        // 160 from the template, y becomes 172.
        float height = 0.2f * (terrain->getHeight(p.x, p.z) + terrain->getHeight(p.x + 2.0f, p.z) +
                               terrain->getHeight(p.x - 2.0f, p.z) + terrain->getHeight(p.x, p.z + 2.0f) +
                               terrain->getHeight(p.x, p.z - 2.0f));
        height = std::fmax(height, terrain->getSurfaceHeight(p.x, p.z));
        OverheadCameraTemplate* t = overheadTemplate();
        p.y = height + (t ? t->m_height : 160.0f);
    }
    // The side points along +X, the top of the view along +Z and forward along -Y, whatever
    // rotation the root had before.
    m.setRow(0, math::Vec3(1.0f, 0.0f, 0.0f));
    m.setRow(1, math::Vec3(0.0f, 0.0f, 1.0f));
    m.setRow(2, math::Vec3(0.0f, -1.0f, 0.0f));
    m.setTranslation(p);
    root->setAbsoluteTransformation(m);
}

} // namespace world
