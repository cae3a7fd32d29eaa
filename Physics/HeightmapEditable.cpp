/*
 * Adds writing to a heightmap: flat creation, replacing all samples, single sample writes and
 * saving to files. World positions lose the heightmap's offset and go through setSampleNear, which
 * finds the sample they lie on; writeSample then checks the bounds and the raise and lower flags,
 * stores the value, updates the pyramid and marks the heightmap modified. Bulk changes fill the
 * buffer and rebuild the pyramid instead.
 */
#include "Physics/HeightmapEditable.h"

#include "Physics/AreaEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physics {

void sendTerrainAreaEvent(float minX, float minZ, float maxX, float maxZ)
{
    core::EventManager* events = core::g_eventManager;
    // Without an event manager the change goes unannounced and no event is created.
    if (!events)
        return;
    auto* event = new AreaEvent(kAreaEventId);
    event->setArea(minX, minZ, maxX, maxZ);
    events->sendEvent(kTerrainEventChannel, event, 0.0f);
}

HeightmapEditable::HeightmapEditable() = default;
HeightmapEditable::~HeightmapEditable() = default;

int HeightmapEditable::addRef()
{
    return Heightmap::addRef();
}

int HeightmapEditable::getRefCount()
{
    return Heightmap::getRefCount();
}

int HeightmapEditable::release()
{
    return Heightmap::release();
}

void* HeightmapEditable::queryInterface(int interfaceId)
{
    if (interfaceId == kIdHeightmapEditable)
        return static_cast<IHeightmapEditable*>(this);
    // This interface is served by a member, not by the object itself, so the pointer is valid only
    // as long as the heightmap lives.
    if (interfaceId == kIdConsoleSaveable)
        return static_cast<world::IConsoleSaveable*>(&m_saveable);
    return Heightmap::queryInterface(interfaceId);
}

std::uint32_t HeightmapEditable::getSample(int x, int z)
{
    return Heightmap::getSample(x, z);
}

bool HeightmapEditable::saveHeightData(const std::string& name)
{
    // Returns before the file is opened, since opening it for writing would empty an existing one.
    if (m_samples.empty())
        return false;
    // An empty name saves back to the file name kept from the last loadHeightData call;
    // saveMaterialData has no such fallback.
    return writeDataFile(name.empty() ? m_heightFileName : name, m_samples);
}

bool HeightmapEditable::saveMaterialData(const std::string& name)
{
    if (m_materials.empty())
        return false;
    return writeDataFile(name, m_materials);
}

bool HeightmapEditable::isModified()
{
    return m_modified;
}

void HeightmapEditable::setModified(bool modified)
{
    m_modified = modified;
}

bool HeightmapEditable::createFlat(int height)
{
    if (!allocateSamples())
        return false;
    float units = static_cast<float>(height) * m_inverseScale.y;
    // The negated test turns NaN as well as negative heights into 0.
    if (!(units > 0.0f))
        units = 0.0f;
    // Limits the value to what the bit resolution holds. A height of 100 with m_inverseScale.y = 2
    // gives 200; a height of 200 gives 400, which 8 bits cut to 255.
    const auto value = static_cast<std::uint32_t>(std::clamp(units, 0.0f, static_cast<float>((1u << m_bits) - 1u)));
    const std::size_t count = static_cast<std::size_t>(m_sizeX) * m_sizeZ;
    for (std::size_t i = 0; i < count; ++i)
        storeSample(i, value);
    buildPyramid();
    return true;
}

void HeightmapEditable::createMaterials(std::uint8_t material)
{
    allocateMaterials(material, m_heightFileName);
}

void HeightmapEditable::writeSample(int x, int z, std::uint32_t value, int flags)
{
    // x and z count from the heightmap's centre, and a negative index marks a position outside it.
    const std::int64_t element = sampleIndex(x, z);
    if (element < 0 || m_samples.size() < sampleByteCount())
        return;
    const std::uint32_t old = rawSample(static_cast<std::size_t>(element));
    // Without kSampleRaise a value above the old one is refused, and without kSampleLower one
    // below it. With only kSampleLower, old = 10 and value = 12 leave the sample alone; an equal
    // value passes with any flags.
    const bool raiseOk = (flags & kSampleRaise) || old >= value;
    const bool lowerOk = (flags & kSampleLower) || value >= old;
    if (!raiseOk || !lowerOk)
        return;
    storeSample(static_cast<std::size_t>(element), value);
    // The pyramid counts from the corner, hence the added half sizes.
    raisePyramid(x + m_halfX, z + m_halfZ, value);
    m_modified = true;
}

void HeightmapEditable::setSample(int x, int z, std::uint32_t value)
{
    writeSample(x, z, value, kSampleRaise | kSampleLower);
}

const void* HeightmapEditable::getSamples()
{
    return m_samples.empty() ? nullptr : m_samples.data();
}

void HeightmapEditable::setSamples(const void* data)
{
    if (!data || !allocateSamples())
        return;
    // Copies as many bytes as the whole sample buffer holds, so data must point to at least that
    // many in the heightmap's bit resolution.
    std::memcpy(m_samples.data(), data, m_samples.size());
    buildPyramid();
    sendTerrainAreaEvent(static_cast<float>(1 - m_halfX), static_cast<float>(1 - m_halfZ),
                         static_cast<float>(m_halfX - 1), static_cast<float>(m_halfZ - 1));
}

// Takes the value in sample units, whereas setHeightAt takes a world height and scales it first.
void HeightmapEditable::setSampleValueAt(float x, float z, float value)
{
    setSampleNear(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ), value,
                  kSampleRaise | kSampleLower);
}

void HeightmapEditable::setHeightAt(float x, float z, float height, int flags)
{
    setSampleNear(x - static_cast<float>(m_offsetX), z - static_cast<float>(m_offsetZ), height * m_inverseScale.y,
                  flags);
}

void HeightmapEditable::setSampleNear(float x, float z, float value, int flags)
{
    const float gx = x * m_inverseScale.x;
    const float gz = z * m_inverseScale.z;
    const int i = floorToInt(gx);
    const int j = floorToInt(gz);
    const float dx = std::fabs(gx - static_cast<float>(i));
    const float dz = std::fabs(gz - static_cast<float>(j));
    const float top = static_cast<float>((1u << m_bits) - 1u);
    // Adding 0.5 rounds to the nearest unit once the cast drops the fraction: 20.7 becomes 21.
    float clamped = value + 0.5f;
    clamped = clamped > 0.0f ? std::min(clamped, top) : 0.0f; // NaN reads as 0
    const auto v = static_cast<std::uint32_t>(clamped);
    // Writes only when the position is within 0.01 of a sample on both axes, which absorbs
    // rounding errors in the caller's coordinates. gx = 4.995 has i = 4 and dx = 0.995 and so
    // means sample 5; gx = 4.5 matches no branch and nothing is written.
    if (dx < 0.01f && dz < 0.01f)
        writeSample(i, j, v, flags);
    else if (dx > 0.99f && dz < 0.01f)
        writeSample(i + 1, j, v, flags);
    else if (dx < 0.01f && dz > 0.99f)
        writeSample(i, j + 1, v, flags);
    else if (dx > 0.99f && dz > 0.99f)
        writeSample(i + 1, j + 1, v, flags);
}

} // namespace physics
