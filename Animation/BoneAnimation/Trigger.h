#pragma once
// Animation triggers: the trees of named triggers that decide which bundles
// an object plays. Evaluating a trigger tests its kind's condition against
// the object's animation system instance, evaluates its children and starts
// its bundles there. The movement kinds are in MovementTriggers.h.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Animation/BoneAnimation/Bundle.h"

namespace math {
struct Vec2;
}

namespace anim {

class AnimationSystem;
class AnimationSystemInstance;
class TriggerTable;

enum TriggerTypeId {
    TTPlain = 0,
    TTPose = 1,
    TTIdle = 2,
    TTCount = 3,
    TTRandom = 4,
    TTMessage = 5,
    TTMovement = 6,
};

// A value of the C library's rand() range (0 to 32767) from the engine's own
// generator, shared by the triggers that choose at random.
int triggerRandom();

class Trigger {
public:
    explicit Trigger(TriggerTable& table) : m_table(&table) {}
    virtual ~Trigger();
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;

    virtual void write(std::ostream& out);
    virtual bool isWritten() const { return written; }
    virtual void setWritten(bool flag) { written = flag; }
    virtual int getType() const { return TTPlain; }
    virtual const char* getTypeName() const { return "Trigger"; }
    // Called when the trigger becomes the active trigger of its table.
    virtual void onActivated() {}
    virtual std::string listBundles() const;
    // Refused (false, with an error line) for a name that is not found and
    // for a trigger whose subtree holds this one: trees stay acyclic.
    virtual bool addChild(const std::string& name);
    virtual bool addChild(Trigger* child);
    virtual void removeChild(const std::string& name);
    virtual void removeChild(Trigger* child);
    virtual void addBundle(const std::string& name);
    virtual void addBundle(Bundle* bundle);
    virtual void removeBundle(const std::string& name);
    virtual void removeBundle(Bundle* bundle);
    // False stops the evaluation of the parent's later children.
    virtual bool evaluate(AnimationSystemInstance& instance);
    virtual void fire(AnimationSystemInstance& instance);

    // overridePrio when set, else the number.
    int getPriority() const { return overridePrio != -1 ? overridePrio : index; }
    // Whether the trigger is this one or lies in its subtree.
    bool holds(const Trigger* trigger) const;
    std::string getName() const;
    TriggerTable& getTable() const { return *m_table; }

    // The console's fadeInTime and overridePrio.
    float getFadeInTime() const { return fadeInTime; }
    void setFadeInTime(float time) { fadeInTime = time; }
    int getOverridePrio() const { return overridePrio; }
    void setOverridePrio(int priority) { overridePrio = priority; }

    std::vector<Bundle*> bundles;
    std::vector<Trigger*> children;
    int index = 0;
    int overridePrio = -1;
    float fadeInTime = 0.0f;
    bool hasParent = false;
    bool idleSubtree = false;
    bool written = false;

protected:
    // The evaluation of a plain trigger: the whole-pose fade request, the
    // children, then fire.
    bool evaluatePlain(AnimationSystemInstance& instance);
    // The lines every kind writes first.
    void writeBase(std::ostream& out);
    // Starts one of the bundles chosen at random.
    void startRandomBundle(AnimationSystemInstance& instance);

private:
    TriggerTable* m_table;
};

class PoseTrigger : public Trigger {
public:
    using Trigger::Trigger;
    int getType() const override { return TTPose; }
    const char* getTypeName() const override { return "PoseTrigger"; }
    bool evaluate(AnimationSystemInstance& instance) override;
};

class IdleTrigger : public Trigger {
public:
    using Trigger::Trigger;
    int getType() const override { return TTIdle; }
    const char* getTypeName() const override { return "IdleTrigger"; }
    void write(std::ostream& out) override;
    bool evaluate(AnimationSystemInstance& instance) override;
    // Setting the window also sets the next idle time to its start.
    void setIdleTime(const math::Vec2& window);
    math::Vec2 getIdleTime() const;

    float idleTimeMin = 5.0f;
    float idleTimeMax = 10.0f;
    float nextIdleTime = 5.0f;
};

class CountTrigger : public Trigger {
public:
    using Trigger::Trigger;
    int getType() const override { return TTCount; }
    const char* getTypeName() const override { return "CountTrigger"; }
    bool evaluate(AnimationSystemInstance& instance) override;

    unsigned count = 1;    // kept for scripts; the evaluation uses one pass
    unsigned switchId = 1; // kept for scripts; the evaluation uses switch 1
};

class RandomTrigger : public Trigger {
public:
    using Trigger::Trigger;
    int getType() const override { return TTRandom; }
    const char* getTypeName() const override { return "RandomTrigger"; }
    void fire(AnimationSystemInstance& instance) override;
};

class MessageTrigger : public Trigger {
public:
    using Trigger::Trigger;
    int getType() const override { return TTMessage; }
    const char* getTypeName() const override { return "MessageTrigger"; }
    void write(std::ostream& out) override;
    bool evaluate(AnimationSystemInstance& instance) override;

    int message = 0; // bit mask
};

// Plays a switching animation when its message bits go on or off.
class SwitchMessageTrigger : public MessageTrigger {
public:
    using MessageTrigger::MessageTrigger;
    const char* getTypeName() const override { return "SwitchMessageTrigger"; }
    bool evaluate(AnimationSystemInstance& instance) override;
};

class TriggerTable {
public:
    explicit TriggerTable(AnimationSystem& system) : m_system(&system) {}
    ~TriggerTable();
    TriggerTable(const TriggerTable&) = delete;
    TriggerTable& operator=(const TriggerTable&) = delete;

    // Null, with an error line and nothing changed, for a name that exists
    // and for a type name that is none of the fourteen kinds.
    Trigger* createTrigger(const std::string& typeName, const std::string& name);
    Trigger* findTrigger(const std::string& name) const;
    std::string getName(const Trigger* trigger) const;
    void setActiveTrigger(const std::string& name);
    void setActiveTrigger(Trigger* trigger);
    // The active trigger when typeId is 0 or its own type id, else null.
    Trigger* getActiveTrigger(int typeId) const;
    // Deletes the trigger and its whole subtree, removing each from every
    // parent and every playing instance of the system.
    void deleteTrigger(Trigger* trigger);
    void deleteActiveTrigger();
    void removeBundleFromAll(Bundle* bundle);
    void numberTriggers();
    std::string listTriggers() const;
    static std::string listTriggerTypes();
    void save(std::ostream& out);

    AnimationSystem& getSystem() const { return *m_system; }
    template <class F>
    void forEach(F f) const
    {
        for (const auto& entry : m_triggers)
            f(*entry.second);
    }

private:
    std::map<std::string, std::unique_ptr<Trigger>, NameLess> m_triggers;
    Trigger* m_active = nullptr;
    AnimationSystem* m_system;
};

} // namespace anim
