#pragma once
// BinTreeCuller: a binary tree of bounding spheres in three dimensions for
// world objects that stay put. It grows with its contents, keeps its height
// logarithmic as it grows and shrinks (objects placed in spatial order would
// otherwise build a chain), and is rebalanced once after a level has loaded.

#include "Scene/Object/ICuller.h"

#include "Core/Math/Bounds.h"

namespace world {

class BinTreeCuller : public core::RefCounted<ICuller> {
public:
    BinTreeCuller();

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
    // The height of the tree (a leaf counts 1; 0 when empty), for tests.
    int getHeight() const;

protected:
    ~BinTreeCuller() override;

private:
    // Nodes come from the spare list when it has one: objects moving and
    // leaving and entering the tree take and give back the same nodes, so a
    // tree of steady size allocates nothing.
    Node* makeNode();
    void keepNode(Node* node);
    void linkLeaf(Node* leaf);
    // Links the node in below start. With balance, the path up to the root
    // is recounted, turned where one side grew two levels taller than the
    // other, and refitted; without, only refitted while spheres change.
    void linkBelow(Node* start, Node* node, bool balance);
    void unlink(Node* node, bool balance);
    // Recounts, balances and refits from the node up to the root.
    void balanceUpward(Node* node);
    // Turns the node's taller child up into its place when the children's
    // heights differ by more than one; answers the node now in that place.
    Node* turn(Node* node);
    void replaceChild(Node* parent, Node* from, Node* to);
    void refitUpward(Node* node);
    void freeSubtree(Node* node);
    void computeCounts(Node* node);
    void recountUpward(Node* node);
    void rebalance(Node* node);
    void appendLeaves(Node* node, CullerObjectList& list, ObjectFilter* filter);
    void sphereWalk(Node* node);
    void boxWalk(Node* node);
    void frustumWalk(Node* node);
    void lineWalk(Node* node);

    Node* m_root = nullptr;
    static constexpr int kSpareNodeLimit = 1024;
    Node* m_spareNodes = nullptr; // linked through parent
    int m_spareNodeCount = 0;

    // The running query's context.
    ObjectFilter* m_filter = nullptr;
    math::Vec3 m_centre;
    float m_radius = 0.0f;
    math::Vec3 m_boxMin;
    math::Vec3 m_boxMax;
    math::Vec3 m_lineStart;
    math::Vec3 m_lineEnd;
    math::Vec3 m_lineDelta;
    math::Vec3 m_lineDeltaScaled; // delta / |delta|^2
    math::Vec3 m_lineMid;
    float m_lineHalfLength = 0.0f;
    math::Frustum m_frustum;
    CullerObjectList* m_list = nullptr;
    CullerObjectList* m_toTest = nullptr;
    CullerLinePairList* m_pairs = nullptr;
};

} // namespace world
