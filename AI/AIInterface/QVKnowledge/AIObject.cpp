/*
 * Ties a world object to its AI components, its knowledge records and its primary or child
 * objects. A set of live objects backs the pointer handling: lending an armament, detaching and
 * destruction consult it before they follow or leave behind a plain pointer. For knowledge,
 * buildRecord gets a handle from the factory, createComponentInformation adds the component parts,
 * and the record may then be announced. Services are looked up on each use and may be absent, in
 * which case the helpers fall back to neutral answers. World facts such as pose, kit and
 * controller come from a separate query object.
 */
#include "AI/AIInterface/QVKnowledge/AIObject.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/QVKnowledge/AIObjectPhysical.h"
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIControlInfo.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Interface/IAIMobile.h"
#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Interface/IInformationFactory.h"
#include "AI/Interface/IQVTimer.h"
#include "Game/Common/AISystem.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace ai {

namespace {


// Every AI object from construction to destruction (main thread only).
std::unordered_set<AIObject*>& liveObjects()
{
    // Being local to the function, the set is built on first use, so it is ready for whichever
    // AIObject is constructed first. It holds plain pointers and owns nothing.
    static std::unordered_set<AIObject*> objects;
    return objects;
}

} // namespace

// --- services -----------------------------------------------------------------

int AIObject::sideCount()
{
    auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings);
    // The count is held to 0 to 2: a setting of 5 gives 2 and -1 gives 0. Without settings, two
    // sides are assumed.
    return settings ? std::clamp(settings->getNSides(), 0, 2) : 2;
}

IAIInformationCourier* AIObject::courier()
{
    return AIInterfaceCache::get<IAIInformationCourier>(AIInterfaceCache::IAIInformationCourier);
}

IInformationFactory* AIObject::factory()
{
    return AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory);
}

IAIInformationEnvironmentModifiers* AIObject::modifiers()
{
    return AIInterfaceCache::get<IAIInformationEnvironmentModifiers>(
        AIInterfaceCache::IAIInformationEnvironmentModifiers);
}

double AIObject::gameTime()
{
    auto* timer = AIInterfaceCache::get<IQVTimer>(AIInterfaceCache::IQVTimer);
    return timer ? timer->getGameTime() : 0.0;
}

// Holding a handle is not enough: the courier must still have information behind it, so a handle
// whose record is gone counts as unknown.
bool AIObject::isKnown(int handle)
{
    IAIInformationCourier* c = courier();
    return handle != kNoKnowledge && c && c->getObjectInformation(handle) != nullptr;
}

void AIObject::destroyRecord(int handle)
{
    // isKnown has also proved that there is a courier, so the call below needs no check of its
    // own.
    if (isKnown(handle))
        courier()->releaseObjectInformation(handle);
}

IAIObject* AIObject::of(world::IObject* object)
{
    return object ? static_cast<IAIObject*>(object->getExtension(kIdAIObject, kIdAIObject)) : nullptr;
}

int AIObject::detachAll()
{
    // Works on a copy, because clearing an extension can destroy objects, and each destructor
    // erases itself from the live set. Walking the set itself would break the iteration.
    std::vector<AIObject*> objects(liveObjects().begin(), liveObjects().end());
    int taken = 0;
    for (AIObject* o : objects) {
        // A primary's destruction takes its children: skip what is gone.
        if (!liveObjects().count(o))
            continue;
        world::IObject* object = o->m_object;
        // Just objects that their world object still points back to are taken off and counted. The
        // others stay live.
        if (object && of(object) == o) {
            ++taken;
            // This can destroy o, so nothing may touch it afterwards.
            object->setExtension(kIdAIObject, nullptr);
        }
    }
    return taken;
}

std::size_t AIObject::liveCount()
{
    return liveObjects().size();
}

bool AIObject::anyHasInformationType(int type)
{
    for (AIObject* o : liveObjects())
        if (o->hasInformationType(type))
            return true;
    return false;
}

