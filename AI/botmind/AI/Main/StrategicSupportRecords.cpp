/*
 * Keeps running averages and sums, and passes squad orders on to the commander.
 * WeightedAverageArray blends samples into two parallel arrays that share one sample count;
 * clear() zeroes them for reuse, while release() gives the storage up. The free functions keep no
 * state and work on what the caller hands in.
 */
#include "AI/Main/StrategicSupportRecords.h"

#include <algorithm>

namespace ai {

WeightedAverageArray::WeightedAverageArray(unsigned count, float weight)
    : m_count(count), m_weight(weight), m_valuesA(count, 0.0f), m_valuesB(count, 0.0f)
{
}

void WeightedAverageArray::addSample(const float* valuesA, const int* valuesB)
{
    const float n = static_cast<float>(m_samples);
    const float w = m_weight;
    // With a weight of 0 the first sample makes n + w zero; it is skipped uncounted instead of
    // dividing by zero.
    if (!(n + w != 0.0f))
        return;
    for (unsigned i = 0; i < m_count; ++i) {
        // For n = 1 and w = 3, an average of 4 and a sample of 8 give (4 + 24) / 4 = 7.
        m_valuesA[i] = (n * m_valuesA[i] + w * valuesA[i]) / (n + w);
        m_valuesB[i] = (n * m_valuesB[i] + w * static_cast<float>(valuesB[i])) / (n + w);
    }
    ++m_samples;
}

void WeightedAverageArray::add(const WeightedAverageArray& other)
{
    if (other.m_count != m_count)
        return;
    for (unsigned i = 0; i < m_count; ++i) {
        m_valuesA[i] += other.m_valuesA[i];
        m_valuesB[i] += other.m_valuesB[i];
    }
    m_samples += other.m_samples;
}

void WeightedAverageArray::clear()
{
    std::fill(m_valuesA.begin(), m_valuesA.end(), 0.0f);
    std::fill(m_valuesB.begin(), m_valuesB.end(), 0.0f);
    m_samples = 0;
}

void WeightedAverageArray::release()
{
    m_valuesA.clear();
    m_valuesA.shrink_to_fit();
    m_valuesB.clear();
    m_valuesB.shrink_to_fit();
    // A count of 0 keeps the loop in addSample() off the emptied arrays.
    m_count = 0;
}

void accumulate(unsigned count, const float* values, int index, float* sums, int* counters)
{
    for (unsigned i = 0; i < count; ++i)
        sums[i] += values[i];
    // index must be valid for counters; it has nothing to do with count.
    ++counters[index];
}

void clearPair(unsigned count, float* valuesA, float* valuesB)
{
    std::fill(valuesA, valuesA + count, 0.0f);
    std::fill(valuesB, valuesB + count, 0.0f);
}

void UnitWeightTable::fill()
{
    std::fill(std::begin(first), std::end(first), 1.0f);
    std::fill(std::begin(second), std::end(second), 1.0f);
}

void issueCommanderOrderA(CommanderOrders& commander, int object, int squadNumber, int squadSide)
{
    commander.orderA(object, squadNumber + 1, squadSide + 1, 0);
}

void issueCommanderOrderB(CommanderOrders& commander, int object, int squadNumber, int squadSide)
{
    commander.orderB(object, squadNumber + 1, squadSide + 1, 0);
}

} // namespace ai
