/*
 * Keeps a table of named number sets that is filled by running a script and written back in the
 * same script form. Creating a new entry or selecting one sets the active entry, which later calls
 * can use without a name. The table owns its entries and no method removes one, so pointers handed
 * out last as long as the manager.
 */
#include "Animation/BoneAnimation/ValueHolder.h"

#include "Animation/BoneAnimation/AnimationScripts.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"

#include <cmath>
#include <sstream>

namespace anim {

ValueHolderManager* g_valueHolderManager = nullptr;

void ValueHolder::setValues(float minimum, float normalValue, float maximum)
{
    min = minimum;
    max = maximum;
    normal = std::fabs(normalValue);
}

void ValueHolder::setNormal(float value)
{
    normal = std::fabs(value);
}

ValueHolderManager::ValueHolderManager() = default;
ValueHolderManager::~ValueHolderManager() = default;

void ValueHolderManager::loadOnce()
{
    if (m_loaded)
        return;
    // Set before the script runs, so a call made from within it returns at once, and a failed run
    // is not tried again.
    m_loaded = true;
    runScriptQuietly(kFileName);
}

ValueHolder* ValueHolderManager::createValueHolder(const std::string& name)
{
    auto found = m_holders.find(name);
    if (found != m_holders.end())
        return found->second.get();
    // The name is charged to the budget only after the lookup, so asking for an existing one costs
    // nothing. A refusal leaves the active holder as it was.
    const std::string refusal = m_names.change(0, name.size(), true);
    if (!refusal.empty()) {
        QV_LOG << "Value holder " << name.substr(0, 64) << " refused: " << refusal;
        return nullptr;
    }
    ValueHolder* holder = m_holders.emplace(name, std::make_unique<ValueHolder>()).first->second.get();
    m_active = holder;
    return holder;
}

ValueHolder* ValueHolderManager::findValueHolder(const std::string& name) const
{
    const auto found = m_holders.find(name);
    return found == m_holders.end() ? nullptr : found->second.get();
}

void ValueHolderManager::setActiveValueHolder(const std::string& name)
{
    // An unknown name leaves no holder active.
    m_active = findValueHolder(name);
}

std::string ValueHolderManager::getValueHolderName(const ValueHolder* holder) const
{
    if (holder) {
        // Only addresses are compared, so the holder passed in is not dereferenced.
        for (const auto& [name, entry] : m_holders)
            if (entry.get() == holder)
                return name;
    }
    return "ValueHolder not found";
}

std::string ValueHolderManager::listValueHolders() const
{
    std::string list;
    for (const auto& entry : m_holders)
        list += entry.first + "\n";
    return list;
}

void ValueHolderManager::writeValueHolders(std::ostream& out) const
{
    for (const auto& [name, h] : m_holders) {
        // The lines below carry no name, so they must follow their holder's create line. Zero
        // masks are left out because a new holder starts with them.
        out << "AnimationSystem.createValueHolder " << name << '\n';
        out << "AnimationValueHolder.values " << h->min << ' ' << h->normal << ' ' << h->max << '\n';
        if (std::fabs(h->clamp.x) + std::fabs(h->clamp.y) > 1.1920929e-7f)
            out << "AnimationValueHolder.clamp " << h->clamp.x << '/' << h->clamp.y << '\n';
        if (h->passOnMessage != 0)
            out << "AnimationValueHolder.passOnMessage " << h->passOnMessage << '\n';
        if (h->stopOnMessage != 0)
            out << "AnimationValueHolder.stopOnMessage " << h->stopOnMessage << '\n';
    }
}

bool ValueHolderManager::saveValueHolders() const
{
    std::ostringstream out;
    prepareScriptStream(out);
    writeValueHolders(out);
    return writeScriptFile(kFileName, out.str(), false, "AnimationSystem.saveValueHolders");
}

} // namespace anim