// --- life -----------------------------------------------------------------------

AIObject::AIObject(AITemplate* aiTemplate, int team, world::IObject* object, bool primary)
    : m_team(team), m_object(object), m_template(aiTemplate), m_primaryVariant(primary)
{
    // Pairs with the erase in the destructor. An object absent from the set would be missed by
    // detachAll and by the clearing of lent armaments.
    liveObjects().insert(this);
}

AIObject::~AIObject()
{
    // Armament, ControlInfo, Mobile, Physical, Unit. A borrowed Armament
    // belongs to its lender.
    if (m_components[0] != m_ownArmament)
        m_components[0] = nullptr;
    // Objects that borrowed the Armament lose it before it goes.
    if (m_ownArmament)
        for (AIObject* other : liveObjects())
            if (other != this && other->m_components[0] == m_ownArmament)
                other->m_components[0] = nullptr;
    // By now slot 0 of this object is either its own armament or null, and no live object borrows
    // it any longer.
    delete m_ownArmament;
    m_ownArmament = nullptr;
    m_components[0] = nullptr;
    // Starts at 1 because slot 0 is freed through m_ownArmament above; including it would free the
    // same armament twice.
    for (std::size_t kind = 1; kind < m_components.size(); ++kind) {
        delete m_components[kind];
        m_components[kind] = nullptr;
    }
    liveObjects().erase(this);
}

// The count is copied to a local because the members are gone once the object deletes itself, yet
// the caller still gets the result.
int AIObject::release()
{
    const int count = --m_refCount;
    if (count == 0) {
        // Knowledge goes first, while the components and the template link are still whole.
        destroyKnowledge();
        delete this;
    }
    return count;
}

void* AIObject::queryInterface(int id)
{
    // The cast fixes which base address the untyped pointer holds, which must match the type that
    // callers cast back to. The reference count is left alone.
    if (id == core::kIdRefCounted || id == kIdAIObject)
        return static_cast<IAIObject*>(this);
    return nullptr;
}

// --- components -------------------------------------------------------------------

void AIObject::updateComponents()
{
    for (IAIObjectComponent* component : m_components)
        if (component)
            component->update();
}

// Takes ownership in every case: the component is either kept or deleted here. A caller must not
// use its pointer afterwards without asking getComponent for it.
void AIObject::addComponent(IAIObjectComponent* component)
{
    if (!component)
        return;
    const int kind = component->getKind();
    // The kind becomes an array index below, so a value outside the range is refused before it can
    // reach past the slots.
    if (kind < 0 || kind >= IAIObjectComponent::kKindCount) {
        delete component;
        return;
    }
    if (kind == IAIObjectComponent::Armament) {
        // Borrowers point at the armament about to be deleted, so they are cleared first. They do
        // not receive the new one and have to borrow again.
        if (m_ownArmament)
            for (AIObject* other : liveObjects())
                if (other->m_components[0] == m_ownArmament)
                    other->m_components[0] = nullptr;
        delete m_ownArmament;
        m_ownArmament = component;
        m_components[0] = component;
        return;
    }
    const auto slot = static_cast<std::size_t>(kind);
    delete m_components[slot];
    // Cleared before the check below, so that a refused Mobile leaves an empty slot instead of a
    // pointer to the deleted component.
    m_components[slot] = nullptr;
    if (kind == IAIObjectComponent::Mobile) {
        // Only while the AI library runs with path finding.
        ai::IAI* library = game::getAIObject();
        // The refusal is settled at this moment: a library that becomes ready later does not bring
        // the component back, and it has to be added again.
        if (!library || !library->isInitialized() || library->isLimited()) {
            delete component;
            return;
        }
    }
    m_components[slot] = component;
}

IAIObjectComponent* AIObject::getComponent(int kind)
{
    if (kind < 0 || kind >= IAIObjectComponent::kKindCount)
        return nullptr;
    return m_components[static_cast<std::size_t>(kind)];
}

