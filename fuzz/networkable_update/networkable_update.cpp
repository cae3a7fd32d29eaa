// Feeds arbitrary updates to the receiving side of the networkables of game
// objects: a simple object with a point physics node, a rotational bundle
// whose yaw and pitch take input, a vehicle seat with weapons, a seat whose
// soldier uses his own weapon (his state read through the seat's length
// framing) and an engine that reports its speed and has a fourth value.
// Each record is read in turn, as updates arrive, then the object is placed
// for the frame after it.
//
// Input: a run of records {control (1 byte), length (1 byte), bytes}. The
// control byte picks the class (bits 0 and 4, bit 5 the seat), full-state
// mode 3 (bit 1), a forced full update (bit 2) and the reference record of a
// control update (bit 3).
//
// Checked: positions, angles and engine values stay finite numbers; an
// update that is refused leaves the object where it was; a seat's active
// weapons are always weapons of its own lists.

#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Networkables/EngineNetworkable.h"
#include "Game/Objects/Networkables/PlayerControlObjectNetworkable.h"
#include "Game/Objects/Vehicle/IEngine.h"
#include "tests/Game/Objects/Networkables/StandInEngine.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/Object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class UpdateFuzzObject final : public world::Object {
public:
    UpdateFuzzObject() : world::Object(nullptr) {}
};

// A seat with three fire groups of two weapons, or none and a soldier
// using his own weapon.
class UpdateFuzzSeat final : public world::Object, public world::IPlayerControlObject {
public:
    explicit UpdateFuzzSeat(bool armed) : world::Object(nullptr)
    {
        if (!armed)
            return;
        for (auto& group : groups)
            for (int i = 0; i < 2; ++i) {
                group.push_back(new UpdateFuzzObject());
                all.push_back(group.back());
            }
    }
    int addRef() override { return world::Object::addRef(); }
    int getRefCount() override { return world::Object::getRefCount(); }
    int release() override { return world::Object::release(); }
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(this);
        return world::Object::queryInterface(id);
    }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 0; }
    world::IObject* getWeapon(int group) override { return active[group]; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return none; }
    const std::vector<world::IObject*>& getWeapons(int group) override { return groups[group]; }
    const std::vector<world::IObject*>& getAllWeapons() override { return all; }
    void setActiveWeapon(world::IObject* weapon, int group) override { active[group] = weapon; }
    bool hasVisibleSoldier() override { return soldier != nullptr; }
    world::IObject* getOccupyingSoldier() override { return soldier; }
    // Every active weapon is one of its group's.
    bool consistent() const
    {
        for (int g = 0; g < 3; ++g) {
            bool found = active[g] == nullptr;
            for (world::IObject* w : groups[g])
                found = found || w == active[g];
            if (!found)
                return false;
        }
        return true;
    }

    std::vector<world::IObject*> groups[3];
    std::vector<world::IObject*> all;
    std::vector<world::IObject*> none;
    world::IObject* active[3] = {};
    world::IObject* soldier = nullptr;

protected:
    ~UpdateFuzzSeat() override
    {
        for (world::IObject* w : all)
            w->release();
    }
};

// The engine's values stay finite and its small values in their ranges.
bool updateFuzzEngineSound(const networkabletest::StandInEngine& e)
{
    for (float v : e.values)
        if (!std::isfinite(v))
            return false;
    return e.gear >= 0 && e.gear <= e.gears && std::isfinite(e.externalInput) && std::isfinite(e.speedSum) &&
           std::isfinite(e.rpm) && e.gearChange >= -3 && e.gearChange <= 3;
}

