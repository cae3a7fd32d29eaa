// AI objects of world objects from birth to end against the test AI
// library's recording knowledge side. The input's bytes choose operations:
// AI templates with their flags, types and plug-ins; world objects, soldiers
// or not, placed below others; attaching their AI objects; team changes
// (teams outside 0 to 2 among them), moves, suspends, knowledge requests,
// announcements and withdrawals; Armaments made, borrowed and cleared;
// taking AI objects from their world objects, destroying world objects,
// the library running with or without path finding, and template resets.
// What must hold when the input is done and every world object is gone: no
// AI object lives, and every knowledge record made was released exactly once
// (or, where the library went first, none twice and none after it went).

#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIArmament.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Game/Common/AISystem.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"
#include "StandInRunningAI.h"
#include "Scene/Object/ObjectFlags.h"
#include "WorldTestObjects.h"
#include "support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the soldier id with a pointer to itself and leaves other ids to the base class. What
// comes back is not the game's soldier class and must not be used as one, which is why FuzzQueries
// answers the questions about pose, camera and kit.
class FuzzSoldier final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        return id == world::kIdSoldier ? this : CountingObject::queryInterface(id);
    }
};

// The soldiers' answers: a stand-in soldier is no game soldier.
class FuzzQueries final : public ai::AIObjectWorldQueries {
public:
    // Derived from the object id, so an object keeps its pose for life: id 12 gives pose 2.
    int soldierPose(world::IObject* object) override { return static_cast<int>(object->getObjectId() % 5); }
    math::Vec3 poseCameraPosition(world::IObject*, int gamePose) override
    {
        // The height falls by half a unit per pose: pose 0 gives 1.7, pose 2 gives 0.7 and pose 4
        // gives -0.3.
        return math::Vec3(0.0f, 1.7f - 0.5f * static_cast<float>(gamePose), 0.0f);
    }
    // Also fixed by the object id, within 0 to 14: id 32 gives kit 2.
    int kitType(world::IObject* object) override { return static_cast<int>(object->getObjectId() % 15); }
    std::string kitTemplateName(world::IObject*) override { return std::string(); }
};

// An armament without weapons: lookups answer null or -1 and the list stays empty. It gives the
// operations that add, borrow and clear an armament a real component to work on.
class FuzzArmament final : public ai::IAIArmament {
public:
    int getKind() override { return Armament; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    int isAntiAircraft() override { return 0; }
    int getCurrentWeaponIndex() override { return -1; }
    void setCurrentWeapon(int, int) override {}
    ai::IAIWeaponInformation* getWeapon(int) override { return nullptr; }
    void markCurrentWeaponUsed() override {}
    ai::IAIWeaponInformation* getLastUsedWeapon() override { return nullptr; }
    // The interface returns a reference, so the empty list has to be a member that lives as long
    // as the armament; a local one would dangle.
    const std::vector<ai::IAIWeaponInformation*>& getWeapons() override { return m_none; }
    int weaponSlotIndex(int, int) override { return -1; }
    bool resupplyWeapon(ai::IAIWeaponInformation*, float, int, float) override { return false; }
    bool getCurrentWeaponPosition(math::Vec3&) override { return false; }
    bool getCurrentWeaponVelocity(math::Vec3&) override { return false; }

private:
    std::vector<ai::IAIWeaponInformation*> m_none;
};

// What is kept from one input to the next. The knowledge library is not part of it: each input
// makes and deletes its own, so its counts of records made and released start afresh.
struct LifecycleWorld {
    LifecycleWorld()
    {
        core::g_classManager = new core::ClassManager();
        settings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        core::g_classManager->registerSimpleSingleton("AI", static_cast<ai::IAI*>(&ai));
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
        // A level whose resources are loaded.
        manager->getGame()->setFlag(false);
        // Registers the address of a member, which stays valid because the world is not deleted.
        ai::setAIObjectWorldQueries(&queries);
        // Kinds 0 to 2 share one class id and kind 3 gets the soldier template's. The operation
        // that makes objects relies on this order when it builds a FuzzSoldier for kind 3.
        for (int i = 0; i < 4; ++i)
            objectTemplates.push_back(new worldtest::TestTemplate("object" + std::to_string(i),
                                                                  i == 3 ? world::kClassIdSoldierTemplate : 38014));
    }

