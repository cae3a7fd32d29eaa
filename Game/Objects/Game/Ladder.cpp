/*
 * Keeps a register of living ladders by id, works out each ladder's vertical extents and answers
 * the climb's questions about limits, exit points and height. The extents are cached: a getter
 * recomputes them when the dirty flag is set, and the limit, clamp and climb fraction methods all
 * go through the getters. The computation starts from the bounding box, then moves the bottom by
 * terrain, water and a ray cast behind the ladder. Tuning values are looked up by name on each
 * use, but those that went into cached extents count only at the next computation.
 */
#include "Game/Objects/Game/Ladder.h"

#include "Core/Vars.h"
#include "Game/Objects/Game/TemplateAnimationSystems.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace game {

namespace {

// The pointers are not owned: a ladder enters itself in its constructor and removes itself in its
// destructor.
std::map<int, Ladder*> g_laddersById;
int g_nextLadderId = 1;

struct LadderVarDefault {
    const char* name;
    float value;
};
// The float variables, in creation order; the two debug switches are
// integers.
const LadderVarDefault kLadderFloatVars[] = {
    {"ladder-offset-top", 0.36f},           {"ladder-bottom-marginal", 0.05f},
    {"ladder-water-limit", 1.2f},           {"ladder-soldier-dist", 0.6f},
    {"ladder-soldier-start-getoff", 1.8f},  {"ladder-top-exit-offset", 0.75f},
    {"ladder-exit-offset", 0.75f},          {"ladder-step-size", 0.3f},
    {"ladder-climb-speed-mod", 0.045f},     {"ladder-skid-speed-mod", 4.0f},
    {"ladder-getoff-speed-mod", 1.15f},     {"ladder-end-camera-offset", 0.4f},
    {"ladder-down-angle-limit", 35.0f},     {"ladder-down-ray-mag", 0.2f},
    {"ladder-down-ray-mag-skid", 0.3f},     {"ladder-up-ray-mag-skid", 1.7f},
    {"ladder-getoff-ray-min", 0.3f},
};

// The ground under a point: the terrain, or the water less the depth that
// still counts as ground, whichever is higher.
float ladderGroundAt(float x, float z)
{
    physics::IHeightmapCluster* terrain = physics::g_heightmapCluster;
    // Without terrain the result lies far below real heights, so the maximum taken in
    // computeExtents ignores it.
    if (!terrain)
        return -1.0e30f;
    // With the default limit of 1.2 and the sea at 10, water counts as ground at 8.8: terrain at 7
    // gives 8.8, terrain at 9 gives 9.
    const float water = terrain->getSeaWaterLevel() - ladderVar("ladder-water-limit");
    return std::max(terrain->getHeight(x, z), water);
}

math::Vec3 ladderZAxis(world::IObject* ladder)
{
    math::Vec3 d = ladder->getAbsoluteTransformation().getRow(2);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero-length axis falls back to (0, 0, 1), so the offsets built on it stay finite.
    return length > 0.0f ? math::Vec3(d.x / length, d.y / length, d.z / length) : math::Vec3(0.0f, 0.0f, 1.0f);
}

} // namespace

void registerLadderTweakVariables()
{
    for (const LadderVarDefault& v : kLadderFloatVars)
        core::Vars::getFloat(v.name, v.value);
    core::Vars::getInt("ladder-ray-debug", 0);
    core::Vars::getInt("ladder-ray-debug2", 0);
}

float ladderVar(const char* name)
{
    // The name picks the type: names in the table are read as floats with their default, others as
    // integers with default 0, which serves the debug switches. A new float variable therefore
    // needs a table entry.
    for (const LadderVarDefault& v : kLadderFloatVars)
        if (std::string(v.name) == name)
            return *core::Vars::getFloat(v.name, v.value);
    return static_cast<float>(*core::Vars::getInt(name, 0));
}

// ----------------------------------------------------------------- LadderTemplate

LadderTemplate::~LadderTemplate()
{
    releaseTemplateAnimationSystem(m_seatAnimationSystem);
}

