#pragma once
// "IAIStrategicEnvironment": strategic values per side and per bot for the
// bots' behaviours, read from the side's strategic AI and the strategic
// object manager's records. While those are absent each value answers its
// default: no value record, 0.0, and 1.0 for the second pair.

#include "AI/Interface/IAIStrategicEnvironment.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class AIStrategicEnvironment final
    : public PublishedInterface<IAIStrategicEnvironment, published::kStrategicEnvironment> {
public:
    // The defaults of the five pairs.
    static constexpr float kDefaults[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};

    AIStrategicEnvironment();
    ~AIStrategicEnvironment() override;

    const void* getValueRecordA(Bot*) override { return nullptr; }
    const void* getValueRecordB(Bot*) override { return nullptr; }
    float getObjectValue1(const AIStrategicObject* object) override { return objectValue(object, 0); }
    float getBotValue1(Bot* bot) override { return botValue(bot, 0); }
    float getObjectValue2(const AIStrategicObject* object) override { return objectValue(object, 1); }
    float getBotValue2(Bot* bot) override { return botValue(bot, 1); }
    float getObjectValue3(const AIStrategicObject* object) override { return objectValue(object, 2); }
    float getBotValue3(Bot* bot) override { return botValue(bot, 2); }
    float getObjectValue4(const AIStrategicObject* object) override { return objectValue(object, 3); }
    float getBotValue4(Bot* bot) override { return botValue(bot, 3); }
    float getObjectValue5(const AIStrategicObject* object) override { return objectValue(object, 4); }
    float getBotValue5(Bot* bot) override { return botValue(bot, 4); }

    static AIStrategicEnvironment* instance() { return s_instance; }

private:
    // The pair's value of the object's record in the strategic object
    // manager; the default while there is none.
    float objectValue(const AIStrategicObject* object, int pair) const;
    // The pair's value of the strategic object the bot's side assigned it.
    float botValue(Bot* bot, int pair) const;

    static AIStrategicEnvironment* s_instance;
};

} // namespace ai
