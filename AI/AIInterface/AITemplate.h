#pragma once
// AI templates: what the bots may know about the world objects of an object
// template (its information types and knowledge settings) and the plug-ins
// that describe such objects as armament, control information, mobile,
// physical or unit. One template per name, owned by the AI template manager;
// a template marked as having a wreck owns a derived wreck template.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace core {
class IRefCounted;
}
namespace world {
class IObject;
}

namespace ai {

class AITemplatePlugIn;
class IAIObject;
class PhysicalPlugIn;

// The soldier interface a world object answers.
constexpr int kIdSoldierInterface = 50391;

class AITemplate {
public:
    explicit AITemplate(std::string name);
    ~AITemplate();
    AITemplate(const AITemplate&) = delete;
    AITemplate& operator=(const AITemplate&) = delete;

    // The AI object of the world object, of the variant the flags secondary
    // and commonKnowledge choose, with each plug-in's component (the
    // caller gets the one reference).
    IAIObject* createAIObject(int team, world::IObject* object);

    // Puts the plug-in in the slot of its kind (the slots are made, empty,
    // by the first call) and sets the kind's bit. A plug-in already in the
    // slot only leaves it: the plug-in manager owns both.
    void addPlugIn(AITemplatePlugIn* plugIn);
    AITemplatePlugIn* getPlugIn(int kind) const;
    bool hasPlugInSlots() const { return m_plugIns != nullptr; }
    bool hasArmamentPlugIn() const;
    bool hasMobilePlugIn() const;
    bool hasPhysicalPlugIn() const;
    bool hasUnitPlugIn() const;

    // Once per template, while the game is not loading a level: the
    // ITSoldier bit follows whether the world object answers the soldier
    // interface.
    void checkSoldier(core::IRefCounted* object);

    // With ITHasWreck: makes (or remakes) the wreck template "<name>_wreck"
    // with only ITObstacle, fixed knowledge settings and a Physical plug-in
    // of its own carrying this template's strength type (CSTInfantry when
    // this template has no Physical plug-in). False without ITHasWreck.
    bool createWreckTemplate();
    const AITemplate* getWreck() const { return m_wreck.get(); }

    const std::string& getName() const { return m_name; }
    bool hasType(int type) const { return type >= 0 && type < 32 && (types >> type) & 1u; }
    // A type outside 0 to 31 (the reader's -1 among them) changes nothing.
    void addType(int type);

    // The console's whole-set accessors.
    int getTypes() const { return static_cast<int>(types); }
    void setTypes(int value) { types = static_cast<std::uint32_t>(value); }

    std::uint32_t plugInMask = 0;
    std::uint32_t types = 0;
    float degeneration = 0.0f;
    float allowedTimeDiff = 0.0f;
    float basicTemp = 0.0f;
    bool commonKnowledge = false;
    bool secondary = false;
    bool soldierChecked = false;

private:
    using Slots = std::array<AITemplatePlugIn*, 5>;
    std::unique_ptr<Slots> m_plugIns;
    std::string m_name;
    std::unique_ptr<AITemplate> m_wreck;
    // The wreck template's own Physical plug-in.
    std::unique_ptr<PhysicalPlugIn> m_ownPhysical;
};

// The game-side loading flag (IAIGame's): true while a level is being
// loaded, when the templates take nothing from world objects. False while
// no source is set.
bool aiGameFlag();
void setAIGameFlagSource(bool (*source)());

} // namespace ai
