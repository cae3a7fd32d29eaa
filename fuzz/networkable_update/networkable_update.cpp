// Feeds arbitrary updates to the receiving side of the networkables of game
// objects, one row of the class table per kind of owner: a simple object
// with a point physics node, a rotational bundle whose yaw and pitch take
// input, a free camera, an overhead camera, a destroyable object with an
// armor and three armored children, a window bundle of 20 windows, a
// vehicle's spring, a leg assembly, a projectile (whose detonation may name
// an object this side knows), an item, a kit, a control point, a target
// object, two soldiers (one with a ragdoll) and an armed vehicle with
// armored children (OwnValuesFuzz.h), a vehicle seat with weapons, a seat
// whose soldier uses his own weapon (his state read through the seat's
// length framing) and an engine that reports its speed and has a fourth
// value. Each record is read in turn, as updates arrive, then the object is
// placed for the frame after it.
//
// Input: a run of records {control (1 byte), class (1 byte), length
// (1 byte), bytes}. The control byte picks full-state mode 3 (bit 1), a
// forced full update (bit 2) and the reference records of a control update
// (bit 3); the class is the table row (control >> 4) + 16 x (class byte),
// modulo the table's size, so every row is reachable however long the
// table grows.
//
// Checked: what a reader leaves in its owner stays finite (and in range
// where the owner has a range); an update that is refused leaves the owner
// as it was; no read leaves the stream's error set.

#include "OwnValuesFuzz.h"
#include "tests/Game/Objects/Networkables/StandInEngine.h"

#include "Game/Common/NetworkManager.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Game/IDestroyableWindowsBundle.h"
#include "Game/Objects/Networkables/ControlPointNetworkable.h"
#include "Game/Objects/Networkables/DestroyableObjectNetworkable.h"
#include "Game/Objects/Networkables/DestroyableWindowsBundleNetworkable.h"
#include "Game/Objects/Networkables/EngineNetworkable.h"
#include "Game/Objects/Networkables/FreeCameraNetworkable.h"
#include "Game/Objects/Networkables/GenericProjectileNetworkable.h"
#include "Game/Objects/Networkables/ItemObjectNetworkable.h"
#include "Game/Objects/Networkables/KitObjectNetworkable.h"
#include "Game/Objects/Networkables/MechLegsNetworkable.h"
#include "Game/Objects/Networkables/OverheadCameraNetworkable.h"
#include "Game/Objects/Networkables/PlayerControlObjectNetworkable.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "Game/Objects/Networkables/SpringNetworkable.h"
#include "Game/Objects/Networkables/TargetObjectNetworkable.h"
#include "Game/Objects/Vehicle/IEngine.h"
#include "Game/Objects/Vehicle/IMechLegs.h"
#include "Game/Objects/Vehicle/ISpringObject.h"
#include "Game/Common/IProjectile.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ITeamChangeComponent.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Plain owner with no behaviour of its own. The template may be left null; it is passed only where
// the object becomes a parent, because a parent and its children must not have the same template.
class UpdateFuzzObject : public world::Object {
public:
    explicit UpdateFuzzObject(world::IObjectTemplate* t = nullptr) : world::Object(t) {}
};

