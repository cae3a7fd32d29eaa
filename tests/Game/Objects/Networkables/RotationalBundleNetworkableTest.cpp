// The rotational bundle's network state between a server bundle and a client
// bundle: the allowed mask, angle precision and the zero snap, wrap-aware
// interpolation, extrapolation and its limit, and the module's class records
// and shared reference count.

#include "../Base/TemplateTestSupport.h"
#include "../Base/ViewTestSupport.h"

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Networkables/NetworkablesModule.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"

#include <cstring>

using namespace world;

namespace {

// Server and client bundles are made from the same template in one process. A test calls define()
// once, then make() for each end, then send() for each exchange, and reads the result from the
// client's RotationalBundle.
class BundleNetworkableTest : public templatetest::TemplateFixture {
protected:
    // Networkables are released while the bundles they were attached to still exist. The vehicles
    // follow, then the shared info, and the base fixture's own teardown comes last.
    void TearDown() override
    {
        for (RotationalBundleNetworkableRef& n : made)
            n.networkable->release();
        for (viewtest::StandInVehicle* v : vehicles)
            v->destroy(true);
        info->release();
        TemplateFixture::TearDown();
    }
    struct RotationalBundleNetworkableRef {
        game::RotationalBundleNetworkable* networkable;
    };
    // partLines is spliced in right after the part is created and before the vehicle is, so its
    // settings stand directly behind the part's create line. Each setting has to end in a newline,
    // because the text is simply joined.
    void define(const std::string& partLines)
    {
        run("ObjectTemplate.create RotationalBundle part\n" + partLines +
            "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate part\n");
    }
    // A new vehicle's bundle with its networkable attached.
    game::RotationalBundleNetworkable* make(RotationalBundle*& part)
    {
        // The lookup result is cast and used unchecked, so define() must have run first.
        auto* v = new viewtest::StandInVehicle(
            static_cast<BundleTemplate*>(templates->findTemplate("vehicle", kClassIdBundleTemplate)));
        v->initialize();
        vehicles.push_back(v);
        // The template adds a single child, so the first child is the rotational part under test.
        part = static_cast<RotationalBundle*>(v->getFirstChild());
        auto* n = new game::RotationalBundleNetworkable();
        n->attach(part);
        // Both ends get the same info object, so a prediction mode set on it holds for server and
        // client alike.
        n->setInfo(info);
        made.push_back({n});
        return n;
    }
    // Captures and writes the server bundle, reads it into the client at time.
    void send(game::RotationalBundleNetworkable* from, game::RotationalBundleNetworkable* to, float time,
              int mode = 2)
    {
        std::uint32_t mask = 0;
        from->captureState(mask);
        net::BitStream out(256);
        // The captured bits are cut down to what the mode allows before writing. A failed ASSERT
        // here leaves only send(); the calling test carries on.
        ASSERT_TRUE(from->writeUpdate(out, nullptr, mask & from->getStateMask(mode), mode));
        // Kept in bits, before the size is rounded up to whole bytes for the reader: 12 bits
        // become (12 + 7) / 8 = 2 bytes.
        lastBits = out.getPosition();
        net::BitStream in(256);
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        ASSERT_TRUE(to->readUpdate(in, time, false, nullptr, mode));
    }

