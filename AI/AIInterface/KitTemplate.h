#pragma once
// Kit templates: per kit type, the strategic and battle strengths of a
// soldier carrying that kit, made by name through the console object
// kitTemplate. The kit template manager ("IKitTemplateManager") owns them
// by name (letter case counts) and lets the AI library reach the template
// made last for each kit type.

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IKitTemplateManager.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace ai {

class KitTemplate final : public IKitTemplate {
public:
    KitTemplate(std::string name, int kitType) : m_name(std::move(name)), m_kitType(kitType) {}

    // Positions outside the tables are refused with an error line and
    // change nothing; reads outside them answer 0.
    void setStrategicStrength(int index, int value) override;
    const int* getStrategicStrengths() override { return m_strategicStrength; }
    int getStrategicStrength(int index) override;
    void setBattleStrength(int index, float value) override;
    const float* getBattleStrengths() override { return m_battleStrength; }
    float getBattleStrength(int index) override;
    int getKitType() override { return m_kitType; }

    // Console: "All" sets every entry; another word that names no type is
    // refused with an error line.
    void setBattleStrengthOfType(CombatStrengthArgument type, float value);

    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
    int m_strategicStrength[kStrategicStrengthCount] = {};
    float m_battleStrength[kBattleStrengthCount] = {};
    int m_kitType;
};

class KitTemplateManager final : public NamedInterface<IKitTemplateManager, named::kKitTemplateManager> {
public:
    KitTemplateManager();
    ~KitTemplateManager() override;

    static KitTemplateManager* get();

    // kitType 14 (no kit) is refused; the answer is the console's text.
    std::string createTemplate(const std::string& name, int kitType);
    void setActiveTemplate(const std::string& name);
    std::string getActiveTemplateName() const;
    KitTemplate* getActiveTemplate() const { return m_active; }
    KitTemplate* findTemplate(const std::string& name) const;

    IKitTemplate* getKitTemplate(int kitType) override;
    IKitTemplate* const* getKitTemplates() override { return m_byKitType; }
    void clear() override;

private:
    std::unordered_map<std::string, std::unique_ptr<KitTemplate>> m_templates;
    KitTemplate* m_active = nullptr;
    IKitTemplate* m_byKitType[kKitTypeCount] = {};
};

} // namespace ai
