/*
 * Turns each collision callback into one CollisionReport appended to a list, and publishes the two
 * recorders under their interface names from constructor to destructor. The callbacks carry
 * different data, so they share the report's fixed fields, with -1, null or zero where a callback
 * has nothing to put. Nothing is judged here; a test reads the list afterwards.
 */
#include "RecordingCollisionInterfaces.h"

#include "Core/ClassManager.h"

namespace ai::test {

namespace {

template <class Interface>
void registerAs(core::ClassManager* classes, const char* name, Interface* object)
{
    // Callers name Interface explicitly, so the pointer registered is the interface base and not
    // the concrete recorder.
    classes->registerSimpleSingleton(name, object);
}

template <class Interface>
void unregisterAs(core::ClassManager* classes, const char* name, Interface* object)
{
    // Removes the name only while it still leads to this object, so a recorder destroyed late does
    // not take away a successor's registration.
    if (classes->getSimpleSingleton(name) == object)
        classes->unregisterSimpleSingleton(name);
}

} // namespace

// The class manager is used again in the destructor, so it must outlive the recorder.
RecordingCollisionHandler::RecordingCollisionHandler(core::ClassManager* classes) : m_classes(classes)
{
    registerAs<IAICollisionHandler>(m_classes, "IAICollisionHandler", this);
}

RecordingCollisionHandler::~RecordingCollisionHandler()
{
    unregisterAs<IAICollisionHandler>(m_classes, "IAICollisionHandler", this);
}

float RecordingCollisionHandler::onContact(const AIContactRecord& contact)
{
    // The braces fill the fields in declaration order: entry, player, projectile, two objects, two
    // values. The first object stays null, as only the other party is taken from the record.
    reports.push_back({"contact", contact.playerId, -1, nullptr, contact.other, contact.first, contact.second});
    return 0.0f;
}

void RecordingCollisionHandler::onProjectilePassed(IAIObject* source, const math::Vec3& position)
{
    // The height is dropped; a point (3, 8, 5) is kept as 3 and 5.
    reports.push_back({"passed", -1, -1, source, nullptr, position.x, position.z});
}

void RecordingCollisionHandler::onProjectileImpact(IAIObject* source, const math::Vec3&,
                                                   const AIProjectileRecord* projectile)
{
    // The projectile record may be null, which gives id -1 and no target.
    reports.push_back({"impact", -1, projectile ? projectile->projectileId : -1, source,
                       projectile ? projectile->target : nullptr, 0.0f, 0.0f});
}

void RecordingCollisionHandler::onObjectsTouched(IAIObject* object, IAIObject* other)
{
    reports.push_back({"touched", -1, -1, object, other, 0.0f, 0.0f});
}

void RecordingCollisionHandler::onBotHit(IAIObject* source, int playerId, float value, const math::Vec3&,
                                         const AIProjectileRecord* projectile)
{
    reports.push_back({"botHit", playerId, projectile ? projectile->projectileId : -1, source,
                       projectile ? projectile->target : nullptr, value, 0.0f});
}

bool RecordingCollisionHandler::onPlayerHitObject(int playerId, int ignored, const math::Vec3&, const AIHitRecord& hit,
                                                  IAIObject* target)
{
    // The projectile field holds the ignored argument here, and the object hit comes before the
    // victim named in the hit record.
    reports.push_back({"playerHit", playerId, ignored, target, hit.victim, static_cast<float>(hit.value), 0.0f});
    return takesHits;
}

void RecordingCollisionHandler::onBotTouched(int playerId, float first, float second, IAIObject* object, float)
{
    reports.push_back({"botTouched", playerId, -1, object, nullptr, first, second});
}

void RecordingCollisionHandler::onBotShotAt(int value, int playerId, const math::Vec3&,
                                            const AIProjectileRecord* projectile)
{
    // The projectile field holds the value argument, not the projectile's own id, and the shooter
    // is taken from the record when there is one.
    reports.push_back({"shotAt", playerId, value, projectile ? projectile->source : nullptr, nullptr, 0.0f, 0.0f});
}

RecordingMineManager::RecordingMineManager(core::ClassManager* classes) : m_classes(classes)
{
    registerAs<IAIMineManager>(m_classes, "IAIMineManager", this);
}

RecordingMineManager::~RecordingMineManager()
{
    unregisterAs<IAIMineManager>(m_classes, "IAIMineManager", this);
}

} // namespace ai::test
