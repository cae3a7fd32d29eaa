/*
 * Registers the console object RagDoll and binds each of its commands to a ragdoll manager method.
 * The manager is looked up through a function rather than captured, so the bindings can outlive
 * one manager and reach its successor. Scripts should load the skeleton first, then add particles,
 * then constraints, because the later commands look up what the earlier ones stored.
 */
#include "Animation/BoneAnimation/RagDollCommands.h"

#include "Animation/BoneAnimation/RagDollManager.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace anim {

namespace {

RagDollManager* ragDollManager()
{
    return g_ragDollManager;
}

} // namespace

void addRagDollCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("RagDoll", 2, 0);
    // Every command acts on the manager and is offered only while it exists.
    auto r = b.on(&ragDollManager);
    // Only sets a request flag on the manager; the call itself clears nothing.
    r.method("reset", &RagDollManager::requestReset);
    // The lambda discards the bool result, as do those of skeleton and addParticle.
    r.method("save", []() { g_ragDollManager->saveConstraints(); });
    r.method("active", &RagDollManager::setActive);
    r.method("drawConstraints", &RagDollManager::setDrawConstraints);
    r.method("gravity", &RagDollManager::setGravity);
    r.method("skeleton", [](const std::string& file) { g_ragDollManager->loadSkeleton(file); });
    r.method("addParticle", [](int bone, float mass) { g_ragDollManager->addParticle(bone, mass); });
    r.method("addBone", &RagDollManager::addBone);
    r.method("lockBone", &RagDollManager::lockBones);
    r.method("toSkeleton", &RagDollManager::addBoneLink);
    r.method("linkMode", &RagDollManager::setLinkMode);
    r.method("addConstraint", &RagDollManager::addConstraint);
    r.method("addCapsuleCollision", &RagDollManager::addCapsuleCollision);
    r.method("addAngularConstraint", &RagDollManager::addAngularConstraint);
    r.method("addDihedralAngleConstraint", &RagDollManager::addDihedralAngleConstraint);
    r.method("removeConstraint", &RagDollManager::removeConstraint);
    // Unlike the definition commands, this one pushes a live ragdoll, the last created.
    r.method("addForce", &RagDollManager::addForce);
    r.method("setParticleCollisionCriteria", &RagDollManager::setParticleCollisionCriteria);
    r.method("addJointConstraint", &RagDollManager::addJointConstraint);
    r.method("addDistanceLessThanConstraint", &RagDollManager::addDistanceLessThanConstraint);
}

} // namespace anim