// A seat with three fire groups of two weapons, or none and a soldier
// using his own weapon.
class UpdateFuzzSeat final : public world::Object, public world::IPlayerControlObject {
public:
    // An unarmed seat leaves all three groups and the combined list empty, so every weapon query
    // returns an empty list. Its soldier is not passed here; the builder sets the field
    // afterwards.
    explicit UpdateFuzzSeat(bool armed) : world::Object(nullptr)
    {
        if (!armed)
            return;
        for (auto& group : groups)
            for (int i = 0; i < 2; ++i) {
                // Each weapon goes into its group and into the combined list, but carries only the
                // one reference from its creation. That reference is dropped through the combined
                // list, so a weapon added to a group alone would never be released. Three groups
                // of two give six entries.
                group.push_back(new UpdateFuzzObject());
                all.push_back(group.back());
            }
    }
    // These three forward to world::Object, so a reference taken or dropped through the seat
    // interface changes the same count as one taken through the object.
    int addRef() override { return world::Object::addRef(); }
    int getRefCount() override { return world::Object::getRefCount(); }
    int release() override { return world::Object::release(); }
    void* queryInterface(int id) override
    {
        // The cast is needed because the seat has two base classes at different places in memory.
        // The caller gets a bare void pointer and reads it as the interface it asked for, so it
        // must already point at that part of the seat.
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(this);
        return world::Object::queryInterface(id);
    }
    // The seat reports no player and no occupation even when it has a soldier. A soldier shows
    // only through hasVisibleSoldier and getOccupyingSoldier, which both go by the soldier
    // pointer.
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 0; }
    // The group indexes a three-entry array directly, here and in getWeapons and setActiveWeapon,
    // so it must be 0 to 2.
    world::IObject* getWeapon(int group) override { return active[group]; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return none; }
    const std::vector<world::IObject*>& getWeapons(int group) override { return groups[group]; }
    const std::vector<world::IObject*>& getAllWeapons() override { return all; }
    // Stores the pointer as given, without comparing it with the group's list and without taking a
    // reference. That way a weapon from the wrong group stays visible to consistent().
    void setActiveWeapon(world::IObject* weapon, int group) override { active[group] = weapon; }
    bool hasVisibleSoldier() override { return soldier != nullptr; }
    world::IObject* getOccupyingSoldier() override { return soldier; }
    // Every active weapon is one of its group's.
    bool consistent() const
    {
        for (int g = 0; g < 3; ++g) {
            // An empty slot counts as found from the start, so a seat with nothing selected is
            // consistent. In the unarmed seat the lists are empty, so there any active weapon
            // other than null makes the result false.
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
    // Drops the creation reference of each weapon. The active and soldier pointers are only
    // borrowed and are not released here; the soldier is released by the cleanup step that made
    // it.
    ~UpdateFuzzSeat() override
    {
        for (world::IObject* w : all)
            w->release();
    }
};

// The engine's values stay finite and its small values in their ranges.
bool updateFuzzEngineSound(const networkabletest::StandInEngine& e)
{
    // A single value that is not finite fails the engine. The result reaches the checks as one
    // number, 0 or not a number, which covers fields that the engine's observer does not list one
    // by one.
    for (float v : e.values)
        if (!std::isfinite(v))
            return false;
    // Both ends of the ranges are allowed: with 5 gears, 0 and 5 pass and 6 fails, and a gear
    // change may run from -3 to 3.
    return e.gear >= 0 && e.gear <= e.gears && std::isfinite(e.externalInput) && std::isfinite(e.speedSum) &&
           std::isfinite(e.rpm) && e.gearChange >= -3 && e.gearChange <= 3;
}

// Armor that only stores what it is given. The setters do not clamp, so an out-of-range value from
// a reader stays in the field, where the owner's observer can find it.
class UpdateFuzzArmor final : public world::IArmorComponent {
public:
    // The count is fixed at 1 and release deletes nothing, because the armors are plain members of
    // UpdateFuzzWorld and live exactly as long as it does.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    // The maximum here and the wreck value below give the range the destroyable object's observer
    // tests, -50 to 250. Change them together with that test.
    float getMaxHitPoints() override { return 250.0f; }
    float getWreckHitPoints() override { return 50.0f; }
    void setHitPoints(float value) override { hitPoints = value; }
    math::Vec3 getLastHitDirection() override { return direction; }
    void setLastHitDirection(const math::Vec3& v, bool) override { direction = v; }
    float getOneTickValue() override { return tick; }
    void setOneTickValue(float v, bool) override { tick = v; }

    float hitPoints = 250.0f;
    math::Vec3 direction;
    float tick = 1.0f;
};

// Bundle of 20 windows whose mask starts with all 32 bits set. The setter keeps bits above the
// twentieth too, so the observer can tell when a reader names a window that does not exist.
class UpdateFuzzWindows final : public UpdateFuzzObject, public world::IDestroyableWindowsBundle {
public:
    std::uint32_t getWindowMask() override { return mask; }
    void setBrokenWindows(std::uint32_t m) override { mask = m; }
    int getNumWindows() override { return 20; }
    std::uint32_t mask = 0xFFFFFFFFu;
};

// Spring whose yes/no answers are fixed at true. Its vector and value change only through the
// setters, which store them unchecked and leave the range test to the observer.
class UpdateFuzzSpring final : public UpdateFuzzObject, public world::ISpringObject {
public:
    bool hasSpringNode() override { return true; }
    math::Vec3 getSpringVector() override { return vector; }
    void setSpringVector(const math::Vec3& v) override { vector = v; }
    float getSpringValue() override { return value; }
    void setSpringValue(float v) override { value = v; }
    bool getSyncSpringValueSetting() override { return true; }
    bool getResponseSyncFlag() override { return true; }
    math::Vec3 vector;
    float value = 0.0f;
};

class UpdateFuzzLegs final : public UpdateFuzzObject, public world::IMechLegs {
public:
    int getLegState() override { return state; }
    bool getLegFlagA() override { return flagA; }
    bool getLegFlagB() override { return flagB; }
    // Takes the state and both flags in one call and keeps the state unclamped; the observer
    // accepts 0 to 15.
    void setLegValues(int s, bool a, bool b) override
    {
        state = s;
        flagA = a;
        flagB = b;
    }
    int state = 0;
    bool flagA = false;
    bool flagB = false;
};

// The object hit by a detonation, known to the network manager by an id.
constexpr std::uint16_t kUpdateFuzzHitId = 700;

// Projectile that records what a reader does to it instead of exploding. getHasDetonated stays
// false even after a detonation, so the counter is the only place where a second one shows.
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
    // Keeps the material and the point but drops the hit object, so no reference to the object
    // found by its id is held here and getHitObject goes on returning null.
    void setDetonation(int m, const math::Vec3& p, unsigned, world::IObject*) override
    {
        material = m;
        point = p;
    }
    void stopFlight() override {}
    // Hands out a borrowed pointer to a second object with a spawn time of 0. The builder sets
    // that object and its cleanup step releases it.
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

// Item whose holder and team both start at -1, which the observer accepts as a valid value for
// either. The setters store whatever arrives.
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
    // Only the index is kept and the second argument is ignored. Declaring setFlag here hides the
    // base class's other overloads of that name, so the using line below brings them back.
    void setFlag(int index, bool) override { flag = index; }
    using game::IControlPoint::setFlag;
    int team = 0;
    float progress = 0.0f;
    float rate = 0.0f;
    int flag = 0;
};

