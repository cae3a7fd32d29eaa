#pragma once
// Value holders: small named sets of numbers that movement triggers refer to
// (the range in which a trigger fires, the normal value that scales a
// bundle's speed, the clamp of that speed and two message masks), and their
// one table for the whole program, filled by the value holder script.

#include "Core/TextStoreBudget.h"
#include "Animation/BoneAnimation/NameLess.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace anim {

struct ValueHolder {
    float min = 0.0f;
    float max = 0.0f;
    float normal = 0.0f; // kept as its absolute value
    std::uint32_t stopOnMessage = 0;
    std::uint32_t passOnMessage = 0;
    math::Vec2 clamp;

    void setValues(float minimum, float normalValue, float maximum);
    void setNormal(float value);
    float getNormal() const { return normal; }
};

class ValueHolderManager {
public:
    static constexpr const char* kFileName = "Objects/Soldiers/Common/Animations/ValueHolders.inc";

    ValueHolderManager();
    ~ValueHolderManager();
    ValueHolderManager(const ValueHolderManager&) = delete;
    ValueHolderManager& operator=(const ValueHolderManager&) = delete;

    // Runs the value holder script the first time only, with the console's
    // echo switched off.
    void loadOnce();
    bool isLoaded() const { return m_loaded; }

    // An existing name answers its holder (which does not become active);
    // a new one gets a zeroed holder that becomes active. Null (with a log
    // line) when the name table is full.
    ValueHolder* createValueHolder(const std::string& name);
    ValueHolder* findValueHolder(const std::string& name) const;
    void setActiveValueHolder(const std::string& name);
    void setActive(ValueHolder* holder) { m_active = holder; }
    ValueHolder* getActive() const { return m_active; }
    std::string getValueHolderName(const ValueHolder* holder) const;
    std::string getActiveValueHolderName() const { return getValueHolderName(m_active); }
    std::string listValueHolders() const;

    // The script lines of every holder, in table order.
    void writeValueHolders(std::ostream& out) const;
    // Replaces the value holder file with them; false when it cannot be written.
    bool saveValueHolders() const;
    std::string getFilename() const { return kFileName; }

private:
    std::map<std::string, std::unique_ptr<ValueHolder>, NameLess> m_holders;
    // Scripts name value holders: their names are bounded.
    core::TextStoreBudget m_names{"value holder names"};
    ValueHolder* m_active = nullptr;
    bool m_loaded = false;
};

// The animation module's value holder manager (null outside its lifetime).
extern ValueHolderManager* g_valueHolderManager;

} // namespace anim
