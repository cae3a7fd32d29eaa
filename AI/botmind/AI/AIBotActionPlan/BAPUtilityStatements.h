#pragma once
// Small statements for special jobs: PlaceC4 records (or clears) where the
// bot placed an explosive, as the bot's timed action; ForgetTarget drops
// the bot's knowledge of a target; Revive crouches and presses fire for
// one update once crouched; Siren holds alt-fire for a duration and runs
// until something around it ends it; ReportEnemyToTeam tells the game of
// an enemy at most once every 5 seconds.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class ObjectInformation;

class BAPAPlaceC4 final : public BAPStatement {
public:
    BAPAPlaceC4(int kind, int value, bool place);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_kind;
    int m_value;
    bool m_place;
};

class BAPAForgetTarget final : public BAPStatement {
public:
    explicit BAPAForgetTarget(int targetHandle);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_target;
};

class BAPARevive final : public BAPStatement {
public:
    explicit BAPARevive(int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
    bool isPressed() const { return m_pressed; }

private:
    bool m_pressed = false;
};

class BAPASiren final : public BAPStatement {
public:
    // Starts now.
    BAPASiren(double duration, int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    double m_duration;
    double m_startTime;
};

class BAPAReportEnemyToTeam final : public BAPStatement {
public:
    // The target is kept by its handle and looked up at each report (a
    // target that is gone is not reported).
    BAPAReportEnemyToTeam(const ObjectInformation* target, int tag);
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_target;
    double m_lastReportTime = 0.0;
};

} // namespace ai
