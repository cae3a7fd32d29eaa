// The free and overhead cameras' network state between a server camera and a
// client camera: what a capture marks, round trips with and without the
// stream's context, refused writes and reads, and the client's placement:
// interpolation, extrapolation, the 500 ms gap, mode 6, the overhead
// camera's straight-down view, its 7-unit rule, velocities on the wire and
// the overhead switch.

#include "../Base/TemplateTestSupport.h"
#include "../Base/ViewTestSupport.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Networkables/FreeCameraNetworkable.h"
#include "Game/Objects/Networkables/OverheadCameraNetworkable.h"
#include "IO/Input/InputNames.h"
#include "IO/Network/BitStream.h"

#include <bit>
#include <cmath>

using namespace world;

namespace {

math::Mat4 cameraAt(const math::Vec3& position, float yaw)
{
    const math::Quat q(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
    math::Mat4 m;
    q.toMatrix(m);
    m.setTranslation(position);
    return m;
}

class CameraNetworkableTest : public templatetest::TemplateFixture {
protected:
    void TearDown() override
    {
        for (game::Networkable* n : made)
            n->release();
        for (IObject* o : objects_)
            o->destroy(true);
        game::OverheadCameraNetworkable::setOverheadSwitch(true);
        TemplateFixture::TearDown();
    }
    template <class T>
    T* object(const std::string& type, const std::string& name)
    {
        IObjectTemplate* t = templates->createTemplate(type, name);
        IObject* o = t->createObject();
        o->initialize();
        objects_.push_back(o);
        return static_cast<T*>(o);
    }
    template <class N>
    N* attach(IObject* o)
    {
        auto* n = new N();
        n->attach(o);
        made.push_back(n);
        return n;
    }
    // Captures the server's camera and writes what changed (mode 2), or
    // everything (mode 3); the client reads it at time.
    bool send(game::Networkable* from, game::Networkable* to, float time, int mode = 2, bool full = false,
              const math::Vec3* context = nullptr)
    {
        std::uint32_t mask = 0;
        from->captureState(mask);
        net::BitStream out(256);
        if (context)
            out.setContext(*context);
        if (!from->writeUpdate(out, nullptr, mode == 3 ? 0xFFFFFFFFu : mask, mode))
            return false;
        lastBits = out.getPosition();
        net::BitStream in(256);
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        if (context)
            in.setContext(*context);
        return to->readUpdate(in, time, full, nullptr, mode);
    }

    viewtest::StandInViewServices services;
    std::vector<game::Networkable*> made;
    std::vector<IObject*> objects_;
    std::uint32_t lastBits = 0;
};

TEST_F(CameraNetworkableTest, FreeCameraCapturesAndRoundTrips)
{
    auto* server = object<FreeCamera>("FreeCamera", "free");
    auto* client = server->getTemplate()->createObject();
    client->initialize();
    objects_.push_back(client);
    server->setAbsoluteTransformation(cameraAt(math::Vec3(100.0f, 20.0f, -40.0f), 0.7f));
    server->setCameraValue(5);
    auto* sn = attach<game::FreeCameraNetworkable>(server);
    auto* cn = attach<game::FreeCameraNetworkable>(client);
    // The first capture marks every field, an unchanged second none.
    std::uint32_t mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, 7u);
    mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, 0u);
    sn->resetState();

    // A full update places the client camera at once, raw position (class 0
    // in 3 bits and three floats), 16-bit rotation, 9-bit value.
    ASSERT_TRUE(send(sn, cn, 1000.0f, 3, true));
    EXPECT_EQ(lastBits, 3u + 3u + 96u + 64u + 9u);
    EXPECT_EQ(client->getAbsolutePosition().x, 100.0f);
    EXPECT_EQ(client->getAbsolutePosition().z, -40.0f);
    const math::Vec3 forward = client->getAbsoluteTransformation().getRow(2);
    const math::Vec3 expected = server->getAbsoluteTransformation().getRow(2);
    EXPECT_NEAR(forward.x, expected.x, 1e-4f);
    EXPECT_NEAR(forward.z, expected.z, 1e-4f);
    EXPECT_EQ(static_cast<FreeCamera*>(client)->getCameraValue(), 5);

    // With a context the position travels as a delta at 0.001.
    server->setAbsoluteTransformation(cameraAt(math::Vec3(100.5f, 20.0f, -40.0f), 0.7f));
    const math::Vec3 context(100.0f, 20.0f, -40.0f);
    ASSERT_TRUE(send(sn, cn, 1100.0f, 2, false, &context));
    EXPECT_LT(lastBits, 3u + 3u + 96u);
    EXPECT_NEAR(cn->newestRecord()->position.x, 100.5f, 0.001f);
}

