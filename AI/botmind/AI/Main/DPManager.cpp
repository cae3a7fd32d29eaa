/*
 * Keeps debug primitives in one map for each kind, keyed by id, and owns them until they are
 * deleted, expire or are cleared. Primitives enter through adopt(), are read and changed by id
 * through the get and set pairs, and leave through remove(), pass() or clearAll(). Each path that
 * changes the size of the 3D text map also refreshes m_text3dCount.
 */
#include "AI/Main/DPManager.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IDebugRenderer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/BotWorld.h"

namespace ai {

DPManager* DPManager::s_instance = nullptr;

DPManager::DPManager()
{
    // The first manager built becomes the instance; a later one works on its own maps but doesn't
    // take the place over.
    if (!s_instance)
        s_instance = this;
}

DPManager::~DPManager()
{
    clearAll();
    // Only the registered manager clears the pointer, so destroying a second one leaves the first
    // reachable.
    if (s_instance == this)
        s_instance = nullptr;
}

// The cast is unchecked, so T must be the class stored under that kind. A mismatch compiles and
// then reads the object as the wrong type.
template <class T>
T* DPManager::find(Kind kind, std::uint32_t id) const
{
    const Map& map = m_maps[kind];
    auto it = map.find(id);
    return it == map.end() ? nullptr : static_cast<T*>(it->second.get());
}

// The id is taken by reference and set to 0 on success, so the caller's handle can't name the
// removed primitive any more. On failure it keeps its value.
bool DPManager::remove(Kind kind, std::uint32_t& id)
{
    Map& map = m_maps[kind];
    auto it = map.find(id);
    if (id == 0 || it == map.end())
        return false;
    map.erase(it);
    id = 0;
    // Only the 3D texts have a cached count, so the other kinds need no update here.
    if (kind == DKText3d)
        m_text3dCount = static_cast<int>(map.size());
    return true;
}

bool DPManager::getLine(std::uint32_t id, DebugLineValues& out)
{
    DebugLine* line = find<DebugLine>(DKLine, id);
    if (line)
        line->get(out);
    return line != nullptr;
}

// Replaces all the values at once. To change a single field, call getLine() first, alter the copy
// and pass it back.
void DPManager::setLine(std::uint32_t id, const DebugLineValues& values)
{
    if (DebugLine* line = find<DebugLine>(DKLine, id))
        line->set(values);
}

bool DPManager::getPolyline(std::uint32_t id, DebugPolylineValues& out)
{
    DebugPolyline* line = find<DebugPolyline>(DKPolyline, id);
    if (line)
        line->get(out);
    return line != nullptr;
}

void DPManager::setPolyline(std::uint32_t id, const DebugPolylineValues& values)
{
    if (DebugPolyline* line = find<DebugPolyline>(DKPolyline, id))
        line->set(values);
}

bool DPManager::getText2d(std::uint32_t id, DebugText2dValues& out)
{
    DebugText2d* text = find<DebugText2d>(DKText2d, id);
    if (text)
        text->get(out);
    return text != nullptr;
}

void DPManager::setText2d(std::uint32_t id, const DebugText2dValues& values)
{
    if (DebugText2d* text = find<DebugText2d>(DKText2d, id))
        text->set(values);
}

bool DPManager::getText3d(std::uint32_t id, DebugText3dValues& out)
{
    DebugText3d* text = find<DebugText3d>(DKText3d, id);
    if (text)
        text->get(out);
    return text != nullptr;
}

void DPManager::setText3d(std::uint32_t id, const DebugText3dValues& values)
{
    if (DebugText3d* text = find<DebugText3d>(DKText3d, id))
        text->set(values);
}

bool DPManager::getLineList(std::uint32_t id, DebugLineListValues& out)
{
    DebugLineList* list = find<DebugLineList>(DKLineList, id);
    if (list)
        list->get(out);
    return list != nullptr;
}

void DPManager::setLineList(std::uint32_t id, const DebugLineListValues& values)
{
    if (DebugLineList* list = find<DebugLineList>(DKLineList, id))
        list->set(values);
}

// A strip hands out its lifetime and flag only, so its points and colours can't be read back
// through this call.
bool DPManager::getTriangleStrip(std::uint32_t id, DebugTriangleStripValues& out)
{
    DebugTriangleStrip* strip = find<DebugTriangleStrip>(DKTriangleStrip, id);
    if (strip)
        strip->get(out);
    return strip != nullptr;
}

void DPManager::setTriangleStrip(std::uint32_t id, const DebugTriangleStripValues& values)
{
    if (DebugTriangleStrip* strip = find<DebugTriangleStrip>(DKTriangleStrip, id))
        strip->set(values);
}

// Walks the kinds and drops what has expired; with draw set it also draws the rest, and drops a
// primitive whose draw() answers false. Expiry is tested first, so an expired primitive isn't
// drawn one last time. Without a renderer a drawing pass only expires.
void DPManager::pass(bool draw)
{
    // Without an AIMain the pass does nothing at all, so primitives don't expire either.
    if (!AIMain::instance())
        return;
    // Read once, so every primitive in the pass is judged against the same time.
    const double now = botWorld().getGameTime();
    IDebugRenderer* renderer = AIInterfaceTable::get<IDebugRenderer>(AIInterfaceTable::IDebugRenderer);
    // This list alone decides which kinds are visited, and polylines come last despite their place
    // in the enum. A new kind must be added here, or its primitives would be neither drawn nor
    // expired.
    static const Kind kOrder[] = {DKLine, DKText2d, DKText3d, DKLineList, DKTriangleStrip, DKOther, DKPolyline};
    for (Kind kind : kOrder) {
        Map& map = m_maps[kind];
        for (auto it = map.begin(); it != map.end();) {
            bool drop = it->second->isExpired(now);
            if (!drop && draw && renderer)
                drop = !it->second->draw(*renderer);
            // erase() answers the following element; stepping the erased iterator forward instead
            // would be undefined.
            it = drop ? map.erase(it) : std::next(it);
        }
    }
    m_text3dCount = static_cast<int>(m_maps[DKText3d].size());
}

void DPManager::drawAndExpire()
{
    pass(true);
}

void DPManager::expire()
{
    pass(false);
}

void DPManager::clearAll()
{
    // m_nextId is left alone, so ids handed out before the clearing don't come to name new
    // primitives.
    for (Map& map : m_maps)
        map.clear();
    m_text3dCount = 0;
}

// Shows each axis of the object as a marker one unit out and a line two units long. For an object
// at (5, 0, 0) whose first row is (1, 0, 0), the marker is at (6, 0, 0) and the line ends at (7,
// 0, 0). The create calls are this class's own, so here they answer 0 and leave the maps as they
// were.
void DPManager::drawDemo(IAIObject* object)
{
    if (!object)
        return;
    const math::Mat4& transform = object->getTransform();
    const math::Vec3 at = object->getPosition();
    const math::Vec3 axes[3] = {transform.getRow(0), transform.getRow(1), transform.getRow(2)};
    const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    // Starts with the position and gains the three axis tips, so the polyline gets four points.
    std::vector<math::Vec3> points{at};
    for (int i = 0; i < 3; ++i) {
        createMarker(10.0f, colours[i], at + axes[i], 0.2f);
        createLine(10.0f, colours[i], at, at + axes[i] * 2.0f);
        points.push_back(at + axes[i]);
    }
    createPolyline(10.0f, 0xFFFFFFFFu, points);
    createText2d(10.0f, 0xFFFFFFFFu, 10, 10, {"Static 2D Text Demo", "Line 2"});
    createText2dString(10.0f, 0xFFFFFFFFu, 40, 10, "PureString");
    createText3d(10.0f, 0xFFFFFFFFu, at + math::Vec3(0.0f, 2.0f, 0.0f), {"Static 3D Text Demo", "Line 2"});
}

// Takes ownership. A kind out of range or a null primitive answers 0 and uses up no id. The class
// of the primitive isn't checked against the kind, so the caller must match them for find() to
// cast correctly.
std::uint32_t DPManager::adopt(Kind kind, std::unique_ptr<DebugPrimitive> primitive)
{
    if (kind < DKLine || kind >= DKCount || !primitive)
        return 0;
    const std::uint32_t id = m_nextId++;
    m_maps[kind][id] = std::move(primitive);
    m_text3dCount = static_cast<int>(m_maps[DKText3d].size());
    return id;
}

std::size_t DPManager::count(Kind kind) const
{
    return kind >= DKLine && kind < DKCount ? m_maps[kind].size() : 0;
}

std::size_t DPManager::countAll() const
{
    std::size_t total = 0;
    // Starts at DKLine because slot 0 belongs to no kind.
    for (int kind = DKLine; kind < DKCount; ++kind)
        total += m_maps[kind].size();
    return total;
}

} // namespace ai
