/*
 * Unlinks a collision response from its manager when it is destroyed, and looks up the response
 * attached to an object.
 */
#include "Physics/IResponsePhysics.h"

#include "Core/DebugMessage.h"
#include "Physics/ResponseManager.h"
#include "Scene/Object/IObject.h"

namespace physics {

IResponsePhysics::~IResponsePhysics()
{
    if (!m_listOwner)
        return;
    QV_DEBUG_MESSAGE(core::DLLog, "getListId() == 0")
        << "A collision response was destroyed while registered; it is unlinked";
    // The lists must not keep a pointer to a destroyed response.
    m_listOwner->unlinkDestroyed(this);
}

IResponsePhysics* getResponse(world::IObject* object)
{
    if (!object)
        return nullptr;
    // The cast is unchecked: whatever is stored under this id must be an IResponsePhysics. Null
    // stays null.
    return static_cast<IResponsePhysics*>(object->getExtension(world::kExtResponse, kIdResponsePhysics));
}

const math::Vec3& zeroResponseVector()
{
    static const math::Vec3 zero(0.0f, 0.0f, 0.0f);
    return zero;
}

} // namespace physics
