#pragma once
// The base of the strategic objects of a side's planning: what every object
// keeps (status per side, temperatures, height, index, half diagonals) and
// the operations every object answers, with the base answers where the base
// has one. Areas (AIStrategicObject) are the only concrete objects.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

// The status of a strategic area for one side.
struct StatusMap {
    enum Status {
        Owned = 0,
        Hostile = 1,
        Neutral = 2,
    };
};

class AIStrategicObject;
class IMoveTargetUnit;

class StrategicEntity {
public:
    // The flag word of an object that is not an area.
    static constexpr std::uint32_t kNoAreaFlags = std::uint32_t{1} << 27;

    StrategicEntity(float height, float basicTemperature);
    virtual ~StrategicEntity();
    StrategicEntity(const StrategicEntity&) = delete;
    StrategicEntity& operator=(const StrategicEntity&) = delete;

    // 0 for an area.
    virtual int getEntityKind() const { return 3; }
    virtual math::Vec2 getPosition(int side) const = 0;
    virtual void setPosition(int side, const math::Vec2& position) = 0;
    // The reference point plus the class's order position; -1 gives the
    // reference point alone.
    virtual math::Vec3 getOrderPosition(int vehicleClass) const = 0;
    virtual bool hasNeighbour(const StrategicEntity* other) const = 0;
    virtual bool hasNeighbourWithStatus(int side, StatusMap::Status status) const = 0;
    virtual bool isNeighbourOf(const StrategicEntity* other) const = 0;
    virtual bool hasReverseNeighbourWithStatus(int side, StatusMap::Status status) const = 0;
    virtual std::uint32_t getObjectTypeFlags() const { return kNoAreaFlags; }
    virtual bool hasObjectTypeFlag(int) const { return false; }
    // Every bit of the mask set.
    virtual bool hasObjectTypeFlags(std::uint32_t) const { return false; }
    virtual int getUnitLimit(int side) const = 0;
    virtual float getAttraction(const math::Vec2&, int) const { return 0.0f; }
    virtual float getAttraction(const math::Vec3&, int) const { return 0.0f; }
    virtual float getWidth(int side) const { return 2.0f * getHalfDiagonal(side); }
    virtual float getDepth(int side) const { return 2.0f * getHalfDiagonal(side); }
    virtual void markRoutesDirty(int side) = 0;
    // Gives the unit a move order along the route (empty: into this area).
    virtual void getMoveTarget(int side, const std::vector<AIStrategicObject*>& route, IMoveTargetUnit& unit) = 0;
    virtual float getAttractionAtDistance(float distance, int side) const = 0;

    // The status for side 1 or 2 (Neutral for any other side).
    virtual StatusMap::Status getStatus(int side) const;
    void setStatus(int side, StatusMap::Status status);
    StatusMap::Status getInitialStatus(int side) const;
    void setInitialStatus(int side, StatusMap::Status status);
    // status = initialStatus for both sides.
    void resetStatus();

    float getHeight() const { return m_height; }
    void setHeight(float height) { m_height = height; }
    float getBasicTemperature() const { return m_basicTemperature; }
    void setBasicTemperature(float temperature) { m_basicTemperature = temperature; }
    float getTemperature(int side) const;
    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    float getHalfDiagonal(int side) const;

    static bool isSide(int side) { return side == 1 || side == 2; }

protected:
    StatusMap::Status m_status[3] = {StatusMap::Neutral, StatusMap::Neutral, StatusMap::Neutral};
    StatusMap::Status m_initialStatus[3] = {StatusMap::Neutral, StatusMap::Neutral, StatusMap::Neutral};
    float m_basicTemperature;
    float m_temperature[3];
    float m_height;
    int m_index = -1;
    float m_halfDiagonal[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace ai
