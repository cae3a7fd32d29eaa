#pragma once
// A control point: a flag pole that a team holds. The game-mode script sets
// how fast its capture progress moves, which flag stands and, in the end,
// its team; the point moves the progress each step on the server, raises
// and lowers the flag, tells the scripts when the progress reaches the top
// or the bottom, sends the players the capture messages and hands its team
// to the spawn groups and object spawners of its control point id.

#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Objects/Base/Bundle.h"

#include <array>

namespace game {

class ControlPointTemplate;

// Script event raised when the progress reaches the top (1) or bottom (0).
constexpr int kScriptControlPointChangedOwner = 29;
// Capture messages: category 2, {control point id, player id}.
constexpr int kControlPointMessageCaptured = 72;
constexpr int kControlPointMessageLost = 73;
constexpr int kControlPointMessageNeutralised = 74;

class ControlPoint final : public world::Bundle, public IControlPoint {
public:
    explicit ControlPoint(ControlPointTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void destroy(bool calledDirectly) override;
    void update(float dt, int flags) override;
    void onInitialize() override;

    // IControlPoint.
    int getControlPointId() override;
    int getControlPointGroup() override;
    void resetCaptureState() override { reset(); }
    int getTeam() override { return m_team; }
    void setTeam(int team) override;
    float getProgress() override { return m_progress; }
    // A client's copy, fed by the network.
    void setProgress(float progress) override;
    bool getAllowCaptureByTeam(int team) override;
    void setAllowCaptureByTeam(int team, bool allow) override;
    bool getIsVisible() override { return m_isVisible; }
    void setIsVisible(bool visible) override;
    float getTakeOverChangePerSecond() override { return m_rate; }
    void setTakeOverChangePerSecond(float rate) override;
    int getFlag() override { return m_flagIndex; }
    void setFlag(int teamIndex, bool force) override;
    using IControlPoint::setFlag;
    void setCapturingPlayerId(int playerId) override { m_playerId = playerId; }
    std::vector<std::pair<int, bool>> getSupplyGroupsNeeded(int team) override;
    void applyFlagHeight() override;
    world::IObject* getControlPointObject() override { return this; }

    void reset();
    int getPlayerId() const { return m_playerId; }
    unsigned getAreaValueTeam1();
    unsigned getAreaValueTeam2();
    float getTimeToComplete();
    bool getStartedNeutral() const { return m_startedNeutral; }
    void recreateFlags();
    world::IObject* getFlagObject(int teamIndex) const;
    float getFlagPoleHeight() const { return m_flagPoleHeight; }

private:
    ~ControlPoint() override = default;

    void createFlags();
    void removeFlags();
    void sendCaptureMessages(int newTeam);
    float measuredPoleHeight();

    ControlPointTemplate* m_cpTemplate;
    int m_team;
    float m_rate = 0.0f;
    float m_rateChangeTime = 0.0f;
    float m_progress = 0.0f;
    bool m_startedNeutral = false;
    bool m_isVisible = true;
    std::array<world::IObject*, 3> m_flags{};
    int m_flagIndex = 0;
    bool m_allowCapture[2] = {true, true};
    float m_flagPoleHeight = 3.0f;
    int m_playerId = -1;
};

} // namespace game
