// The player's per-step update on the server: the radio block and its end,
// a commander never blocked, the commander ability values from the team's
// assets, the proximity warnings of marked objects near the vehicle, the
// local player's first voice setting and the decaying value.

#include "Game/GameLogic/CommanderAssets.h"
#include "Game/GameLogic/IProximityWarningSource.h"
#include "Game/GameLogic/Player.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/ObjectManager.h"

#include "../NeutralGameLogic.h"
#include "CommanderFixture.h"

namespace {

using namespace commandertest;

class WarningObject final : public worldtest::CountingObject, public game::IProximityWarningSource {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        return id == game::kIdProximityWarningSource ? static_cast<game::IProximityWarningSource*>(this)
                                                     : CountingObject::queryInterface(id);
    }
    float getWarningRadius() override { return radius; }
    bool isWarningHorizontal() override { return horizontal; }
    float radius = 20.0f;
    bool horizontal = false;
};

// Every sphere query answers the objects the test put near.
class NearObjects final : public world::ObjectManager {
public:
    void querySphere(const math::Vec3&, float, world::ObjectList& list, world::ObjectFilter*, bool) override
    {
        ++queries;
        list.insert(list.end(), near.begin(), near.end());
    }
    std::vector<world::IObject*> near;
    int queries = 0;
};

class PlayerUpdateTest : public CommanderWorld {
protected:
    PlayerUpdateTest()
    {
        game::g_serverSettings = &settings;
        settings.radioSpamInterval = 6;
        settings.radioMaxSpamFlagCount = 3;
        settings.radioBlockedDurationTime = 12;
        // The objects belong to the test, not to the manager that answers
        // the queries: they are made before it is published.
        objects = new NearObjects();
        player = new game::Player(1);
        player->setTeam(1);
        vehicle = new worldtest::CountingObject(structureTemplate);
        soldier = new worldtest::CountingObject(structureTemplate);
        for (int i = 0; i < 2; ++i) {
            auto* w = new WarningObject(weaponTemplate);
            w->setAbsolutePosition(math::Vec3(5.0f * static_cast<float>(i + 1), 0.0f, 0.0f));
            warnings.push_back(w);
        }
        world::g_objectManager = objects;
    }
    ~PlayerUpdateTest() override
    {
        player->release();
        world::g_objectManager = nullptr;
        std::vector<world::IObject*> all{vehicle, soldier};
        all.insert(all.end(), warnings.begin(), warnings.end());
        for (world::IObject* o : all) {
            o->destroy(true);
            o->release();
        }
        objects->shutdown();
        objects->release();
        game::g_serverSettings = nullptr;
    }
    std::vector<int> proximityNotices(int id)
    {
        std::vector<int> ids;
        for (const Notice& n : server.noticesWithId(id)) {
            EXPECT_EQ(n.length, 8);
            EXPECT_EQ(n.player, 1);
            int networkId;
            std::memcpy(&networkId, n.bytes.data() + 4, 4);
            ids.push_back(networkId);
        }
        return ids;
    }

    game::ServerSettings settings;
    NearObjects* objects = nullptr;
    game::Player* player = nullptr;
    worldtest::CountingObject* vehicle = nullptr;
    worldtest::CountingObject* soldier = nullptr;
    std::vector<WarningObject*> warnings;
};

TEST_F(PlayerUpdateTest, TheRadioBlockLastsItsDurationAndACommanderIsNeverBlocked)
{
    player->setRadioSpamCount(3);
    player->setLastRadioTime(100.0f);
    EXPECT_TRUE(player->isRadioBlocked());
    core::setGameTime(111.9);
    player->update(0.1f);
    EXPECT_TRUE(player->isRadioBlocked());
    EXPECT_EQ(player->getRadioSpamCount(), 3);
    core::setGameTime(112.0);
    player->setRadioSecondCount(2);
    player->update(0.1f);
    EXPECT_FALSE(player->isRadioBlocked());
    EXPECT_EQ(player->getRadioSpamCount(), 0);
    EXPECT_EQ(player->getRadioSecondCount(), 0);
    EXPECT_EQ(player->getLastRadioTime(), -1.0f);
    // Below the block the counts clear once the interval has passed.
    player->setRadioSpamCount(2);
    player->setLastRadioTime(110.0f);
    player->update(0.1f);
    EXPECT_EQ(player->getRadioSpamCount(), 2);
    core::setGameTime(116.0);
    player->update(0.1f);
    EXPECT_EQ(player->getRadioSpamCount(), 0);

    player->setIsCommander(true);
    player->setRadioSpamCount(5);
    EXPECT_EQ(player->getRadioSpamCount(), 0);
    EXPECT_FALSE(player->isRadioBlocked());
}

