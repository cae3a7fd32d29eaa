#pragma once
// The network state of a capturable control point: its team, whether it
// is shown, its capture progress and rate (which travel together), which
// teams may capture it and which of its flags stands. A client applies what
// arrives at once.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace game {

class IControlPoint;

constexpr int kClassIdControlPointNetworkable = 39010;

struct ControlPointState {
    float time = 0.0f;
    int team = 0;
    bool flagA = true;
    float captureProgress = 0.0f;
    float captureRate = 0.0f;
    std::uint8_t teamValue[2] = {0, 0};
    int flagIndex = 0;
    bool valid = false;
};

class ControlPointNetworkable final : public HistoryNetworkable<ControlPointState> {
public:
    enum Bit : std::uint32_t {
        kTeam = 1u << 0,
        kFlagA = 1u << 1,
        kProgress = 1u << 2,
        kTeamValue1 = 1u << 3,
        kTeamValue2 = 1u << 4,
        kFlagIndex = 1u << 5,
    };
    static constexpr std::uint32_t kMaskBits = 6;
    static constexpr std::uint32_t kSmallFieldBits = 4;
    // Progress and rate travel within +-1.25.
    static constexpr float kProgressRange = 1.25f;

    ControlPointNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 6; }
    float getAverageUpdateInterval() override { return historyInterval(); }
    void update(float) override {}

private:
    ~ControlPointNetworkable() override = default;

    IControlPoint* controlPoint();
    void sample(ControlPointState& r);
};

} // namespace game
