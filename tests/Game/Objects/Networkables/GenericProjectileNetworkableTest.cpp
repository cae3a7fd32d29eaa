// A projectile's network state between a server body and a client body:
// what an attached projectile leaves out, the detonation with and without a
// networked hit object (set off once, at the tick of arrival), hit points,
// refused input, and the blend of the shooter's predicted copy.

#include "../../../Physics/PhysicsTestSupport.h"

#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Objects/Networkables/GenericProjectileNetworkable.h"
#include "Game/Common/IProjectile.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"

#include <cmath>
#include <cstring>

using game::GenericProjectileNetworkable;
using math::Vec3;

namespace {

// An armor that keeps its hit points.
class ProjectileTestArmor final : public world::IArmorComponent {
public:
    // The counts are fixed because the armors are locals of the tests; a release must not delete
    // them.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    // With the wreck value of 20 below, this gives hit points a range from -20 to 100, which is
    // 120 whole steps.
    float getMaxHitPoints() override { return 100.0f; }
    float getWreckHitPoints() override { return 20.0f; }
    void setHitPoints(float value) override { hitPoints = value; }
    float hitPoints = 100.0f;
};

// A projectile body: its detonation record, what it was told, and the
// predicted copy a client may hold of it.
class ProjectileBody final : public physicstest::Body, public game::IProjectile {
public:
    explicit ProjectileBody(world::IObjectTemplate* t) : Body(t, 0.2f) {}
    void* queryInterface(int id) override
    {
        // The cast comes before the pointer turns into void*. The interface is a second base
        // class, so its address can differ from that of the body, and a caller could not correct
        // that afterwards.
        if (id == game::kIdProjectile)
            return static_cast<game::IProjectile*>(this);
        return Body::queryInterface(id);
    }
    // Counts calls and keeps the flag, but does not mark the body as detonated; only setDetonation
    // does that. A test can therefore tell a stored record from a detonation that was set off.
    void detonate(bool forced) override
    {
        ++detonations;
        forcedDetonation = forced;
    }
    bool getHasDetonated() override { return detonated; }
    int getDetonationMaterial() override { return material; }
    Vec3 getDetonationPoint() override { return point; }
    world::IObject* getHitObject() override { return hitObject; }
    // Used from both ends: a test calls it on the server body to stage a hit, and on the client
    // body it keeps what arrived, including the tick that the test compares.
    void setDetonation(int m, const Vec3& p, unsigned tick, world::IObject* hit) override
    {
        material = m;
        point = p;
        detonationTick = tick;
        hitObject = hit;
        detonated = true;
    }
    void stopFlight() override { ++flightStops; }
    // The spawn time is written even when there is no copy, so a null result is what says that
    // nothing was predicted.
    world::IObject* getLocalPrediction(float& spawnTimeMs) override
    {
        spawnTimeMs = predictedSpawn;
        return predicted;
    }