    net::NetworkableInfo* info = new net::NetworkableInfo();
    std::vector<viewtest::StandInVehicle*> vehicles;
    std::vector<RotationalBundleNetworkableRef> made;
    std::uint32_t lastBits = 0;
};

TEST_F(BundleNetworkableTest, AnglesTravelAtTheirPrecisionAndTinyOnesReadZero)
{
    define("ObjectTemplate.maxSpeed 100/0/0\nObjectTemplate.inputToYaw PIYaw\n");
    RotationalBundle* server = nullptr;
    RotationalBundle* client = nullptr;
    auto* sn = make(server);
    auto* cn = make(client);
    // With only yaw driven, two fields may travel: the yaw angle, 0x1, and the yaw speed, 0x8.
    EXPECT_EQ(sn->getAllowedMask(), 0x9u);

    struct Row {
        float yaw;
        float speed;
        float yawRead;
        float tolerance;
    };
    // 180 comes back as about 179.96, just short of the half turn. The tolerance for -90 is 720 /
    // 4095, about 0.18 degrees. Zero tolerance demands an exact 0, also for the input 0.0009.
    const Row rows[] = {
        {180.0f, 50.0f, 179.96f, 0.01f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0009f, 0.0f, 0.0f, 0.0f},
        {-90.0f, -25.0f, -90.0f, 720.0f / 4095.0f},
    };
    float time = 1000.0f;
    for (const Row& row : rows) {
        server->setRotation(math::Vec3(row.yaw, 0.0f, 0.0f));
        server->setRotationSpeed(math::Vec3(row.speed, 0.0f, 0.0f));
        send(sn, cn, time += 100.0f);
        // The prediction mode is left at its default here, and the angle is expected at the very
        // clock it was received, without the 100 ms delay that the placement test counts on.
        cn->update(time);
        EXPECT_NEAR(client->getRotation().x, row.yawRead, row.tolerance) << row.yaw;
        if (row.tolerance == 0.0f) {
            EXPECT_EQ(client->getRotation().x, 0.0f) << row.yaw;
        }
        EXPECT_NEAR(client->getRotationSpeed().x, row.speed, 1.0f) << row.yaw;
    }
}

TEST_F(BundleNetworkableTest, BundleWithoutInputsSendsOnlyAnEmptyMask)
{
    define("ObjectTemplate.maxSpeed 100/0/0\n");
    RotationalBundle* server = nullptr;
    RotationalBundle* client = nullptr;
    auto* sn = make(server);
    auto* cn = make(client);
    EXPECT_EQ(sn->getAllowedMask(), 0u);
    server->setRotation(math::Vec3(30.0f, 0.0f, 0.0f));
    send(sn, cn, 100.0f, 3);
    // The capture sees the turn to 30 degrees, but the allowed mask of 0 removes it. The 12 bits
    // are the whole update even in mode 3, and the client stays at 0.
    EXPECT_EQ(lastBits, 12u);
    EXPECT_EQ(client->getRotation().x, 0.0f);
}

TEST_F(BundleNetworkableTest, AutomaticResetSendsNoSpeedAndClampsAngles)
{
    define("ObjectTemplate.automaticReset 1\nObjectTemplate.maxSpeed 100/0/0\nObjectTemplate.maxRotation 45/0/0\n"
           "ObjectTemplate.minRotation -45/0/0\nObjectTemplate.inputToYaw PIYaw\n");
    RotationalBundle* server = nullptr;
    RotationalBundle* client = nullptr;
    auto* sn = make(server);
    auto* cn = make(client);
    // Compared with the 0x9 of a plain yaw bundle, the speed bit 0x8 is gone.
    EXPECT_EQ(sn->getAllowedMask(), 0x1u);
    server->setRotation(math::Vec3(90.0f, 0.0f, 0.0f));
    server->setRotationSpeed(math::Vec3(60.0f, 0.0f, 0.0f));
    send(sn, cn, 100.0f, 3);
    // No update() call is needed: a mode 3 read places the bundle at once. The 90 degrees arrive
    // as the maximum of 45, and the server's speed of 60 never reaches the client.
    EXPECT_NEAR(client->getRotation().x, 45.0f, 1e-3f);
    EXPECT_EQ(client->getRotationSpeed().x, 0.0f);
}

TEST_F(BundleNetworkableTest, PlacementInterpolatesAcrossTheSeamAndStopsExtrapolating)
{
    define("ObjectTemplate.maxSpeed 100/0/0\nObjectTemplate.inputToYaw PIYaw\n");
    info->setPredictionMode(net::PMUsePhysics);
    RotationalBundle* server = nullptr;
    RotationalBundle* client = nullptr;
    auto* sn = make(server);
    auto* cn = make(client);
    server->setRotation(math::Vec3(170.0f, 0.0f, 0.0f));
    send(sn, cn, 1000.0f, 3);
    server->setRotation(math::Vec3(-170.0f, 0.0f, 0.0f));
    send(sn, cn, 1100.0f, 3);

    // Render time (clock less 100 ms) half-way: through 180, not through 0.
    cn->update(1150.0f);
    // Mode 2 means blended between two records, 1 carried on past the newest, 0 put at the newest.
    // Here the render time is 1050, midway between 1000 and 1100, and the short way from 170 to
    // -170 is 20 degrees.
    EXPECT_EQ(cn->getLastUpdateMode(), 2);
    EXPECT_NEAR(client->getRotation().x, 180.0f, 0.05f);

    // Past the newest record: carried on along the last change.
    cn->update(1250.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), 1);
    // Extrapolation uses the plain difference, not the short way round: -170 less 170 is -340 in
    // 100 ms, and 50 ms past the newest record adds half of it, giving -340 degrees.
    EXPECT_NEAR(client->getRotation().x, -170.0f - 340.0f * 0.5f, 0.1f);

