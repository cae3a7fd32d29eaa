// Order markers and squad beacons: the marker on the ground under a
// position order with the name tag above it, target orders shown without a
// marker, and the beacon made through the game server just above the
// ground.

#include "Game/GameLogic/NametagManager.h"
#include "Game/GameLogic/OrderMarker.h"
#include "Game/GameLogic/INametagManager.h"
#include "Scene/Object/ObjectManager.h"

#include "CommanderFixture.h"

#include <memory>

namespace {

using namespace commandertest;

// A marker object one metre tall.
class TallMarker final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    // The box reaches 0.5 below the origin, so a marker standing on ground 10 has its origin at
    // 10.5.
    const world::BoundingBox* getBoundingBox(bool) override { return &box; }
    world::BoundingBox box{math::Vec3(-0.5f, -0.5f, -0.5f), math::Vec3(0.5f, 0.5f, 0.5f)};
};

// An object manager that makes TallMarkers and can pretend there is a roof. Its lists show what
// went through it and not through the game server.
class MarkerObjects final : public world::ObjectManager {
public:
    world::IObject* createObject(world::IObjectTemplate* t, int, const math::Mat4* transform) override
    {
        auto* object = new TallMarker(t);
        if (transform)
            object->setAbsoluteTransformation(*transform);
        made.push_back(object);
        return object;
    }
    // With roof set, the ray hits at roofHeight directly above or below its start, whatever its
    // end or filter. The object is null, as for a hit that belongs to no object. Without a roof
    // nothing is hit.
    bool rayCast(world::IObject** object, math::Vec3* position, math::Vec3*, int*, const math::Vec3& start,
                 const math::Vec3&, world::ObjectFilter*, bool, int, bool, int, bool) override
    {
        if (!roof)
            return false;
        *object = nullptr;
        *position = math::Vec3(start.x, roofHeight, start.z);
        return true;
    }
    std::vector<world::IObject*> made;
    bool roof = false;
    float roofHeight = 0.0f;
};

// Notes the calls in place of the real name tag work; the base methods are not called. The pairs
// are order type and slot, and the last values are overwritten by each call.
class RecordingNametags final : public game::NametagManager {
public:
    void setTargetOrder(int order, int slot, world::IObject* target) override
    {
        targetOrders.push_back({order, slot});
        lastTarget = target;
    }
    void setOrderPosition(int order, int slot, const math::Vec3& position) override
    {
        positions.push_back({order, slot});
        lastPosition = position;
    }
    void clearOrder(int slot) override { cleared.push_back(slot); }
    std::vector<std::pair<int, int>> targetOrders, positions;
    std::vector<int> cleared;
    world::IObject* lastTarget = nullptr;
    math::Vec3 lastPosition;
};

class OrderMarkerTest : public CommanderWorld {
protected:
    OrderMarkerTest()
    {
        // The base constructor has already run, so the world's own objects were made without this
        // manager.
        objects = new MarkerObjects();
        world::g_objectManager = objects;
        game::g_nametagManager = &nametags;
        for (const char* name : {"ordermarker_move", "ordermarker_attack", "ordermarker_defend", "squad_beacon"})
            templates.add(new worldtest::TestTemplate(name));
    }
    ~OrderMarkerTest() override
    {
        // nametags is a member and dies before the base destructor runs, so the global pointer
        // must be cleared here.
        game::g_nametagManager = nullptr;
        // The manager made the markers: its shutdown lets go of them.
        for (world::IObject* o : objects->made)
            o->destroy(true);
        objects->shutdown();
        world::g_objectManager = nullptr;
        objects->release();
    }
    // A target of 0 stands for an order to a position.
    game::SquadOrder order(int type, math::Vec3 at, int target = 0)
    {
        game::SquadOrder o;
        o.typeCode = type;
        o.targetId = target;
        o.targetPosition = at;
        return o;
    }

    MarkerObjects* objects = nullptr;
    RecordingNametags nametags;
};