TEST_F(PlayerUpdateTest, CommanderAbilitiesFollowTheTeamsAssets)
{
    game::CommanderAssets assets(registry, nullptr);
    game::g_commanderAssets = &assets;
    addStructure(1, 3, 0.0f).armor->hitPoints = 40.0f; // UAV station at 0.4
    addStructure(1, 1, 0.0f);                           // artillery
    assets.update(0.1f);
    player->setIsCommander(true);
    player->update(0.1f);
    using P = game::Player;
    EXPECT_TRUE(player->getCommanderAbility(P::CAUavAvailable));
    EXPECT_FALSE(player->getCommanderAbility(P::CAScanAvailable));
    EXPECT_TRUE(player->getCommanderAbility(P::CAArtillery));
    EXPECT_TRUE(player->getCommanderAbility(P::CAUavStation));
    EXPECT_FALSE(player->getCommanderAbility(P::CASatelliteStation));
    EXPECT_FALSE(player->getCommanderAbility(P::CAOrbitalStrike));
    EXPECT_FLOAT_EQ(player->getCommanderAbilityLevel(2), 0.4f);
    EXPECT_FLOAT_EQ(player->getCommanderAbilityLevel(1), 1.0f);
    // Neither commander nor squad leader: the two availabilities clear.
    player->setIsCommander(false);
    player->update(0.1f);
    player->setIsCommander(true);
    EXPECT_FALSE(player->getCommanderAbility(P::CAUavAvailable));
    game::g_commanderAssets = nullptr;
}

TEST_F(PlayerUpdateTest, WarningsAreReportedOnceAndDeathClearsThemWithOneNotice)
{
    player->setIsAlive(true);
    player->setDefaultVehicle(soldier);
    ASSERT_TRUE(player->setVehicle(vehicle, 0, true) || player->getVehicle() == vehicle);
    objects->near = {warnings[0], warnings[1]};
    player->update(0.05f);
    EXPECT_EQ(proximityNotices(62).size(), 2u);
    // Within 0.2 s nothing is scanned again; after it the same objects stay
    // quiet.
    player->update(0.05f);
    core::setGameTime(1.0);
    player->update(0.2f);
    EXPECT_EQ(proximityNotices(62).size(), 2u);
    std::vector<world::IObject*> near;
    player->collectProximityObjects(near);
    EXPECT_EQ(near.size(), 2u);
    // One leaves the range. Both carry the same network id (no network
    // identity: -1), so nothing is reported while the other stays near.
    warnings[1]->radius = 1.0f;
    player->update(0.2f);
    player->update(0.2f);
    near.clear();
    player->collectProximityObjects(near);
    EXPECT_EQ(near, std::vector<world::IObject*>{warnings[0]});
    EXPECT_TRUE(proximityNotices(63).empty());
    // Death with a warning pending: one notice 63 with -1.
    server.notices.clear();
    player->setIsAlive(false);
    player->update(0.2f);
    player->update(0.2f);
    EXPECT_EQ(proximityNotices(63), std::vector<int>{-1});
}