bool updateFuzzFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool updateFuzzSame(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    net::NetworkableInfo* info = new net::NetworkableInfo();
    info->setPredictionMode(net::PMUsePhysics);

    auto* object = new UpdateFuzzObject();
    auto* node = new physics::PointPhysicsNode();
    node->attach(object);
    object->setExtension(world::kExtPhysicsNode, node);
    node->release();
    auto* simple = new game::SimpleObjectNetworkable();
    simple->attach(object);
    simple->setInfo(info);

    auto* bundleTemplate = new world::RotationalBundleTemplate();
    bundleTemplate->setInputToYaw(0);
    bundleTemplate->setInputToPitch(1);
    bundleTemplate->setRememberExcessInput(true);
    bundleTemplate->m_maxSpeed = math::Vec3(90.0f, 45.0f, 0.0f);
    auto* bundle = new world::RotationalBundle(bundleTemplate);
    auto* turning = new game::RotationalBundleNetworkable();
    turning->attach(bundle);
    turning->setInfo(info);

    auto* armedSeat = new UpdateFuzzSeat(true);
    auto* armedState = new game::PlayerControlObjectNetworkable();
    armedState->attach(armedSeat);
    // The soldier's own state is stood in by a simple object's.
    auto* handSeat = new UpdateFuzzSeat(false);
    auto* soldier = new UpdateFuzzObject();
    auto* soldierState = new game::SimpleObjectNetworkable();
    soldierState->attach(soldier);
    soldierState->setInfo(info);
    soldier->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(soldierState));
    handSeat->soldier = soldier;
    auto* handState = new game::PlayerControlObjectNetworkable();
    handState->attach(handSeat);

    auto* engineTemplate = new world::RotationalBundleTemplate();
    engineTemplate->m_minRotation = math::Vec3(-20.0f, 0.0f, -90.0f);
    engineTemplate->m_maxRotation = math::Vec3(20.0f, 0.0f, 360.0f);
    engineTemplate->m_maxSpeed = math::Vec3(0.0f, 0.0f, 720.0f);
    auto* engine = new networkabletest::StandInEngine(engineTemplate);
    engine->type = game::kEngineTypeReportsSpeed | game::kEngineTypeHasFourthValue;
    engine->minRpm = 800.0f;
    engine->maxRpm = 7000.0f;
    engine->fourthScale = 30.0f;
    engine->networkDriven = true;
    auto* engineState = new game::EngineNetworkable();
    engineState->attach(engine);

    game::ReferenceStateBuffer reference;
    float time = 0.0f;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t control = data[at];
        const std::size_t length = data[at + 1];
        at += 2;
        const std::size_t bytes = length < size - at ? length : size - at;
        net::BitStream stream(nullptr, 0);
        stream.setReadBuffer(data + at, static_cast<std::uint32_t>(bytes));
        stream.setMode(net::BitStream::kModeRead);
        at += bytes;
        time += 33.0f;
        const int mode = (control & 2) ? 3 : 2;
        const bool force = (control & 4) != 0;
        game::ReferenceStateBuffer* ref = nullptr;
        if (control & 8) {
            reference.clear();
            if (simple->saveReferenceState(reference) && turning->saveReferenceState(reference) &&
                engineState->saveReferenceState(reference))
                ref = &reference;
        }
        const int kind = (control & 1) | ((control >> 3) & 2);
        if (kind == 2) {
            UpdateFuzzSeat* seat = (control & 0x20) ? handSeat : armedSeat;
            game::PlayerControlObjectNetworkable* state = (control & 0x20) ? handState : armedState;
            const math::Vec3 before = soldier->getAbsolutePosition();
            const bool read = state->readUpdate(stream, time, force, ref, mode);
            if (!read && !updateFuzzSame(before, soldier->getAbsolutePosition()))
                std::abort();
            soldierState->update(time + 100.0f);
            if (!seat->consistent() || !updateFuzzFinite(soldier->getAbsolutePosition()))
                std::abort();
        } else if (kind == 3) {
            const int gearBefore = engine->gear;
            const bool read = engineState->readUpdate(stream, time, force, ref, mode);
            if (!read && engine->gear != gearBefore)
                std::abort();
            engineState->update(time + 100.0f);
            if (!updateFuzzEngineSound(*engine) || !updateFuzzFinite(engine->getRotation()) ||
                !updateFuzzFinite(engine->getRotationSpeed()))
                std::abort();
        } else if (control & 1) {
            const math::Vec3 before = bundle->getRotation();
            const bool read = turning->readUpdate(stream, time, force, ref, mode);
            if (!read && !updateFuzzSame(before, bundle->getRotation()))
                std::abort();
            turning->update(time + 100.0f);
            if (!updateFuzzFinite(bundle->getRotation()) || !updateFuzzFinite(bundle->getRotationSpeed()))
                std::abort();
        } else {
            if (ref)
                reference.rewind();
            const math::Vec3 before = object->getAbsolutePosition();
            const bool read = simple->readUpdate(stream, time, force, ref, mode);
            if (!read && !updateFuzzSame(before, object->getAbsolutePosition()))
                std::abort();
            simple->update(time + 100.0f);
            if (!updateFuzzFinite(object->getAbsolutePosition()) || !updateFuzzFinite(node->getVelocity()))
                std::abort();
        }
    }

    armedState->release();
    armedSeat->release();
    handState->release();
    handSeat->release();
    soldierState->release();
    soldier->release();
    engineState->release();
    engine->release();
    engineTemplate->release();
    turning->release();
    bundle->release();
    bundleTemplate->release();
    simple->release();
    object->release();
    info->release();
    return 0;
}
