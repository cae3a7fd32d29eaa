#pragma once
// The MoveTo and MoveToObject interpreters of a soldier on foot. They
// follow the movement statement's waypoints with the direct steering (which
// sidesteps units in the way), tell the look controller which way the bot
// walks, work the zoom key, drive throttle and sprint, and keep the soldier
// standing unless it lies prone (a MoveToObject with a weapon of type 7
// close to its target keeps its pose). The MoveToObject form also keeps the
// bot's approach stamps and tells the game when the path follower holds
// the bot.

#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

class InfanteryMoveInterpreter : public StatementInterpreter {
public:
    explicit InfanteryMoveInterpreter(bool toObject) : m_toObject(toObject) {}
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) final;
    int getStatementType() const final;

private:
    bool m_toObject;
};

class InfanteryMoveToInterpreter final : public InfanteryMoveInterpreter {
public:
    InfanteryMoveToInterpreter() : InfanteryMoveInterpreter(false) {}
};

class InfanteryMoveToObjectInterpreter final : public InfanteryMoveInterpreter {
public:
    InfanteryMoveToObjectInterpreter() : InfanteryMoveInterpreter(true) {}
};

} // namespace ai
