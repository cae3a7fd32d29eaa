#pragma once
// Static descriptions of the networkable classes (a name and a colour for
// the debug display, with two per-frame counters writers add to), kept in a
// registry by name.

#include <map>
#include <string>

namespace net {

class NetworkDescriptor {
public:
    NetworkDescriptor(const std::string& name, float r, float g, float b);

    static std::map<std::string, NetworkDescriptor*>& registry();
    static NetworkDescriptor* find(const std::string& name);

    const std::string& getName() const { return m_name; }
    float r, g, b;
    int frameCounters[2] = {0, 0};

private:
    std::string m_name;
};

// The descriptors and tweak variables of the network transport. Later calls
// do nothing.
void registerNetworkDescriptors();

} // namespace net
