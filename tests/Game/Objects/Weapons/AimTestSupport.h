#pragma once
// A soldier with a networked state and firearms of a script template "gun"
// in his hands or loose, and flying objects with point nodes: the world the
// aim components (deviation, recoil, zoom, sway) act in.

#include "../Game/SoldierTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/AppliedInputSequence.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IObjectManager.h"

#include <string>
#include <vector>

namespace aimtest {

class AimFixture : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        core::setTick(0);
        game::setAppliedInputSequence(0);
        run("ObjectTemplate.create Soldier devsol\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.inventorySize 4");
        soldierObject = objects->createObject(templates->findTemplate("devsol"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        soldier = static_cast<game::Soldier*>(game::asGameSoldier(soldierObject));
        networkable = new game::SoldierNetworkable();
        networkable->attach(soldierObject);
        soldierObject->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(networkable));
    }
    void TearDown() override
    {
        for (world::IObject* object : made)
            objects->deleteObject(object);
        soldierObject->setExtension(world::kExtNetworkable, nullptr);
        networkable->release();
        objects->deleteObject(soldierObject);
        objects->processDestroyedObjects();
        game::setAppliedInputSequence(0);
        SoldierFixture::TearDown();
    }

    // A firearm template "gun" with the component and settings.
    void gun(const std::string& component, const std::string& settings)
    {
        run("ObjectTemplate.create GenericFireArm gun\n"
            "ObjectTemplate.velocity 100\n"
            "ObjectTemplate.createComponent " + component + "\n" + settings);
    }

    // A firearm of "gun", in the soldier's hands when held; its component
    // of the runtime id.
    template <class Runtime, class Family>
    Runtime* weaponWith(int runtimeId, bool held, game::GenericFireArm** out)
    {
        world::IObject* object = templates->findTemplate("gun")->createObject();
        object->initialize();
        if (held)
            soldierObject->addChild(object);
        else
            made.push_back(object);
        if (out)
            *out = game::asGenericFireArm(object);
        return static_cast<Runtime*>(static_cast<Family*>(object->getExtension(runtimeId, runtimeId)));
    }

    // A flying object with a point node, unturned, moving along z.
    world::IObject* projectile(const math::Vec3& velocity = math::Vec3(0.0f, 0.0f, 100.0f))
    {
        world::IObject* object = templates->findTemplate("gun")->createObject();
        auto* node = new physics::PointPhysicsNode();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        node->release();
        object->initialize();
        physics::getPhysicsNode(object)->setVelocity(velocity);
        made.push_back(object);
        return object;
    }

    static math::Vec3 velocityOf(world::IObject* object) { return physics::getPhysicsNode(object)->getVelocity(); }

    static game::ShotRecord shot(world::IObject* launched, int index = 0, bool trailing = false)
    {
        game::ShotRecord record;
        record.launchedObject = launched;
        record.index = index;
        record.trailing = trailing;
        return record;
    }

    world::IObject* soldierObject = nullptr;
    game::Soldier* soldier = nullptr;
    game::SoldierNetworkable* networkable = nullptr;
    std::vector<world::IObject*> made;
    const io::PlayerInputFrame idle{};
};

} // namespace aimtest
