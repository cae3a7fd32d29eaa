// The portal manager: passing points moved each step, the portal openings
// their segments cross reported in order of crossing, and the listeners told.

#include "BallObject.h"
#include "WorldTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/PortalManager.h"

using namespace world;
using math::Vec3;

namespace {

// The cullers keep nothing at height 0.
constexpr float kHeight = 5.0f;

// A portal geometry: one opening in the plane x = its object's x, its normal
// along +x.
class PlaneGeometry final : public core::RefCounted<core::IRefCounted>, public IPortalGeometry {
public:
    explicit PlaneGeometry(std::uint32_t id) : m_id(id) {}
    // The interface is a second base, so its address can differ from that of the object and needs
    // the cast.
    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == kIdPortalGeometry)
            return static_cast<IPortalGeometry*>(this);
        return interfaceId == core::kIdRefCounted ? this : nullptr;
    }
    bool findPortalCrossing(const math::Mat4& t, const Vec3& a, const Vec3& b, PortalHit& hit) override
    {
        // The plane follows the object: its x comes from the transformation passed in. The heights
        // and z are not looked at, so the opening has no edges.
        const float x = t.getTranslation().x;
        // Reports a hit only when the ends lie on different sides. A point exactly on the plane
        // counts as beyond it: with x = 5, a step from 5 to 7 does not cross, one from 0 to 5
        // does.
        if ((a.x < x) == (b.x < x) || a.x == b.x)
            return false;
        // The fraction of the step at which the plane is met: from 0 to 12 with x = 5 it is 5/12.
        // The divisor is not zero because the ends are on different sides.
        const float s = (x - a.x) / (b.x - a.x);
        hit.portalId = m_id;
        hit.normal = Vec3(1, 0, 0);
        hit.point = a + (b - a) * s;
        return true;
    }

private:
    std::uint32_t m_id;
};

// Keeps a copy of each event, in the order of arrival, for checks after the update.
struct Recorder final : IPortalListener {
    void onPortalEvent(const PortalEvent& e) override { events.push_back(e); }
    std::vector<PortalEvent> events;
};

class PortalManagerTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, Vec3());
        portals = new PortalManager();
    }
    // The portal manager goes while the objects it refers to still exist; the objects are then
    // destroyed and processed before the base fixture takes the manager down.
    void TearDown() override
    {
        portals->release();
        for (IObject* o : made)
            o->destroy(true);
        manager->processDestroyedObjects();
        WorldFixture::TearDown();
    }
    worldtest::Ball* ball(const Vec3& p, float r)
    {
        auto* b = new worldtest::Ball(r);
        b->setAbsolutePosition(p);
        b->updateFlags(OFIsInGrid | OFHasCollision | OFIsDynamic, 0);
        made.push_back(b);
        return b;
    }
    // The geometry is attached before the object is registered as a portal. The local reference is
    // then released, leaving the object's own to keep the geometry alive.
    IObject* portal(float x, std::uint32_t id)
    {
        worldtest::Ball* p = ball(Vec3(x, kHeight, 0), 3.0f);
        auto* geometry = new PlaneGeometry(id);
        p->setExtension(kExtGeometry, geometry);
        geometry->release();
        portals->addPortalObject(p);
        // Works off the culler queue, so the portal can be found by the next step.
        manager->processCullerUpdates();
        return p;
    }
    // One step: the crossing test runs over the segment from the last recorded position to the new
    // one.
    void moveTo(IObject* o, float x)
    {
        o->setAbsolutePosition(Vec3(x, kHeight, 0));
        portals->update();
    }

    PortalManager* portals = nullptr;
    std::vector<IObject*> made;
};

