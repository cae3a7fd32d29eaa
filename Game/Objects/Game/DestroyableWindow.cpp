/*
 * Lets a window pane break when hit and shows an effect in its place. A hit is passed to the
 * windows bundle at the root of the object tree, and setBroken carries out the change on the pane
 * itself. Breaking turns collision off and builds the effect from the pane's collision mesh: its
 * first face gives the direction, its box the centre and size. The bundle's template picks the
 * effect for that size.
 */
#include "Game/Objects/Game/DestroyableWindow.h"

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Physics/FaceTree.h"
#include "Physics/ICollisionMesh.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

// The collision level of detail a window's glass and its break effect are
// taken from.
constexpr int kWindowGlassLevel = 2;

} // namespace

int DestroyableWindowTemplate::getClassId()
{
    return kClassIdDestroyableWindowTemplate;
}

world::IObjectTemplate* DestroyableWindowTemplate::castToClass(int classId)
{
    if (classId == kClassIdDestroyableWindowTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

world::IObject* DestroyableWindowTemplate::createObject()
{
    prepareMaterials();
    return new DestroyableWindow(this);
}

DestroyableWindow::DestroyableWindow(DestroyableWindowTemplate* objectTemplate) : SimpleObject(objectTemplate) {}

// The geometry part serves as the window's index; -1 means there is no template, and such a window
// is not broken by hits.
int DestroyableWindow::getWindowIndex()
{
    world::SimpleObjectTemplate* t = getSimpleTemplate();
    return t ? t->getGeometryPart() : -1;
}

bool DestroyableWindow::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                              const math::Vec3& offset, int material, int otherMaterial,
                              const world::CollisionHit* hit, const world::CollisionHit* otherHit)
{
    // A broken pane takes no further hits.
    if (m_broken)
        return false;
    // The pane does not mark itself broken here but asks the bundle to do it. A window whose root
    // is no windows bundle just takes the hit.
    if (DestroyableWindowsBundle* bundle = asWindowsBundle(world::getRoot(this)))
        if (getWindowIndex() != -1)
            bundle->breakWindow(this);
    return SimpleObject::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
}

void DestroyableWindow::setBroken(bool broken)
{
    // Repeating the current state does nothing, so the effect is not shown twice for one break.
    if (broken != m_broken) {
        if (broken) {
            updateFlags(0, world::OFHasCollision);
            showBreakEffect();
        } else {
            updateFlags(world::OFHasCollision, 0);
        }
    }
    m_broken = broken;
}

// The effect is optional: if a piece it needs is absent this returns quietly, and the pane still
// counts as broken.
void DestroyableWindow::showBreakEffect()
{
    physics::ICollisionMesh* mesh = physics::getCollisionMeshWithLod(this, kWindowGlassLevel);
    if (!mesh || !world::g_objectManager)
        return;
    const physics::CollisionFace* faces = mesh->getFaces(kWindowGlassLevel);
    const math::Vec3* vertices = mesh->getVertices(kWindowGlassLevel);
    const int vertexCount = mesh->getVertexCount(kWindowGlassLevel);
    if (!faces || !vertices || mesh->getFaceCount(kWindowGlassLevel) < 1)
        return;
    const physics::CollisionFace& face = faces[0];
    for (std::uint16_t v : face.v)
        if (v >= vertexCount)
            return;
    // The glass faces along its first face's normal, at the centre of its
    // box.
    const math::Vec3& a = vertices[face.v[0]];
    const math::Vec3& b = vertices[face.v[1]];
    const math::Vec3& c = vertices[face.v[2]];
    // The cross product of two edges gives the normal: corners (0, 0, 0), (1, 0, 0) and (0, 1, 0)
    // give (0, 0, 1).
    math::Vec3 normal = math::Vec3::cross(math::Vec3(b.x - a.x, b.y - a.y, b.z - a.z),
                                          math::Vec3(c.x - a.x, c.y - a.y, c.z - a.z));
    const float length = normal.length();
    // A face with no area has no normal and would divide by zero; written this way, the test also
    // turns away NaN.
    if (!(length > 0.0f))
        return;
    normal = math::Vec3(normal.x / length, normal.y / length, normal.z / length);
    const math::AABB& box = mesh->getBoundingBox(kWindowGlassLevel);
    const math::Vec3 centre((box.getMin().x + box.getMax().x) * 0.5f, (box.getMin().y + box.getMax().y) * 0.5f,
                            (box.getMin().z + box.getMax().z) * 0.5f);
    math::Vec3 position;
    // The box is in mesh space, so its centre is carried into the world through the window's
    // transformation.
    getAbsoluteTransformation().transformPoint(centre, position);
    DestroyableWindowsBundle* bundle = asWindowsBundle(world::getRoot(this));
    auto* bundleTemplate =
        bundle ? static_cast<DestroyableWindowsBundleTemplate*>(bundle->getTemplate()) : nullptr;
    if (!bundleTemplate)
        return;
    // Full extents, not half: a box from (-1, 0, 0) to (1, 2, 0) gives (2, 2, 0).
    const math::Vec3 size(box.getMax().x - box.getMin().x, box.getMax().y - box.getMin().y,
                          box.getMax().z - box.getMin().z);
    world::IObjectTemplate* effectTemplate = bundleTemplate->getBreakEffectTemplate(size);
    if (!effectTemplate)
        return;
    // Facing along the glass's normal, upright.
    const math::Mat4 transform = math::Mat4::makeBasis(position, normal, math::Vec3(0.0f, 1.0f, 0.0f));
    if (world::IObject* effect = world::g_objectManager->createObject(effectTemplate, 0, &transform))
        effect->handleEvent(0, 0, 0);
}

} // namespace game