TEST_F(OrderMarkerTest, AMoveOrderBelowTheGroundStandsOnItWithTheNameTagAbove)
{
    {
        // The order lies at 9, below the ground at 10, so the marker is lifted to 10 + 0.5. The
        // name tag goes 1.5 above that, at 12. The inner block ends the marker's life before the
        // last checks.
        game::OrderMarker marker(order(4, math::Vec3(10.0f, 9.0f, 20.0f)), 1);
        ASSERT_NE(marker.getObject(), nullptr);
        EXPECT_EQ(marker.getObject()->getTemplate()->getName(), "ordermarker_move");
        EXPECT_EQ(marker.getObject()->getAbsolutePosition().y, 10.5f);
        ASSERT_EQ(nametags.positions.size(), 1u);
        EXPECT_EQ(nametags.positions[0], std::make_pair(4, 1));
        EXPECT_EQ(nametags.lastPosition.y, 10.0f + 0.5f + 1.5f);
        EXPECT_EQ(nametags.lastPosition.x, 10.0f);
    }
    // Gone with the marker: the object through the game server, the order
    // from the display.
    EXPECT_EQ(server.destroyed.size(), 1u);
    // Slot 1 is cleared, the same one the position was set for.
    EXPECT_EQ(nametags.cleared, std::vector<int>{1});
}

TEST_F(OrderMarkerTest, AnOrderFarAboveTheGroundKeepsItsOwnNameTagPositionAndARoofCounts)
{
    objects->roof = true;
    objects->roofHeight = 30.0f;
    game::OrderMarker onRoof(order(5, math::Vec3(0.0f, 31.0f, 0.0f)), 0);
    EXPECT_EQ(onRoof.getObject()->getTemplate()->getName(), "ordermarker_attack");
    // The roof at 30 wins over the ground at 10, giving 30 + 0.5.
    EXPECT_EQ(onRoof.getObject()->getAbsolutePosition().y, 30.5f);
    objects->roof = false;
    // At 50 the order is far above the ground, so the name tag stays at 50 and does not drop to
    // 12. The marker object is still made. onRoof is alive as well, but lastPosition now belongs
    // to this later order.
    game::OrderMarker high(order(7, math::Vec3(0.0f, 50.0f, 0.0f)), 0);
    EXPECT_EQ(high.getObject()->getTemplate()->getName(), "ordermarker_defend");
    EXPECT_EQ(nametags.lastPosition.y, 50.0f);
}

TEST_F(OrderMarkerTest, TargetOrdersAndOtherTypesMakeNoMarker)
{
    // Type 4 would make a marker, but its target 77 turns it into a target order. The other three
    // have no target and a type without a marker, so just one target order is recorded.
    struct Case {
        int type, target;
    } cases[] = {{4, 77}, {3, 0}, {10, 0}, {0, 0}};
    for (const Case& c : cases) {
        game::OrderMarker marker(order(c.type, math::Vec3(1.0f, 2.0f, 3.0f), c.target), 0);
        EXPECT_EQ(marker.getObject(), nullptr) << c.type;
    }
    EXPECT_TRUE(objects->made.empty());
    EXPECT_EQ(nametags.targetOrders.size(), 1u);
    EXPECT_TRUE(nametags.positions.empty());
}

TEST_F(OrderMarkerTest, ABeaconStandsJustAboveTheGroundThroughTheGameServer)
{
    {
        game::SquadBeaconMarker beacon(math::Vec3(5.0f, 3.0f, 6.0f), 2, 4);
        ASSERT_NE(beacon.getObject(), nullptr);
        ASSERT_EQ(server.created.size(), 1u);
        EXPECT_EQ(server.created[0]->getTemplate()->getName(), "squad_beacon");
        // The given height of 3 is replaced by the ground plus 0.2. The beacon appears in
        // server.created, whose objects belong to the world even while an object manager is
        // published.
        EXPECT_FLOAT_EQ(server.created[0]->getAbsolutePosition().y, 10.2f);
    }
    EXPECT_EQ(server.destroyed.size(), 1u);
}

} // namespace
