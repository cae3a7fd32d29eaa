#pragma once
// "IDPManager": the AI's timed debug primitives by id (0 names none): per
// kind a delete (which sets the caller's id to 0), a get and a set; the
// scale; the pass that draws the live primitives and removes the expired
// ones, the pass that only removes, and the removal of all. Operations on
// an id that names no primitive answer false or do nothing.

#include "AI/Interface/DebugPrimitiveValues.h"

#include <cstdint>

namespace ai {

class IDPManager {
public:
    virtual ~IDPManager() = default;
    virtual bool deleteLine(std::uint32_t& id) = 0;
    virtual bool getLine(std::uint32_t id, DebugLineValues& out) = 0;
    virtual void setLine(std::uint32_t id, const DebugLineValues& values) = 0;
    virtual bool deletePolyline(std::uint32_t& id) = 0;
    virtual bool getPolyline(std::uint32_t id, DebugPolylineValues& out) = 0;
    virtual void setPolyline(std::uint32_t id, const DebugPolylineValues& values) = 0;
    virtual bool deleteText2d(std::uint32_t& id) = 0;
    virtual bool getText2d(std::uint32_t id, DebugText2dValues& out) = 0;
    virtual void setText2d(std::uint32_t id, const DebugText2dValues& values) = 0;
    virtual bool deleteText3d(std::uint32_t& id) = 0;
    virtual bool getText3d(std::uint32_t id, DebugText3dValues& out) = 0;
    virtual void setText3d(std::uint32_t id, const DebugText3dValues& values) = 0;
    virtual bool deleteLineList(std::uint32_t& id) = 0;
    virtual bool getLineList(std::uint32_t id, DebugLineListValues& out) = 0;
    virtual void setLineList(std::uint32_t id, const DebugLineListValues& values) = 0;
    virtual bool deleteTriangleStrip(std::uint32_t& id) = 0;
    virtual bool getTriangleStrip(std::uint32_t id, DebugTriangleStripValues& out) = 0;
    virtual void setTriangleStrip(std::uint32_t id, const DebugTriangleStripValues& values) = 0;
    virtual bool deleteOther(std::uint32_t& id) = 0;
    virtual void setScale(float scale) = 0;
    virtual float getScale() = 0;
    virtual void drawAndExpire() = 0;
    virtual void expire() = 0;
    virtual void clearAll() = 0;
};

} // namespace ai
