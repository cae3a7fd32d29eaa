#pragma once
// QuadTreeCuller: a loose quad tree over the horizontal (x, z) plane for
// world objects that move. An entry may sit in several nodes; a query stamp
// reports it once per query.
//
// Each node keeps its members in an array, oldest first (walks read it
// newest first), holding what a query tests (the object, the radius, the
// stamp index), so a walk reads no entry.

#include "Scene/Object/ICuller.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace world {

class QuadTreeCuller : public core::RefCounted<ICuller> {
public:
    QuadTreeCuller();

    void* queryInterface(int interfaceId) override;
    int getCullerClassId() override;
    ICullerObject* insert(const math::Vec3& position, float radius, IObject* object) override;
    int getNumberOfObjects() override;
    void init(const math::Vec3& centre, float unused, float minNodeRadius, float radius) override;
    void remove(ICullerObject* entry) override;
    ICullerObject* update(ICullerObject* entry, const math::Vec3& position, float radius) override;
    void optimize() override;
    void clear() override;
    void collectAll(CullerObjectList& list) override;
    void queryFrustum(const math::Frustum& frustum, CullerObjectList& inside, CullerObjectList& toTest,
                      ObjectFilter* filter) override;
    void queryBox(const math::Vec3& min, const math::Vec3& max, CullerObjectList& list,
                  ObjectFilter* filter) override;
    void querySphere(const math::Vec3& centre, float radius, CullerObjectList& list, ObjectFilter* filter) override;
    void queryLine(const math::Vec3& start, const math::Vec3& delta, CullerLinePairList& pairs) override;
    void nextQueryStamp() override;
    void querySphereSameStamp(const math::Vec3& centre, float radius, CullerObjectList& list,
                              ObjectFilter* filter) override;

    struct Node;
    struct Entry;
    struct Member;
    struct SpareBlock;

protected:
    ~QuadTreeCuller() override;

private:
    int insertWalk(Node* node, Entry* entry);
    void link(Node* node, Entry* entry);
    void unlinkEntry(Entry* entry);
    // Entries of objects that moved or left are kept and reused, and the
    // nodes' member lists keep their room, so moving objects allocate
    // nothing once the tree has its usual contents.
    Entry* takeSpareEntry();
    Entry* makeEntry();
    void freeEntry(Entry* entry);
    Entry* placeEntry(Entry* entry, const math::Vec3& position, float radius, IObject* object);
    void keepEntry(Entry* entry);
    // Stamps the entry of a member for the running query; false when the
    // query already met it.
    bool stampFirstMeeting(const Member& member);
    // Member room of 2^capacityClass members, from the spare blocks or new.
    Member* takeBlock(std::uint32_t capacityClass);
    void giveBlock(Member* members, std::uint32_t capacity);
    void sphereWalk(Node* node);
    void boxWalk(Node* node);
    void frustumWalk(Node* node);
    void frustumReportSubtree(Node* node, const Node* top);
    void lineWalk(Node* node);
    void reportToFrustumList(const Member& member, CullerObjectList& list);
    bool frustumAccepts(IObject* object) const;

    int m_entryCount = 0;
    bool m_initialised = false;
    int m_queryStamp = 0;
    std::deque<Node> m_nodes; // the front is the root; empty before init
    Node* m_rootNode = nullptr;
    static constexpr std::size_t kSpareLimit = 1024;
    std::vector<Entry*> m_spareEntries;
    // The entries' query stamps, by entry index: a walk that meets an entry
    // again in another node finds that out here, without reading the entry.
    std::vector<int> m_stamps;
    std::vector<int> m_freeIndices;
    SpareBlock* m_spareBlocks[32] = {};

    // The running query's context.
    math::Vec3 m_queryPosition;
    float m_queryRadius = 0.0f;
    math::Vec3 m_boxMin;
    math::Vec3 m_boxMax;
    ObjectFilter* m_filter = nullptr;
    CullerObjectList* m_list = nullptr;
    CullerObjectList* m_toTest = nullptr;
    math::Vec4 m_planes[6];
    int m_planeCount = 0;
    math::Vec3 m_lineStart;
    math::Vec3 m_lineEnd;
    math::Vec3 m_lineDirection;
    float m_lineHalfLength = 0.0f;
    float m_horizontalX = 0.0f;
    float m_horizontalZ = 0.0f;
    float m_horizontalHalfLength = 0.0f;
    float m_horizontalMidX = 0.0f;
    float m_horizontalMidZ = 0.0f;
    CullerLinePairList* m_pairs = nullptr;
};

} // namespace world