// Target with fixed answers that gives itself as its world object. Nothing in it records calls, so
// its observer has only the inherited position to watch.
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

void updateFuzzPush(std::vector<float>& out, const math::Vec3& v)
{
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
}

// One kind of owner with its networkable: what a reader may change in it.
struct UpdateFuzzClass {
    // Holds the networkable's creation reference, which UpdateFuzzWorld drops in its destructor.
    game::Networkable* networkable = nullptr;
    // Returns the owner's visible values as numbers, with a value outside its range replaced by
    // not a number. It must be set before the first record is read, since calling an empty
    // std::function throws.
    std::function<std::vector<float>()> observe;
};

// The owners of one input, and their release.
// Team-change points: the simple object's game-logic component value.
class UpdateFuzzTeamChange final : public world::ITeamChangeComponent {
public:
    // The count is fixed here as well: the component is a member of UpdateFuzzWorld, so releasing
    // it must not delete it.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == world::kExtTeamChange ? this : nullptr; }
    float getValue() override { return value; }
    void setValue(float points) override { value = points; }
    void applyAmount(float, world::IPlayer*) override {}
    void updateTeam() override {}
    void onTeamChanged(int, int) override {}
    float value = 100.0f;
};

// Holds the class table, the steps that release the owners, and the components those owners point
// to. Observers and owners keep the addresses of these members, so a world must not be copied or
// moved once it is built.
struct UpdateFuzzWorld {
    std::vector<UpdateFuzzClass> classes;
    std::vector<std::function<void()>> cleanup;
    UpdateFuzzArmor armors[4];
    UpdateFuzzArmor projectileArmor;
    UpdateFuzzTeamChange teamChange;

