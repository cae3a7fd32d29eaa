#include "Game/Objects/Weapons/AimComponents/DeviationNoiseTable.h"

#include "Core/Math/Random.h"

namespace game {

namespace {

struct DeviationNoiseTableData {
    float values[kDeviationNoiseTableSize];

    DeviationNoiseTableData()
    {
        // A normal draw left over from another generator would shift the
        // whole table; the table is the same on every machine only when it
        // starts a fresh pair.
        drainPendingNormal();
        math::RandomGenerator generator(kDeviationNoiseTableSeed);
        for (float& value : values)
            value = generator.normal();
    }
};

} // namespace

void drainPendingNormal()
{
    // A draw that leaves the generator's state as it was handed out the
    // kept value; one that moved it started a pair, whose kept half is
    // taken too. Either way no value is pending afterwards.
    math::RandomGenerator drain(1);
    drain.normal();
    if (drain.getState() != 1)
        drain.normal();
}

const float* deviationNoiseTable()
{
    static const DeviationNoiseTableData table;
    return table.values;
}

float deviationNoise(long long index)
{
    long long slot = index % kDeviationNoiseTableSize;
    if (slot < 0)
        slot += kDeviationNoiseTableSize;
    return deviationNoiseTable()[slot];
}

} // namespace game