TEST_F(CameraNetworkableTest, RefusedWritesAndReadsLeaveNothing)
{
    auto* server = object<FreeCamera>("FreeCamera", "free");
    auto* sn = attach<game::FreeCameraNetworkable>(server);
    // A camera value beyond the 9-bit field fails the write and leaves the
    // stream as it was.
    server->setCameraValue(256);
    std::uint32_t mask = 0;
    sn->captureState(mask);
    net::BitStream out(64);
    game::writeNetworkableBits(out, 5, 3);
    EXPECT_FALSE(sn->writeUpdate(out, nullptr, mask, 2));
    EXPECT_EQ(out.getPosition(), 3u);
    EXPECT_EQ(out.getLength(), 3u);
    EXPECT_FALSE(out.hasError());
    server->setCameraValue(255);
    mask = 0;
    sn->captureState(mask);
    EXPECT_TRUE(sn->writeUpdate(out, nullptr, mask, 2));

    // A raw position that is not finite, and an update cut short: refused,
    // the client camera and its records untouched.
    auto* client = object<FreeCamera>("FreeCamera", "client");
    client->setAbsoluteTransformation(cameraAt(math::Vec3(1.0f, 2.0f, 3.0f), 0.0f));
    auto* cn = attach<game::FreeCameraNetworkable>(client);
    net::BitStream bad(64);
    game::writeNetworkableBits(bad, game::FreeCameraNetworkable::kPosition, 3);
    game::writeNetworkableBits(bad, 0, 3);
    game::writeNetworkableBits(bad, std::bit_cast<std::uint32_t>(NAN), 32);
    game::writeNetworkableBits(bad, 0, 32);
    game::writeNetworkableBits(bad, 0, 32);
    const std::uint32_t cuts[] = {bad.getPosition(), 40u};
    for (std::uint32_t bits : cuts) {
        net::BitStream in(64);
        in.setReadBuffer(bad.getData(), (bits + 7) / 8);
        in.setLength(bits);
        EXPECT_FALSE(cn->readUpdate(in, 10.0f, true, nullptr, 3));
        EXPECT_FALSE(in.hasError());
        EXPECT_TRUE(cn->history.firstUpdate);
        EXPECT_EQ(client->getAbsolutePosition().x, 1.0f);
    }
}

TEST_F(CameraNetworkableTest, FreeCameraPlacement)
{
    auto* server = object<FreeCamera>("FreeCamera", "free");
    auto* client = object<FreeCamera>("FreeCamera", "client");
    auto* sn = attach<game::FreeCameraNetworkable>(server);
    auto* cn = attach<game::FreeCameraNetworkable>(client);
    server->setAbsoluteTransformation(cameraAt(math::Vec3(0.0f, 10.0f, 0.0f), 0.0f));
    ASSERT_TRUE(send(sn, cn, 1000.0f, 3, true));
    server->setAbsoluteTransformation(cameraAt(math::Vec3(10.0f, 10.0f, 0.0f), 0.0f));
    ASSERT_TRUE(send(sn, cn, 1100.0f));
    // Rendering 100 ms behind the clock: the client time, the mode and x.
    struct Row {
        float time;
        int mode;
        float x;
    };
    const Row rows[] = {
        {1150.0f, 2, 5.0f},  // half way between the two states
        {1300.0f, 1, 20.0f}, // 100 ms past the newest at 100 units/s
        {2400.0f, 1, 130.0f}, // 1200 ms past: still carried on
        {2500.0f, 0, 10.0f},  // beyond: the newest state
    };
    for (const Row& row : rows) {
        cn->update(row.time);
        EXPECT_EQ(cn->getLastUpdateMode(), row.mode) << row.time;
        EXPECT_NEAR(client->getAbsolutePosition().x, row.x, 1e-3f) << row.time;
    }
    // States 600 ms apart are not interpolated.
    server->setAbsoluteTransformation(cameraAt(math::Vec3(20.0f, 10.0f, 0.0f), 0.0f));
    ASSERT_TRUE(send(sn, cn, 1700.0f));
    cn->update(1500.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), 0);
    EXPECT_EQ(client->getAbsolutePosition().x, 20.0f);
    // A camera that follows or watches (mode 6) is left where its view puts it.
    client->setAbsoluteTransformation(cameraAt(math::Vec3(-5.0f, 0.0f, 0.0f), 0.0f));
    run("ObjectTemplate.create Bundle wreck\n");
    auto* wreck = new viewtest::StandInVehicle(
        static_cast<BundleTemplate*>(templates->findTemplate("wreck", kClassIdBundleTemplate)));
    wreck->initialize();
    objects_.push_back(wreck);
    ASSERT_TRUE(client->switchViewMode(CVMTrace, wreck));
    const math::Vec3 watching = client->getAbsolutePosition();
    cn->update(1800.0f);
    EXPECT_EQ(client->getAbsolutePosition().x, watching.x);
}

