// Feeds arbitrary updates to the receiving side of the networkables of game
// objects: a simple object with a point physics node and a rotational bundle
// whose yaw and pitch take input. Each record is read in turn, as updates
// arrive, then the object is placed for the frame after it.
//
// Input: a run of records {control (1 byte), length (1 byte), bytes}. The
// control byte picks the class (bit 0), full-state mode 3 (bit 1), a forced
// full update (bit 2) and the reference record of a control update (bit 3);
// bits 4 to 7, when not 0, pick an entry of the table of further classes
// (1 projectile, 2 item, 3 kit, 4 control point, 5 target object) in place
// of bit 0's pair.
//
// Checked: positions and angles stay finite numbers; an update that is
// refused leaves the object where it was; what a receiver applies is what
// it can hold (a detonation set off once, with a material it accepts;
// holders, teams and flags it has; progress within its range).

#include "Game/Common/NetworkManager.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/GameLogic/IControlPoint.h"
#include "Game/GameLogic/ITargetObject.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Networkables/ControlPointNetworkable.h"
#include "Game/Objects/Networkables/GenericProjectileNetworkable.h"
#include "Game/Objects/Networkables/ItemObjectNetworkable.h"
#include "Game/Objects/Networkables/KitObjectNetworkable.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/TargetObjectNetworkable.h"
#include "Game/Objects/Weapons/IProjectile.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/Object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class UpdateFuzzObject final : public world::Object {
public:
    UpdateFuzzObject() : world::Object(nullptr) {}
};

bool updateFuzzFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool updateFuzzSame(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// One further class on the receiving side: reads a record, places its
// object for the frame after it, and says whether what it saw is sound.
class UpdateFuzzCase {
public:
    virtual ~UpdateFuzzCase() = default;
    virtual bool run(net::BitStream& stream, float time, bool force, game::ReferenceStateBuffer* ref, int mode) = 0;
};

// The object hit by a detonation, known to the network manager by an id.
constexpr std::uint16_t kUpdateFuzzHitId = 700;

class UpdateFuzzArmor final : public world::IArmorComponent {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return 200.0f; }
    float getWreckHitPoints() override { return 50.0f; }
    void setHitPoints(float value) override { hitPoints = value; }
    float hitPoints = 200.0f;
};

class UpdateFuzzProjectile final : public world::Object, public game::IProjectile {
public:
    UpdateFuzzProjectile() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        return id == game::kIdProjectile ? static_cast<game::IProjectile*>(this) : world::Object::queryInterface(id);
    }
    void detonate(bool) override { ++detonations; }
    bool getHasDetonated() override { return false; }
    int getDetonationMaterial() override { return material; }
    math::Vec3 getDetonationPoint() override { return point; }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int m, const math::Vec3& p, unsigned, world::IObject*) override
    {
        material = m;
        point = p;
    }
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float& spawnTimeMs) override
    {
        spawnTimeMs = 0.0f;
        return predicted;
    }
    int detonations = 0;
    int material = 0;
    math::Vec3 point;
    world::IObject* predicted = nullptr;
};

class ProjectileFuzzCase final : public UpdateFuzzCase {
public:
    explicit ProjectileFuzzCase(net::NetworkableInfo* info)
    {
        object->setExtension(world::kExtArmor, &armor);
        auto* node = new physics::PointPhysicsNode();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        node->release();
        object->predicted = copy;
        networkable->attach(object);
        networkable->setInfo(info);
    }
    ~ProjectileFuzzCase() override
    {
        networkable->release();
        object->setExtension(world::kExtArmor, nullptr);
        object->release();
        copy->release();
    }
    bool run(net::BitStream& stream, float time, bool force, game::ReferenceStateBuffer* ref, int mode) override
    {
        const math::Vec3 before = object->getAbsolutePosition();
        const bool read = networkable->readUpdate(stream, time, force, ref, mode);
        if (!read && !updateFuzzSame(before, object->getAbsolutePosition()))
            return false;
        networkable->update(time + 100.0f);
        return object->detonations <= 1 && object->material >= -1 && object->material <= 9999 &&
               updateFuzzFinite(object->point) && updateFuzzFinite(object->getAbsolutePosition()) &&
               updateFuzzFinite(copy->getAbsolutePosition()) && std::isfinite(armor.hitPoints);
    }

private:
    UpdateFuzzArmor armor;
    UpdateFuzzProjectile* object = new UpdateFuzzProjectile();
    UpdateFuzzObject* copy = new UpdateFuzzObject();
    game::GenericProjectileNetworkable* networkable = new game::GenericProjectileNetworkable();
};

class UpdateFuzzItem final : public world::Object, public world::IItem {
public:
    UpdateFuzzItem() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        return id == world::kIdItem ? static_cast<world::IItem*>(this) : world::Object::queryInterface(id);
    }
    int getItemIndex() override { return 0; }
    int getItemTeam() override { return team; }
    bool isKit() override { return false; }
    void setHolderIndex(int index) override { holder = index; }
    void setItemTeam(int value) override { team = value; }
    int holder = -1;
    int team = -1;
};

