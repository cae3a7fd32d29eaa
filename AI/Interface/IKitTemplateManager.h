#pragma once
// "IKitTemplateManager": the game's kit templates as the AI library reads
// them. A kit template holds, for one kit type, the strategic strengths (2)
// and the battle strengths against each combat strength type (8) of a
// soldier carrying that kit; the manager answers the template of a kit type
// (0 to 13; 14, no kit, has none).

namespace ai {

class IKitTemplate {
public:
    static constexpr int kStrategicStrengthCount = 2;
    static constexpr int kBattleStrengthCount = 8;

    virtual void setStrategicStrength(int index, int value) = 0;
    virtual const int* getStrategicStrengths() = 0;
    virtual int getStrategicStrength(int index) = 0;
    virtual void setBattleStrength(int index, float value) = 0;
    virtual const float* getBattleStrengths() = 0;
    virtual float getBattleStrength(int index) = 0;
    virtual int getKitType() = 0;
    virtual ~IKitTemplate() = default;
};

class IKitTemplateManager {
public:
    // Kit types 0 to 13.
    static constexpr int kKitTypeCount = 14;

    // Null for 14 (no kit), a kit type outside the table, or a kit type no
    // template was made for.
    virtual IKitTemplate* getKitTemplate(int kitType) = 0;
    // The table by kit type: kKitTypeCount entries, null where none.
    virtual IKitTemplate* const* getKitTemplates() = 0;
    virtual void clear() = 0;
    virtual ~IKitTemplateManager() = default;
};

} // namespace ai
