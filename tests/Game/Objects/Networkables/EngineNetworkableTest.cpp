// An engine's network state between a server engine and a client engine:
// the field encodings and their precision, the gear field's width, which
// fields a delta may carry, the rpm block of engines that report their
// speed, the throttle direction, refused values, the per-frame update and
// the reference records.

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Networkables/EngineNetworkable.h"
#include "Game/Objects/Vehicle/IEngine.h"
#include "StandInEngine.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using networkabletest::StandInEngine;

class EngineNetworkableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmpl = new world::RotationalBundleTemplate();
        tmpl->m_minRotation = math::Vec3(-30.0f, 0.0f, -100.0f);
        tmpl->m_maxRotation = math::Vec3(20.0f, 0.0f, 360.0f);
        tmpl->m_maxSpeed = math::Vec3(0.0f, 0.0f, 400.0f);
    }
    void TearDown() override
    {
        for (game::EngineNetworkable* n : made)
            n->release();
        for (StandInEngine* e : engines)
            e->release();
        tmpl->release();
    }
    game::EngineNetworkable* make(StandInEngine*& engine, int type = 0, int gears = 5)
    {
        engine = new StandInEngine(tmpl);
        engine->type = type;
        engine->gears = gears;
        engines.push_back(engine);
        auto* n = new game::EngineNetworkable();
        n->attach(engine);
        made.push_back(n);
        return n;
    }
    // Captures the server engine and writes it with the mask a mode uses;
    // the written bits stay in out.
    bool write(game::EngineNetworkable* from, int mode, std::uint32_t* written = nullptr)
    {
        std::uint32_t mask = 0;
        from->captureState(mask);
        out.reset();
        const std::uint32_t use = mode == 3 ? 0xFFFFFFFFu : mask & from->getStateMask(mode);
        const bool ok = from->writeUpdate(out, nullptr, use, mode);
        if (written) {
            in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
            *written = in.readUInt(game::EngineNetworkable::kMaskBits);
        }
        return ok;
    }
    bool read(game::EngineNetworkable* to, int mode)
    {
        in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
        in.setMode(net::BitStream::kModeRead);
        time += 33.0f;
        return to->readUpdate(in, time, false, nullptr, mode);
    }

    world::RotationalBundleTemplate* tmpl = nullptr;
    std::vector<StandInEngine*> engines;
    std::vector<game::EngineNetworkable*> made;
    net::BitStream out{256};
    net::BitStream in{nullptr, 0};
    float time = 0.0f;
};

TEST_F(EngineNetworkableTest, FullStateTravelsAtItsPrecisionIntoTheClientEngine)
{
    StandInEngine* server = nullptr;
    StandInEngine* client = nullptr;
    auto* sn = make(server, game::kEngineTypeReportsSpeed | game::kEngineTypeHasFourthValue);
    auto* cn = make(client, game::kEngineTypeReportsSpeed | game::kEngineTypeHasFourthValue);
    server->gear = 4;
    server->setRotation(math::Vec3(-12.5f, 7.0f, 250.0f));
    server->setRotationSpeed(math::Vec3(3.0f, 0.0f, -320.0f));
    const float values[4] = {0.75f, -1.1f, 3.0f, -12.0f};
    for (int i = 0; i < 4; ++i)
        server->values[i] = values[i];
    server->throttle = -0.4f;
    server->speedSum = -9000.0f;
    server->speedCount = 3;
    server->rpm = 0.5f;
    server->gearChange = -1;

    std::uint32_t written = 0;
    ASSERT_TRUE(write(sn, 3, &written));
    // Every field but bit 0.
    EXPECT_EQ(written, 0x7FEu);
    ASSERT_TRUE(read(cn, 3));
    EXPECT_FALSE(client->deltaUpdate);
    EXPECT_EQ(client->gear, 4);
    // Angles and speed: 16 bits over 1.25 times their limit.
    EXPECT_NEAR(client->getRotation().z, 250.0f, 450.0f * 2.0f / 65535.0f);
    EXPECT_NEAR(client->getRotation().x, -12.5f, 37.5f * 2.0f / 65535.0f);
    EXPECT_EQ(client->getRotation().y, 0.0f);
    EXPECT_NEAR(client->getRotationSpeed().z, -320.0f, 500.0f * 2.0f / 65535.0f);
    EXPECT_EQ(client->getRotationSpeed().x, 0.0f);
    // Values 1 to 3: 12 bits over ±1.25; the third is clamped to ±1 when
    // captured; the fourth: 16 bits over 1.25 times its scale.
    EXPECT_NEAR(client->values[0], 0.75f, 2.5f / 4095.0f);
    EXPECT_NEAR(client->values[1], -1.1f, 2.5f / 4095.0f);
    EXPECT_NEAR(client->values[2], 1.0f, 2.5f / 4095.0f);
    EXPECT_NEAR(client->values[3], -12.0f, 50.0f / 65535.0f);
    EXPECT_EQ(client->externalInput, -1.0f);
    // The rpm block: the average sample as one sample, the speed fraction
    // and the gear change.
    EXPECT_EQ(client->speedCount, 1);
    EXPECT_NEAR(client->speedSum, -3000.0f, 5500.0f / 65535.0f);
    EXPECT_NEAR(client->rpm, 0.5f, 1.0f / 255.0f);
    EXPECT_EQ(client->gearChange, -1);
}