    bool detonated = false;
    int material = 0;
    Vec3 point;
    world::IObject* hitObject = nullptr;
    unsigned detonationTick = 0;
    int detonations = 0;
    bool forcedDetonation = false;
    int flightStops = 0;
    world::IObject* predicted = nullptr;
    float predictedSpawn = 0.0f;

protected:
    // Protected, so a test cannot put a body on the stack or delete it directly; make() creates
    // bodies with new and hands them to the fixture's list.
    ~ProjectileBody() override = default;
};

// Holds one network manager and one info object for both ends of a test. Server and client are
// just two bodies in the same process, so ids registered here are seen by whichever side looks
// them up.
class GenericProjectileNetworkableTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        game::g_networkManager = &manager;
    }
    void TearDown() override
    {
        game::g_networkManager = nullptr;
        // The networkables go first, while the bodies they are attached to are still in the
        // fixture's list, and the info object goes after the networkables that were given it.
        for (GenericProjectileNetworkable* n : made)
            n->release();
        info->release();
        PhysicsFixture::TearDown();
    }
    // A root projectile at p with a point node and its networkable.
    GenericProjectileNetworkable* make(ProjectileBody*& b, const Vec3& p)
    {
        b = new ProjectileBody(templ);
        b->setAbsolutePosition(p);
        // Root and collision flags are the normal state of a projectile in flight. The attached
        // case takes the root flag away again, and the prediction case watches the collision flag
        // being cleared.
        b->updateFlags(world::OFIsRoot | world::OFHasCollision, 0);
        bodies.push_back(b);
        attach<physics::PointPhysicsNode>(b);
        auto* n = new GenericProjectileNetworkable();
        n->attach(b);
        n->setInfo(info);
        made.push_back(n);
        return n;
    }
    // Returns the fields that differ from the previous capture, so a second call without changes
    // gives 0. It also makes the record that send() writes, so it has to run after a body is
    // changed and before send().
    std::uint32_t capture(GenericProjectileNetworkable* n)
    {
        std::uint32_t mask = 0;
        n->captureState(mask);
        return mask;
    }
    // Writes the newest record with mask; reads it into to at time.
    bool send(GenericProjectileNetworkable* from, GenericProjectileNetworkable* to, float time,
              std::uint32_t mask = 0xFFFFFFFFu, int mode = 3)
    {
        // Does not capture, unlike a real step: calling it twice writes the same record twice,
        // which the resend check relies on. The result is false when either the write or the read
        // refuses.
        net::BitStream out(256);
        if (!from->writeUpdate(out, nullptr, mask, mode))
            return false;
        bits = out.getPosition();
        net::BitStream in(256);
        // Bits are rounded up to whole bytes, for example 17 bits to 3 bytes.
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        return to->readUpdate(in, time, false, nullptr, mode);
    }

    game::NetworkManager manager;
    net::NetworkableInfo* info = new net::NetworkableInfo();
    std::vector<GenericProjectileNetworkable*> made;
    // Length in bits of the last update that was written successfully; a refused write leaves the
    // older value.
    std::uint32_t bits = 0;
};

TEST_F(GenericProjectileNetworkableTest, AttachedProjectileNeverSendsItsTransformation)
{
    ProjectileBody* carrier = nullptr;
    ProjectileBody* sb = nullptr;
    ProjectileBody* cb = nullptr;
    make(carrier, Vec3());
    GenericProjectileNetworkable* sn = make(sb, Vec3(1, 2, 3));
    GenericProjectileNetworkable* cn = make(cb, Vec3(7, 7, 7));
    // One armor is enough for both ends, since this test looks at which fields are written and not
    // at the hit points. Without an armor the client would refuse the hit points field.
    ProjectileTestArmor armor;
    sb->setExtension(world::kExtArmor, &armor);
    cb->setExtension(world::kExtArmor, &armor);
    // Stuck to something: a child, no longer a root.
    sb->updateFlags(0, world::OFIsRoot);
    carrier->addChild(sb);

    // The first capture marks whatever can be sent at all, so the missing position and rotation
    // bits show that being a child rules them out.
    EXPECT_EQ(capture(sn), GenericProjectileNetworkable::kDetonation | GenericProjectileNetworkable::kHitPoints);
    // Moves the projectile relative to its carrier. For a root this would be a position change;
    // here the next capture must stay empty.
    sb->setPosition(Vec3(0, 5, 0));
    EXPECT_EQ(capture(sn), 0u);
    // Even a full-state write leaves position and rotation out.
    ASSERT_TRUE(send(sn, cn, 100.0f));
    // The no-collision bit was not marked by the capture. It appears because send() asks for every
    // field by default, and position and rotation are still dropped from that request.
    EXPECT_EQ(sn->getLastWrittenMask(), GenericProjectileNetworkable::kDetonation |
                                            GenericProjectileNetworkable::kHitPoints |
                                            GenericProjectileNetworkable::kNoCollision);
    EXPECT_EQ(cb->getAbsolutePosition().x, 7.0f);
    carrier->removeChild(sb);
    // The armor ends with this test while the bodies live until TearDown, so the extensions must
    // be cleared before it goes out of scope.
    sb->setExtension(world::kExtArmor, nullptr);
    cb->setExtension(world::kExtArmor, nullptr);
}

