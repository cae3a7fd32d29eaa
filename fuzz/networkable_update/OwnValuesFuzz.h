#pragma once
// The owners of the networkable update target that carry values of their
// own: a soldier (with or without a ragdoll) behind the soldier interface,
// and an armed vehicle with an armor, graded and plain children and a mesh
// response. Their observers give what a player would see, with a value the
// owner cannot hold (a weapon that is not one of the vehicle's own, hit
// points outside the armor's range, a pose past 4, ...) as not a number.

#include "../../tests/Game/Objects/Networkables/NetworkableStandIns.h"

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollDefinition.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/ResponsePhysics.h"
#include "Scene/Object/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class OwnValuesPlain : public world::Object {
public:
    OwnValuesPlain() : world::Object(nullptr) {}
};

using OwnValuesArmor = networkabletest::StandInArmor;
using OwnValuesItem = networkabletest::StandInItem<OwnValuesPlain>;
using OwnValuesSoldier = networkabletest::StandInSoldier<OwnValuesPlain>;
using OwnValuesVehicle = networkabletest::StandInVehicle<OwnValuesPlain>;

bool ownValuesArmorSound(const OwnValuesArmor& a)
{
    return std::isfinite(a.hp) && a.hp >= -a.wreck && a.hp <= a.max && a.emp >= 0 && a.emp <= 15;
}

// Every value the receiver set is one the soldier can hold.
bool ownValuesSoldierSound(OwnValuesSoldier& s)
{
    const networkabletest::SoldierValues& v = s.v;
    const math::Vec3 at = s.getAbsolutePosition();
    return game::networkableFinite(at) && std::isfinite(v.yaw) && std::isfinite(v.pitch) && std::isfinite(v.secondPitch) &&
           std::isfinite(v.roll) && v.pose >= 0 && v.pose <= 4 && v.targetPose >= 0 && v.targetPose <= 4 &&
           v.activeItem >= -1 && v.activeItem <= v.slots && v.ladderId >= 0 && v.ladderId <= 255 &&
           v.itemState >= 0 && v.itemState <= 15 && std::isfinite(v.moveInput[0]) && std::isfinite(v.moveInput[1]) &&
           v.controlLevel >= 0.0f && v.controlLevel <= 1.0f && std::isfinite(v.ladderPosition) &&
           std::isfinite(v.signedValue) &&
           (!s.inHands || std::find(s.items.begin(), s.items.end(), s.inHands) != s.items.end());
}

// The vehicle's active weapons are its own and its values in range.
bool ownValuesVehicleSound(OwnValuesVehicle& vehicle)
{
    for (int p = 0; p < 3; ++p) {
        const std::vector<world::IObject*>& list = vehicle.weapons[p];
        if (vehicle.active[p] && std::find(list.begin(), list.end(), vehicle.active[p]) == list.end())
            return false;
    }
    return vehicle.controlValue >= 0 && vehicle.controlValue <= 15 && game::networkableFinite(vehicle.getAbsolutePosition());
}

// A value the checks want finite: the value itself, else not a number.
float ownValuesFlag(bool sound)
{
    return sound ? 0.0f : NAN;
}