    ~UpdateFuzzWorld()
    {
        // Networkables go first, while the owners they are attached to still exist. The owners
        // follow in reverse order of building. The armors and the team-change component are
        // members, so they outlive this whole body.
        for (UpdateFuzzClass& c : classes)
            c.networkable->release();
        for (auto it = cleanup.rbegin(); it != cleanup.rend(); ++it)
            (*it)();
    }
    // Makes a networkable, attaches it to its owner and appends it as the next table row. The
    // owner's own reference stays with the cleanup step. Row numbers follow the order of these
    // calls, so moving or inserting one changes which class a stored input reaches.
    template <class N>
    N* add(world::IObject* owner, net::NetworkableInfo* info, std::function<std::vector<float>()> observe)
    {
        auto* n = new N();
        n->attach(owner);
        n->setInfo(info);
        classes.push_back({n, std::move(observe)});
        return n;
    }
};

// Fills rows 0 to 12. Each block makes an owner, registers the step that releases it, then adds
// the networkable with an observer. An observer reports a broken range as not a number, so the
// entry point needs only one test, for finite values.
void updateFuzzBuild(UpdateFuzzWorld& w, net::NetworkableInfo* info)
{
    // Simple object.
    auto* object = new UpdateFuzzObject();
    auto* node = new physics::PointPhysicsNode();
    node->attach(object);
    object->setExtension(world::kExtPhysicsNode, node);
    // The local reference is given up once the object has the node as its extension. The observer
    // below still reads the velocity through this pointer, so it relies on the object keeping the
    // node alive.
    node->release();
    object->setExtension(world::kExtTeamChange, &w.teamChange);
    w.cleanup.push_back([object] {
        object->setExtension(world::kExtTeamChange, nullptr);
        object->release();
    });
    UpdateFuzzTeamChange* points = &w.teamChange;
    w.add<game::SimpleObjectNetworkable>(object, info, [object, node, points] {
        std::vector<float> v;
        updateFuzzPush(v, object->getAbsolutePosition());
        updateFuzzPush(v, node->getVelocity());
        // A received value lies in the byte the state carries.
        v.push_back(points->value >= 0.0f && points->value <= 255.0f ? points->value : NAN);
        return v;
    });

    // Rotational bundle.
    auto* bundleTemplate = new world::RotationalBundleTemplate();
    bundleTemplate->setInputToYaw(0);
    bundleTemplate->setInputToPitch(1);
    bundleTemplate->setRememberExcessInput(true);
    bundleTemplate->m_maxSpeed = math::Vec3(90.0f, 45.0f, 0.0f);
    auto* bundle = new world::RotationalBundle(bundleTemplate);
    // The object is released before the template it was built with, so the template is still there
    // while the object is torn down. The other owners with a template follow the same order.
    w.cleanup.push_back([bundle, bundleTemplate] {
        bundle->release();
        bundleTemplate->release();
    });
    w.add<game::RotationalBundleNetworkable>(bundle, info, [bundle] {
        std::vector<float> v;
        updateFuzzPush(v, bundle->getRotation());
        updateFuzzPush(v, bundle->getRotationSpeed());
        return v;
    });

    // Free camera.
    auto* freeTemplate = new world::FreeCameraTemplate();
    auto* freeCamera = new world::FreeCamera(freeTemplate);
    w.cleanup.push_back([freeCamera, freeTemplate] {
        freeCamera->release();
        freeTemplate->release();
    });
    w.add<game::FreeCameraNetworkable>(freeCamera, info, [freeCamera] {
        std::vector<float> v;
        for (float f : freeCamera->getAbsoluteTransformation().m)
            v.push_back(f);
        v.push_back(static_cast<float>(freeCamera->getCameraValue()));
        return v;
    });

    // Overhead camera.
    auto* overheadTemplate = new world::OverheadCameraTemplate();
    auto* overhead = new world::OverheadCamera(overheadTemplate);
    w.cleanup.push_back([overhead, overheadTemplate] {
        overhead->release();
        overheadTemplate->release();
    });
    // The observer needs the networkable that this call returns, so it is passed empty and set on
    // the next line. That works because add appends last, so classes.back() is this row; no other
    // add may come between the two.
    auto* overheadNetworkable = w.add<game::OverheadCameraNetworkable>(overhead, info, {});
    w.classes.back().observe = [overhead, overheadNetworkable] {
        std::vector<float> v;
        updateFuzzPush(v, overhead->getAbsolutePosition());
        v.push_back(static_cast<float>(overhead->getCameraValue()));
        // Without a record the observation has 4 numbers, with one it has 6. Vectors of different
        // length compare as unequal, so a refused update that still left a first record behind
        // would be noticed.
        if (const game::OverheadCameraState* r = overheadNetworkable->newestRecord()) {
            v.push_back(r->velocityX);
            v.push_back(r->velocityZ);
        }
        return v;
    };

    // Destroyable object with three armored children. The parents have a
    // template of their own: an object never takes a child of its template.
    auto* parentTemplate = new world::BundleTemplate();
    auto* destroyable = new UpdateFuzzObject(parentTemplate);
    destroyable->setExtension(world::kExtArmor, &w.armors[0]);
    std::vector<UpdateFuzzObject*> children;
    // Armor 0 belongs to the parent, so the children take 1 to 3. Each child keeps its creation
    // reference in the list, which is why the cleanup step can still use the children after the
    // parent has been released.
    for (int i = 1; i < 4; ++i) {
        children.push_back(new UpdateFuzzObject());
        children.back()->setExtension(world::kExtArmor, &w.armors[i]);
        destroyable->addChild(children.back());
    }
    w.cleanup.push_back([destroyable, children, parentTemplate] {
        destroyable->setExtension(world::kExtArmor, nullptr);
        destroyable->release();
        for (UpdateFuzzObject* c : children) {
            c->setExtension(world::kExtArmor, nullptr);
            c->release();
        }
        parentTemplate->release();
    });
    UpdateFuzzArmor* armors = w.armors;
    w.add<game::DestroyableObjectNetworkable>(destroyable, info, [armors] {
        std::vector<float> v;
        for (int i = 0; i < 4; ++i) {
            // Hit points stay within the armor's range.
            const float hp = armors[i].hitPoints;
            // A hit-point value that is already not a number fails both comparisons and is passed
            // on as it is, so it is caught too. -50 and 250 pass, while 251 becomes not a number.
            v.push_back(hp < -50.0f || hp > 250.0f ? NAN : hp);
        }
        updateFuzzPush(v, armors[0].direction);
        v.push_back(armors[0].tick < 0.0f || armors[0].tick > 100.0f ? NAN : armors[0].tick);
        return v;
    });

    // Window bundle.
    auto* windows = new UpdateFuzzWindows();
    w.cleanup.push_back([windows] { windows->release(); });
    // The low 20 bits fit a float exactly, so any change among the real windows shows in a
    // comparison. The second number flags extra bits: 0x100000 names a twenty-first window and
    // gives not a number. All ones is let through because it is the starting mask.
    w.add<game::DestroyableWindowsBundleNetworkable>(windows, info, [windows] {
        // Only the bundle's 20 windows may be named.
        return std::vector<float>{static_cast<float>(windows->mask & 0xFFFFFu),
                                  windows->mask > 0xFFFFFu && windows->mask != 0xFFFFFFFFu ? NAN : 0.0f};
    });

    // Spring, a part of a vehicle.
    auto* vehicleTemplate = new world::BundleTemplate();
    auto* vehicle = new UpdateFuzzObject(vehicleTemplate);
    auto* spring = new UpdateFuzzSpring();
    // The spring becomes a child of the vehicle before its networkable is attached, so the
    // networkable meets it as a part and not as a root object.
    vehicle->addChild(spring);
    w.cleanup.push_back([vehicle, spring, vehicleTemplate] {
        vehicle->release();
        spring->release();
        vehicleTemplate->release();
    });
    w.add<game::SpringNetworkable>(spring, info, [spring] {
        std::vector<float> v;
        updateFuzzPush(v, spring->getTransformation().getTranslation());
        updateFuzzPush(v, spring->vector);
        v.push_back(std::fabs(spring->value) > 256.0f ? NAN : spring->value);
        return v;
    });

    // Leg assembly.
    auto* legs = new UpdateFuzzLegs();
    w.cleanup.push_back([legs] { legs->release(); });
    w.add<game::MechLegsNetworkable>(legs, info, [legs] {
        return std::vector<float>{legs->state < 0 || legs->state > 15 ? NAN : static_cast<float>(legs->state),
                                  legs->flagA ? 1.0f : 0.0f, legs->flagB ? 1.0f : 0.0f};
    });

    // Projectile: a detonation is set off once, with a material this side
    // takes; the predicted copy stays finite.
    auto* projectile = new UpdateFuzzProjectile();
    auto* projectileNode = new physics::PointPhysicsNode();
    projectileNode->attach(projectile);
    projectile->setExtension(world::kExtPhysicsNode, projectileNode);
    projectileNode->release();
    projectile->setExtension(world::kExtArmor, &w.projectileArmor);
    auto* predicted = new UpdateFuzzObject();
    // The projectile only borrows this object. The observer reads its position along with the
    // projectile's own, so a bad value written to the predicted copy is caught as well.
    projectile->predicted = predicted;
    w.cleanup.push_back([projectile, predicted] {
        projectile->setExtension(world::kExtArmor, nullptr);
        projectile->release();
        predicted->release();
    });
    UpdateFuzzArmor* projectileArmor = &w.projectileArmor;
    w.add<game::GenericProjectileNetworkable>(projectile, info, [projectile, predicted, projectileArmor] {
        std::vector<float> v;
        updateFuzzPush(v, projectile->getAbsolutePosition());
        updateFuzzPush(v, projectile->point);
        updateFuzzPush(v, predicted->getAbsolutePosition());
        v.push_back(projectileArmor->hitPoints);
        // The projectile lives for the whole input and the counter is never reset, so the limit
        // covers all records together: 0 and 1 are reported as they are, and 2 becomes not a
        // number even if the two detonations came from different updates.
        v.push_back(projectile->detonations > 1 ? NAN : static_cast<float>(projectile->detonations));
        v.push_back(projectile->material < -1 || projectile->material > 9999
                        ? NAN
                        : static_cast<float>(projectile->material));
        return v;
    });

    // Item: a holder and a team this side has.
    auto* item = new UpdateFuzzItem();
    w.cleanup.push_back([item] { item->release(); });
    w.add<game::ItemObjectNetworkable>(item, info, [item] {
        std::vector<float> v;
        updateFuzzPush(v, item->getAbsolutePosition());
        // A holder may be -1 to 255 and a team -1 to 2, both ends included; -1 is where both
        // start.
        v.push_back(item->holder < -1 || item->holder > 255 ? NAN : static_cast<float>(item->holder));
        v.push_back(item->team < -1 || item->team > 2 ? NAN : static_cast<float>(item->team));
        return v;
    });

    // Kit and target object: their place only.
    auto* kit = new UpdateFuzzObject();
    w.cleanup.push_back([kit] { kit->release(); });
    w.add<game::KitObjectNetworkable>(kit, info, [kit] {
        std::vector<float> v;
        updateFuzzPush(v, kit->getAbsolutePosition());
        return v;
    });
    auto* target = new UpdateFuzzTarget();
    w.cleanup.push_back([target] { target->release(); });
    w.add<game::TargetObjectNetworkable>(target, info, [target] {
        std::vector<float> v;
        updateFuzzPush(v, target->getAbsolutePosition());
        return v;
    });

    // Control point: a team and flag it has, progress and rate in range.
    auto* point = new UpdateFuzzPoint();
    w.cleanup.push_back([point] { point->release(); });
    // Team and flag must be 0 to 2, progress and rate within 1.25 of zero on either side. A
    // progress of 1.25 passes and 1.3 does not.
    w.add<game::ControlPointNetworkable>(point, info, [point] {
        return std::vector<float>{point->team < 0 || point->team > 2 ? NAN : static_cast<float>(point->team),
                                  point->flag < 0 || point->flag > 2 ? NAN : static_cast<float>(point->flag),
                                  std::fabs(point->progress) > 1.25f ? NAN : point->progress,
                                  std::fabs(point->rate) > 1.25f ? NAN : point->rate};
    });
}