    ai::test::StandInRunningAI ai;
    FuzzQueries queries;
    ai::test::RecordingAISettings* settings = nullptr;
    ai::GameAIManager* manager = nullptr;
    std::vector<worldtest::TestTemplate*> objectTemplates;
};

// One world for the whole run, made on first use and left alive at exit because the globals point
// into it.
LifecycleWorld& lifecycleWorld()
{
    static LifecycleWorld* world = new LifecycleWorld();
    return *world;
}

// Discards log messages, including those from building the world.
void dropLog(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
             const std::string&, void*)
{
}

// Making a template and attaching an AI object draw from the same four names, so an attach often
// finds its template but can also name one that was not made.
const char* const kTemplateNames[] = {"t0", "t1", "t2", "t3"};
// Limits the world objects held at one time, not those made in total: destroying one makes room
// for another.
constexpr std::size_t kMostObjects = 24;

// Plug-ins live as long as the input's templates.
std::vector<std::unique_ptr<ai::AITemplatePlugIn>> g_plugIns;

// Creates a template by name, looks it up again and fills it from the input. A name drawn a second
// time takes the same path, so its flags and types are set again.
void makeTemplate(fuzz::InputReader& in)
{
    const char* name = kTemplateNames[in.range(0, 3)];
    ai::AITemplateManager* templates = ai::AITemplateManager::get();
    templates->createTemplate(name);
    ai::AITemplate* t = templates->findTemplate(name);
    if (!t)
        return;
    // Bit 0 makes the template secondary and bit 1 gives common knowledge, so 3 sets both; the
    // other bits are ignored.
    const std::uint8_t flags = in.byte();
    t->secondary = flags & 1;
    t->commonKnowledge = flags & 2;
    t->types = in.u32();
    const std::uint8_t kinds = in.byte();
    // Bits 1 to 4 each ask for one plug-in. With 0x12, bits 1 and 4 are set, which adds a
    // ControlInfoPlugIn and a UnitPlugIn.
    for (int kind = 1; kind < 5; ++kind) {
        if (!(kinds & (1 << kind)))
            continue;
        std::unique_ptr<ai::AITemplatePlugIn> plugIn;
        switch (kind) {
        case 1: plugIn = std::make_unique<ai::ControlInfoPlugIn>(name); break;
        case 2: plugIn = std::make_unique<ai::MobilePlugIn>(name); break;
        case 3: plugIn = std::make_unique<ai::PhysicalPlugIn>(name); break;
        default: plugIn = std::make_unique<ai::UnitPlugIn>(name); break;
        }
        // The template gets a plain pointer and g_plugIns keeps the ownership. The order matters:
        // after the move below, plugIn.get() would be null.
        t->addPlugIn(plugIn.get());
        g_plugIns.push_back(std::move(plugIn));
    }
}

// Shorthand for use with pick(), whose result may be null. A world object need not have an AI
// object, so callers test the answer before calling through it.
ai::IAIObject* aiOf(world::IObject* object)
{
    return ai::AIObject::of(object);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    core::setDebugCallback(core::DLLog, &dropLog, nullptr);
    lifecycleWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LifecycleWorld& w = lifecycleWorld();
    // A fresh library for this input. The interface cache is refreshed after each library is made
    // or deleted, so it does not go on using the previous one.
    auto* library = new ai::test::RecordingKnowledgeLibrary(core::g_classManager);
    library->keepCalls = false;
    ai::AIInterfaceCache::refreshBothSides();
    // An earlier input may have left this set, so it goes back to the same start each time.
    w.ai.limited = false;

    fuzz::InputReader in(data, size);
    std::vector<world::IObject*> objects;
    // The test for an empty list avoids a modulo by zero, and no byte is drawn in that case. With
    // five objects, byte 13 picks index 3.
    auto pick = [&]() -> world::IObject* {
        return objects.empty() ? nullptr : objects[static_cast<std::size_t>(in.byte()) % objects.size()];
    };
    int steps = 0;
    // Counts before comparing, so at most 399 operations run.
    while (!in.empty() && ++steps < 400) {
        switch (in.byte() % 16) {
        case 0:
            makeTemplate(in);
            break;
        case 1: {
            if (objects.size() >= kMostObjects)
                break;
            const int kind = in.range(0, 3);
            world::IObjectTemplate* t = w.objectTemplates[static_cast<std::size_t>(kind)];
            // The parent is picked before the new object joins the list, so it is an older object.
            // As children are linked only here, the tree cannot form a loop.
            world::IObject* parent = in.flag() ? pick() : nullptr;
            world::IObject* object =
                kind == 3 ? new FuzzSoldier(t) : static_cast<world::IObject*>(new worldtest::CountingObject(t));
            if (parent && parent != object)
                parent->addChild(object);
            // An object placed below a parent is listed like a free one, so it too is released by
            // operation 11 or at the end.
            objects.push_back(object);
            break;
        }
        case 2:
            if (world::IObject* object = pick())
                w.manager->attachAIObject(object, kTemplateNames[in.range(0, 3)]);
            break;
        case 3:
            if (ai::IAIObject* ai = aiOf(pick()))
                ai->setTeam(in.range(-1, 3));
            break;
        case 4:
            if (world::IObject* object = pick()) {
                // The byte is read as signed, so one move shifts x by -6.4 to 6.35.
                const float d = static_cast<float>(static_cast<std::int8_t>(in.byte())) * 0.05f;
                math::Vec3 p = object->getAbsolutePosition();
                p.x += d;
                object->setAbsolutePosition(p);
                // Told only after the world object has moved, so the update finds the new
                // position.
                if (ai::IAIObject* ai = aiOf(object))
                    ai->updatePosition(0.0f);
            }
            break;
        case 5:
            if (ai::IAIObject* ai = aiOf(pick())) {
                if (in.flag())
                    ai->suspend();
                else
                    ai->resume();
                // Runs after either branch, so initialize is tried on suspended and on resumed AI
                // objects.
                ai->initialize();
            }
            break;
        case 6:
            if (ai::IAIObject* ai = aiOf(pick())) {
                // Drawn before the operation is chosen, so the cases that take no team use up its
                // byte too.
                const int team = in.range(-1, 3);
                switch (in.range(0, 5)) {
                case 0: ai->getKnowledge(team, in.flag()); break;
                case 1: ai->releaseKnowledge(team); break;
                case 2: ai->releaseAllKnowledge(); break;
                case 3: ai->announceKnowledge(team); break;
                case 4: ai->withdrawAllKnowledge(); break;
                default: ai->announceAllKnowledge(); break;
                }
            }
            break;
        case 7:
            if (ai::IAIObject* ai = aiOf(pick()))
                ai->addComponent(new FuzzArmament());
            break;
        case 8: {
            ai::IAIObject* borrower = aiOf(pick());
            ai::IAIObject* lender = aiOf(pick());
            // Only the borrower is tested. The lender may be null, or the borrower itself when
            // both picks hit the same object.
            if (borrower)
                borrower->borrowArmament(lender);
            break;
        }
        case 9:
            if (ai::IAIObject* ai = aiOf(pick())) {
                ai->clearArmament();
                ai->updateComponents();
            }
            break;
        case 10:
            if (world::IObject* object = pick())
                object->setExtension(world::kExtAICounterpart, nullptr);
            break;
        case 11:
            if (!objects.empty()) {
                const std::size_t at = static_cast<std::size_t>(in.byte()) % objects.size();
                world::IObject* object = objects[at];
                // Off the list before the release, so pick() cannot hand out an object that has
                // been given up.
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(at));
                object->release();
            }
            break;
        case 12:
            w.ai.limited = in.flag();
            break;
        case 13:
            // Templates hold plain pointers to the plug-ins, so they must go before g_plugIns
            // frees them.
            w.manager->resetTemplates();
            g_plugIns.clear();
            break;
        case 14:
            if (ai::IAIObject* ai = aiOf(pick())) {
                // The start may lie before the first child or past the last. The loop ends only
                // because nextChild moves the cursor on and at last returns null.
                int cursor = in.range(-2, 4);
                while (ai->nextChild(cursor))
                    ;
                ai->getSoldierPose();
                ai->getKitType();
                ai->isFreeStanding();
                ai->getComponent(in.range(-2, 6));
            }
            break;
        default:
            // Reached by remainder 15. The removed child stays in objects and is released from
            // there.
            if (world::IObject* object = pick())
                if (world::IObject* child = object->getFirstChild())
                    object->removeChild(child);
            break;
        }
    }

