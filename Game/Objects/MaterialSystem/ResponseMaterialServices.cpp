/*
 * Lets the collision responses ask for material values without knowing the manager. One stateless
 * object forwards each question to whatever g_materialManager points to at that moment, so it can
 * be registered before the manager exists and needs no update when the manager is replaced.
 */
#include "Game/Objects/MaterialSystem/ResponseMaterialServices.h"

#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Physics/ResponseServices.h"

namespace game {

namespace {

// Without a manager the answers are those of a manager that knows no
// material.
constexpr float kUnknownMaterialValue = 1.0f;

// A material of -1 becomes a very large id that no material has, so getMaterialPtr answers with
// material 0.
unsigned idOf(int material)
{
    return static_cast<unsigned>(material);
}

class ResponseMaterialServices final : public physics::IResponseMaterials {
public:
    float getElasticity(int material) override
    {
        return g_materialManager ? g_materialManager->getElasticity(idOf(material)) : kUnknownMaterialValue;
    }
    float getFriction(int material) override
    {
        return g_materialManager ? g_materialManager->getFriction(idOf(material)) : kUnknownMaterialValue;
    }
    float getPairFriction(int first, int second) override
    {
        return g_materialManager ? g_materialManager->getPairFriction(idOf(first), idOf(second))
                                 : kUnknownMaterialValue;
    }
    float getResistance(int material) override
    {
        return g_materialManager ? g_materialManager->getResistance(idOf(material)) : kUnknownMaterialValue;
    }
    bool hasWaterPhysics(int material) override
    {
        // Uses the fallback to material 0 as well; with no material at all the answer is false.
        Material* m = g_materialManager ? g_materialManager->getMaterialPtr(idOf(material)) : nullptr;
        return m && m->getHasWaterPhysics();
    }
};

ResponseMaterialServices g_responseServices;

} // namespace

void registerResponseMaterialServices()
{
    physics::setResponseMaterials(&g_responseServices);
}

void unregisterResponseMaterialServices()
{
    // Clears the registration only if it is still this object, so services set by someone else in
    // the meantime stay in place.
    if (physics::getResponseMaterials() == &g_responseServices)
        physics::setResponseMaterials(nullptr);
}

} // namespace game