TEST_F(GenericProjectileNetworkableTest, DetonationCarriesItsHitObjectByNetworkIdAndFiresOnce)
{
    // The object hit, known on the server by its networkable's id.
    ProjectileBody* target = nullptr;
    GenericProjectileNetworkable* targetState = make(target, Vec3(50, 0, 0));
    targetState->id = 700;
    // The target is not registered with the manager, so this extension is the only way from the
    // hit object to its id 700.
    target->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(targetState));
    // The client's copy of it, registered under the same id.
    ProjectileBody* clientTarget = nullptr;
    make(clientTarget, Vec3(50, 0, 0));
    ASSERT_EQ(manager.registerObject(clientTarget, 700), 700);

    struct Row {
        const char* name;
        world::IObject* hit;
        std::uint16_t clientId; // 0: the client does not know the id
        bool expectHit;
    };
    // The order matters: the first row supplies the bit count the others are compared with, and
    // the last one removes id 700 from the manager for good.
    const Row rows[] = {
        {"no hit object", nullptr, 0, false},
        {"networked hit object", target, 700, true},
        {"id the client does not know", target, 0, false},
    };
    std::uint32_t bitsWithout = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row also has client id 0, but no hit object, so it must not unregister the id
        // that the second row still needs.
        if (row.clientId == 0 && row.hit)
            manager.unregisterObject(700);
        ProjectileBody* sb = nullptr;
        ProjectileBody* cb = nullptr;
        GenericProjectileNetworkable* sn = make(sb, Vec3(10, 0, 0));
        GenericProjectileNetworkable* cn = make(cb, Vec3(10, 0, 0));
        // A full update first, so that the detonation below arrives as a later change and not as
        // part of the client's first state.
        capture(sn);
        ASSERT_TRUE(send(sn, cn, 100.0f));

        sb->setAbsolutePosition(Vec3(48, 1, 0));
        // The tick passed here is 0 and the body stands at 48 while the point is at 49. The
        // client's tick of 123 can then only come from its own clock, and a mix-up of place and
        // point would show.
        sb->setDetonation(42, Vec3(49, 1, 0), 0, row.hit);
        EXPECT_EQ(capture(sn) & GenericProjectileNetworkable::kDetonation, GenericProjectileNetworkable::kDetonation);
        core::setTick(123);
        ASSERT_TRUE(send(sn, cn, 200.0f, 0xFFFFFFFFu, 2));
        if (!row.hit)
            bitsWithout = bits;
        else
            EXPECT_EQ(bits, bitsWithout + 16) << "the id takes 16 bits, only with a hit object";
        // An id that cannot be resolved costs only the hit object: the detonation still happens,
        // with a null hit.
        EXPECT_EQ(cb->detonations, 1);
        EXPECT_TRUE(cb->forcedDetonation);
        EXPECT_EQ(cb->detonationTick, 123u);
        EXPECT_EQ(cb->material, 42);
        EXPECT_NEAR(cb->point.x, 49.0f, 0.01f);
        EXPECT_NEAR(cb->getAbsolutePosition().x, 48.0f, 0.01f) << "placed at the detonation state";
        EXPECT_EQ(cb->hitObject, row.expectHit ? clientTarget : nullptr);

        // The same detonation again (a resend, a full update): not set off twice.
        core::setTick(130);
        // Nothing was captured in between, so the same record goes out again. A second detonation
        // would raise the count and replace tick 123 with 130.
        ASSERT_TRUE(send(sn, cn, 300.0f));
        EXPECT_EQ(cb->detonations, 1);
        EXPECT_EQ(cb->detonationTick, 123u);
    }
    target->setExtension(world::kExtNetworkable, nullptr);
    // The clock is global and would otherwise carry 130 into later tests.
    core::setTick(0);
}