void AIObject::borrowArmament(IAIObject* other)
{
    if (!other)
        return;
    // Slot 0 alone is redirected. An armament this object owns stays in m_ownArmament and is still
    // freed by it. Borrowing from a borrower yields the first lender's pointer, so that lender's
    // cleanup finds this object as well. A lender without an armament leaves the slot empty.
    m_components[0] = other->getArmament();
}

IAIArmament* AIObject::getArmament()
{
    // The cast, like those in the getters below, relies on addComponent having filed the component
    // under its own kind. The slot numbers are the kind numbers.
    return static_cast<IAIArmament*>(m_components[0]);
}

IAIControlInfo* AIObject::getControlInfo()
{
    return static_cast<IAIControlInfo*>(m_components[1]);
}

IAIMobile* AIObject::getMobile()
{
    return static_cast<IAIMobile*>(m_components[2]);
}

IAIPhysical* AIObject::getPhysical()
{
    return static_cast<IAIPhysical*>(m_components[3]);
}

IAIUnit* AIObject::getUnit()
{
    return static_cast<IAIUnit*>(m_components[4]);
}

void AIObject::prepare()
{
    if (m_template)
        m_template->checkSoldier(m_object);
    // A borrowed armament is refreshed along with the object's own components, since the slots
    // make no difference between them.
    for (IAIObjectComponent* component : m_components)
        if (component)
            component->refresh();
}

bool AIObject::isInactive() const
{
    // Kept as a count, so overlapping suspensions add up and the object is active again just when
    // the count is back at 0.
    return m_suspendCount != 0;
}

void AIObject::createOrHoldKnowledge()
{
    // While the flag is set the wish is merely noted, and a later createWaitingKnowledge has to
    // carry it out.
    if (aiGameFlag()) {
        m_knowledgeWaiting = true;
        return;
    }
    m_knowledgeWaiting = false;
    createInitialKnowledge();
}

void AIObject::createWaitingKnowledge()
{
    // Leaving here keeps the waiting mark, so an inactive object or a flag that is still set just
    // puts the work off until the next call.
    if (!m_knowledgeWaiting || isInactive() || aiGameFlag())
        return;
    m_knowledgeWaiting = false;
    // The template's soldier check waited for the load as well, and the
    // knowledge steps tell soldiers apart by it.
    if (m_template)
        m_template->checkSoldier(m_object);
    // So did the Physical plug-in's fill from the object: without it the
    // records read reference hit points of 0, and every side takes the
    // object for a wreck. Only that fill is redone; the rest of the refresh
    // (obstacle and path registrations) ran its own course.
    if (auto* physical = dynamic_cast<AIObjectPhysical*>(getComponent(IAIObjectComponent::Physical)))
        physical->fillPlugIn();
    createInitialKnowledge();
}

// A primary lets each component write its own part, with Mobile last instead of in slot order. Any
// other object goes straight to the factory in slot order, and can be given a Physical part even
// though its own slot is empty.
void AIObject::createComponentInformation(int handle, bool own, int team)
{
    IInformationFactory* f = factory();
    if (!f)
        return;
    if (m_primaryVariant) {
        // Armament, ControlInfo, Physical, Unit, Mobile.
        for (int kind : {0, 1, 3, 4, 2})
            if (IAIObjectComponent* component = m_components[static_cast<std::size_t>(kind)])
                component->createRecord(handle, own);
        return;
    }
    for (int kind = 0; kind < IAIObjectComponent::kKindCount; ++kind) {
        if (m_components[static_cast<std::size_t>(kind)]) {
            f->createComponent(handle, kind, own);
        } else if (kind == IAIObjectComponent::Physical && m_primary && m_primary->getPhysical()) {
            // The part is known by its primary's physical shape.
            f->createComponentFrom(m_primary->getKnowledgeHandle(team), handle, kind, own);
        }
    }
}

