/*
 * Joins four published interfaces in one object, so what a creator would make and what the manager
 * looks up by id share the same maps. An id is the only link between caller and primitive, and 0
 * stands for none. The creators answer 0 and store nothing, which leaves adopt() as the one way
 * in. The delete, get and set calls each fix a kind and pass it to the private helpers, and both
 * drawing and expiry run through pass().
 */
#pragma once
// The debug-primitive manager: one object published as "IDPManager" (the
// primitives it keeps, by kind and id) and as the three creators. On the
// dedicated server every create answers 0, so its maps stay empty; the
// bookkeeping (get, set, delete, the draw-and-expire pass) still works on
// whatever the maps hold.

#include "AI/Interface/IDPAIObjectCreator.h"
#include "AI/Interface/IDPDynamicCreator.h"
#include "AI/Interface/IDPManager.h"
#include "AI/Interface/IDPStaticCreator.h"
#include "AI/Main/DebugPrimitive.h"
#include "AI/Main/PublishedInterface.h"

#include <map>
#include <memory>

namespace ai {

// The static and dynamic creators share method names, and the overloads differ in taking vectors
// by reference or by pointer. The form of the argument therefore picks the interface: createLine()
// with two Vec3 values is the static one, with two addresses the dynamic one.
class DPManager final : public PublishedInterface<IDPManager, published::kDPManager>,
                        public PublishedInterface<IDPStaticCreator, published::kDPStaticCreator>,
                        public PublishedInterface<IDPDynamicCreator, published::kDPDynamicCreator>,
                        public PublishedInterface<IDPAIObjectCreator, published::kDPAIObjectCreator> {
public:
    // Kinds in the order the manager keeps them.
    enum Kind { DKLine = 1, DKPolyline, DKText2d, DKText3d, DKLineList, DKTriangleStrip, DKOther, DKCount };

    DPManager();
    ~DPManager() override;

    // Null until a manager is built and again once the registered one is destroyed, so test it
    // before use.
    static DPManager* instance() { return s_instance; }

    // IDPManager
    bool deleteLine(std::uint32_t& id) override { return remove(DKLine, id); }
    // This and the other getters answer false for an unknown id and leave the out values
    // untouched.
    bool getLine(std::uint32_t id, DebugLineValues& out) override;
    // This and the other setters ignore an unknown id silently and don't create a primitive for
    // it. Use the getter where the caller must know whether the id still exists.
    void setLine(std::uint32_t id, const DebugLineValues& values) override;
    bool deletePolyline(std::uint32_t& id) override { return remove(DKPolyline, id); }
    bool getPolyline(std::uint32_t id, DebugPolylineValues& out) override;
    void setPolyline(std::uint32_t id, const DebugPolylineValues& values) override;
    bool deleteText2d(std::uint32_t& id) override { return remove(DKText2d, id); }
    bool getText2d(std::uint32_t id, DebugText2dValues& out) override;
    void setText2d(std::uint32_t id, const DebugText2dValues& values) override;
    bool deleteText3d(std::uint32_t& id) override { return remove(DKText3d, id); }
    bool getText3d(std::uint32_t id, DebugText3dValues& out) override;
    void setText3d(std::uint32_t id, const DebugText3dValues& values) override;
    bool deleteLineList(std::uint32_t& id) override { return remove(DKLineList, id); }
    bool getLineList(std::uint32_t id, DebugLineListValues& out) override;
    void setLineList(std::uint32_t id, const DebugLineListValues& values) override;
    bool deleteTriangleStrip(std::uint32_t& id) override { return remove(DKTriangleStrip, id); }
    bool getTriangleStrip(std::uint32_t id, DebugTriangleStripValues& out) override;
    void setTriangleStrip(std::uint32_t id, const DebugTriangleStripValues& values) override;
    // Primitives of this kind can be deleted by id but have no get and set pair here.
    bool deleteOther(std::uint32_t& id) override { return remove(DKOther, id); }
    void setScale(float scale) override { m_scale = scale; }
    float getScale() override { return m_scale; }
    // The gamma of the debug texts.
    float getTextGamma() const { return m_textGamma; }
    void setTextGamma(float gamma) { m_textGamma = gamma; }
    // Does the expiry of expire() as well, so a tick that draws needs no separate call to it.
    void drawAndExpire() override;
    void expire() override;
    // The destructor calls this too, so it must work on a manager that is going away.
    void clearAll() override;

    // IDPStaticCreator: no primitive on the server.
    std::uint32_t createLine(float, std::uint32_t, const math::Vec3&, const math::Vec3&) override { return 0; }
    // A creator's 0 can go straight back into the delete, get and set calls: adopt() numbers from
    // 1, so the lookup finds nothing and the call has no effect.
    std::uint32_t createArrow(float, std::uint32_t, const math::Vec3&, const math::Vec3&) override { return 0; }
    std::uint32_t createPolyline(float, std::uint32_t, const std::vector<math::Vec3>&) override { return 0; }
    std::uint32_t createMarker(float, std::uint32_t, const math::Vec3&, float) override { return 0; }
    std::uint32_t createCircle(float, std::uint32_t, const math::Vec3&, float) override { return 0; }
    std::uint32_t createBox(float, std::uint32_t, const math::Vec3&, const math::Vec3&) override { return 0; }
    std::uint32_t createText2d(float, std::uint32_t, int, int, const std::vector<std::string>&) override { return 0; }
    std::uint32_t createText2dString(float, std::uint32_t, int, int, const std::string&) override { return 0; }
    std::uint32_t createText3d(float, std::uint32_t, const math::Vec3&, const std::vector<std::string>&) override
    {
        return 0;
    }
    // Takes a list of colours where the simpler shapes take one; DebugLineList accepts a list
    // shorter than the points.
    std::uint32_t createLineList(float, const std::vector<math::Vec3>&, const std::vector<std::uint32_t>&) override
    {
        return 0;
    }
    std::uint32_t createTriangleStrip(float, const std::vector<math::Vec3>&,
                                      const std::vector<std::uint32_t>&) override
    {
        return 0;
    }
    void drawDemo(IAIObject* object) override;

    // IDPDynamicCreator: no primitive on the server.
    std::uint32_t createLine(float, std::uint32_t, const math::Vec3*, const math::Vec3*) override { return 0; }
    // From here on the vectors come as pointers. These bodies neither read nor keep them, so a
    // null or short-lived address does no harm in this class.
    std::uint32_t createArrow(float, std::uint32_t, const math::Vec3*, const math::Vec3*) override { return 0; }
    std::uint32_t createPolyline(float, std::uint32_t, const std::vector<const math::Vec3*>&) override { return 0; }
    std::uint32_t createMarker(float, std::uint32_t, const math::Vec3*, float) override { return 0; }
    std::uint32_t createCircle(float, std::uint32_t, const math::Vec3*, float) override { return 0; }
    std::uint32_t createBox(float, std::uint32_t, const math::Vec3*, const math::Vec3*) override { return 0; }
    std::uint32_t createText3d(float, std::uint32_t, const math::Vec3*, const std::vector<std::string>&) override
    {
        return 0;
    }
    std::uint32_t createText3dString(float, std::uint32_t, const math::Vec3*, const std::string&) override
    {
        return 0;
    }
    // The points are a vector of pointers, while the colours are still passed as values.
    std::uint32_t createLineList(float, const std::vector<const math::Vec3*>&,
                                 const std::vector<std::uint32_t>&) override
    {
        return 0;
    }
    std::uint32_t createTriangleStrip(float, const std::vector<const math::Vec3*>&,
                                      const std::vector<std::uint32_t>&) override
    {
        return 0;
    }

    // IDPAIObjectCreator: no primitive on the server.
    std::uint32_t createAxes(float, IAIObject*, float) override { return 0; }
    // Told from the other two createBox() overloads by having three arguments instead of four.
    std::uint32_t createBox(float, std::uint32_t, IAIObject*) override { return 0; }
    std::uint32_t createLineTo(float, std::uint32_t, IAIObject*, const math::Vec3&) override { return 0; }
    std::uint32_t createLink(float, std::uint32_t, IAIObject*, IAIObject*) override { return 0; }
    std::uint32_t createText(float, std::uint32_t, IAIObject*, const std::string&) override { return 0; }

    // Takes a primitive under a new id (what a drawing creator would do);
    // answers the id. Used by tests of the bookkeeping.
    std::uint32_t adopt(Kind kind, std::unique_ptr<DebugPrimitive> primitive);
    // Answers 0 for a kind outside DKLine to DKOther instead of indexing past the maps.
    std::size_t count(Kind kind) const;
    std::size_t countAll() const;
    // Reads the cached count, which is brought up to date at the end of a pass and not while one
    // is running.
    int getText3dCount() const { return m_text3dCount; }

private:
    using Map = std::map<std::uint32_t, std::unique_ptr<DebugPrimitive>>;
    // Sets the id to 0 only when something was removed.
    bool remove(Kind kind, std::uint32_t& id);
    // Defined in the source file, so it can be instantiated only there. Code in another file that
    // called it would fail to link unless that instance were made explicitly.
    template <class T>
    T* find(Kind kind, std::uint32_t id) const;
    // The flag is the whole difference between drawAndExpire() and expire().
    void pass(bool draw);

    // A plain pointer without ownership; whoever builds the manager also destroys it.
    static DPManager* s_instance;
    // DKCount is 8 and the kinds run from 1 to 7, so slot 0 stays empty and a kind indexes its map
    // directly. The maps are ordered by id, so within one kind the older primitives are drawn
    // first.
    Map m_maps[DKCount];
    // Must equal the size of the DKText3d map after each change. New code that adds or erases 3D
    // texts has to refresh it as remove(), adopt() and pass() do.
    int m_text3dCount = 0;
    float m_scale = 1.0f;
    float m_textGamma = 1.0f;
    // One counter serves all kinds, so a line and a text don't share an id. Starting at 1 keeps 0
    // free for none.
    std::uint32_t m_nextId = 1;
};

} // namespace ai