TEST_F(GenericProjectileNetworkableTest, HitPointsTravelOverTheWreckAndMaximumRange)
{
    ProjectileBody* sb = nullptr;
    ProjectileBody* cb = nullptr;
    GenericProjectileNetworkable* sn = make(sb, Vec3());
    GenericProjectileNetworkable* cn = make(cb, Vec3());
    ProjectileTestArmor serverArmor;
    ProjectileTestArmor clientArmor;
    sb->setExtension(world::kExtArmor, &serverArmor);
    cb->setExtension(world::kExtArmor, &clientArmor);
    // Both ends of the range, zero and two fractions. Fractions are rounded up: -3.5 arrives as -3
    // and 55.2 as 56.
    for (float hp : {-20.0f, -3.5f, 0.0f, 55.2f, 100.0f}) {
        serverArmor.hitPoints = hp;
        capture(sn);
        ASSERT_TRUE(send(sn, cn, 100.0f)) << hp;
        EXPECT_EQ(clientArmor.hitPoints, std::ceil(hp)) << hp;
    }
    // Beyond the field's range the write fails and the stream is clean.
    serverArmor.hitPoints = 150.0f;
    // Capturing does not check the range, it only notes the change; the refusal comes from the
    // write.
    EXPECT_TRUE(capture(sn) & GenericProjectileNetworkable::kHitPoints);
    net::BitStream out(64);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, GenericProjectileNetworkable::kHitPoints, 2));
    EXPECT_FALSE(out.hasError());
    sb->setExtension(world::kExtArmor, nullptr);
    cb->setExtension(world::kExtArmor, nullptr);
}

