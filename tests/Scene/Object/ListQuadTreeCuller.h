#pragma once
// The quad-tree culler as it was built before its nodes kept their members
// in arrays: each node held a linked list of memberships, newest first, and
// each entry its own query stamp. Tests run it beside world::QuadTreeCuller
// on the same operations and demand the same answers in the same order.

#include "Scene/Object/ICuller.h"

#include <deque>
#include <vector>

namespace cullerreference {

using namespace world;

class ListQuadTreeCuller : public core::RefCounted<ICuller> {
public:
    ListQuadTreeCuller();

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
    struct Link;

protected:
    ~ListQuadTreeCuller() override;

private:
    int insertWalk(Node* node, Entry* entry);
    void link(Node* node, Entry* entry);
    void unlinkEntry(Entry* entry);
    // Entries and memberships of objects that moved or left are kept and
    // reused, so moving objects allocate nothing once the tree has its
    // usual contents.
    Entry* takeSpareEntry();
    Entry* placeEntry(Entry* entry, const math::Vec3& position, float radius, IObject* object);
    void keepEntry(Entry* entry);
    void keepLink(Link* l);
    void sphereWalk(Node* node);
    void boxWalk(Node* node);
    void frustumWalk(Node* node);
    void frustumReportSubtree(Node* node, const Node* top);
    void lineWalk(Node* node);
    void reportToFrustumList(Entry* entry, CullerObjectList& list);
    bool frustumAccepts(IObject* object) const;

    int m_entryCount = 0;
    bool m_initialised = false;
    int m_queryStamp = 0;
    std::deque<Node> m_nodes; // the front is the root; empty before init
    Node* m_rootNode = nullptr;
    static constexpr std::size_t kSpareLimit = 1024;
    std::vector<Entry*> m_spareEntries;
    Link* m_spareLinks = nullptr; // linked through next
    std::size_t m_spareLinkCount = 0;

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

} // namespace cullerreference
