#pragma once
// The behaviour registry: the vocabulary the level's AI scripts configure
// behaviours with. It holds the behaviour names and their indices, the
// urgency curves by name and one builder per BB* name, and builds the
// behaviour a configuration line asks for. AI::init makes the one registry
// of a level's run of the AI and AI::shutdown deletes it; the library
// reaches it through the published pointer.
//
// All three maps compare names without regard to letter case (ASCII), so
// "idle" finds "Idle"; the name list keeps the letters it was given.
//
// Script values are checked: behaviour indices 0 to 255, evaluation levels
// 0 to 255, names 1 to 63 bytes, curve parameters finite numbers, at most
// 1,024 behaviour names and 1,024 curves (a replaced curve still counts: it
// stays owned, and alive for the behaviours built with it, until clear).
// A refusal writes one error line naming the word and changes nothing.

#include "AI/Interface/IAISettings.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai {

class Behaviour;
class BehaviourBuilder;
class UrgencyCurve;

// Orders names by their bytes with ASCII letters folded to lower case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class BehaviourRegistry {
public:
    static constexpr int kMaxBehaviourIndex = 255;
    static constexpr int kMaxEvaluationLevel = 255;
    static constexpr int kMaxNameLength = 63;
    static constexpr int kMaxNames = 1024;
    static constexpr int kMaxCurves = 1024;

    // Publishes itself when no registry is published yet.
    BehaviourRegistry();
    virtual ~BehaviourRegistry();
    BehaviourRegistry(const BehaviourRegistry&) = delete;
    BehaviourRegistry& operator=(const BehaviourRegistry&) = delete;

    // The published registry; null before AI::init and after shutdown.
    static BehaviourRegistry* instance() { return s_instance; }

    // The index mapped to the name; -1 when it was never given one.
    int getBehaviourIndex(const std::string& name) const;
    // Entry index of the name list; empty outside it.
    std::string getBehaviourName(int index) const;
    // Resizes the name list to index + 1 entries, stores the name there and
    // maps it to the index. False (error line) for a refused value.
    bool setBehaviour(int index, const std::string& name);
    int getNumberOfNames() const { return static_cast<int>(m_names.size()); }

    // Create a curve under the name, replacing the one stored under it, and
    // answer "UCConstant created", ... ; the empty string when refused.
    std::string createUCConstant(const std::string& name, float a);
    std::string createUCLinear(const std::string& name, float a, float b);
    std::string createUCXInverse(const std::string& name, float a, float b, float c, float d);
    // The curve stored under the name; null for none.
    UrgencyCurve* getCurve(const std::string& name) const;
    // The curves owned now, replaced ones included.
    int getNumberOfCurves() const { return static_cast<int>(m_ownedCurves.size()); }

    // The behaviour a configuration line asks for, or null with the error
    // text set (see BehaviourRegistry.cpp).
    Behaviour* constructBehaviour(const std::string& behaviourName, const std::string& builderName,
                                  const std::string& patternTypeName, int evaluationLevel,
                                  const std::string& curveName, BehaviourWeights modifiers, std::string& error);

    // Forgets the names and deletes every curve (replaced ones too); the
    // builders stay. True.
    virtual bool clear();

    // Files a builder under its BB* name (a later one under the same name
    // replaces it). The constructor registers the builders of the
    // behaviours the library holds; tests add their own.
    void addBuilder(const std::string& name, std::unique_ptr<BehaviourBuilder> builder);
    bool hasBuilder(const std::string& name) const;

private:
    // Stores a new curve under the name; false (error line) when refused.
    bool storeCurve(const std::string& name, std::unique_ptr<UrgencyCurve> curve, const char* command);

    static BehaviourRegistry* s_instance;

    std::vector<std::string> m_names;
    std::map<std::string, int, CaseInsensitiveLess> m_indices;
    std::map<std::string, std::unique_ptr<BehaviourBuilder>, CaseInsensitiveLess> m_builders;
    std::map<std::string, UrgencyCurve*, CaseInsensitiveLess> m_curves;
    // Every curve made since the last clear, current or replaced.
    std::vector<std::unique_ptr<UrgencyCurve>> m_ownedCurves;
};

} // namespace ai
