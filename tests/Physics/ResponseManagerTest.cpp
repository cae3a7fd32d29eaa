// The response manager's lists, the collision pass's order over them, its
// safety against responses leaving during a walk, the response chain of an
// object tree, collidability and the work after the step.

#include "ResponseTestSupport.h"

#include "Physics/RotationalPointResponse.h"
#include "Physics/StaticResponse.h"

using math::Vec3;
using namespace physics;
using physicstest::MatrixNode;
using physicstest::Call;
using physicstest::RecordingResponse;

namespace {

class ResponseManagerTest : public physicstest::ResponseFixture {
protected:
    // A body with a node and a recording response of the kind.
    RecordingResponse* mover(int kind, const Vec3& p, world::IObject** out = nullptr, bool withNode = true)
    {
        world::IObject* b = body(p);
        if (withNode)
            attach<PointPhysicsNode>(b)->wakeUp();
        auto* r = respond<RecordingResponse>(b, kind, &log);
        if (out)
            *out = b;
        return r;
    }

    // The calls of one kind in order, as the objects' names.
    std::vector<std::string> calls(const std::string& what)
    {
        std::vector<std::string> out;
        for (const Call& c : log)
            if (c.what == what)
                out.push_back(names[c.self]);
        return out;
    }

    std::vector<Call> log;
    std::map<world::IObject*, std::string> names;
};

TEST_F(ResponseManagerTest, RootsJoinTheListOfTheirKindInOrderAndStaticResponsesNone)
{
    struct Case {
        int kind;
        ResponseListId list;
    };
    const Case cases[] = {{kClassIdResponsePhysics, RLMesh},  {kClassIdMechLegsResponse, RLMesh},
                          {kClassIdPointResponse, RLPoint},   {kClassIdRotationalPointResponse, RLRotationalPoint},
                          {kClassIdSoldierResponse, RLSoldier}, {kClassIdStaticResponse, RLNone}};
    std::vector<world::IObject*> objects;
    for (const Case& c : cases) {
        world::IObject* o = nullptr;
        mover(c.kind, Vec3(), &o);
        responses->addResponse(o);
        responses->addResponse(o); // a second registration changes nothing
        EXPECT_EQ(getResponse(o)->getListId(), c.list) << c.kind;
        objects.push_back(o);
    }
    EXPECT_EQ(list(RLMesh), (std::vector<IResponsePhysics*>{getResponse(objects[0]), getResponse(objects[1])}));
    EXPECT_EQ(list(RLPoint).size(), 1u);
    EXPECT_EQ(list(RLSoldier).size(), 1u);

    // Removal goes by the kind's list; a static response's does nothing.
    responses->removeResponse(objects[5]);
    responses->removeResponse(objects[0]);
    EXPECT_EQ(list(RLMesh), (std::vector<IResponsePhysics*>{getResponse(objects[1])}));
    EXPECT_EQ(getResponse(objects[0])->getListId(), RLNone);
    responses->removeResponse(objects[1]);
    EXPECT_TRUE(list(RLMesh).empty());
    EXPECT_EQ(responses->getList(RLMesh).tail, nullptr);

    // Objects without collision or without a response are refused.
    world::IObject* bare = body(Vec3());
    responses->addResponse(bare);
    world::IObject* off = nullptr;
    mover(kClassIdPointResponse, Vec3(), &off);
    off->updateFlags(0, world::OFHasCollision);
    responses->addResponse(off);
    EXPECT_EQ(getResponse(off)->getListId(), RLNone);
}

TEST_F(ResponseManagerTest, ChildrenJoinTheChildListOnlyUnderAnUnlistedRoot)
{
    world::IObject* listedRoot = nullptr;
    mover(kClassIdResponsePhysics, Vec3(), &listedRoot);
    world::IObject* plainRoot = body(Vec3());
    world::IObject* a = nullptr;
    world::IObject* b = nullptr;
    mover(kClassIdPointResponse, Vec3(), &a);
    mover(kClassIdPointResponse, Vec3(), &b);
    responses->addResponse(listedRoot);
    listedRoot->addChild(a);
    plainRoot->addChild(b);
    responses->addResponse(a);
    responses->addResponse(b);
    EXPECT_EQ(getResponse(a)->getListId(), RLNone);
    EXPECT_EQ(getResponse(b)->getListId(), RLChild);
    EXPECT_EQ(responses->getChildList().head, getResponse(b));
    responses->removeResponse(b);
    EXPECT_EQ(responses->getChildList().head, nullptr);
}

TEST_F(ResponseManagerTest, PassVisitsTheListsInTheirOrderAndAppliesStampedContacts)
{
    world::IObject* o = nullptr;
    const int kinds[] = {kClassIdResponsePhysics, kClassIdPointResponse, kClassIdRotationalPointResponse,
                         kClassIdSoldierResponse};
    const char* labels[] = {"mesh", "point", "rotational", "soldier"};
    for (int i = 0; i < 4; ++i) {
        mover(kinds[i], Vec3(10.0f * i, 0, 0), &o);
        names[o] = labels[i];
        responses->addResponse(o);
    }
    collide();
    EXPECT_EQ(calls("terrain"), (std::vector<std::string>{"soldier", "point", "rotational", "mesh"}));
    // The mesh chain applies its contacts (and grip) within its own walk;
    // the others, stamped by their passes, after it: soldier (with grip),
    // then point, then rotational point.
    EXPECT_EQ(calls("apply"), (std::vector<std::string>{"mesh", "soldier", "point", "rotational"}));
    EXPECT_EQ(calls("grip"), (std::vector<std::string>{"mesh", "soldier"}));

    // A soldier whose stamp is not the current frame gets nothing applied.
    log.clear();
    IResponsePhysics* soldier = list(RLSoldier)[0];
    static_cast<RecordingResponse*>(soldier)->onTerrain = [soldier] {
        soldier->setLastCollisionFrame(ResponsePhysicsManager::getCollisionFrame() - 1);
    };
    collide();
    EXPECT_EQ(calls("apply"), (std::vector<std::string>{"mesh", "point", "rotational"}));
}

TEST_F(ResponseManagerTest, ResponsesRemovedOrDestroyedDuringThePassAreNeverTouchedAgain)
{
    world::IObject* a = nullptr;
    world::IObject* b = nullptr;
    world::IObject* c = nullptr;
    world::IObject* d = nullptr;
    RecordingResponse* ra = mover(kClassIdPointResponse, Vec3(), &a);
    mover(kClassIdPointResponse, Vec3(), &b);
    mover(kClassIdPointResponse, Vec3(), &c);
    mover(kClassIdPointResponse, Vec3(), &d);
    names = {{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}};
    for (world::IObject* o : {a, b, c, d})
        responses->addResponse(o);
    // a unregisters b and makes c lose its response altogether (released
    // while listed: reported and unlinked).
    ra->onTerrain = [&] {
        responses->removeResponse(b);
        c->setExtension(world::kExtResponse, nullptr);
    };
    collide();
    EXPECT_EQ(calls("terrain"), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(list(RLPoint), (std::vector<IResponsePhysics*>{getResponse(a), getResponse(d)}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("getListId() == 0|A collision response was destroyed while registered"),
              std::string::npos);

    // The tail removing itself ends the walk cleanly.
    log.clear();
    ra->onTerrain = nullptr;
    static_cast<RecordingResponse*>(getResponse(d))->onTerrain = [&] { responses->removeResponse(d); };
    collide();
    EXPECT_EQ(calls("terrain"), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(list(RLPoint), (std::vector<IResponsePhysics*>{getResponse(a)}));
    EXPECT_EQ(responses->getList(RLPoint).tail, getResponse(a));
}

TEST_F(ResponseManagerTest, ObjectsWithoutANodeOrDisabledOrInactiveAreSkipped)
{
    world::IObject* noNode = nullptr;
    world::IObject* disabled = nullptr;
    world::IObject* inactive = nullptr;
    world::IObject* frozen = nullptr;
    world::IObject* ok = nullptr;
    mover(kClassIdPointResponse, Vec3(), &noNode, false);
    mover(kClassIdPointResponse, Vec3(), &disabled);
    mover(kClassIdPointResponse, Vec3(), &inactive)->setIsActive(false);
    mover(kClassIdPointResponse, Vec3(), &frozen);
    mover(kClassIdPointResponse, Vec3(), &ok);
    names = {{noNode, "noNode"}, {disabled, "disabled"}, {inactive, "inactive"}, {frozen, "frozen"}, {ok, "ok"}};
    for (world::IObject* o : {noNode, disabled, inactive, frozen, ok})
        responses->addResponse(o);
    disabled->updateFlags(world::OFIsDisabled, 0);
    getPhysicsNode(frozen)->setIsDisabled(true);
    collide();
    for (world::IObject* o : {noNode, disabled, inactive, ok})
        collide(o);
    EXPECT_EQ(calls("terrain"), (std::vector<std::string>{"ok", "ok"}));
}

TEST_F(ResponseManagerTest, OneObjectsCollisionRunsItsPassUnlessItsNodeSleeps)
{
    world::IObject* o = nullptr;
    RecordingResponse* r = mover(kClassIdResponsePhysics, Vec3(), &o);
    names[o] = "o";
    // A sleeping node: the frame is set one back and nothing else runs.
    getPhysicsNode(o)->sleep();
    collide(o);
    EXPECT_EQ(r->getLastCollisionFrame(), ResponsePhysicsManager::getCollisionFrame() - 1);
    EXPECT_TRUE(log.empty());
    getPhysicsNode(o)->wakeUp();
    collide(o);
    EXPECT_EQ(calls("terrain"), (std::vector<std::string>{"o"}));
    EXPECT_EQ(calls("apply"), (std::vector<std::string>{"o"}));
    EXPECT_EQ(calls("grip"), (std::vector<std::string>{"o"}));

    // A static response gets no terrain handling or contacts.
    log.clear();
    world::IObject* s = nullptr;
    mover(kClassIdStaticResponse, Vec3(), &s);
    collide(s);
    EXPECT_TRUE(log.empty());
}

TEST_F(ResponseManagerTest, ChainLinksTheCollidableDescendantsOfTheRoot)
{
    // root ─ c1 ─ g1
    //      └ c2 (static, no mesh: not collidable)
    //      └ c3
    world::IObject* root = body(Vec3());
    auto* rootResponse = respond<StaticResponse>(root);
    world::IObject* c1 = body(Vec3());
    world::IObject* c2 = body(Vec3());
    world::IObject* c3 = body(Vec3());
    world::IObject* g1 = body(Vec3());
    auto* r1 = respond<PointResponse>(c1);
    respond<StaticResponse>(c2);
    auto* r3 = respond<RotationalPointResponse>(c3);
    auto* rg = respond<PointResponse>(g1);
    root->addChild(c1);
    root->addChild(c2);
    root->addChild(c3);
    c1->addChild(g1);
    // A child answers its cached link (none) until the root builds the chain.
    EXPECT_EQ(r1->getNextResponse(), nullptr);
    // Visit order: c1, then its following siblings' subtrees (c3), then its
    // own children (g1).
    EXPECT_EQ(rootResponse->getNextResponse(), r1);
    EXPECT_EQ(r1->getNextResponse(), r3);
    EXPECT_EQ(r3->getNextResponse(), rg);
    EXPECT_EQ(rg->getNextResponse(), nullptr);
    EXPECT_EQ(r1->getRootResponse(), rootResponse);

    // Removing a child invalidates the chain; it is rebuilt without it.
    root->removeChild(c3);
    EXPECT_EQ(r1->peekNextResponse(), nullptr);
    EXPECT_EQ(rootResponse->getNextResponse(), r1);
    EXPECT_EQ(r1->getNextResponse(), rg);

    // A root without children answers null.
    world::IObject* lone = body(Vec3());
    EXPECT_EQ(respond<StaticResponse>(lone)->getNextResponse(), nullptr);
}

TEST_F(ResponseManagerTest, TheChainForgetsResponsesThatLeaveThroughAnObjectWithoutOne)
{
    // root ─ holder (no response) ─ g1, g2; the chain reaches g1 and g2
    // through the holder, so the holder leaving, or a linked response going
    // away, must clear what the root cached: those responses may be freed.
    world::IObject* root = body(Vec3());
    auto* rootResponse = respond<StaticResponse>(root);
    world::IObject* holder = body(Vec3());
    world::IObject* g1 = body(Vec3());
    world::IObject* g2 = body(Vec3());
    auto* r1 = respond<PointResponse>(g1);
    respond<PointResponse>(g2);
    root->addChild(holder);
    holder->addChild(g1);
    holder->addChild(g2);
    ASSERT_EQ(rootResponse->getNextResponse(), r1);

    root->removeChild(holder);
    EXPECT_EQ(rootResponse->peekNextResponse(), nullptr);
    EXPECT_EQ(r1->peekNextResponse(), nullptr);
    EXPECT_EQ(rootResponse->getNextResponse(), nullptr);

    // A linked response taken off its object.
    root->addChild(holder);
    ASSERT_EQ(rootResponse->getNextResponse(), r1);
    g1->setExtension(world::kExtResponse, nullptr);
    EXPECT_EQ(rootResponse->peekNextResponse(), nullptr);
    EXPECT_NE(rootResponse->getNextResponse(), nullptr);
    EXPECT_EQ(rootResponse->getNextResponse()->getObject(), g2);
}

TEST_F(ResponseManagerTest, CollidabilityAndInterfaces)
{
    world::IObject* o = body(Vec3());
    auto* s = respond<StaticResponse>(o);
    EXPECT_FALSE(s->isCollidable()) << "a static response needs a collision mesh";
    meshOn(o, "box1");
    EXPECT_TRUE(s->isCollidable());
    EXPECT_TRUE(s->hasCollisionLod(2));
    EXPECT_FALSE(s->hasCollisionLod(4));
    o->updateFlags(world::OFIsDisabled, 0);
    EXPECT_FALSE(s->isCollidable());
    o->updateFlags(0, world::OFIsDisabled);
    s->setIsActive(false);
    EXPECT_FALSE(s->isCollidable());

    world::IObject* p = body(Vec3());
    auto* point = respond<PointResponse>(p);
    EXPECT_TRUE(point->isCollidable()) << "point kinds need no mesh";
    p->updateFlags(world::OFIsDisabled, 0);
    EXPECT_FALSE(point->isCollidable());

    EXPECT_EQ(point->queryInterface(kIdResponsePhysics), static_cast<IResponsePhysics*>(point));
    EXPECT_EQ(point->queryInterface(1), static_cast<IResponsePhysics*>(point));
    EXPECT_EQ(point->queryInterface(50210), nullptr);

    // The static base keeps no frame stamp; the point kinds do.
    s->setLastCollisionFrame(7);
    EXPECT_EQ(s->getLastCollisionFrame(), 0);
    point->setLastCollisionFrame(7);
    EXPECT_EQ(point->getLastCollisionFrame(), 7);
    point->addCollisionMask(3);
    point->removeCollisionMask(1);
    EXPECT_EQ(point->getCollisionMask(), 2u);
}

TEST_F(ResponseManagerTest, StoredTransformationsReachTheNodesOfListedTrees)
{
    world::IObject* o = body(Vec3(3, 4, 5));
    auto* node = attach<MatrixNode>(o);
    respond<RecordingResponse>(o, kClassIdResponsePhysics);
    world::IObject* child = body(Vec3(1, 0, 0));
    auto* childNode = attach<MatrixNode>(child);
    respond<RecordingResponse>(child, kClassIdPointResponse);
    o->addChild(child);
    world::IObject* off = body(Vec3(7, 8, 9));
    auto* offNode = attach<MatrixNode>(off);
    respond<RecordingResponse>(off, kClassIdResponsePhysics)->setIsActive(false);
    for (world::IObject* x : {o, off})
        responses->addResponse(x);
    responses->storeTransformations();
    EXPECT_EQ(node->stored.getTranslation().x, 3.0f);
    EXPECT_EQ(childNode->calls, 1) << "reached through the root's chain";
    EXPECT_EQ(childNode->stored.getTranslation().x, child->getAbsolutePosition().x);
    EXPECT_EQ(offNode->calls, 0) << "inactive";
}

} // namespace
