#pragma once
// A bot's record of its contact with one object: the object, when and
// where the contact was noted and taken, and the collision report the game
// gave for the bot.

#include "Core/Math/Vector.h"

namespace ai {

struct ContactRecord {
    int objectId = 0;
    bool pending = true;
    bool fresh = true;
    bool taken = false;
    math::Vec3 takenPosition;
    math::Vec3 contactPosition;
    float values[3] = {};
    // -1.0: none.
    double time = -1.0;
    int gameObjectId = 0;
    bool reported = false;
    bool reportValid = false;
    // The game's collision report for the bot.
    math::Vec3 report[3];
    float reportValue = 0.0f;

    // For a new object: no time, pending, fresh and taken, values zeroed.
    void restart(int object, int gameObject)
    {
        objectId = object;
        gameObjectId = gameObject;
        time = -1.0;
        pending = fresh = taken = true;
        values[0] = values[1] = values[2] = 0.0f;
    }
};

} // namespace ai