    // The level's end, in the order the input's first byte picks: the world
    // objects go while the library runs; the templates are reset first (the
    // AI objects are taken from their world objects); or the library goes
    // first, as at a level unload, and the AI objects after it must not
    // reach it.
    const int ending = size > 0 ? data[0] % 3 : 0;
    // The remainder of the first byte by 3 decides: 0 releases the world objects first, 1 resets
    // the templates here, 2 deletes the library first. A first byte of 7 gives 1, and an empty
    // input gives 0.
    if (ending == 1)
        w.manager->resetTemplates();
    const bool libraryFirst = ending == 2;
    if (libraryFirst) {
        // Read now because the counter goes with the library. Made and released records are not
        // compared in this ending, since AI objects may still hold some.
        if (library->badReleases != 0)
            fuzz::fail("a knowledge record was released twice");
        delete library;
        library = nullptr;
        // Without this the cache would still point at the deleted library when the AI objects end
        // below.
        ai::AIInterfaceCache::refreshBothSides();
    }
    for (world::IObject* object : objects)
        object->release();
    objects.clear();
    // Holds for all three endings, so it stands outside the library check.
    if (ai::AIObject::liveCount() != 0)
        fuzz::fail("an AI object outlived every world object");
    if (library) {
        // With the world objects gone and the library still alive, each record made must have come
        // back. The equality also fails when more are released than were made.
        if (library->created != library->released)
            fuzz::fail("a knowledge record was never released");
        if (library->badReleases != 0)
            fuzz::fail("a knowledge record was released twice");
        delete library;
        ai::AIInterfaceCache::refreshBothSides();
    }
    // Leaves no template for the next input, again before the plug-ins are freed. In ending 1 this
    // is a second reset.
    w.manager->resetTemplates();
    g_plugIns.clear();
    return 0;
}
