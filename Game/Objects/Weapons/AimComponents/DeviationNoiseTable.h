#pragma once
// The program-wide table of standard normal numbers the spread of a shot is
// drawn from: 1024 draws of a generator started at a fixed state, filled
// once. Every side that knows a shot's input sequence number picks the
// same two entries, so the spread needs no exchange and no draw per
// projectile.

namespace game {

constexpr int kDeviationNoiseTableSize = 1024;
constexpr int kDeviationNoiseTableSeed = 135150;

// The table, filled on the first call (main thread).
const float* deviationNoiseTable();

// Normal draws come in pairs whose second value is kept program-wide, for
// the next draw of any generator. Draws that every side must repeat start
// from here, so a value left over elsewhere does not shift them.
void drainPendingNormal();

// The entry at index modulo the table size; any index is safe.
float deviationNoise(long long index);

} // namespace game