TEST_F(EngineNetworkableTest, GearFieldWidthFollowsTheNumberOfGears)
{
    struct Row {
        int gears;
        std::uint32_t bits;
    };
    for (const Row& row : {Row{5, 3u}, Row{7, 4u}, Row{1, 2u}}) {
        StandInEngine* server = nullptr;
        StandInEngine* client = nullptr;
        auto* sn = make(server, 0, row.gears);
        auto* cn = make(client, 0, row.gears);
        EXPECT_EQ(sn->gearBits(), row.bits) << row.gears;
        server->gear = 0;
        write(sn, 3);
        ASSERT_TRUE(read(cn, 3));
        // Only the gear changes: mask and gear alone.
        server->gear = row.gears;
        ASSERT_TRUE(write(sn, 2));
        EXPECT_EQ(out.getPosition(), 11u + row.bits) << row.gears;
        ASSERT_TRUE(read(cn, 2));
        EXPECT_EQ(client->gear, row.gears);
        EXPECT_TRUE(client->deltaUpdate);
    }
}

TEST_F(EngineNetworkableTest, DeltaCarriesOnlyTheStateMaskFields)
{
    StandInEngine* server = nullptr;
    auto* sn = make(server, game::kEngineTypeReportsSpeed | game::kEngineTypeHasFourthValue);
    std::uint32_t written = 0;
    ASSERT_TRUE(write(sn, 2, &written));
    EXPECT_EQ(written, 0x326u);
    // Everything changes; a delta still holds no rotationX, speed, value 2,
    // value 3 or rpm block.
    server->gear = 2;
    server->setRotation(math::Vec3(5.0f, 0.0f, 5.0f));
    server->setRotationSpeed(math::Vec3(0.0f, 0.0f, 5.0f));
    for (float& v : server->values)
        v = 0.5f;
    server->throttle = 1.0f;
    std::uint32_t captured = 0;
    sn->captureState(captured);
    EXPECT_EQ(captured, 0x7FEu);
    ASSERT_TRUE(write(sn, 2, &written));
    EXPECT_EQ(written, 0u);
    // The rpm block is marked on every step of an engine that reports speed;
    // without that flag (and without changes) nothing is.
    captured = 0;
    sn->captureState(captured);
    EXPECT_EQ(captured, static_cast<std::uint32_t>(game::EngineNetworkable::kRpm));
    StandInEngine* plain = nullptr;
    auto* pn = make(plain);
    captured = 0;
    pn->captureState(captured);
    EXPECT_EQ(captured, 0x2FEu);
    captured = 0;
    pn->captureState(captured);
    EXPECT_EQ(captured, 0u);
}