// The owners with values of their own, built once per input; the update
// table holds their networkables and reads them through the observers.
class OwnValuesEnds {
public:
    OwnValuesEnds()
    {
        std::string error;
        m_definition.addParticle(1, 1.0f, error);
        m_definition.addParticle(3, 1.0f, error);
        m_definition.addParticle(6, 1.0f, error);
        m_ragdoll = std::make_unique<anim::RagDoll>(m_definition, nullptr);
        m_ragdoll->initFromSkeleton(math::Mat4::identity(), math::Vec3());
        for (int i = 0; i < 2; ++i) {
            m_soldiers[i] = new OwnValuesSoldier();
            m_soldiers[i]->ragdoll = i ? m_ragdoll.get() : nullptr;
            m_soldiers[i]->v.ragdollActive = i != 0;
            m_soldiers[i]->v.ragdollAllowed = true;
            m_soldiers[i]->setExtension(world::kExtArmor, &m_soldierArmor[i]);
            auto* node = new physics::PointPhysicsNode();
            node->attach(m_soldiers[i]);
            m_soldiers[i]->setExtension(world::kExtPhysicsNode, node);
            node->release();
            for (int k = 0; k < 2; ++k) {
                m_items.push_back(new OwnValuesItem(k * 2));
                m_soldiers[i]->items.push_back(m_items.back());
            }
        }
        m_vehicle = new OwnValuesVehicle();
        for (auto& list : m_vehicle->weapons)
            for (int i = 0; i < 3; ++i) {
                m_weapons.push_back(new OwnValuesPlain());
                list.push_back(m_weapons.back());
            }
        m_vehicle->setExtension(world::kExtArmor, &m_vehicleArmor);
        auto* response = new physics::ResponsePhysics();
        m_vehicle->setExtension(world::kExtResponse, response);
        response->release();
        for (int i = 0; i < 2; ++i) {
            m_children[i] = new OwnValuesPlain();
            m_children[i]->setExtension(world::kExtArmor, &m_childArmor[i]);
            m_vehicle->addChild(m_children[i]);
        }
    }
    ~OwnValuesEnds()
    {
        for (int i = 0; i < 2; ++i)
            m_soldiers[i]->release();
        for (world::IObject* item : m_items)
            item->release();
        for (world::IObject* child : m_children)
            child->release();
        for (world::IObject* weapon : m_weapons)
            weapon->release();
        m_vehicle->release();
    }
    OwnValuesEnds(const OwnValuesEnds&) = delete;
    OwnValuesEnds& operator=(const OwnValuesEnds&) = delete;

    // A soldier (which: 0 without, 1 with a ragdoll) and the armed vehicle.
    OwnValuesSoldier* soldier(int which) { return m_soldiers[which & 1]; }
    OwnValuesVehicle* vehicle() { return m_vehicle; }

    // What a player would see of a soldier: place, angles and values, a
    // value the soldier cannot hold as not a number.
    std::vector<float> observeSoldier(int which)
    {
        OwnValuesSoldier& s = *m_soldiers[which & 1];
        const networkabletest::SoldierValues& v = s.v;
        const math::Vec3 at = s.getAbsolutePosition();
        bool particlesFinite = true;
        for (const anim::RagDollParticle& p : m_ragdoll->particles())
            particlesFinite = particlesFinite && game::networkableFinite(p.position);
        return {at.x, at.y, at.z, v.yaw, v.pitch, v.secondPitch, v.roll, v.moveInput[0], v.moveInput[1],
                v.ladderPosition, v.signedValue, m_soldierArmor[which & 1].hp,
                ownValuesFlag(ownValuesSoldierSound(s)), ownValuesFlag(ownValuesArmorSound(m_soldierArmor[which & 1])),
                ownValuesFlag(particlesFinite)};
    }

    // The vehicle: place, control value, and whether its weapons and its
    // and its children's armors hold sound values.
    std::vector<float> observeVehicle()
    {
        const math::Vec3 at = m_vehicle->getAbsolutePosition();
        return {at.x, at.y, at.z, static_cast<float>(m_vehicle->controlValue), m_vehicleArmor.hp,
                ownValuesFlag(ownValuesVehicleSound(*m_vehicle)),
                ownValuesFlag(ownValuesArmorSound(m_vehicleArmor) && ownValuesArmorSound(m_childArmor[0]) &&
                              ownValuesArmorSound(m_childArmor[1]))};
    }

private:
    anim::RagDollDefinition m_definition;
    std::unique_ptr<anim::RagDoll> m_ragdoll;
    OwnValuesArmor m_soldierArmor[2] = {{0.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 0.0f}};
    OwnValuesSoldier* m_soldiers[2] = {};
    std::vector<world::IObject*> m_items;
    OwnValuesArmor m_vehicleArmor{0.0f, 200.0f, 50.0f};
    OwnValuesArmor m_childArmor[2] = {{0.0f, 40.0f, 10.0f, true}, {0.0f, 30.0f, 5.0f}};
    OwnValuesVehicle* m_vehicle = nullptr;
    world::IObject* m_children[2] = {};
    std::vector<world::IObject*> m_weapons;
};

} // namespace