// --- what the object is --------------------------------------------------------------

std::string AIObject::getName()
{
    world::IObjectTemplate* t = m_object ? m_object->getTemplate() : nullptr;
    return t ? t->getName() : std::string();
}

std::string AIObject::getAITemplateName()
{
    return m_template ? m_template->getName() : std::string();
}

bool AIObject::hasInformationType(int type)
{
    return m_template && m_template->hasType(type);
}

bool AIObject::hasPlugIns(std::uint32_t mask)
{
    const std::uint32_t have = m_template ? m_template->plugInMask : 0;
    // All bits of the mask must be present. With plug-ins 0110, the mask 0010 passes and 1010
    // fails. A mask of 0 passes even without a template.
    return (have & mask) == mask;
}

std::uint32_t AIObject::getPlugInMask()
{
    return m_template ? m_template->plugInMask : 0;
}

int AIObject::createKnowledge(int team, bool announce)
{
    return createKnowledgeAt(gameTime(), team, announce);
}

math::Vec3 AIObject::getPosition()
{
    return m_object ? m_object->getAbsolutePosition() : math::Vec3();
}

bool AIObject::setPosition(const math::Vec3& position, int team)
{
    // The team acts as a key: a caller naming a team other than the object's own moves nothing and
    // gets false.
    if (team != m_team || !m_object)
        return false;
    m_object->setAbsolutePosition(position);
    return true;
}

const math::Mat4& AIObject::getTransform()
{
    // The function returns a reference, so the fallback matrix has to outlive the call, which a
    // static one does.
    static const math::Mat4 identity;
    return m_object ? m_object->getAbsoluteTransformation() : identity;
}

bool AIObject::setTransform(const math::Mat4& matrix, int team)
{
    if (team != m_team || !m_object)
        return false;
    m_object->setAbsoluteTransformation(matrix);
    return true;
}

std::uint32_t AIObject::getObjectId()
{
    return m_object ? m_object->getObjectId() : 0;
}

float AIObject::getBoundingRadius()
{
    return m_object ? m_object->getBoundingRadius() : 0.0f;
}

int AIObject::getSoldierPose()
{
    world::IObjectTemplate* t = m_object ? m_object->getTemplate() : nullptr;
    if (!t || t->getClassId() != world::kClassIdSoldierTemplate)
        return 0;
    const int pose = aiObjectWorldQueries().soldierPose(m_object);
    // Shifted up by one so that 0 can mean no pose: game poses 0 to 3 become 1 to 4, while -1 or 4
    // gives 0.
    return pose >= 0 && pose <= 3 ? pose + 1 : 0;
}

math::Vec3 AIObject::getPoseCameraPosition(int aiPose)
{
    // SPStanding, SPCrouching, SPLying are the game's poses 0 to 2; other
    // poses have no camera position and answer the standing one.
    const int gamePose = aiPose >= 1 && aiPose <= 3 ? aiPose - 1 : 0;
    return aiObjectWorldQueries().poseCameraPosition(m_object, gamePose);
}

int AIObject::getKitType()
{
    if (!m_object || !m_object->queryInterface(world::kIdSoldier))
        return kNoKit;
    return aiObjectWorldQueries().kitType(m_object);
}

bool AIObject::isSameRoot(IAIObject* other)
{
    if (!other)
        return false;
    world::IObject* a = m_object;
    world::IObject* b = other->getObject();
    // Settles the same object without climbing the tree. The null test keeps two AI objects that
    // both lack a world object from counting as the same.
    if (a && a == b)
        return true;
    world::IObject* rootA = a ? world::getRoot(a) : nullptr;
    world::IObject* rootB = b ? world::getRoot(b) : nullptr;
    return rootA && rootA == rootB;
}

int AIObject::getControllerIndex()
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(m_object, &control);
    return control ? aiObjectWorldQueries().controllerIndex(control) : -1;
}

