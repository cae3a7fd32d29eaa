#pragma once
// The fixture of the tests that throw or place objects from a real firearm:
// the firearm fixture with a physics node manager and the world's physics
// services, the thrown objects of one template listed, and those objects
// (whose nodes the manager holds) freed before the manager goes.

#include "FireArmTestSupport.h"

#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsWorldServices.h"

#include <string>
#include <vector>

namespace firearmtest {

class ThrowingFixture : public FireArmFixture {
protected:
    explicit ThrowingFixture(std::string thrownTemplate) : thrownName(std::move(thrownTemplate)) {}

    void SetUp() override
    {
        FireArmFixture::SetUp();
        nodes = new physics::PhysicsNodeManager();
        physics::g_physicsNodeManager = nodes;
        physics::registerWorldServices();
        world::registerTemplatePhysicsServices();
    }
    void TearDown() override
    {
        for (world::IObject* object : thrown())
            objects->deleteObject(object);
        objects->processDestroyedObjects();
        FireArmFixture::TearDown();
        world::unregisterTemplatePhysicsServices();
        physics::unregisterWorldServices();
        physics::g_physicsNodeManager = nullptr;
        nodes->release();
    }

    // The living objects of the thrown template.
    std::vector<world::IObject*> thrown()
    {
        std::vector<world::IObject*> found;
        for (const auto& entry : objects->getRegisteredObjects())
            if (world::IObject* object = entry.second; object && !object->isObjectDestroyed() &&
                                                       object->getTemplate() &&
                                                       object->getTemplate()->getName() == thrownName)
                found.push_back(object);
        return found;
    }

    physics::PhysicsNodeManager* nodes = nullptr;
    std::string thrownName;
};

} // namespace firearmtest