// The owners with values of their own: two soldiers and the armed vehicle.
void updateFuzzBuildOwnValues(UpdateFuzzWorld& w, net::NetworkableInfo* info)
{
    // One heap object owns both soldiers and the vehicle, which become rows 13 to 15. The
    // observers keep its address, and the single cleanup step deletes it after the networkables
    // have been released.
    auto* ends = new OwnValuesEnds();
    w.cleanup.push_back([ends] { delete ends; });
    for (int which = 0; which < 2; ++which)
        w.add<game::SoldierNetworkable>(ends->soldier(which), info,
                                        [ends, which] { return ends->observeSoldier(which); });
    w.add<game::SimpleObjectNetworkable>(ends->vehicle(), info, [ends] { return ends->observeVehicle(); });
}

// The vehicle parts: an armed seat, a seat whose soldier uses his own
// weapon (the soldier's state stood in by a simple object's) and an engine.
void updateFuzzBuildVehicleParts(UpdateFuzzWorld& w, net::NetworkableInfo* info)
{
    auto* armedSeat = new UpdateFuzzSeat(true);
    w.cleanup.push_back([armedSeat] { armedSeat->release(); });
    // The observation is a single number: 0 while every active weapon belongs to its group,
    // otherwise not a number.
    w.add<game::PlayerControlObjectNetworkable>(armedSeat, info, [armedSeat] {
        return std::vector<float>{armedSeat->consistent() ? 0.0f : NAN};
    });

    auto* handSeat = new UpdateFuzzSeat(false);
    auto* soldier = new UpdateFuzzObject();
    // Made by hand and not through add, so it gets no table row. Records reach it only by way of
    // the seat's networkable, and since the world does not know it, the cleanup step below has to
    // release it.
    auto* soldierState = new game::SimpleObjectNetworkable();
    soldierState->attach(soldier);
    soldierState->setInfo(info);
    soldier->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(soldierState));
    handSeat->soldier = soldier;
    // The soldier goes last, because the seat points to it without holding a reference and the
    // state networkable is attached to it.
    w.cleanup.push_back([handSeat, soldier, soldierState] {
        handSeat->release();
        soldierState->release();
        soldier->release();
    });
    w.add<game::PlayerControlObjectNetworkable>(handSeat, info, [handSeat, soldier] {
        std::vector<float> v;
        updateFuzzPush(v, soldier->getAbsolutePosition());
        v.push_back(handSeat->consistent() ? 0.0f : NAN);
        return v;
    });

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
    w.cleanup.push_back([engine, engineTemplate] {
        engine->release();
        engineTemplate->release();
    });
    // Rotation, speed and gear are listed so that a refused update that changed them is noticed.
    // The last number folds in the engine's remaining values through updateFuzzEngineSound.
    w.add<game::EngineNetworkable>(engine, info, [engine] {
        std::vector<float> v;
        updateFuzzPush(v, engine->getRotation());
        updateFuzzPush(v, engine->getRotationSpeed());
        v.push_back(static_cast<float>(engine->gear));
        v.push_back(updateFuzzEngineSound(*engine) ? 0.0f : NAN);
        return v;
    });
}