TEST_F(CameraNetworkableTest, OverheadCameraVelocitiesValueAndSwitch)
{
    run("ObjectTemplate.create OverheadCamera fast\nObjectTemplate.speed 20\n");
    auto* server = object<OverheadCamera>("OverheadCamera", "commander");
    auto* client = static_cast<OverheadCamera*>(templates->findTemplate("fast")->createObject());
    client->initialize();
    objects_.push_back(client);
    auto* sn = attach<game::OverheadCameraNetworkable>(server);
    auto* cn = attach<game::OverheadCameraNetworkable>(client);
    // Panning at full speed (10 on the server) on x, z standing still.
    for (int i = 0; i < 10; ++i)
        server->handlePlayerInput(nullptr, viewtest::record({{io::PIYaw, 1.0f}}), 1.0f / 30.0f, 0);
    ASSERT_EQ(server->getVelocity().x, 10.0f);
    server->setCameraValue(-127);
    game::OverheadCameraNetworkable::setOverheadSwitch(false);
    ASSERT_TRUE(send(sn, cn, 1000.0f, 2, true));
    // 4-bit mask, two 8-bit velocities, raw position, 8-bit value, switch.
    EXPECT_EQ(lastBits, 4u + 16u + 99u + 8u + 1u);
    // The client's own speed (20) decodes them: its top speed; zero stays 0.
    EXPECT_EQ(cn->newestRecord()->velocityX, 20.0f);
    EXPECT_EQ(cn->newestRecord()->velocityZ, 0.0f);
    EXPECT_EQ(client->getCameraValue(), -127);
    // The switch read goes into the process-wide switch.
    game::OverheadCameraNetworkable::setOverheadSwitch(true);
    std::uint32_t mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, game::OverheadCameraNetworkable::kSwitch);
    game::OverheadCameraNetworkable::setOverheadSwitch(false);
    sn->captureState(mask);
    net::BitStream out(64);
    ASSERT_TRUE(sn->writeUpdate(out, nullptr, game::OverheadCameraNetworkable::kSwitch, 2));
    game::OverheadCameraNetworkable::setOverheadSwitch(true);
    net::BitStream in(64);
    in.setReadBuffer(out.getData(), 1);
    in.setLength(out.getPosition());
    ASSERT_TRUE(cn->readUpdate(in, 1100.0f, false, nullptr, 2));
    EXPECT_FALSE(game::OverheadCameraNetworkable::getOverheadSwitch());
    // A value beyond the 8-bit field fails the write.
    server->setCameraValue(128);
    mask = 0;
    sn->captureState(mask);
    net::BitStream refused(64);
    EXPECT_FALSE(sn->writeUpdate(refused, nullptr, mask, 2));
    EXPECT_EQ(refused.getLength(), 0u);
}

TEST_F(CameraNetworkableTest, OverheadCameraLooksDownAndJumpsFarStates)
{
    auto* server = object<OverheadCamera>("OverheadCamera", "commander");
    auto* client = object<OverheadCamera>("OverheadCamera", "commander");
    auto* sn = attach<game::OverheadCameraNetworkable>(server);
    auto* cn = attach<game::OverheadCameraNetworkable>(client);
    // Gap of the second state on x; whether the half-way frame interpolates.
    struct Row {
        float gap;
        bool interpolated;
    };
    const Row rows[] = {{6.0f, true}, {6.99f, true}, {7.5f, false}, {20.0f, false}};
    float time = 1000.0f;
    for (const Row& row : rows) {
        server->setAbsolutePosition(math::Vec3(0.0f, 160.0f, 0.0f));
        ASSERT_TRUE(send(sn, cn, time, 2, true));
        server->setAbsolutePosition(math::Vec3(row.gap, 160.0f, 0.0f));
        ASSERT_TRUE(send(sn, cn, time + 100.0f));
        // The client camera is tilted: the update turns it straight down.
        client->setAbsoluteTransformation(cameraAt(client->getAbsolutePosition(), 0.3f));
        cn->update(time + 150.0f);
        EXPECT_EQ(cn->getLastUpdateMode(), row.interpolated ? 2 : 0) << row.gap;
        EXPECT_NEAR(client->getAbsolutePosition().x, row.interpolated ? row.gap / 2.0f : row.gap, 1e-3f);
        EXPECT_EQ(client->getAbsoluteTransformation().getRow(2).y, -1.0f);
        EXPECT_EQ(client->getAbsoluteTransformation().getRow(1).z, 1.0f);
        time += 1000.0f;
    }
    // Past the newest state it moves on by the received velocities, only
    // horizontally; beyond the extrapolation time it stays.
    for (int i = 0; i < 10; ++i)
        server->handlePlayerInput(nullptr, viewtest::record({{io::PIThrottle, 1.0f}}), 1.0f / 30.0f, 0);
    ASSERT_EQ(server->getVelocity().z, 10.0f);
    ASSERT_TRUE(send(sn, cn, time));
    const math::Vec3 newest = cn->newestRecord()->position;
    cn->update(time + 600.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), 1);
    EXPECT_NEAR(client->getAbsolutePosition().z, newest.z + 5.0f, 1e-3f);
    EXPECT_EQ(client->getAbsolutePosition().y, newest.y);
    cn->update(time + 5000.0f);
    EXPECT_NEAR(client->getAbsolutePosition().z, newest.z + 5.0f, 1e-3f);
}

} // namespace