TEST_F(PortalManagerTest, CrossingsInOrderWithTheirDirections)
{
    IObject* near = portal(5, 50);
    IObject* far = portal(10, 100);
    IObject* walker = ball(Vec3(0, kHeight, 0), 0.5f);
    portals->addPortalPassingObject(walker, Vec3(0, 0, 0));
    walker->setAbsolutePosition(Vec3(-3, kHeight, 0));
    // Registering again moves the recorded position to -3 without a step, so the next segment
    // starts there.
    portals->addPortalPassingObject(walker, Vec3(0, 0, 0));
    EXPECT_EQ(portals->getLastPosition(walker), Vec3(-3, kHeight, 0)) << "registration records where the object is";

    Recorder all, alongOnly, againstOnly, ofWalker, ofFar;
    // Index 0 hears crossings against the portal's normal and index 1 those along it, matching the
    // direction in the event. The recorders added under both indexes hear both ways.
    portals->addListener(0, &againstOnly);
    portals->addListener(1, &alongOnly);
    for (int index : {0, 1}) {
        portals->addListener(index, &all);
        EXPECT_TRUE(portals->addPassingListener(walker, index, &ofWalker));
        EXPECT_TRUE(portals->addPortalListener(index, far, &ofFar));
    }

    // From -3 to 12 the plane at 5 is met at 8/15 of the way and the one at 10 at 13/15, so near
    // has to be reported first.
    moveTo(walker, 12); // through both, along their normals
    ASSERT_EQ(all.events.size(), 2u);
    EXPECT_EQ(all.events[0].portalObject, near);
    EXPECT_EQ(all.events[0].portalId, 50u);
    EXPECT_EQ(all.events[1].portalObject, far);
    for (const PortalEvent& e : all.events) {
        EXPECT_EQ(e.direction, 1);
        EXPECT_EQ(e.passingObject, walker);
    }
    EXPECT_EQ(alongOnly.events.size(), 2u);
    EXPECT_EQ(ofWalker.events.size(), 2u);
    ASSERT_EQ(ofFar.events.size(), 1u);
    EXPECT_EQ(ofFar.events[0].portalObject, far);

    // Back through the far portal, against its normal: it becomes the
    // object's current portal, and later steps test only that portal.
    moveTo(walker, 7);
    ASSERT_EQ(againstOnly.events.size(), 1u);
    EXPECT_EQ(againstOnly.events[0].direction, 0);
    EXPECT_EQ(againstOnly.events[0].portalObject, far);
    moveTo(walker, 3);
    EXPECT_EQ(all.events.size(), 3u) << "the near portal is not searched while the far one is current";
    // This step passes both planes, yet just one event is added, since the far portal is still the
    // current one.
    moveTo(walker, 12);
    ASSERT_EQ(all.events.size(), 4u);
    EXPECT_EQ(all.events[3].portalObject, far);
    EXPECT_EQ(all.events[3].direction, 1);

    // No movement, no crossings.
    moveTo(walker, 12);
    EXPECT_EQ(all.events.size(), 4u);
}

TEST_F(PortalManagerTest, RegistrationAndRemoval)
{
    IObject* walker = ball(Vec3(0, kHeight, 0), 0.5f);
    IObject* plain = ball(Vec3(50, kHeight, 0), 0.5f);
    Recorder r;
    EXPECT_FALSE(portals->addPassingListener(walker, 0, &r)) << "not registered";
    EXPECT_FALSE(portals->addPortalListener(0, plain, &r)) << "no portal cell";
    portals->addPortalPassingObject(walker, Vec3(0, 1, 0));
    EXPECT_NE(walker->getExtension(kExtPortalPassing, kExtPortalPassing), nullptr);
    EXPECT_TRUE(portals->addPassingListener(walker, 1, &r));
    // The indexes are the two directions, 0 and 1; 2 is refused even for a registered object.
    EXPECT_FALSE(portals->addPassingListener(walker, 2, &r));
    portals->removePortalPassingObject(walker);
    EXPECT_EQ(walker->getExtension(kExtPortalPassing, kExtPortalPassing), nullptr);
    EXPECT_FALSE(portals->isPassingObject(walker));
    EXPECT_FALSE(portals->removePassingListener(walker, 1, &r)) << "its listeners went with it";

    IObject* door = portal(5, 1);
    EXPECT_TRUE(portals->isPortalObject(door));
    portals->removePortalObject(door);
    EXPECT_FALSE(portals->isPortalObject(door));
    // Registration hangs an extension on the object, and removal must take it off again.
    EXPECT_EQ(door->getExtension(kExtPortalCell, kExtPortalCell), nullptr);
    // Removing an object that was not registered as a portal has no effect, and the update after
    // it must cope with empty lists.
    portals->removePortalObject(plain);
    portals->update();
}

} // namespace