bool AIObject::getControllerFlag()
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(m_object, &control);
    return control && aiObjectWorldQueries().controllerFlag(control);
}

// Goes from this object up to its player control, from there to the controller's index, to the
// world object with that id, and up to that object's own player control, whose AI object is the
// answer. A missing link along the way gives null.
IAIObject* AIObject::getControllerAIObject()
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(m_object, &control);
    if (!control)
        return nullptr;
    const int id = aiObjectWorldQueries().controllerIndex(control);
    // Has to come before the cast to unsigned, where -1 would turn into 4294967295 and be looked
    // up as an id.
    if (id < 0)
        return nullptr;
    world::IObject* found = aiObjectWorldQueries().findObjectById(static_cast<std::uint32_t>(id));
    world::IObject* controllable = world::findPlayerControlAncestor(found);
    return of(controllable);
}

bool AIObject::isFreeStanding()
{
    world::IObject* parent = m_object ? m_object->getParent() : nullptr;
    // Having a parent does not settle it: an object attached to a ladder container or a parachute
    // still counts as free standing.
    if (!parent)
        return true;
    world::IObjectTemplate* t = parent->getTemplate();
    const int classId = t ? t->getClassId() : 0;
    return classId == world::kClassIdLadderContainerTemplate || classId == world::kClassIdParachuteTemplate;
}

bool AIObject::isParachute() const
{
    world::IObjectTemplate* t = m_object ? m_object->getTemplate() : nullptr;
    return t && t->getClassId() == world::kClassIdParachuteTemplate;
}

void AIObject::approachRotationalVelocity(int axis, float target, float maxStep)
{
    physics::IPhysicsNode* node = m_object ? physics::getPhysicsNode(m_object) : nullptr;
    if (!node || axis < 0 || axis > 2)
        return;
    math::Vec3 velocity = node->getAngularVelocity();
    // A reference into the local copy, so just the chosen axis changes and the other two are
    // written back as they were read.
    float& value = axis == 0 ? velocity.x : (axis == 1 ? velocity.y : velocity.z);
    const float difference = target - value;
    // Landing exactly on the target within the last step prevents swinging around it. From 1
    // toward 5 with a step of 1.5, the calls give 2.5, 4 and then 5.
    if (std::abs(difference) <= maxStep)
        value = target;
    else
        value += difference > 0.0f ? maxStep : -maxStep;
    node->setAngularVelocity(velocity);
}

int AIObject::getOccupantIndex()
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(m_object, &control);
    // Both an object without a player control and one that nobody occupies end up as -1.
    world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr;
    return player ? player->getIndex() : -1;
}

IAIObject* AIObject::createWreckAIObject(world::IObject* wreck)
{
    const AITemplate* wreckTemplate = m_template ? m_template->getWreck() : nullptr;
    if (!wreckTemplate || !wreck)
        return nullptr;
    IAIObject* object = const_cast<AITemplate*>(wreckTemplate)->createAIObject(0, wreck);
    // createAIObject may return null, so the new object is initialized just when there is one, and
    // the caller gets the null.
    if (object)
        object->initialize();
    return object;
}

bool AIObject::isProjectile()
{
    return aiObjectWorldQueries().isProjectile(m_object);
}

int AIObject::getProjectileTeam()
{
    return aiObjectWorldQueries().projectileTeam(m_object);
}

// --- primary and children ------------------------------------------------------------

IAIObject* AIObject::getPrimaryObject()
{
    return m_primaryVariant ? this : m_primary;
}

IAIObject* AIObject::setPrimaryObject(IAIObject* primary)
{
    // A primary has no other primary above it: the request is ignored, and the return value names
    // the one that really applies.
    if (m_primaryVariant)
        return this;
    m_primary = primary;
    return primary;
}

void AIObject::addChild(IAIObject* child)
{
    if (m_primaryVariant && child)
        m_children.push_back(child);
}

