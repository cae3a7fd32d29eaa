#pragma once
// "IAIStrategicEnvironment": strategic values per side and per bot, read
// from the AI library's strategic AIs and strategic objects. Operations in
// the library's slot order. Without a strategic AI for the side or a record
// for the object, each answers its default (null, 0.0; 1.0 for the second
// pair).

namespace ai {

class Bot;
class AIStrategicObject;

class IAIStrategicEnvironment {
public:
    virtual ~IAIStrategicEnvironment() = default;
    virtual const void* getValueRecordA(Bot* bot) = 0;
    virtual const void* getValueRecordB(Bot* bot) = 0;
    virtual float getObjectValue1(const AIStrategicObject* object) = 0;
    virtual float getBotValue1(Bot* bot) = 0;
    virtual float getObjectValue2(const AIStrategicObject* object) = 0;
    virtual float getBotValue2(Bot* bot) = 0;
    virtual float getObjectValue3(const AIStrategicObject* object) = 0;
    virtual float getBotValue3(Bot* bot) = 0;
    virtual float getObjectValue4(const AIStrategicObject* object) = 0;
    virtual float getBotValue4(Bot* bot) = 0;
    virtual float getObjectValue5(const AIStrategicObject* object) = 0;
    virtual float getBotValue5(Bot* bot) = 0;
};

} // namespace ai
