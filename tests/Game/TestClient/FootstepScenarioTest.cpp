// Footsteps on the whole server with a client over loopback and a recording
// sound manager: the sample soldier's walk animation gives it a step cycle
// while it moves, and its sound component plays the footstep of the ground
// it walks on each time that cycle crosses its middle or its end, and none
// while the soldier stands.

#include "InProcessApp.h"

#include "../../Scene/Sound/RecordingSound.h"

#include "Game/Common/PlayerInput.h"
#include "Game/Objects/MaterialSystem/MaterialCell.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierSoundComponent.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"

#include <algorithm>
#include <string>

namespace {

class FootstepScenarioTest : public testclient::InProcessAppTest {
protected:
    // (The process's fixtures share one folder: the map list keeps the path
    // of the first one's settings.)
    FootstepScenarioTest() : InProcessAppTest("qv_match_scenario") {}

    static std::string console(const std::string& line)
    {
        std::string output;
        io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
        return output;
    }

    // The recorder becomes the sound manager once the server runs (the sound
    // module makes its own at start-up and deletes the current one when it
    // ends), and the server's own comes back before it ends. The recorder
    // outlives the server: the server's sounds and sound data are released
    // to it as the server ends.
    static soundtest::RecordingSound& recorder()
    {
        static soundtest::RecordingSound sound;
        return sound;
    }
    void SetUp() override
    {
        InProcessAppTest::SetUp();
        serverSound = sound::replaceSoundManager(&recorder());
    }
    void TearDown() override
    {
        if (serverSound)
            sound::replaceSoundManager(serverSound);
        InProcessAppTest::TearDown();
    }

    // The footstep plays of the soldier so far.
    int footsteps(const world::IObject* soldier) const
    {
        int n = 0;
        for (const soundtest::Play& p : recorder().plays)
            if (p.emitter == soldier && p.bank == footstepBank)
                ++n;
        return n;
    }

    sound::ISoundManager* serverSound = nullptr;
    int footstepBank = -1;
};

// Ann's soldier jumps once (a landing tells it the ground's material) and
// stands for two seconds: no footstep. She holds forward for four seconds:
// her soldier's walk cycle runs (a cycle length above 0 from its
// animation), and each step in which the half of the cycle the sound
// component keeps changed played exactly one footstep, of the sound the
// foot's default material cell names; there are several. Let go, she
// stops and the footsteps stop with her.
TEST_F(FootstepScenarioTest, AWalkingSoldierStepsAtEachHalfCycleAndAStandingOneDoesNot)
{
    // A footstep sound on every ground, made while the recorder is the
    // sound manager (its sound data is then the recorder's).
    console("ObjectTemplate.create Sound test_footstep");
    world::IObjectTemplate* step = world::g_objectTemplateManager->findTemplate("test_footstep");
    ASSERT_NE(step, nullptr);
    ASSERT_NE(game::g_materialManager, nullptr);
    game::g_materialManager->getOrCreateCell(game::kSoldierFootMaterial, 0)->setSoundTemplate(0, step);
    ASSERT_FALSE(recorder().banks.empty());
    footstepBank = recorder().banks.back()->index;

    testclient::TestClient& client = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(client);
    ASSERT_NE(ann, nullptr);
    auto* soldier = dynamic_cast<game::Soldier*>(ann->getVehicle());
    ASSERT_NE(soldier, nullptr);
    game::SoldierSoundComponent* sound = soldier->getSoundComponent();
    ASSERT_NE(sound, nullptr);
    client.sendFreeCameraToggle();
    auto* own = dynamic_cast<game::Player*>(ann);
    ASSERT_TRUE(run([&] { return !own->isFreeCameraActive(); }, 5.0));

    // The ground's material is known once the soldier lands: a jump.
    game::PlayerInput& input = clientInput[&client];
    input.setValid(game::PIAction, true);
    input.setValue(game::PIAction, 1.0f);
    run([] { return false; }, 0.3);
    input = game::PlayerInput{};
    ASSERT_TRUE(run([&] { return sound->getMaterialId() != -1; }, 5.0)) << "landed: its ground's footsteps";
    run([] { return false; }, 2.0);
    EXPECT_EQ(footsteps(soldier), 0) << "standing still";

    input.setValid(game::PIThrottle, true);
    input.setValue(game::PIThrottle, 1.0f);
    const math::Vec3 from = soldier->getAbsolutePosition();
    int flips = 0;
    int stepsAtFlips = 0;
    int stepsElsewhere = 0;
    float longestCycle = 0.0f;
    bool phase = sound->getStepPhase();
    int played = footsteps(soldier);
    run([&] {
        float length = 0.0f, position = 0.0f;
        soldier->getStepCycle(length, position);
        longestCycle = std::max(longestCycle, length);
        const int now = footsteps(soldier);
        if (sound->getStepPhase() != phase) {
            ++flips;
            stepsAtFlips += now - played;
        } else {
            stepsElsewhere += now - played;
        }
        phase = sound->getStepPhase();
        played = now;
        return false;
    }, 4.0);
    EXPECT_GT((soldier->getAbsolutePosition() - from).length(), 2.0f) << "she walked";
    EXPECT_GT(longestCycle, 0.0f) << "the walk animation's cycle";
    EXPECT_GE(flips, 3);
    EXPECT_EQ(stepsAtFlips, flips) << "one footstep at each half-cycle crossing";
    EXPECT_EQ(stepsElsewhere, 0);

    input = game::PlayerInput{};
    run([] { return false; }, 2.0);
    const int stopped = footsteps(soldier);
    run([] { return false; }, 2.0);
    EXPECT_EQ(footsteps(soldier), stopped) << "no footsteps while she stands";
}

} // namespace
