#pragma once
// Small records and routines the strategic objects, the per-side strategic
// AI and the squads share: a running weighted average over per-type values,
// accumulation helpers, a weight table filled with ones, and the hand-over
// of a squad's order to the game's commander.

#include <cstddef>
#include <vector>

namespace ai {

class WeightedAverageArray {
public:
    explicit WeightedAverageArray(unsigned count, float weight = 1.0f);

    // averages = (n x average + w x sample) / (n + w), then n + 1.
    void addSample(const float* valuesA, const int* valuesB);
    // Adds the other record's arrays and sample count; the counts of types
    // must agree (a record of another count is ignored).
    void add(const WeightedAverageArray& other);
    void clear();
    // Frees both arrays (the record then holds no types).
    void release();

    unsigned getCount() const { return m_count; }
    float getWeight() const { return m_weight; }
    int getSamples() const { return m_samples; }
    const float* getValuesA() const { return m_valuesA.data(); }
    const float* getValuesB() const { return m_valuesB.data(); }

private:
    unsigned m_count;
    float m_weight;
    std::vector<float> m_valuesA;
    std::vector<float> m_valuesB;
    int m_samples = 0;
};

// sums[i] += values[i] for i below count, and counters[index] + 1.
void accumulate(unsigned count, const float* values, int index, float* sums, int* counters);
// Zeroes both arrays.
void clearPair(unsigned count, float* valuesA, float* valuesB);

struct UnitWeightTable {
    static constexpr std::size_t kFirst = 41;
    static constexpr std::size_t kSecond = 448;
    float first[kFirst] = {};
    float second[kSecond] = {};
    // Sets all 489 values to 1.0.
    void fill();
};

// The game's commander interface as the squads use it: two order
// operations taking the object, the squad's number + 1, its side + 1 and 0.
class CommanderOrders {
public:
    virtual ~CommanderOrders() = default;
    virtual void orderA(int object, int squadNumber, int side, int zero) = 0;
    virtual void orderB(int object, int squadNumber, int side, int zero) = 0;
};

void issueCommanderOrderA(CommanderOrders& commander, int object, int squadNumber, int squadSide);
void issueCommanderOrderB(CommanderOrders& commander, int object, int squadNumber, int squadSide);

} // namespace ai