// The one test behind every finite and range check, since observers turn a broken range into not a
// number. An empty list passes.
bool updateFuzzFinite(
const std::vector<float>& values)
{
    for (float f : values)
        if (!std::isfinite(f))
            return false;
    return true;
}

} // namespace

// Builds every owner anew for each input, then reads its records in order against them. Within one
// input the owners keep their state, so a later record meets what earlier ones left behind. A
// broken rule ends in abort; running out of bytes is a normal end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    net::NetworkableInfo* info = new net::NetworkableInfo();
    info->setPredictionMode(net::PMUsePhysics);
    // Detonations name their hit object by an id this side may know.
    game::NetworkManager networkManager;
    // The global points at a local variable, so it has to be set back to null before this function
    // returns.
    game::g_networkManager = &networkManager;
    auto* hitObject = new UpdateFuzzObject();
    networkManager.registerObject(hitObject, kUpdateFuzzHitId);
    {
        // The inner block makes the world go away first, while the network manager, the hit object
        // and the shared info that its networkables were given still exist.
        UpdateFuzzWorld world;
        updateFuzzBuild(world, info);
        updateFuzzBuildOwnValues(world, info);
        updateFuzzBuildVehicleParts(world, info);
        const std::size_t count = world.classes.size();

        game::ReferenceStateBuffer reference;
        std::vector<int> recordAt(count, 0);
        float time = 0.0f;
        std::size_t at = 0;
        // A record needs its full three-byte header; one or two bytes left at the end are ignored.
        while (at + 3 <= size) {
            const std::uint8_t control = data[at];
            // The high four bits of the control byte are the low part of the row. Control 0x3A
            // with class byte 1 gives 3 + 16 = 19, which modulo the 19 rows is row 0, the simple
            // object. Its low bits ask for mode 3 and reference records, without a forced update.
            const std::size_t row = static_cast<std::size_t>(control >> 4) + 16u * data[at + 1];
            const std::size_t length = data[at + 2];
            at += 3;
            // The length byte may promise more than is left, so it is cut to the rest of the
            // input. With 8 bytes in all and a length of 9, the header takes 3 and the record gets
            // 5. A length of 0 still reads, from an empty stream.
            const std::size_t bytes = length < size - at ? length : size - at;
            net::BitStream stream(nullptr, 0);
            stream.setReadBuffer(data + at, static_cast<std::uint32_t>(bytes));
            stream.setMode(net::BitStream::kModeRead);
            at += bytes;
            // Time advances for each record, also for one that is refused later, so no two updates
            // carry the same time.
            time += 33.0f;
            const int mode = (control & 2) ? 3 : 2;
            const bool force = (control & 4) != 0;
            const std::size_t pick = row % count;
            game::ReferenceStateBuffer* ref = nullptr;
            if (control & 8) {
                // Every class's record in table order, as a control update
                // stores them; the picked one reads from its own.
                reference.clear();
                // Saving stops at the first networkable that cannot store its record. The
                // reference pointer then stays null and the update is read without one.
                bool stored = true;
                for (std::size_t i = 0; i < count && stored; ++i) {
                    // Notes where each record starts before it is written, since records may
                    // differ in size. If the first two take 12 and 8, the starts are 0, 12 and 20.
                    recordAt[i] = reference.getUsed();
                    stored = world.classes[i].networkable->saveReferenceState(reference);
                }
                if (stored) {
                    reference.setCursor(recordAt[pick]);
                    ref = &reference;
                }
            }
            UpdateFuzzClass& c = world.classes[pick];
            // Taken after the reference records are saved and right before the read, so a
            // difference found afterwards comes from the read alone.
            const std::vector<float> before = c.observe();
            const bool read = c.networkable->readUpdate(stream, time, force, ref, mode);
            // Checked for accepted and refused updates alike: a reader must stop before it runs
            // past the end of a short record.
            if (stream.hasError())
                std::abort();
            // Compares exactly, number by number. Not a number never equals itself, so an owner
            // already holding one would count as changed here too.
            if (!read && c.observe() != before)
                std::abort();
            if (!updateFuzzFinite(c.observe()))
                std::abort();
            // Not every networkable need have a hook. It runs 100 past the record's time, while
            // records are 33 apart: the first is read at 33 and its hook runs at 133, then the
            // second is read at 66. Readers therefore also meet times earlier than the last frame
            // placed.
            if (c.networkable->updateHook)
                c.networkable->updateHook->update(time + 100.0f);
            // Tested again because placing the object can turn finite received values into a
            // position that is not finite.
            if (!updateFuzzFinite(c.observe()))
                std::abort();
        }
    }
    // The id is taken out of the manager before the object's last local reference is dropped, so
    // the manager never lists an object that is gone.
    networkManager.unregisterObject(kUpdateFuzzHitId);
    game::g_networkManager = nullptr;
    hitObject->release();
    info->release();
    return 0;
}
