// Feeds arbitrary input records and object events to a soldier standing on
// a flat terrain, with the soldier physics node and response, for up to 300
// steps. Values are raw: not finite, huge, any validity mask; the events are
// any number, sent as local or not; the armor may turn critical; the water
// may rise above the soldier.
//
// Input: commands one after another, each a kind byte and its data:
//   kind % 4 == 0: one step with an input record {the 64 validity bits (8
//                  bytes), a count (byte, at most 16), that many {action
//                  (byte, modulo 64), raw float (4 bytes)}}
//   kind % 4 == 1: an object event {event (byte), local (byte)}
//   kind % 4 == 2: the armor's damage state (byte, modulo 3)
//   kind % 4 == 3: the water height (raw float; a value that is not finite
//                  is not taken, as the terrain refuses it)
//
// What must hold after every step: the position, yaw, pitch and smoothed
// inputs are finite, the sprint energy stays in 0..1 and the pose in 0..3.

#include "../../tests/Game/Objects/Game/SoldierWorld.h"

#include "Game/Objects/Game/SoldierPhysicsServices.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Scene/Object/ObjectManager.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kSoldierInputMaxSteps = 300;

// Damage goes nowhere; the soldier only has to stay sound.
class SoldierInputRules final : public game::ISoldierRules {
public:
    bool isServer() override { return true; }
    void addPlayerControlObject(world::IObject*) override {}
    void removePlayerControlObject(world::IObject*) override {}
    void applyDamage(world::IObject*, float amount, world::IObject*, const math::Vec3&) override
    {
        if (!std::isfinite(amount))
            fuzz::fail("damage that is not finite");
    }
    void postRadioMessage(int, const std::string&, world::IObject*) override {}
    void onManDown(world::IObject*, world::IPlayer*, world::IObject*) override {}
    bool usesColdBreath() override { return false; }
};

struct SoldierInputProcess {
    SoldierInputProcess()
    {
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        game::registerSoldierPhysicsServices();
        game::setSoldierRules(&rules);
        soldierTemplate = new game::SoldierTemplate();
        soldierTemplate->setName("fuzz_soldier");
        soldierTemplate->m_sprintLossAtJump = 0.3f;
    }
    world::ObjectManager* manager = nullptr;
    SoldierInputRules rules;
    game::SoldierTemplate* soldierTemplate = nullptr;
};

SoldierInputProcess& soldierInputProcess()
{
    static SoldierInputProcess* process = new SoldierInputProcess();
    return *process;
}

bool soldierInputFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void soldierInputCheck(game::Soldier& s)
{
    if (!soldierInputFinite(s.getAbsolutePosition()))
        fuzz::fail("a position that is not finite");
    if (!std::isfinite(s.getYaw()) || !std::isfinite(s.getPitch()) || !std::isfinite(s.getLookYawOffset()))
        fuzz::fail("a look angle that is not finite");
    if (!std::isfinite(s.getSmoothedForward()) || !std::isfinite(s.getSmoothedStrafe()))
        fuzz::fail("a movement input that is not finite");
    const float energy = s.getSprintEnergy();
    if (!(energy >= 0.0f && energy <= 1.0f))
        fuzz::fail("sprint energy outside 0..1");
    if (s.getPose() < 0 || s.getPose() > 3)
        fuzz::fail("a pose outside 0..3");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SoldierInputProcess& process = soldierInputProcess();
    soldierworld::SoldierWorld world;
    soldierworld::WorldSoldier* w = world.add(process.soldierTemplate);
    if (!w || !world.meshLoaded)
        fuzz::fail("the soldier world could not be made");
    fuzz::InputReader in(data, size);
    int stepsRun = 0;
    while (!in.empty() && stepsRun < kSoldierInputMaxSteps) {
        const std::uint8_t kind = in.byte();
        switch (kind % 4) {
        case 0: {
            const io::PlayerInputFrame record = fuzz::readInputRecord(in);
            world.step(*w, record);
            ++stepsRun;
            soldierInputCheck(*w->soldier);
            break;
        }
        case 1: {
            const int event = in.byte();
            const int local = in.byte() & 1;
            w->soldier->handleEvent(event, 0, local);
            break;
        }
        case 2:
            world.armor.state = in.byte() % 3;
            break;
        default: {
            const float water = in.rawFloat();
            if (std::isfinite(water))
                world.terrain->water = water;
            break;
        }
        }
    }
    soldierInputCheck(*w->soldier);
    return 0;
}