    // More than 1200 ms past it: put at the newest record.
    cn->update(1100.0f + 100.0f + 1201.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), 0);
    EXPECT_NEAR(client->getRotation().x, -170.0f, 0.05f);

    // Records 500 ms or more apart are never blended.
    server->setRotation(math::Vec3(10.0f, 0.0f, 0.0f));
    send(sn, cn, 1700.0f, 3);
    // The render time 1400 lies between the records at 1100 and 1700, yet their 600 ms gap rules
    // out a blend.
    cn->update(1500.0f);
    EXPECT_EQ(cn->getLastUpdateMode(), 0);
    EXPECT_NEAR(client->getRotation().x, 10.0f, 0.05f);
}

TEST_F(BundleNetworkableTest, CaptureMarksOnlyChangesAndReferenceRecordsStopAt512)
{
    define("ObjectTemplate.maxSpeed 100/0/0\nObjectTemplate.inputToYaw PIYaw\nObjectTemplate.inputToPitch PIPitch\n");
    RotationalBundle* server = nullptr;
    auto* sn = make(server);
    // The first capture after attach or a reset marks every field.
    std::uint32_t mask = 0;
    sn->captureState(mask);
    // All seven bits are set although roll has no input: a capture reports changes without regard
    // to the allowed mask, which is applied when send() filters by getStateMask().
    EXPECT_EQ(mask, 0x7Fu);
    mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, 0u);
    server->setRotation(math::Vec3(5.0f, 0.0f, 0.0f));
    sn->captureState(mask);
    EXPECT_EQ(mask, 0x1u);
    sn->resetState();
    mask = 0;
    sn->captureState(mask);
    EXPECT_EQ(mask, 0x7Fu);
    mask = 0;
    server->setRotationSpeed(math::Vec3(0.0f, 3.0f, 0.0f));
    sn->captureState(mask);
    // The second speed axis is bit 4, three places above the second angle.
    EXPECT_EQ(mask, 0x10u);

    // The reference record is six floats; the buffer refuses past 512 bytes.
    game::ReferenceStateBuffer buffer;
    int stored = 0;
    // The loop ends only when the buffer refuses a record. 21 records of 24 bytes take 504 bytes,
    // and the 8 left cannot hold another.
    while (sn->saveReferenceState(buffer))
        ++stored;
    EXPECT_EQ(stored, 512 / 24);
}

TEST_F(BundleNetworkableTest, ModuleRegistersItsClassesAndFactoriesShareOneCount)
{
    game::NetworkablesModule* module = new game::NetworkablesModule();
    std::vector<core::ClassInfo> classes;
    module->registerClasses(classes);
    // Registered in the table's order, each row with its descriptor name.
    int row = 0;
    // The row cursor only moves forward, so a class registered out of the table's order runs it to
    // the end and fails the check below. Table rows that were not registered are passed over.
    for (const core::ClassInfo& c : classes) {
        while (row < game::kNetworkableClassCount && game::kNetworkableClassRows[row].classId != c.classId)
            ++row;
        ASSERT_LT(row, game::kNetworkableClassCount) << c.className;
        EXPECT_EQ(c.className, game::kNetworkableClassRows[row].className);
    }
    ASSERT_FALSE(classes.empty());
    const core::ClassInfo* bundle = nullptr;
    for (const core::ClassInfo& c : classes)
        if (c.classId == game::kClassIdRotationalBundleNetworkable)
            bundle = &c;
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->className, "vosk.qv7.Networkable.RotationalBundle");

    // A factory gives null when its second argument is set, and also for an interface id it does
    // not know.
    EXPECT_EQ(bundle->factory(game::kIdNetworkable, info), nullptr);
    EXPECT_EQ(bundle->factory(12345, nullptr), nullptr);
    // The factory returns an untyped pointer, so the cast must name exactly the interface that was
    // asked for.
    auto* hook = static_cast<game::INetworkableUpdate*>(bundle->factory(game::kIdNetworkableUpdate, nullptr));
    ASSERT_NE(hook, nullptr);
    auto* main = static_cast<game::NetworkableBase*>(hook->queryInterface(game::kIdNetworkable));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->queryInterface(game::kIdNetworkableUpdate), hook);
    EXPECT_EQ(main->queryInterface(core::kIdRefCounted), main);
    // The count reads 2 after this one addRef, so the queryInterface calls above took no
    // reference. Releasing through the other interface lowers the same count, and main->release()
    // gives up the last one.
    EXPECT_EQ(main->addRef(), 2);
    EXPECT_EQ(hook->release(), 1);
    EXPECT_EQ(main->getRefCount(), 1);
    main->release();
    module->release();
}

} // namespace