TEST_F(GenericProjectileNetworkableTest, RefusedUpdatesChangeNothing)
{
    // This body gets no armor, which is what makes the hit points row invalid.
    ProjectileBody* cb = nullptr;
    GenericProjectileNetworkable* cn = make(cb, Vec3(3, 3, 3));
    const float inf = INFINITY;
    struct Row {
        const char* name;
        std::uint32_t mask;
        int material;
        float x;
        bool cut;
    };
    // 12000 and -2 both fit a signed 16-bit field, so they arrive intact and must be refused for
    // their value, not for their encoding.
    const Row rows[] = {
        {"position not finite", GenericProjectileNetworkable::kPosition, 0, inf, false},
        {"material out of range", GenericProjectileNetworkable::kDetonation, 12000, 0.0f, false},
        {"material below none", GenericProjectileNetworkable::kDetonation, -2, 0.0f, false},
        {"hit points without an armor here", GenericProjectileNetworkable::kHitPoints, 0, 0.0f, false},
        {"cut short", GenericProjectileNetworkable::kPosition, 0, 1.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        net::BitStream out(64);
        // Updates are built by hand, because a networkable would refuse to write some of these.
        // The field mask takes 6 bits and the fields follow in the order of the blocks below.
        out.writeBits(&row.mask, 6);
        if (row.mask & GenericProjectileNetworkable::kPosition)
            out.writePosition(Vec3(row.x, 0, 0), 0.01f);
        if (row.mask & GenericProjectileNetworkable::kDetonation) {
            out.writeBool(true);
            out.writeSignedInt(row.material, 16);
            out.writePositionDeltaB(Vec3(), Vec3(), 0.01f);
            out.writeBool(false);
        }
        // 5 lies inside the range of 120 steps, so the missing armor is the only reason left to
        // refuse it.
        if (row.mask & GenericProjectileNetworkable::kHitPoints)
            out.writeRangedInt(5, 0, 120);
        // The cut row loses its last 8 bits. The exact length is set as well as the byte count,
        // since rounding up to bytes would let the reader use padding bits.
        const std::uint32_t length = row.cut ? out.getPosition() - 8 : out.getPosition();
        net::BitStream in(64);
        in.setReadBuffer(out.getData(), (length + 7) / 8);
        in.setLength(length);
        const game::NetworkableHistory before = cn->history;
        EXPECT_FALSE(cn->readUpdate(in, 100.0f, false, nullptr, 2));
        EXPECT_FALSE(in.hasError());
        // A refused update must not enter the history or use up the first-update state, otherwise
        // the next good one would be handled as a follow-up to something never applied.
        EXPECT_EQ(cn->history.count, before.count);
        EXPECT_TRUE(cn->history.firstUpdate);
        EXPECT_EQ(cb->detonations, 0);
        EXPECT_EQ(cb->getAbsolutePosition().x, 3.0f);
    }
}

TEST_F(GenericProjectileNetworkableTest, PredictedCopyWaitsThenBlendsIntoTheServedProjectile)
{
    *core::Vars::getFloat("local-prediction-lerpTime", 1.0f) = 1.0f;
    *core::Vars::getFloat("local-prediction-minDelay", 0.15f) = 0.15f;
    info->setPredictionMode(net::PMNone);
    ProjectileBody* sb = nullptr;
    ProjectileBody* cb = nullptr;
    ProjectileBody* local = nullptr;
    GenericProjectileNetworkable* sn = make(sb, Vec3(0, 0, 0));
    GenericProjectileNetworkable* cn = make(cb, Vec3(0, 0, 0));
    make(local, Vec3(-4, 0, 0));
    ProjectileTestArmor served;
    ProjectileTestArmor shown;
    // Differs from the copy's 100, so that copying the hit points over becomes visible.
    served.hitPoints = 60.0f;
    cb->setExtension(world::kExtArmor, &served);
    local->setExtension(world::kExtArmor, &shown);
    cb->predicted = local;
    // In milliseconds, while the minimum delay is in seconds: 1000 plus 150 puts the earliest
    // blend start at 1150.
    cb->predictedSpawn = 1000.0f;
    cb->updateFlags(world::OFIsVisible, 0);

    sb->setAbsolutePosition(Vec3(10, 0, 0));
    capture(sn);
    ASSERT_TRUE(send(sn, cn, 1050.0f));
    // Moved away from the received place at 10, so that any placing by the next update would show.
    cb->setAbsolutePosition(Vec3(0, 0, 0));
    // Before the minimum delay since the copy's spawn: hidden, not placed.
    cn->update(1100.0f);
    // Only 100 of the 150 milliseconds have passed. A blend start of -1 means that no blend has
    // begun.
    EXPECT_EQ(cb->getFlags() & (world::OFIsVisible | world::OFHasCollision), 0u);
    EXPECT_EQ(cb->getAbsolutePosition().x, 0.0f);
    EXPECT_EQ(cn->getLerpStart(), -1.0f);
    EXPECT_EQ(cb->flightStops, 1);

    // Blend from the copy's place to the served one over one second.
    cn->update(1150.0f);
    // Exactly 150 milliseconds after the spawn counts as late enough. The blend begins at fraction
    // 0, so the copy is still at -4 while the served body is already at 10.
    EXPECT_EQ(cn->getLerpStart(), 1150.0f);
    EXPECT_EQ(cb->getAbsolutePosition().x, 10.0f);
    EXPECT_EQ(local->getAbsolutePosition().x, -4.0f);
    EXPECT_EQ(shown.hitPoints, 60.0f);
    cn->update(1650.0f);
    // Halfway: 500 of 1000 milliseconds give 0.5, and -4 + 0.5 * 14 = 3.
    EXPECT_NEAR(local->getAbsolutePosition().x, 3.0f, 1e-4f);
    cn->update(2150.0f);
    EXPECT_EQ(local->getAbsolutePosition().x, 10.0f);
    EXPECT_EQ(cb->getFlags() & world::OFIsVisible, 0u) << "the copy is the one shown";

    // Enabling again restarts the blend.
    cn->setEnabled(true);
    EXPECT_EQ(cn->getLerpStart(), -1.0f);
    cb->setExtension(world::kExtArmor, nullptr);
    local->setExtension(world::kExtArmor, nullptr);
}

} // namespace
