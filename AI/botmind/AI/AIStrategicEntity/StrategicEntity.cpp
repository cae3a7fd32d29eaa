/*
 * Keeps a strategic object's per-side state behind an isSide check, so a side other than 1 or 2
 * reads as Neutral or 0 and writes to it are dropped. The arrays have three entries so that the
 * side number is the index.
 */
#include "AI/AIStrategicEntity/StrategicEntity.h"

namespace ai {

// Later calls to setBasicTemperature leave these per-side temperatures as they are.
StrategicEntity::StrategicEntity(float height, float basicTemperature)
    : m_basicTemperature(basicTemperature), m_temperature{basicTemperature, basicTemperature, basicTemperature},
      m_height(height)
{
}

StrategicEntity::~StrategicEntity() = default;

StatusMap::Status StrategicEntity::getStatus(int side) const
{
    return isSide(side) ? m_status[side] : StatusMap::Neutral;
}

void StrategicEntity::setStatus(int side, StatusMap::Status status)
{
    if (isSide(side))
        m_status[side] = status;
}

StatusMap::Status StrategicEntity::getInitialStatus(int side) const
{
    return isSide(side) ? m_initialStatus[side] : StatusMap::Neutral;
}

void StrategicEntity::setInitialStatus(int side, StatusMap::Status status)
{
    if (isSide(side))
        m_initialStatus[side] = status;
}

void StrategicEntity::resetStatus()
{
    m_status[1] = m_initialStatus[1];
    m_status[2] = m_initialStatus[2];
}

float StrategicEntity::getTemperature(int side) const
{
    return isSide(side) ? m_temperature[side] : 0.0f;
}

float StrategicEntity::getHalfDiagonal(int side) const
{
    return isSide(side) ? m_halfDiagonal[side] : 0.0f;
}

} // namespace ai