TEST_F(PlayerUpdateTest, WithNoWarningSourceLeftTheScanSkipsItsQueryAndStillClearsPendingWarnings)
{
    player->setIsAlive(true);
    player->setDefaultVehicle(soldier);
    ASSERT_TRUE(player->setVehicle(vehicle, 0, true) || player->getVehicle() == vehicle);
    // Unmarked objects near the vehicle are never taken.
    auto* plain = new worldtest::CountingObject(structureTemplate);
    plain->setAbsolutePosition(math::Vec3(2.0f, 0.0f, 0.0f));
    objects->near = {warnings[0], plain};
    player->update(0.2f);
    ASSERT_EQ(proximityNotices(62).size(), 1u);
    ASSERT_EQ(objects->queries, 1);
    // The marked objects go away while one is still reported: the next scan
    // can take nothing, so it asks no query and ends the warnings with the
    // one notice of a scan that took nothing.
    const int before = game::IProximityWarningSource::liveCount();
    for (WarningObject* w : warnings) {
        w->destroy(true);
        w->release();
    }
    warnings.clear();
    EXPECT_EQ(game::IProximityWarningSource::liveCount(), before - 2);
    ASSERT_EQ(game::IProximityWarningSource::liveCount(), 0);
    objects->near = {plain};
    server.notices.clear();
    for (int i = 0; i < 3; ++i)
        player->update(0.2f);
    EXPECT_EQ(objects->queries, 1);
    EXPECT_EQ(proximityNotices(63), std::vector<int>{-1});
    std::vector<world::IObject*> near;
    player->collectProximityObjects(near);
    EXPECT_TRUE(near.empty());
    // A new marked object is scanned for again at the next interval.
    auto* fresh = new WarningObject(weaponTemplate);
    fresh->setAbsolutePosition(math::Vec3(3.0f, 0.0f, 0.0f));
    warnings.push_back(fresh);
    objects->near = {plain, fresh};
    player->update(0.2f);
    EXPECT_EQ(objects->queries, 2);
    EXPECT_EQ(proximityNotices(62).size(), 1u);
    objects->near.clear();
    plain->destroy(true);
    plain->release();
}

TEST(ProximityWarningSourceCount, FollowsConstructionCopiesAndDestruction)
{
    struct Source final : game::IProximityWarningSource {
        float getWarningRadius() override { return 1.0f; }
        bool isWarningHorizontal() override { return false; }
    };
    const int base = game::IProximityWarningSource::liveCount();
    {
        Source a;
        EXPECT_EQ(game::IProximityWarningSource::liveCount(), base + 1);
        {
            Source b = a;
            b = a;
            EXPECT_EQ(game::IProximityWarningSource::liveCount(), base + 2);
        }
        EXPECT_EQ(game::IProximityWarningSource::liveCount(), base + 1);
    }
    EXPECT_EQ(game::IProximityWarningSource::liveCount(), base);
}

// A client's game logic whose voice setting the test chooses.
class VoiceSettingLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return false; }
    void getVoipServerInfo(game::VoipServerInfo& out) override { out.enabled = voiceOn; }
    bool voiceOn = true;
};

TEST_F(PlayerUpdateTest, TheLocalPlayerTakesTheVoiceSettingOnceAndOthersNever)
{
    VoiceSettingLogic logic;
    game::g_gameLogic = &logic;
    auto* other = new game::Player(2);
    players.local = player;
    EXPECT_TRUE(player->getVoiceStartFlag());
    player->update(0.1f);
    EXPECT_TRUE(player->getVoipOn());
    EXPECT_FALSE(player->getVoiceStartFlag());
    // Read once: a later change of the setting is not taken.
    logic.voiceOn = false;
    player->update(0.1f);
    EXPECT_TRUE(player->getVoipOn());
    // Not the local player: the flag stays and the value is left alone.
    other->update(0.1f);
    EXPECT_TRUE(other->getVoiceStartFlag());
    EXPECT_FALSE(other->getVoipOn());
    players.local = nullptr;
    other->release();
    game::g_gameLogic = nullptr;
}

TEST_F(PlayerUpdateTest, TheDecayingValueFallsByItsRateToZeroAndWaitsOutARadioBlock)
{
    EXPECT_FLOAT_EQ(player->getDecayingValue(), 0.0f);
    EXPECT_FLOAT_EQ(player->getDecayRate(), 10.0f);
    player->setDecayingValue(3.0f);
    player->update(0.1f);
    EXPECT_FLOAT_EQ(player->getDecayingValue(), 2.0f);
    player->setDecayRate(4.0f);
    player->update(0.25f);
    EXPECT_FLOAT_EQ(player->getDecayingValue(), 1.0f);
    player->update(0.5f);
    EXPECT_FLOAT_EQ(player->getDecayingValue(), 0.0f);
    // While the radio block lasts the step ends before the value falls.
    player->setDecayingValue(1.0f);
    player->setRadioSpamCount(3);
    player->setLastRadioTime(static_cast<float>(core::getGameTime()));
    player->update(0.1f);
    EXPECT_FLOAT_EQ(player->getDecayingValue(), 1.0f);
}

} // namespace
