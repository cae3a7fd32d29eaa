#pragma once
// The base of the strategic objects of a side's planning (strategic areas
// and the objects tracked on them): here only what action plans read of
// one, its status for a side. The strategic map implements it.

namespace ai {

// The status of a strategic area for one side.
struct StatusMap {
    enum Status {
        Owned = 0,
        Hostile = 1,
        Neutral = 2,
    };
};

class StrategicEntity {
public:
    virtual ~StrategicEntity() = default;
    virtual StatusMap::Status getStatus(int side) const = 0;
};

} // namespace ai
