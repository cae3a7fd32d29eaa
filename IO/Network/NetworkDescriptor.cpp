/*
 * Builds the table of named descriptors and lets other code look them up. Constructing a
 * descriptor is what enters it into the registry, so registerNetworkDescriptors() only has to
 * create one object per table row. The registry keeps bare pointers; the objects are owned by a
 * static list in that function.
 */
#include "IO/Network/NetworkDescriptor.h"

#include "Core/Vars.h"

#include <memory>
#include <vector>

namespace net {

NetworkDescriptor::NetworkDescriptor(const std::string& name, float red, float green, float blue)
    : r(red), g(green), b(blue), m_name(name)
{
    // Assignment through the index means a second descriptor of the same name takes the place of
    // the first in lookups.
    registry()[name] = this;
}

std::map<std::string, NetworkDescriptor*>& NetworkDescriptor::registry()
{
    // Built on first use, so a descriptor constructed during static initialisation in another
    // source file still finds a ready map.
    static std::map<std::string, NetworkDescriptor*> descriptors;
    return descriptors;
}

NetworkDescriptor* NetworkDescriptor::find(const std::string& name)
{
    const auto& descriptors = registry();
    const auto it = descriptors.find(name);
    return it == descriptors.end() ? nullptr : it->second;
}

namespace {

struct DescriptorRow {
    const char* name;
    float r, g, b;
};

const DescriptorRow kDescriptors[] = {
    {"ScoreManager", 240, 255, 100},
    {"Player", 240, 100, 100},
    {"SoldierNetworkable", 255, 0, 0},
    {"SimpleObjectNetworkable", 20, 200, 50},
    {"RotationalBundleNetworkable", 255, 0, 0},
    {"FreeCameraNetworkable", 10, 180, 180},
    {"OverheadCameraNetworkable", 180, 180, 180},
    {"ItemObjectNetworkable", 140, 140, 190},
    {"DestroyableObjectNetworkable", 10, 140, 10},
    {"DestroyableWindowsBundleNetworkable", 140, 40, 210},
    {"SpringNetworkable", 50, 50, 50},
    {"PlayerControlObjectNetworkable", 100, 100, 100},
    {"KitObjectNetworkable", 120, 10, 120},
    {"GenericProjectileNetworkable", 255, 0, 0},
    {"ControlPointNetworkable", 255, 200, 240},
    {"EngineNetworkable", 220, 220, 220},
    {"TargetObjectNetworkable", 180, 240, 240},
    {"MechLegsNetworkable", 140, 40, 210},
    {"SpawnGroup", 255, 100, 255},
};

bool g_descriptorsRegistered = false;

} // namespace

void registerNetworkDescriptors()
{
    if (g_descriptorsRegistered)
        return;
    g_descriptorsRegistered = true;
    // Being static, the list keeps the objects alive after the return, as the registry's pointers
    // require.
    static std::vector<std::unique_ptr<NetworkDescriptor>> descriptors;
    for (const DescriptorRow& row : kDescriptors)
        descriptors.push_back(std::make_unique<NetworkDescriptor>(row.name, row.r, row.g, row.b));
    core::Vars::getInt("network-spring-fullPrecision", 0);
    core::Vars::getInt("network-engine-fullPrecision", 0);
    core::Vars::getInt("camera-recoil-type", 0);
}

} // namespace net
