/*
 * Decides which animation bundles start on an object by evaluating trees of triggers, and keeps
 * the table that owns those triggers. Evaluation goes down from a trigger to its children, each
 * kind choosing which children and bundles take part; a false result travels back up and stops the
 * remaining siblings and the parents' own bundles. Triggers refer to one another by bare pointers
 * and may be shared between parents, so addChild keeps the graph free of cycles and deleteTrigger
 * unlinks before it destroys. Numbering, listing and saving start from the triggers without a
 * parent, and numbering must come before any evaluation that uses an index.
 */
#include "Animation/BoneAnimation/Trigger.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/MovementTriggers.h"
#include "Animation/BoneAnimation/PlayingBundle.h"
#include "Core/DebugMessage.h"
#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <unordered_set>

namespace anim {

namespace {

using Factory = Trigger* (*)(TriggerTable&);

// Gives every kind's constructor the same signature so that it fits in the Kind table. The caller
// takes ownership of the new trigger.
template <class T>
Trigger* make(TriggerTable& table)
{
    return new T(table);
}

struct Kind {
    const char* name;
    Factory create;
};

// The fourteen kinds, in the order they are listed.
const Kind kKinds[] = {
    {"Trigger", &make<Trigger>},
    {"PoseTrigger", &make<PoseTrigger>},
    {"IdleTrigger", &make<IdleTrigger>},
    {"CountTrigger", &make<CountTrigger>},
    {"RandomTrigger", &make<RandomTrigger>},
    {"MessageTrigger", &make<MessageTrigger>},
    {"SwitchMessageTrigger", &make<SwitchMessageTrigger>},
    {"MovementTrigger", &make<MovementTrigger>},
    {"ForwardTrigger", &make<ForwardTrigger>},
    {"SideTrigger", &make<SideTrigger>},
    {"UpTrigger", &make<UpTrigger>},
    {"TurnTrigger", &make<TurnTrigger>},
    {"LookAroundTrigger", &make<LookAroundTrigger>},
    {"SlopeTrigger", &make<SlopeTrigger>},
};

// Removes each occurrence, since addChild lets the same child be added more than once; the order
// of the rest is kept.
void removeAll(std::vector<Trigger*>& list, const Trigger* trigger)
{
    list.erase(std::remove(list.begin(), list.end(), trigger), list.end());
}

} // namespace

// All callers draw from one generator with a fixed seed, so the sequence repeats from run to run.
// The mask limits results to 0 to 32767, never negative.
int triggerRandom()
{
    static math::RandomGenerator generator(1);
    return static_cast<int>(generator.next() & 0x7FFF);
}

// --- Trigger ------------------------------------------------------------------

Trigger::~Trigger() = default;

// The name is the table's key and is found by searching the table for this pointer, so the cost
// grows with the number of triggers.
std::string Trigger::getName() const
{
    return m_table->getName(this);
}

// True for the trigger itself as well, which is how addChild also refuses to make a trigger its
// own child.
bool Trigger::holds(const Trigger* trigger) const
{
    // Each trigger once, however many parents share it.
    std::vector<const Trigger*> pending{this};
    std::unordered_set<const Trigger*> seen{this};
    while (!pending.empty()) {
        const Trigger* t = pending.back();
        pending.pop_back();
        if (t == trigger)
            return true;
        for (const Trigger* child : t->children)
            if (seen.insert(child).second)
                pending.push_back(child);
    }
    return false;
}

std::string Trigger::listBundles() const
{
    std::string list;
    for (const Bundle* bundle : bundles)
        list += bundle->getName() + "\n";
    return list;
}

bool Trigger::addChild(const std::string& name)
{
    Trigger* child = m_table->findTrigger(name);
    if (!child) {
        QV_LOG << "Error: animationTrigger.addChild: no trigger " << name << " in the animation system";
        return false;
    }
    return addChild(child);
}

bool Trigger::addChild(Trigger* child)
{
    if (!child)
        return false;
    // A child whose subtree holds this trigger would close a cycle, which no
    // evaluation, numbering, listing or saving would ever leave.
    if (child->holds(this)) {
        QV_LOG << "Error: animationTrigger.addChild: " << child->getName() << " is " << getName()
               << " or one of its ancestors; refused";
        return false;
    }
    children.push_back(child);
    child->hasParent = true;
    if (getType() == TTIdle || idleSubtree)
        child->idleSubtree = true;
    return true;
}

void Trigger::removeChild(const std::string& name)
{
    removeChild(m_table->findTrigger(name));
}

void Trigger::removeChild(Trigger* child)
{
    if (!child)
        return;
    auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return;
    children.erase(found);
    child->hasParent = false;
}

void Trigger::addBundle(const std::string& name)
{
    // Without a bundle table, or with an unknown name, this passes null, which the other overload
    // ignores.
    addBundle(m_table->getSystem().getBundleTable() ? m_table->getSystem().getBundleTable()->findBundle(name)
                                                     : nullptr);
}

void Trigger::addBundle(Bundle* bundle)
{
    if (bundle)
        bundles.push_back(bundle);
}

void Trigger::removeBundle(const std::string& name)
{
    removeBundle(m_table->getSystem().getBundleTable() ? m_table->getSystem().getBundleTable()->findBundle(name)
                                                        : nullptr);
}

void Trigger::removeBundle(Bundle* bundle)
{
    // Takes out the first occurrence only; removeBundleFromAll takes out all of them.
    auto found = std::find(bundles.begin(), bundles.end(), bundle);
    if (found != bundles.end())
        bundles.erase(found);
}

// Starts the fade first, then evaluates the children in order, and fires its own bundles last. A
// child that returns false ends this at once, so later children and the bundles are skipped.
bool Trigger::evaluatePlain(AnimationSystemInstance& instance)
{
    if (fadeInTime > 0.0f)
        instance.beginTriggerFade(this);
    for (Trigger* child : children)
        if (!child->evaluate(instance))
            return false;
    fire(instance);
    return true;
}

bool Trigger::evaluate(AnimationSystemInstance& instance)
{
    return evaluatePlain(instance);
}

void Trigger::fire(AnimationSystemInstance& instance)
{
    const int priority = getPriority();
    for (Bundle* bundle : bundles)
        instance.startBundle(this, bundle, priority, -1.0f, 1.0f);
}

void Trigger::startRandomBundle(AnimationSystemInstance& instance)
{
    if (bundles.empty())
        return;
    // A bundle listed twice is twice as likely to be chosen. With three bundles, a draw of 7 picks
    // position 1.
    const auto position = static_cast<unsigned>(triggerRandom()) % bundles.size();
    instance.startBundle(this, bundles[position], getPriority(), -1.0f, 1.0f);
}

// Marks the trigger as written so that save puts it out once even when several parents share it.
// Values still at their defaults, 0 and -1, are left out.
void Trigger::writeBase(std::ostream& out)
{
    written = true;
    out << "animationSystem.createTrigger " << getTypeName() << ' ' << getName() << '\n';
    if (fadeInTime != 0.0f)
        out << "animationTrigger.fadeInTime " << fadeInTime << '\n';
    if (overridePrio != -1)
        out << "animationTrigger.overridePrio " << overridePrio << '\n';
    for (const Trigger* child : children)
        out << "animationTrigger.addChild " << child->getName() << '\n';
    for (const Bundle* bundle : bundles)
        out << "animationTrigger.addBundle " << bundle->getName() << '\n';
}

void Trigger::write(std::ostream& out)
{
    writeBase(out);
}

// --- the kinds ----------------------------------------------------------------

bool PoseTrigger::evaluate(AnimationSystemInstance& instance)
{
    if (!children.empty()) {
        const auto pose = static_cast<unsigned>(instance.getPose());
        // The pose number picks the child, and poses past the end use the last one: with three
        // children, pose 5 evaluates child 2. Only that child is evaluated.
        const std::size_t position = std::min<std::size_t>(pose, children.size() - 1);
        if (!children[position]->evaluate(instance))
            return false;
    }
    fire(instance);
    return true;
}

void IdleTrigger::setIdleTime(const math::Vec2& window)
{
    idleTimeMin = window.x;
    idleTimeMax = window.y;
    // The first firing is due at the start of the window; evaluate draws a new time after that.
    nextIdleTime = window.x;
}

math::Vec2 IdleTrigger::getIdleTime() const
{
    return math::Vec2(idleTimeMin, idleTimeMax);
}

void IdleTrigger::write(std::ostream& out)
{
    writeBase(out);
    out << "animationTrigger.idleTime " << idleTimeMin << '/' << idleTimeMax << '\n';
}

bool IdleTrigger::evaluate(AnimationSystemInstance& instance)
{
    const float t = instance.getIdleTime();
    // Fires only inside a proper window and once the drawn time is reached. Otherwise it returns
    // true, so that the parent goes on with its other children.
    if (t == 0.0f || !(idleTimeMax > idleTimeMin) || t < nextIdleTime || t > idleTimeMax)
        return true;
    // Picks the next time in steps of a hundredth of the window: for 5 to 15 and a draw of 237, 37
    // steps give 8.7. It is stored in the trigger, so all instances that evaluate this trigger
    // share it.
    nextIdleTime = idleTimeMin + static_cast<float>(triggerRandom() % 100) * (idleTimeMax - idleTimeMin) * 0.01f;
    startRandomBundle(instance);
    return evaluatePlain(instance);
}

bool CountTrigger::evaluate(AnimationSystemInstance& instance)
{
    // Works only with exactly two children; any other number does nothing and lets the parent
    // continue.
    if (children.size() != 2)
        return true;
    // Uses the first child until a loop has been counted, then sets switch 1 on the instance. As
    // the switch is read first, the second child stays chosen while it is set, whatever the loop
    // count does later.
    bool second = instance.getSwitch(1);
    if (!second) {
        second = instance.getLastLoopCount() != 0;
        if (second)
            instance.setSwitch(1);
    }
    return children[second ? 1 : 0]->evaluate(instance);
}

void RandomTrigger::fire(AnimationSystemInstance& instance)
{
    startRandomBundle(instance);
}

void MessageTrigger::write(std::ostream& out)
{
    writeBase(out);
    out << "animationTrigger.message " << message << '\n';
}

bool MessageTrigger::evaluate(AnimationSystemInstance& instance)
{
    // One shared bit is enough: message 6 passes when the instance's messages are 4. A message of
    // 0 passes unconditionally.
    if (message == 0 || (static_cast<std::uint32_t>(message) & instance.getMessages()) != 0)
        return evaluatePlain(instance);
    return true;
}

bool SwitchMessageTrigger::evaluate(AnimationSystemInstance& instance)
{
    const auto mask = static_cast<std::uint32_t>(message);
    const bool on = (mask & instance.getMessages()) != 0;
    float f = 0.0f;
    if (!children.empty()) {
        // Child 0 serves the on state and child 1 the off state; a single child is evaluated in
        // both.
        const std::size_t chosen = (!on && children.size() >= 2) ? 1 : 0;
        const std::size_t other = 1 - chosen;
        if (other < children.size())
            f = instance.getNormalizedTimeOfPriority(children[other]->index);
        if (!children[chosen]->evaluate(instance))
            return false;
    }
    if (!bundles.empty()) {
        // Bundles start only when one of the masked bits has changed since the previous messages,
        // not for as long as the message lasts.
        if ((mask & instance.getMessages()) == (mask & instance.getPreviousMessages()))
            return true;
        // Two bundles serve only the change to off: the second is used when the other child's time
        // was past 0.5, else the first. Switching on starts neither of them.
        if (bundles.size() == 2) {
            if (on)
                return true;
            instance.startBundle(this, bundles[f > 0.5f ? 1 : 0], 8000, 1.0f, 1.0f);
        } else {
            // Any other number of bundles uses the first alone, for both changes, with the last
            // argument's sign telling on from off. The fixed 10000 stands where fire passes
            // getPriority().
            instance.startBundle(this, bundles[0], 10000, 1.0f, on ? 1.0f : -1.0f);
        }
    }
    return true;
}

// --- TriggerTable -------------------------------------------------------------

TriggerTable::~TriggerTable() = default;

// Returns null, with a log line, for a name already taken or an unknown type, and then leaves the
// active trigger as it was. On success the table owns the trigger and makes it the active one.
Trigger* TriggerTable::createTrigger(const std::string& typeName, const std::string& name)
{
    if (m_triggers.find(name) != m_triggers.end()) {
        QV_LOG << "Error: animationSystem.createTrigger: a trigger " << name << " exists already";
        return nullptr;
    }
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (typeName == k.name)
            kind = &k;
    if (!kind) {
        QV_LOG << "Error: animationSystem.createTrigger: unknown trigger type " << typeName;
        return nullptr;
    }
    Trigger* trigger = m_triggers.emplace(name, std::unique_ptr<Trigger>(kind->create(*this))).first->second.get();
    m_active = trigger;
    trigger->onActivated();
    return trigger;
}

Trigger* TriggerTable::findTrigger(const std::string& name) const
{
    const auto found = m_triggers.find(name);
    return found == m_triggers.end() ? nullptr : found->second.get();
}

std::string TriggerTable::getName(const Trigger* trigger) const
{
    if (trigger) {
        for (const auto& [name, entry] : m_triggers)
            if (entry.get() == trigger)
                return name;
    }
    // An unknown or null trigger yields this text, not an empty string, so callers cannot test for
    // emptiness.
    return "no trigger found";
}

void TriggerTable::setActiveTrigger(const std::string& name)
{
    setActiveTrigger(findTrigger(name));
}

void TriggerTable::setActiveTrigger(Trigger* trigger)
{
    m_active = trigger;
    if (m_active)
        m_active->onActivated();
}

Trigger* TriggerTable::getActiveTrigger(int typeId) const
{
    if (!m_active)
        return nullptr;
    // A typeId of 0 accepts any kind; otherwise the active trigger is returned only if its type
    // matches exactly.
    return (typeId == 0 || typeId == m_active->getType()) ? m_active : nullptr;
}

// Deletes the trigger with its whole subtree, including children that other triggers share. A
// pointer that is not in the table is ignored.
void TriggerTable::deleteTrigger(Trigger* trigger)
{
    if (!trigger)
        return;
    auto found = std::find_if(m_triggers.begin(), m_triggers.end(),
                              [&](const auto& entry) { return entry.second.get() == trigger; });
    if (found == m_triggers.end())
        return;
    // Every parent must drop its bare pointer before the trigger is destroyed.
    for (auto& entry : m_triggers)
        removeAll(entry.second->children, trigger);
    // Each child leaves the list before it is deleted, and the nested call removes any repeats of
    // it, so the front is never a destroyed trigger.
    while (!trigger->children.empty()) {
        Trigger* child = trigger->children.front();
        trigger->children.erase(trigger->children.begin());
        deleteTrigger(child);
    }
    // Objects that play its bundles or evaluate it forget it.
    m_system->forgetTrigger(trigger);
    if (m_active == trigger)
        m_active = nullptr;
    // The subtree's deletions left the map's iterators to other entries alone.
    m_triggers.erase(std::find_if(m_triggers.begin(), m_triggers.end(),
                                  [&](const auto& entry) { return entry.second.get() == trigger; }));
}

void TriggerTable::deleteActiveTrigger()
{
    Trigger* trigger = m_active;
    // Cleared first so that the table has no active trigger while the deletion runs.
    m_active = nullptr;
    deleteTrigger(trigger);
}

void TriggerTable::removeBundleFromAll(Bundle* bundle)
{
    for (auto& entry : m_triggers) {
        auto& list = entry.second->bundles;
        list.erase(std::remove(list.begin(), list.end(), bundle), list.end());
    }
}

namespace {

// Numbers a parent before its children, beginning at 1. A trigger shared by two parents is visited
// under both and keeps the later number: if the first and second child of a root share one child,
// it gets 3, then 5.
void numberTree(Trigger& trigger, int& counter)
{
    trigger.index = ++counter;
    for (Trigger* child : trigger.children)
        numberTree(*child, counter);
}

// Indents four spaces a level and shows a shared trigger under each of its parents.
void listTree(const Trigger& trigger, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 4, ' ');
    out += trigger.getName();
    out += '\n';
    for (const Trigger* child : trigger.children)
        listTree(*child, depth + 1, out);
}

// Writes children before their parents, because a parent's addChild lines name triggers that must
// exist by then. The trigger passed in is left for the caller to write.
void saveTree(Trigger& trigger, std::ostream& out)
{
    for (Trigger* child : trigger.children) {
        // A trigger already written had its subtree written before it.
        if (child->isWritten())
            continue;
        saveTree(*child, out);
        child->write(out);
        out << '\n';
    }
}

} // namespace

void TriggerTable::numberTriggers()
{
    // One counter runs through all the trees, so numbers do not restart at each root. Changing the
    // trees calls for numbering again.
    int counter = 0;
    for (auto& entry : m_triggers)
        if (!entry.second->hasParent)
            numberTree(*entry.second, counter);
}

std::string TriggerTable::listTriggers() const
{
    std::string out;
    for (const auto& entry : m_triggers)
        if (!entry.second->hasParent)
            listTree(*entry.second, 0, out);
    return out;
}

std::string TriggerTable::listTriggerTypes()
{
    std::string out;
    for (const Kind& kind : kKinds) {
        out += kind.name;
        out += '\n';
    }
    return out;
}

void TriggerTable::save(std::ostream& out)
{
    out << "\nrem *** Triggers ***\n";
    // The marks left by an earlier save must be cleared, or those triggers would be skipped in
    // this one.
    for (auto& entry : m_triggers)
        entry.second->setWritten(false);
    for (auto& entry : m_triggers) {
        Trigger& root = *entry.second;
        if (root.hasParent)
            continue;
        saveTree(root, out);
        if (!root.isWritten()) {
            root.write(out);
            out << '\n';
        }
    }
}

} // namespace anim
