// Shared pieces of the aiming tests: a fixed gravity for the physics
// interface and a bot whose sensing records the test writes.
#pragma once

#include "AI/Interface/IAIPhysics.h"
#include "AI/Main/Bot.h"
#include "AI/Main/TargetRecord.h"

#include <map>
#include <memory>

namespace ai::test {

class FixedGravity final : public IAIPhysics {
public:
    float getGravity() override { return -14.73f; }
};

// A bot whose sensing records the test writes.
class RecordBot final : public Bot {
public:
    RecordBot(IAIPlayer* player, InterpreterTable* table)
        : Bot(player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), table, 1, nullptr, nullptr,
              false)
    {
    }
    TargetRecord* getSensingRecord(int handle) const override
    {
        auto it = records.find(handle);
        return it == records.end() ? nullptr : &it->second;
    }
    mutable std::map<int, TargetRecord> records;
};

} // namespace ai::test