void AIObject::removeChild(IAIObject* child)
{
    // detachChildren has already emptied the list when it sets this off, so removals that arrive
    // during it are ignored.
    if (!m_primaryVariant || m_destroying)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end())
        m_children.erase(it);
}

IAIObject* AIObject::nextChild(int& cursor)
{
    // The cursor is the index of the child to return next. With two children, firstChild leaves it
    // at 1, the next call returns the second child and leaves 2, and the one after gives null and
    // -1. Removing an earlier child in the middle of a walk shifts the indices and skips one.
    if (m_primaryVariant && cursor >= 0 && static_cast<std::size_t>(cursor) < m_children.size())
        return m_children[static_cast<std::size_t>(cursor++)];
    cursor = -1;
    return nullptr;
}

IAIObject* AIObject::firstChild(int& cursor)
{
    if (m_primaryVariant && !m_children.empty()) {
        cursor = 1;
        return m_children.front();
    }
    cursor = -1;
    return nullptr;
}

void AIObject::scan(world::IObject* start)
{
    for (world::IObject* o = start; o; o = o->getNextSibling()) {
        IAIObject* found = of(o);
        // Another primary ends this level: neither its subtree nor the siblings after it are
        // searched, while the levels above carry on. Objects below a primary are left for that
        // primary to collect.
        if (found && found->isPrimary())
            return;
        if (found && found != this) {
            found->setPrimaryObject(this);
            addChild(found);
        }
        // Goes down whether or not the object has an AI object, so children are also found beneath
        // plain parts.
        scan(o->getFirstChild());
    }
}

void AIObject::scanForChildren()
{
    if (!m_object)
        return;
    scan(m_object->getFirstChild());
    // Parts can hang beside the object as well as below it, so the siblings that follow it are
    // searched with their subtrees.
    scan(m_object->getNextSibling());
}

void AIObject::detachChildren()
{
    m_destroying = true;
    std::vector<IAIObject*> children;
    // Moving the list into a local leaves the member empty, so calls that come back into this
    // object cannot disturb the loop.
    children.swap(m_children);
    for (IAIObject* child : children) {
        // Taking off one child can destroy another one in the list, so each is looked up again
        // before it is used.
        if (!liveObjects().count(static_cast<AIObject*>(child)))
            continue;
        // A child kept alive elsewhere no longer points here.
        child->setPrimaryObject(nullptr);
        world::IObject* object = child->getObject();
        // The extension is cleared just when it still refers to this child, so another AI object
        // that has taken its place stays attached.
        if (object && of(object) == child)
            object->setExtension(kIdAIObject, nullptr);
    }
}

// Returns the handle without storing it, so the caller must keep it to reach or destroy the record
// later. Without a factory or a template the answer is kNoKnowledge, and nothing is announced.
int AIObject::buildRecord(bool own, double time, int team, bool announce)
{
    IInformationFactory* f = factory();
    if (!f || !m_template)
        return kNoKnowledge;
    // Both kinds take the template's types, temperature and allowed time difference. A perceived
    // record also gets the degeneration and the team that perceives it.
    const int handle = own ? f->createDirectObjectInformation(kNoKnowledge, this, m_template->types,
                                                              m_template->basicTemp, time, m_template->allowedTimeDiff)
                           : f->createPerceivedObjectInformation(kNoKnowledge, this, m_template->types, time,
                                                                 m_template->degeneration, m_template->basicTemp,
                                                                 m_template->allowedTimeDiff, team);
    // Runs before the announcement, so the modifiers receive a handle whose component parts have
    // already been requested.
    createComponentInformation(handle, own, team);
    if (announce) {
        // Just primaries are handed to the modifiers, but the mark below is set for other objects
        // too, provided the team is the object's own.
        if (m_primaryVariant)
            if (IAIInformationEnvironmentModifiers* m = modifiers())
                m->addObject(team, hasUnit(), handle);
        if (team == m_team)
            m_announced = true;
    }
    return handle;
}

} // namespace ai