void* LadderTemplate::queryInterface(int interfaceId)
{
    // The cast matters because the result leaves as void*: with two base classes, the access
    // interface can sit at another address than the template itself.
    if (interfaceId == kIdLadderTemplateAccess)
        return static_cast<ILadderTemplateAccess*>(this);
    return SimpleObjectTemplate::queryInterface(interfaceId);
}

int LadderTemplate::getClassId()
{
    return kClassIdLadderTemplate;
}

world::IObjectTemplate* LadderTemplate::castToClass(int classId)
{
    if (classId == kClassIdLadderTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

world::IObject* LadderTemplate::createObject()
{
    prepareMaterials();
    return new Ladder(this);
}

void LadderTemplate::setSeatAnimationSystem(const std::string& name)
{
    setTemplateSeatAnimationSystem(m_seatAnimationSystem, name);
}

std::string LadderTemplate::getSeatAnimationSystem()
{
    return templateAnimationSystemName(m_seatAnimationSystem);
}

LadderTemplate* activeLadderTemplate()
{
    return static_cast<LadderTemplate*>(world::getActiveTemplate(kClassIdLadderTemplate));
}

// ------------------------------------------------------------------------- Ladder

Ladder::Ladder(LadderTemplate* t) : SimpleObject(t), m_ladderId(g_nextLadderId++)
{
    g_laddersById[m_ladderId] = this;
}

Ladder::~Ladder()
{
    g_laddersById.erase(m_ladderId);
    // Numbering restarts only when no ladder is left, so ids are unique among living ladders, but
    // a number can come back once all are gone.
    if (g_laddersById.empty())
        g_nextLadderId = 1;
}

Ladder* Ladder::findLadder(int ladderId)
{
    const auto it = g_laddersById.find(ladderId);
    return it == g_laddersById.end() ? nullptr : it->second;
}

int Ladder::peekNextLadderId()
{
    return g_nextLadderId;
}

void Ladder::computeExtents()
{
    // Cleared first because the steps below can return early, and the values reached by then still
    // count as computed.
    m_extentsDirty = false;
    // 1.
    const math::Vec3 at = getAbsolutePosition();
    const world::BoundingBox* box = getBoundingBox(false);
    if (box && box->valid) {
        // With the ladder at y 10 and a box from -1 to 5, the height is 6, the top 15 and the
        // bottom 9. The height stays 6 when later steps move the bottom.
        m_height = box->max.y - box->min.y;
        m_top = at.y + box->max.y;
        m_bottom = at.y + box->min.y;
    } else {
        // Without geometry the ladder keeps its height of 2 above its place.
        m_top = at.y + m_height;
        m_bottom = at.y;
    }
    m_rawBottom = m_bottom;
    // 2.
    m_bottom = std::max(m_bottom, ladderGroundAt(at.x, at.z));
    // 3. What lies behind the ladder, straight below its top.
    world::IObjectManager* objects = world::g_objectManager;
    // A ladder buried up to its top leaves no span for the downward ray.
    if (!objects || !(m_top > m_bottom))
        return;
    const math::Vec3 d = ladderZAxis(this);
    const float behind = ladderVar("ladder-soldier-dist");
    // The ray's length is top minus bottom, so only what lies within the ladder's span can be hit.
    const math::Vec3 start(at.x - behind * d.x, m_top, at.z - behind * d.z);
    world::IObject* hitObject = nullptr;
    math::Vec3 hit;
    math::Vec3 normal;
    if (!objects->rayCast(&hitObject, &hit, &normal, nullptr, start, math::Vec3(0.0f, m_bottom - m_top, 0.0f),
                          nullptr, true, 0, false, 0, false))
        return;
    world::IObjectTemplate* t = hitObject ? hitObject->getTemplate() : nullptr;
    // A hit on a template with flag value 2 is lowered by the water limit and can only raise the
    // bottom. Another hit replaces the bottom, even with a lower value. A hit at 12 gives 10.8 in
    // the first case and 12.01 in the second.
    if (t && (t->getFlags() & 2))
        m_bottom = std::max(m_bottom, hit.y - ladderVar("ladder-water-limit"));
    else
        m_bottom = hit.y + 0.01f;
}

float Ladder::getHeight()
{
    if (m_extentsDirty)
        computeExtents();
    return m_height;
}

float Ladder::getTop()
{
    if (m_extentsDirty)
        computeExtents();
    return m_top;
}

float Ladder::getBottom()
{
    if (m_extentsDirty)
        computeExtents();
    return m_bottom;
}

float Ladder::getRawBottom()
{
    if (m_extentsDirty)
        computeExtents();
    return m_rawBottom;
}

// Later tests override earlier ones, so ground wins over bottom. The ground test ignores both
// direction flags, which lets onHit ask for it alone. ladderClimbStep uses the result as an exit
// type, so LadderLimit and LadderExit must stay numbered alike: ground is 3, the side exit.
LadderLimit Ladder::checkLimits(const math::Mat4& transform, bool up, bool down)
{
    const math::Vec3 p = transform.getTranslation();
    LadderLimit result = LLFree;
    if (up && p.y > getTop() - ladderVar("ladder-offset-top"))
        result = LLTop;
    if (down && p.y < getBottom() - ladderVar("ladder-bottom-marginal"))
        result = LLBottom;
    if (ladderGroundAt(p.x, p.z) > p.y)
        result = LLGround;
    return result;
}

math::Vec3 Ladder::clampToLadder(const math::Vec3& position)
{
    // With the top at 15 and the bottom at 9.5, a position at 12 gives 11, one at 17 gives 15 and
    // one at 10 gives 9.55.
    const float y = std::max(getBottom() + ladderVar("ladder-bottom-marginal"), std::min(getTop(), position.y - 1.0f));
    return math::Vec3(position.x, y, position.z);
}

math::Vec3 Ladder::getExitPosition(Ladder* ladder, const math::Vec3& p, int exitType)
{
    if (!ladder)
        return p;
    const math::Vec3 d = ladderZAxis(ladder);
    const math::Vec3 l = ladder->getAbsolutePosition();
    math::Vec3 out;
    switch (exitType) {
    case LEHere:
        out = p;
        break;
    case LETop: {
        const float e = ladderVar("ladder-top-exit-offset");
        // The top exit goes forward along the ladder's z axis, while the bottom and side exits go
        // back against it.
        out = math::Vec3(l.x + e * d.x, ladder->getTop() + e * d.y, l.z + e * d.z);
        break;
    }
    case LEBottom: {
        const float e = ladderVar("ladder-exit-offset");
        out = math::Vec3(l.x - e * d.x, ladder->getBottom() - e * d.y, l.z - e * d.z);
        break;
    }
    case LESide: {
        const float e = ladderVar("ladder-exit-offset");
        out = math::Vec3(p.x - e * d.x, p.y - e * d.y, p.z - e * d.z);
        break;
    }
    default:
        break;
    }
    out.y += 1.01f;
    return out;
}

float Ladder::getClimbFraction(world::IObject* object)
{
    world::IObject* root = world::getRoot(object);
    const float height = getHeight();
    if (!root || !(height > 0.0f))
        return 0.0f;
    // The height spans the whole box even when the bottom was raised, so the fraction at the top
    // can stay below 1: with bottom 9.5, top 15 and height 6 it is 5.5 / 6, about 0.92.
    return std::clamp((root->getAbsolutePosition().y - getBottom()) / height, 0.0f, 1.0f);
}

void Ladder::setClimbFraction(world::IObject* object, float fraction)
{
    world::IObject* root = world::getRoot(object);
    if (!root || !std::isfinite(fraction))
        return;
    math::Vec3 p = root->getAbsolutePosition();
    // Inverts getClimbFraction, so both must keep using the same bottom and height.
    p.y = getBottom() + fraction * getHeight();
    root->setAbsolutePosition(p);
}

} // namespace game