class ItemFuzzCase final : public UpdateFuzzCase {
public:
    ItemFuzzCase() { networkable->attach(object); }
    ~ItemFuzzCase() override
    {
        networkable->release();
        object->release();
    }
    bool run(net::BitStream& stream, float time, bool force, game::ReferenceStateBuffer* ref, int mode) override
    {
        const math::Vec3 before = object->getAbsolutePosition();
        const int holder = object->holder;
        const int team = object->team;
        const bool read = networkable->readUpdate(stream, time, force, ref, mode);
        if (!read && (!updateFuzzSame(before, object->getAbsolutePosition()) || holder != object->holder ||
                      team != object->team))
            return false;
        return updateFuzzFinite(object->getAbsolutePosition()) && object->holder >= -1 && object->holder <= 255 &&
               object->team >= -1 && object->team <= 2;
    }

private:
    UpdateFuzzItem* object = new UpdateFuzzItem();
    game::ItemObjectNetworkable* networkable = new game::ItemObjectNetworkable();
};

// A class whose only place is its position: kits and target objects.
template <class Body, class Receiver>
class PositionFuzzCase final : public UpdateFuzzCase {
public:
    PositionFuzzCase() { networkable->attach(object); }
    ~PositionFuzzCase() override
    {
        networkable->release();
        object->release();
    }
    bool run(net::BitStream& stream, float time, bool force, game::ReferenceStateBuffer* ref, int mode) override
    {
        const math::Vec3 before = object->getAbsolutePosition();
        const bool read = networkable->readUpdate(stream, time, force, ref, mode);
        if (!read && !updateFuzzSame(before, object->getAbsolutePosition()))
            return false;
        return updateFuzzFinite(object->getAbsolutePosition()) && std::isfinite(networkable->getAverageUpdateInterval());
    }

private:
    Body* object = new Body();
    Receiver* networkable = new Receiver();
};

class UpdateFuzzPoint final : public world::Object, public game::IControlPoint {
public:
    UpdateFuzzPoint() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        return id == game::kIdControlPoint ? static_cast<game::IControlPoint*>(this)
                                           : world::Object::queryInterface(id);
    }
    int getControlPointId() override { return 1; }
    int getControlPointGroup() override { return 0; }
    void resetCaptureState() override {}
    void setTeam(int value) override { team = value; }
    void setProgress(float value) override { progress = value; }
    void setTakeOverChangePerSecond(float value) override { rate = value; }
    void setFlag(int index, bool) override { flag = index; }
    int team = 0;
    float progress = 0.0f;
    float rate = 0.0f;
    int flag = 0;
};

class ControlPointFuzzCase final : public UpdateFuzzCase {
public:
    ControlPointFuzzCase() { networkable->attach(object); }
    ~ControlPointFuzzCase() override
    {
        networkable->release();
        object->release();
    }
    bool run(net::BitStream& stream, float time, bool force, game::ReferenceStateBuffer* ref, int mode) override
    {
        const int team = object->team;
        const int flag = object->flag;
        const bool read = networkable->readUpdate(stream, time, force, ref, mode);
        if (!read && (team != object->team || flag != object->flag))
            return false;
        return object->team >= 0 && object->team <= 2 && object->flag >= 0 && object->flag <= 2 &&
               std::fabs(object->progress) <= 1.25f && std::fabs(object->rate) <= 1.25f;
    }

private:
    UpdateFuzzPoint* object = new UpdateFuzzPoint();
    game::ControlPointNetworkable* networkable = new game::ControlPointNetworkable();
};

class UpdateFuzzTarget final : public world::Object, public game::ITargetObject {
public:
    UpdateFuzzTarget() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        return id == game::kIdTargetObject ? static_cast<game::ITargetObject*>(this)
                                           : world::Object::queryInterface(id);
    }
    int getTargetId() override { return 1; }
    int getTargetKind() override { return 2; }
    bool isTargetActive() override { return false; }
    world::IObject* getTargetWorldObject() override { return this; }
};

// The further classes, picked by bits 4 to 7 of the control byte (1 for
// the first entry).
std::vector<std::unique_ptr<UpdateFuzzCase>> makeUpdateFuzzCases(net::NetworkableInfo* info)
{
    std::vector<std::unique_ptr<UpdateFuzzCase>> cases;
    cases.emplace_back(new ProjectileFuzzCase(info));
    cases.emplace_back(new ItemFuzzCase());
    cases.emplace_back(new PositionFuzzCase<UpdateFuzzObject, game::KitObjectNetworkable>());
    cases.emplace_back(new ControlPointFuzzCase());
    cases.emplace_back(new PositionFuzzCase<UpdateFuzzTarget, game::TargetObjectNetworkable>());
    return cases;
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

    // Detonations name their hit object by an id this side may know.
    game::NetworkManager networkManager;
    game::g_networkManager = &networkManager;
    auto* hitObject = new UpdateFuzzObject();
    networkManager.registerObject(hitObject, kUpdateFuzzHitId);
    std::vector<std::unique_ptr<UpdateFuzzCase>> cases = makeUpdateFuzzCases(info);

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
        at += bytes;
        time += 33.0f;
        const int mode = (control & 2) ? 3 : 2;
        const bool force = (control & 4) != 0;
        game::ReferenceStateBuffer* ref = nullptr;
        if (control & 8) {
            reference.clear();
            if (simple->saveReferenceState(reference) && turning->saveReferenceState(reference))
                ref = &reference;
        }
        const std::size_t entry = control >> 4;
        if (entry != 0) {
            if (entry <= cases.size() && !cases[entry - 1]->run(stream, time, force, ref, mode))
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

    cases.clear();
    networkManager.unregisterObject(kUpdateFuzzHitId);
    game::g_networkManager = nullptr;
    hitObject->release();
    turning->release();
    bundle->release();
    bundleTemplate->release();
    simple->release();
    object->release();
    info->release();
    return 0;
}
