#pragma once
// The per-template settings of an environment map, kept by the env map
// manager (the named singleton "EnvMapManager") for one template name. The
// dedicated server registers no such manager.

#include <string>

namespace world {

class EnvMapDefinition {
public:
    virtual void setSize(float value) = 0;
    virtual float getSize() = 0;
    virtual void setIsStatic(bool value) = 0;
    virtual bool getIsStatic() = 0;

protected:
    virtual ~EnvMapDefinition() = default;
};

// What the singleton "EnvMapManager" holds.
class IEnvMapManager {
public:
    // The definition for the template of that name, or null; the manager
    // keeps it.
    virtual EnvMapDefinition* createDefinition(const std::string& templateName) = 0;

protected:
    virtual ~IEnvMapManager() = default;
};

} // namespace world