TEST_F(EngineNetworkableTest, ThrottleDirectionReachesTheClientsRemoteInput)
{
    StandInEngine* server = nullptr;
    StandInEngine* client = nullptr;
    auto* sn = make(server);
    auto* cn = make(client);
    struct Row {
        float throttle;
        float remote;
    };
    for (const Row& row : {Row{0.8f, 1.0f}, Row{0.005f, 0.0f}, Row{-0.3f, -1.0f}, Row{0.3f, 1.0f}, Row{-0.005f, 0.0f}}) {
        server->throttle = row.throttle;
        client->externalInput = 0.5f;
        ASSERT_TRUE(write(sn, 2));
        ASSERT_TRUE(read(cn, 2));
        EXPECT_EQ(client->externalInput, row.remote) << row.throttle;
    }
}

TEST_F(EngineNetworkableTest, ValuesOutsideTheirRangeAreRefused)
{
    StandInEngine* server = nullptr;
    StandInEngine* client = nullptr;
    auto* sn = make(server, 0, 5);
    auto* cn = make(client, 0, 5);
    // A gear above the count fails the write.
    server->gear = 6;
    EXPECT_FALSE(write(sn, 2));
    EXPECT_FALSE(out.hasError());
    // A received gear above the client's count (3 bits hold 7), or a field
    // this engine cannot carry, is refused and changes nothing.
    client->gear = 2;
    struct Row {
        std::uint32_t mask;
        std::uint32_t value;
        std::uint32_t bits;
    };
    for (const Row& row : {Row{0x2u, 7u, 3u}, Row{0x1u, 0u, 0u}, Row{0x400u, 0u, 0u}, Row{0x100u, 0u, 0u}}) {
        out.reset();
        std::uint32_t mask = row.mask;
        out.writeBits(&mask, 11);
        std::uint32_t value = row.value;
        if (row.bits)
            out.writeBits(&value, row.bits);
        EXPECT_FALSE(read(cn, 2)) << row.mask;
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(client->gear, 2);
        EXPECT_FALSE(client->deltaUpdate);
    }
}

TEST_F(EngineNetworkableTest, ClientFrameUpdatePutsTheNewestStateOnANetworkDrivenEngine)
{
    StandInEngine* server = nullptr;
    StandInEngine* client = nullptr;
    auto* sn = make(server, game::kEngineTypeHasFourthValue);
    auto* cn = make(client, game::kEngineTypeHasFourthValue);
    // Nothing before the first update.
    client->networkDriven = true;
    client->criticalDamage = true;
    cn->update(0.0f);
    EXPECT_TRUE(client->criticalDamage);

    server->gear = 3;
    server->setRotation(math::Vec3(10.0f, 0.0f, 100.0f));
    server->values[0] = 0.5f;
    server->values[3] = 4.0f;
    ASSERT_TRUE(write(sn, 3));
    ASSERT_TRUE(read(cn, 3));
    // The engine moved on by itself; the frame update puts it back.
    client->gear = 1;
    client->setRotation(math::Vec3());
    client->values[0] = 0.0f;
    client->values[3] = 0.0f;
    client->networkDriven = false;
    cn->update(time);
    EXPECT_EQ(client->gear, 1);
    client->networkDriven = true;
    cn->update(time);
    EXPECT_FALSE(client->criticalDamage);
    EXPECT_EQ(client->gear, 3);
    EXPECT_NEAR(client->getRotation().z, 100.0f, 0.02f);
    EXPECT_NEAR(client->getRotation().x, 10.0f, 0.01f);
    EXPECT_NEAR(client->values[0], 0.5f, 0.001f);
    EXPECT_NEAR(client->values[3], 4.0f, 0.001f);
}

TEST_F(EngineNetworkableTest, ReferenceRecordsHoldSixteenBytesAndAreSteppedOver)
{
    StandInEngine* server = nullptr;
    auto* sn = make(server);
    std::uint32_t mask = 0;
    sn->captureState(mask);
    game::ReferenceStateBuffer buffer;
    int stored = 0;
    while (sn->saveReferenceState(buffer))
        ++stored;
    EXPECT_EQ(stored, 512 / 16);
    buffer.rewind();
    out.reset();
    ASSERT_TRUE(sn->writeUpdate(out, &buffer, 0xFFFFFFFFu, 3));
    EXPECT_EQ(buffer.getCursor(), 16);
}

} // namespace
