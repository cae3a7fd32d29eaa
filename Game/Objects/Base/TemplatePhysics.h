#pragma once
// What simple object templates ask of the physics, collision and material
// subsystems: physics nodes and responses of the kind a template selects,
// collision instances cut from a template's collision mesh, the collision
// meshes templates name, and the water physics of materials. The physics
// subsystem registers its implementation; while none is registered the
// templates make objects without physics node, response or collision.

#include <string>

namespace core {
class IRefCounted;
}

namespace world {

class IObject;
class SimpleObjectTemplate;

// The node or response a template selects for its objects.
enum class PhysicsNodeKind {
    None,
    Soldier,
    Point,
    RotationalPoint,
    Mesh,
    Static,
};

class ITemplatePhysics {
public:
    // A new node (one reference, answering the physics-node extension id)
    // for the object, given the template's settings; null when none.
    virtual core::IRefCounted* createPhysicsNode(PhysicsNodeKind kind, IObject* object,
                                                 const SimpleObjectTemplate& objectTemplate) = 0;
    // A new response (one reference), attached to the object, with the
    // template's grip and collision groups; null when none.
    virtual core::IRefCounted* createResponse(PhysicsNodeKind kind, IObject* object,
                                              const SimpleObjectTemplate& objectTemplate) = 0;
    // Registers the object with the response manager, when there is one.
    virtual void registerResponseObject(IObject* object) = 0;
    // A new collision instance (one reference) cut from the mesh with the
    // part, bound to the template; null when none.
    virtual core::IRefCounted* createCollision(const std::string& mesh, int part,
                                               const SimpleObjectTemplate& objectTemplate) = 0;
    // The collision manager loads the named mesh for the template's objects.
    virtual void registerCollisionMesh(const std::string& mesh) = 0;
    // The material of that id exists and has water physics.
    virtual bool materialHasWaterPhysics(int materialId) = 0;

protected:
    ~ITemplatePhysics() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setTemplatePhysics(ITemplatePhysics* physics);
ITemplatePhysics* getTemplatePhysics();

} // namespace world
