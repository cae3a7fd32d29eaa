// The AI object of a world object against the recording library: the
// variant its template chooses, components, knowledge per side through team
// changes, moves, children, soldier answers, and that every record made is
// released once.

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/QVKnowledge/AIObjectVariants.h"
#include "AI/Interface/IAIArmament.h"
#include "AIObjectWorld.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Scene/Object/WorldQueryServices.h"

#include <gtest/gtest.h>

namespace {

using ai::IAIObject;
using ai::test::AIObjectWorld;
using ai::test::RecordingKnowledgeLibrary;
using Kind = ai::AITemplatePlugIn::Kind;

constexpr std::uint32_t kSoldierType = 1u << ai::ITSoldier;

// Every record made is released exactly once once the objects are gone.
void expectAllReleased(const RecordingKnowledgeLibrary& library)
{
    // Equal totals alone could hide a leak that is balanced by a release too many, so the
    // library's count of bad releases has to be zero as well.
    EXPECT_EQ(library.created, library.released);
    EXPECT_EQ(library.badReleases, 0);
}

TEST(AIObject, TheTemplateFlagsChooseTheVariantAndItsAnswers)
{
    AIObjectWorld w;
    struct Case {
        bool secondary;
        bool common;
        bool primary;
        bool answersExtension; // 50043
    };
    // The rows cover the four combinations of the two flags. Being primary is the opposite of the
    // secondary flag, and answering the object extension is the opposite of the common flag:
    // {true, false} gives a secondary that answers it, {false, true} a primary that does not.
    const Case cases[] = {
        {false, false, true, true},
        {true, false, false, true},
        {false, true, true, false},
        {true, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The trace takes n before the next line raises it, so a failure traced as 2 belongs to
        // the template called variant2.
        SCOPED_TRACE(n);
        const std::string name = "variant" + std::to_string(n++);
        w.aiTemplate(name, c.secondary, c.common, 0, {Kind::Physical});
        auto* object = w.object(name);
        IAIObject* ai = w.attach(object, name);
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->isPrimary(), c.primary);
        EXPECT_EQ(ai->getVariantMarker(), c.primary ? 0 : -1);
        // A secondary that hangs below no primary has nobody to name and answers null. The
        // children test shows the other case, where a part names the vehicle above it.
        EXPECT_EQ(ai->getPrimaryObject(), c.primary ? ai : nullptr);
        EXPECT_EQ(ai->queryInterface(world::kIdObjectExtension) != nullptr, c.answersExtension);
        EXPECT_EQ(ai->queryInterface(ai::kIdAIObject), ai);
        EXPECT_EQ(ai->queryInterface(1), ai);
        EXPECT_EQ(ai->getObject(), object);
        EXPECT_EQ(ai->getRefCount(), 1) << "the world object holds the one reference";
        // An empty slot and a negative index both answer null, so a caller can ask without
        // checking the kind first.
        EXPECT_EQ(ai->getComponent(5), nullptr);
        EXPECT_EQ(ai->getComponent(-1), nullptr);
        EXPECT_NE(ai->getComponent(Kind::Physical), nullptr);
        // The mask is a demand for all its bits. Zero demands nothing and is true, Physical alone
        // is met, and Physical with Unit fails because this template has no Unit.
        EXPECT_TRUE(ai->hasPlugIns(0));
        EXPECT_TRUE(ai->hasPlugIns(1u << Kind::Physical));
        EXPECT_FALSE(ai->hasPlugIns((1u << Kind::Physical) | (1u << Kind::Unit)));
        EXPECT_EQ(ai->getAITemplateName(), name);
        EXPECT_EQ(ai->getName(), name);
        // Each round drops its object, which gives up the one reference to the AI object. The live
        // count after the loop would otherwise be 4.
        w.drop(object);
    }
    EXPECT_EQ(ai::AIObject::liveCount(), 0u);
    expectAllReleased(w.library);
}

TEST(AIObject, AMobileComponentNeedsTheLibraryWithPathFinding)
{
    AIObjectWorld w;
    w.aiTemplate("jeep", false, false, 0, {Kind::Mobile, Kind::Unit});
    // The flag is read when the AI object is made. It has to change before each attach, and the
    // jeep made under it lacks its Mobile component while the Unit from the same template is still
    // there.
    w.ai.limited = true;
    IAIObject* limited = w.attach(w.object("a"), "jeep");
    EXPECT_FALSE(limited->hasMobile());
    EXPECT_TRUE(limited->hasUnit());
    w.ai.limited = false;
    IAIObject* full = w.attach(w.object("b"), "jeep");
    EXPECT_TRUE(full->hasMobile());
    // Without an initialised library no AI object is made.
    w.ai.initialized = false;
    EXPECT_EQ(w.attach(w.object("c"), "jeep"), nullptr);
    // Nor for a name no AI template has.
    w.ai.initialized = true;
    EXPECT_EQ(w.attach(w.object("d"), "nothing"), nullptr);
}

TEST(AIObject, ANeutralVehicleIsKnownToBothSidesThroughTeamChanges)
{
    AIObjectWorld w;
    w.aiTemplate("tank", false, false, 0, {Kind::Physical, Kind::Unit});
    auto* object = w.object("tank");
    IAIObject* tank = w.attach(object, "tank");
    auto& lib = w.library;
    // Both helpers require a record to exist. They are therefore not opposites: for a side that
    // knows nothing of the tank, own and foreign are both false.
    auto own = [&](int side) {
        const RecordingKnowledgeLibrary::Record* r = lib.recordOf(tank, side);
        return r && r->own;
    };
    auto foreign = [&](int side) {
        const RecordingKnowledgeLibrary::Record* r = lib.recordOf(tank, side);
        return r && !r->own;
    };
    // Neutral: own knowledge for sides 1 and 2, entered in both grids.
    EXPECT_TRUE(own(1));
    EXPECT_TRUE(own(2));
    // Slot 0 belongs to common knowledge. A template without the common flag leaves it empty and
    // uses slots 1 and 2, one for each side.
    EXPECT_EQ(tank->getKnowledgeHandle(0), ai::kNoKnowledge);
    EXPECT_TRUE(lib.inGrid(1, tank->getKnowledgeHandle(1)));
    EXPECT_TRUE(lib.inGrid(2, tank->getKnowledgeHandle(2)));
    // The record carries the components' parts: Physical, Unit.
    EXPECT_EQ(lib.find(tank->getKnowledgeHandle(1))->parts, (std::vector<int>{Kind::Physical, Kind::Unit}));

    const int side1 = tank->getKnowledgeHandle(1);
    // Joining side 1 leaves that side's own record as it is, but turns side 2's own record into a
    // foreign one. The handle saved above proves that the first was not remade.
    tank->setTeam(1);
    EXPECT_EQ(tank->getTeam(), 1);
    EXPECT_TRUE(own(1));
    EXPECT_EQ(tank->getKnowledgeHandle(1), side1) << "side 1's record is kept";
    EXPECT_TRUE(foreign(2));
    // The log is in call order, so front is the oldest entry and back the newest. The own record
    // for side 1 was made while the tank was still neutral, and "changed" has to close the team
    // change after everything else it does.
    EXPECT_EQ(lib.calls.front(), "own 0 " + std::to_string(side1));
    EXPECT_NE(std::find(lib.calls.begin(), lib.calls.end(), "changing"), lib.calls.end());
    EXPECT_EQ(lib.calls.back(), "changed");

    const int foreign2 = tank->getKnowledgeHandle(2);
    // Back to neutral, side 2 must hold an own record again. Its foreign one is released and a new
    // one made, so the old handle finds nothing, while side 1 already had an own record and keeps
    // the same handle through both changes.
    tank->setTeam(0);
    EXPECT_TRUE(own(2));
    EXPECT_NE(tank->getKnowledgeHandle(2), foreign2) << "side 2's record is made again";
    EXPECT_EQ(lib.find(foreign2), nullptr);
    EXPECT_EQ(tank->getKnowledgeHandle(1), side1);

    // A team outside 0 to 2 changes nothing.
    const std::size_t calls = lib.calls.size();
    // Comparing the size of the call log is stricter than checking the team: not even a "changing"
    // may reach the library for a refused team.
    tank->setTeam(3);
    tank->setTeam(-1);
    EXPECT_EQ(tank->getTeam(), 0);
    EXPECT_EQ(lib.calls.size(), calls);
    EXPECT_EQ(tank->createKnowledge(7, true), ai::kNoKnowledge);
    EXPECT_EQ(tank->getKnowledge(-1, true), ai::kNoKnowledge);

    // A record the library dropped is made again on request.
    lib.releaseObjectInformation(side1);
    const int again = tank->getKnowledge(1, false);
    EXPECT_NE(again, side1);
    EXPECT_NE(lib.find(again), nullptr);

    // The object has to go before the counts are compared, since a living AI object still holds
    // its records.
    w.drop(object);
    expectAllReleased(lib);
}

TEST(AIObject, ANeutralSoldierJoiningASideIsKnownToThatSideOnly)
{
    AIObjectWorld w;
    w.aiTemplate("soldier", false, false, 0, {Kind::Unit});
    auto* object = w.object("soldier", world::kClassIdSoldierTemplate, true);
    IAIObject* soldier = w.attach(object, "soldier");
    EXPECT_TRUE(soldier->hasInformationType(ai::ITSoldier)) << "the soldier check ran";
    // Compare the neutral tank above, which has two records at this point. A soldier gets none
    // until he has a side.
    EXPECT_EQ(w.library.created, 0) << "a neutral soldier is known to nobody";
    soldier->setTeam(2);
    EXPECT_NE(w.library.recordOf(soldier, 2), nullptr);
    EXPECT_TRUE(w.library.recordOf(soldier, 2)->own);
    // Unlike a vehicle, which leaves the other side with a foreign record, a soldier who joins
    // side 2 gives side 1 nothing at all.
    EXPECT_EQ(soldier->getKnowledgeHandle(1), ai::kNoKnowledge);
    EXPECT_TRUE(static_cast<ai::AIObject*>(soldier)->isAnnounced());
    w.drop(object);
    expectAllReleased(w.library);
}

TEST(AIObject, SmallMovesAreNotTold)
{
    AIObjectWorld w;
    w.aiTemplate("truck", false, false, 0, {Kind::Unit});
    auto* object = w.object("truck");
    IAIObject* truck = w.attach(object, "truck");
    truck->setTeam(1);
    truck->updatePosition(0.0f); // the first position is always told
    // The count is taken after the first telling, so the checks below measure just the moves that
    // follow.
    const int moves = w.library.count("move");
    object->setAbsolutePosition(math::Vec3(0.3f, 0.0f, 0.0f));
    truck->updatePosition(0.0f);
    EXPECT_EQ(w.library.count("move"), moves) << "0.09 is not above 0.1";
    // The 0.16 in the message below is the squared step from 0.3 to 0.7. Measured from the
    // position last told, 0, it would be 0.49, which is also above 0.1, so this step passes with
    // either starting point.
    object->setAbsolutePosition(math::Vec3(0.7f, 0.0f, 0.0f));
    truck->updatePosition(0.0f);
    EXPECT_EQ(w.library.count("move"), moves + 1) << "0.16 is; side 1 only";
    // One move adds one call although both sides know the truck: it goes out with the handle of
    // side 1, the truck's own side.
    EXPECT_EQ(w.library.calls.back(), "move 1 1 " + std::to_string(truck->getKnowledgeHandle(1)));

    // The world's move hook reaches it.
    object->setAbsolutePosition(math::Vec3(5.0f, 0.0f, 0.0f));
    world::IWorldAI* worldAI = nullptr;
    // The system needs no behaviour of its own here. It lives in this test's frame, so it must be
    // taken out again with setAISystem(nullptr) before the test returns, or the game would keep a
    // pointer to a dead object.
    struct NoSystem final : game::IAISystem {
        bool loadAIModule() override { return false; }
        void unloadAI() override {}
    } system;
    game::setAISystem(&system);
    worldAI = world::getWorldAI();
    // The hook is handed the world object together with its AI counterpart, and the jump from 0.7
    // to 5 is far above the limit, so exactly one more move is expected.
    worldAI->onObjectMoved(object, object->getExtension(world::kExtAICounterpart, world::kExtAICounterpart));
    game::setAISystem(nullptr);
    EXPECT_EQ(w.library.count("move"), moves + 2);
}

TEST(AIObject, ChildrenArePartsFoundBelowThePrimary)
{
    AIObjectWorld w;
    w.aiTemplate("apc", false, false, 0, {Kind::Physical, Kind::Unit});
    w.aiTemplate("turret", true, false, 0, {Kind::Unit});
    w.aiTemplate("hatch", true, true, 0, {});
    auto* vehicle = w.object("apc");
    auto* turrets = w.object("turrets");
    auto* gun = w.object("gun");
    auto* second = w.object("second");
    auto* hatch = w.object("hatch");
    // The object "turrets" gets no AI object of its own. The gun and the second turret below it
    // must still be found, so the search has to go through such objects and not stop at the direct
    // children.
    vehicle->addChild(turrets);
    turrets->addChild(gun);
    turrets->addChild(second);
    vehicle->addChild(hatch);
    IAIObject* gunAI = w.attach(gun, "turret");
    IAIObject* secondAI = w.attach(second, "turret");
    IAIObject* hatchAI = w.attach(hatch, "hatch");
    // The vehicle is attached last on purpose: a primary gathers the parts already below it when
    // it is attached. The test after this one covers the opposite order.
    IAIObject* apc = w.attach(vehicle, "apc");

    ASSERT_TRUE(apc->hasChildren());
    // The cursor belongs to the caller and carries the place in the list from firstChild to
    // nextChild, so the AI object keeps no state for the walk.
    int cursor = 0;
    std::vector<IAIObject*> children;
    for (IAIObject* c = apc->firstChild(cursor); c; c = apc->nextChild(cursor))
        children.push_back(c);
    EXPECT_EQ(children.size(), 3u);
    EXPECT_EQ(gunAI->getPrimaryObject(), apc);
    EXPECT_EQ(hatchAI->getPrimaryObject(), apc);
    // With three children the places are 0 to 2. A cursor of 3 is past the end, which answers null
    // and sets the cursor to -1, the same result as a first child asked of an object that has
    // none.
    cursor = 3;
    EXPECT_EQ(apc->nextChild(cursor), nullptr);
    EXPECT_EQ(cursor, -1);
    cursor = 0;
    EXPECT_EQ(gunAI->firstChild(cursor), nullptr);
    EXPECT_EQ(cursor, -1);

    // A secondary's record borrows the primary's physical shape.
    const RecordingKnowledgeLibrary::Record* gunRecord = w.library.recordOf(gunAI, 1);
    ASSERT_NE(gunRecord, nullptr);
    // The turret template has just a Unit. The extra first part is logged as Physical plus 10,
    // which tells a shape borrowed from the apc from a component of the gun's own.
    EXPECT_EQ(gunRecord->parts, (std::vector<int>{Kind::Physical + 10, Kind::Unit}));
    EXPECT_FALSE(w.library.inGrid(1, gunAI->getKnowledgeHandle(1))) << "a secondary is never announced";

    // A part follows its primary's team.
    gunAI->setTeam(2);
    EXPECT_EQ(apc->getTeam(), 2);
    EXPECT_EQ(secondAI->getTeam(), 2);
    EXPECT_EQ(hatchAI->getTeam(), 2);

    // A part that goes leaves its primary.
    const std::size_t live = ai::AIObject::liveCount();
    // The second turret goes while the apc still lists it. If it stayed in the list, the walk
    // below would count 3 and reach a destroyed object.
    w.drop(second);
    EXPECT_EQ(ai::AIObject::liveCount(), live - 1);
    int count = 0;
    cursor = 0;
    for (IAIObject* c = apc->firstChild2(cursor); c; c = apc->nextChild2(cursor))
        ++count;
    EXPECT_EQ(count, 2);

    // Taking the primary from its vehicle takes its parts' AI objects.
    vehicle->setExtension(world::kExtAICounterpart, nullptr);
    EXPECT_EQ(ai::AIObject::of(gun), nullptr);
    EXPECT_EQ(ai::AIObject::of(hatch), nullptr);
    EXPECT_EQ(ai::AIObject::liveCount(), 0u);
    expectAllReleased(w.library);
}

// A bundle starts its own AI object before it makes its parts: the parts'
// AI objects join it as children once the tree is complete, and are known
// to the sides the vehicle is known to; a tree already complete, or one
// without parts, is left alone.
TEST(AIObject, PartsMadeAfterTheirPrimaryJoinItOnceTheTreeIsComplete)
{
    AIObjectWorld w;
    w.aiTemplate("apc", false, false, 0, {Kind::Physical, Kind::Unit});
    w.aiTemplate("seat", true, false, 0, {Kind::Unit});
    auto* vehicle = w.object("apc");
    // Attached while it has nothing below it, so it finds no parts and has no children yet.
    IAIObject* apc = w.attach(vehicle, "apc");
    auto* seat = w.object("seat");
    auto* camera = w.object("camera");
    vehicle->addChild(camera);
    // The seat hangs below a camera without an AI object, so completing the tree has to look
    // deeper than the first level here too.
    camera->addChild(seat);
    IAIObject* seatAI = w.attach(seat, "seat");
    ASSERT_FALSE(apc->hasChildren());
    // A part that has not joined a primary is known to no side. Its records come with the joining,
    // as the checks after the call show.
    EXPECT_EQ(seatAI->getKnowledgeHandle(1), ai::kNoKnowledge);

    // This call does the joining: it lists the seat as a child, makes the apc its primary and
    // gives it knowledge for sides 1 and 2, where the neutral apc is known.
    w.manager.completeAIObjectTree(vehicle);
    ASSERT_TRUE(apc->hasChildren());
    int cursor = 0;
    EXPECT_EQ(apc->firstChild(cursor), seatAI);
    EXPECT_EQ(apc->nextChild(cursor), nullptr);
    EXPECT_EQ(seatAI->getPrimaryObject(), apc);
    EXPECT_NE(seatAI->getKnowledgeHandle(1), ai::kNoKnowledge);
    EXPECT_NE(seatAI->getKnowledgeHandle(2), ai::kNoKnowledge);
    const int handle = apc->getKnowledgeHandle(1);

    // Once more: nothing changes.
    w.manager.completeAIObjectTree(vehicle);
    // A second pass that added the seat again would give a count of 2, and one that rebuilt the
    // knowledge would change the handle saved above.
    int count = 0;
    cursor = 0;
    for (IAIObject* c = apc->firstChild(cursor); c; c = apc->nextChild(cursor))
        ++count;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(apc->getKnowledgeHandle(1), handle) << "the vehicle keeps its record";

    // A tree whose only AI object below is a primary gives no children.
    auto* truck = w.object("truck");
    IAIObject* truckAI = w.attach(truck, "apc");
    auto* trailer = w.object("trailer");
    truck->addChild(trailer);
    // The trailer uses the same primary template as the truck. A primary stands for itself even
    // when it hangs below another one, so it must not be taken as a part.
    w.attach(trailer, "apc");
    w.manager.completeAIObjectTree(truck);
    EXPECT_FALSE(truckAI->hasChildren());
    // A null object has to be accepted and ignored.
    w.manager.completeAIObjectTree(nullptr);

    vehicle->setExtension(world::kExtAICounterpart, nullptr);
    truck->setExtension(world::kExtAICounterpart, nullptr);
    // The trailer is not a child of the truck's AI object, so clearing the truck does not take it.
    // Without this line the live count would end at 1.
    trailer->setExtension(world::kExtAICounterpart, nullptr);
    EXPECT_EQ(ai::AIObject::liveCount(), 0u);
    expectAllReleased(w.library);
}

TEST(AIObject, PlaceAndSoldierAnswersFollowTheWorldObject)
{
    AIObjectWorld w;
    w.aiTemplate("soldier", false, false, 0, {});
    w.aiTemplate("tank", false, false, 0, {});
    auto* man = w.object("soldier", world::kClassIdSoldierTemplate, true);
    auto* tank = w.object("tank");
    IAIObject* manAI = w.attach(man, "soldier");
    IAIObject* tankAI = w.attach(tank, "tank");
    tankAI->setTeam(1);

    // setPosition for another team is refused.
    tank->setAbsolutePosition(math::Vec3(1.0f, 2.0f, 3.0f));
    // The second argument is the team that asks, and it must match the tank's team, 1. A refusal
    // returns false and leaves the position as it was, while an accepted call writes through to
    // the world object.
    EXPECT_FALSE(tankAI->setPosition(math::Vec3(9.0f, 9.0f, 9.0f), 2));
    EXPECT_EQ(tankAI->getPosition(), math::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(tankAI->setPosition(math::Vec3(4.0f, 5.0f, 6.0f), 1));
    EXPECT_EQ(tank->getAbsolutePosition(), math::Vec3(4.0f, 5.0f, 6.0f));
    math::Mat4 moved;
    moved.setTranslation(math::Vec3(7.0f, 0.0f, 0.0f));
    // Team 0 is refused as well: neutral does not count as a permission to move an object that has
    // a team.
    EXPECT_FALSE(tankAI->setTransform(moved, 0));
    EXPECT_TRUE(tankAI->setTransform(moved, 1));
    EXPECT_EQ(tankAI->getTransform().getTranslation(), math::Vec3(7.0f, 0.0f, 0.0f));

    // Poses: the game's crouching (1) is SPCrouching (2); a tank has none.
    w.queries.poses[man] = 1;
    w.queries.kits[man] = 3;
    EXPECT_EQ(manAI->getSoldierPose(), ai::SPCrouching);
    // A pose with no counterpart, such as 7, answers 0, the same as for an object that is no
    // soldier.
    w.queries.poses[man] = 7;
    EXPECT_EQ(manAI->getSoldierPose(), 0);
    EXPECT_EQ(tankAI->getSoldierPose(), 0);
    EXPECT_EQ(manAI->getKitType(), 3);
    // An object that is no soldier answers 14 for its kit, not 0, so callers must not test for
    // zero here.
    EXPECT_EQ(tankAI->getKitType(), 14);

    // Free standing: no parent, a ladder, a parachute; not a seat.
    struct Case {
        int parentClass;
        bool freeStanding;
    };
    const Case cases[] = {{40006, true}, {world::kClassIdParachuteTemplate, true}, {38014, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentClass);
        auto* parent = w.object("parent", c.parentClass);
        // Asked at the start of each round, when the man has no parent. It also proves that the
        // removal at the end of the round before made him free standing again.
        EXPECT_TRUE(manAI->isFreeStanding());
        parent->addChild(man);
        EXPECT_EQ(manAI->isFreeStanding(), c.freeStanding);
        parent->removeChild(man);
    }
    EXPECT_TRUE(manAI->isSameRoot(manAI));
    EXPECT_FALSE(manAI->isSameRoot(tankAI));
    // A null object shares no root with anybody, so the answer is false and not a failure.
    EXPECT_FALSE(manAI->isSameRoot(nullptr));
    EXPECT_EQ(tankAI->getOccupantIndex(), -1);
    EXPECT_EQ(tankAI->getControllerAIObject(), nullptr);
}

// An Armament that counts its destruction.
class CountedArmament final : public ai::IAIArmament {
public:
    // The counter is held by reference and written in the destructor, so it must live longer than
    // whichever object owns the Armament.
    explicit CountedArmament(int& destroyed) : m_destroyed(destroyed) {}
    ~CountedArmament() override { ++m_destroyed; }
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
    // The interface returns the list by reference. It has to be a member, since a reference to a
    // local list would dangle.
    const std::vector<ai::IAIWeaponInformation*>& getWeapons() override { return m_none; }
    int weaponSlotIndex(int, int) override { return -1; }
    bool resupplyWeapon(ai::IAIWeaponInformation*, float, int, float) override { return false; }
    bool getCurrentWeaponPosition(math::Vec3&) override { return false; }
    bool getCurrentWeaponVelocity(math::Vec3&) override { return false; }

private:
    int& m_destroyed;
    std::vector<ai::IAIWeaponInformation*> m_none;
};

TEST(AIObject, ABorrowedArmamentIsNeverDestroyedByTheBorrower)
{
    // The counts outlive the world, whose end destroys what is left.
    int lent = 0;
    int own = 0;
    int aDestroyed = 0;
    int cDestroyed = 0;
    AIObjectWorld w;
    w.aiTemplate("carrier", false, false, 0, {});
    auto* lender = w.object("lender");
    auto* borrower = w.object("borrower");
    IAIObject* lenderAI = w.attach(lender, "carrier");
    IAIObject* borrowerAI = w.attach(borrower, "carrier");
    // addComponent hands over ownership: the Armament is destroyed with its AI object, which the
    // counters show further down.
    lenderAI->addComponent(new CountedArmament(lent));
    borrowerAI->addComponent(new CountedArmament(own));
    // The borrower's slot now shows the lender's Armament, while its own is put aside and not
    // destroyed. It stays the borrower's to destroy later.
    borrowerAI->borrowArmament(lenderAI);
    EXPECT_EQ(borrowerAI->getArmament(), lenderAI->getArmament());
    EXPECT_FALSE(static_cast<ai::AIObject*>(borrowerAI)->ownsArmament());
    EXPECT_EQ(own, 0) << "the borrower's own Armament is kept";
    // Borrowing from nobody is ignored. It neither empties the slot nor brings the borrower's own
    // Armament back.
    borrowerAI->borrowArmament(nullptr);
    EXPECT_EQ(borrowerAI->getArmament(), lenderAI->getArmament());
    // Dropping the borrower destroys the Armament it put aside, so own becomes 1, and leaves the
    // borrowed one alone. That one goes with its lender, when lent becomes 1.
    w.drop(borrower);
    EXPECT_EQ(lent, 0);
    EXPECT_EQ(own, 1);
    w.drop(lender);
    EXPECT_EQ(lent, 1);
    // Cleared before either goes.
    IAIObject* a = w.attach(w.object("a"), "carrier");
    IAIObject* b = w.attach(w.object("b"), "carrier");
    a->addComponent(new CountedArmament(aDestroyed));
    b->borrowArmament(a);
    // Clearing empties the borrower's slot and ends the loan. The lender still has its Armament,
    // so nothing is destroyed.
    b->clearArmament();
    EXPECT_EQ(b->getArmament(), nullptr);
    EXPECT_FALSE(b->hasArmament());
    EXPECT_EQ(aDestroyed, 0);
    // A lender that goes first takes its Armament out of the borrower's
    // slot.
    auto* lenderObject = w.object("c");
    IAIObject* c = w.attach(lenderObject, "carrier");
    c->addComponent(new CountedArmament(cDestroyed));
    b->borrowArmament(c);
    w.drop(lenderObject);
    EXPECT_EQ(cDestroyed, 1);
    EXPECT_EQ(b->getArmament(), nullptr);
    // The update runs over the components after the lender has gone. A pointer left in the slot
    // would make it call into a destroyed Armament.
    b->updateComponents();
}

TEST(AIObject, ATemplateResetTakesEveryAIObjectFirst)
{
    AIObjectWorld w;
    w.aiTemplate("crate", false, true, 0, {Kind::Physical});
    auto* one = w.object("one");
    auto* two = w.object("two");
    w.attach(one, "crate");
    w.attach(two, "crate");
    ASSERT_EQ(ai::AIObject::liveCount(), 2u);
    // The crates stay in the world, but their AI objects come from the templates about to be
    // removed, so these must go first. Afterwards both crates answer null and no record is left
    // over.
    w.manager.resetTemplates();
    EXPECT_EQ(ai::AIObject::liveCount(), 0u);
    EXPECT_EQ(ai::AIObject::of(one), nullptr);
    EXPECT_EQ(ai::AIObject::of(two), nullptr);
    expectAllReleased(w.library);
}

TEST(AIObject, CommonKnowledgeIsOneRecordForEverySide)
{
    AIObjectWorld w;
    w.aiTemplate("bridge", false, true, 0, {Kind::Physical});
    auto* object = w.object("bridge");
    IAIObject* bridge = w.attach(object, "bridge");
    // Common knowledge lives in slot 0, and a request for side 1 or 2 is answered with that same
    // handle.
    const int handle = bridge->getKnowledgeHandle(0);
    ASSERT_NE(handle, ai::kNoKnowledge);
    EXPECT_EQ(bridge->getKnowledgeHandle(1), handle);
    EXPECT_EQ(bridge->getKnowledge(2, true), handle);
    EXPECT_TRUE(w.library.inGrid(0, handle));
    // Withdrawing takes the record out of the grid but does not release it: announcing enters the
    // same handle again.
    bridge->withdrawAllKnowledge();
    EXPECT_FALSE(w.library.inGrid(0, handle));
    bridge->announceAllKnowledge();
    EXPECT_TRUE(w.library.inGrid(0, handle));
    // A new component makes the next request build a new record.
    int destroyed = 0;
    // The record was built from the old set of components, so adding one releases it at once and
    // empties the slot. Nothing is made until getKnowledge asks.
    bridge->addComponent(new CountedArmament(destroyed));
    EXPECT_EQ(bridge->getKnowledgeHandle(0), ai::kNoKnowledge);
    EXPECT_EQ(w.library.find(handle), nullptr);
    EXPECT_NE(bridge->getKnowledge(1, true), ai::kNoKnowledge);
    // This counter was declared after the world and is gone before it. The bridge has to be
    // dropped here, while the Armament's destructor can still write to it.
    w.drop(object);
    expectAllReleased(w.library);
}

// A simple object whose template names an AI template gets its AI object
// when it is initialised and again when it comes back from the object
// cache, which took it.
TEST(AIObject, SimpleObjectsAttachTheirAIObjectThroughTheWorld)
{
    AIObjectWorld w;
    w.aiTemplate("crate", false, true, 0, {Kind::Physical});
    struct NoSystem final : game::IAISystem {
        bool loadAIModule() override { return false; }
        void unloadAI() override {}
    } system;
    game::setAISystem(&system);
    auto* crateTemplate = new world::SimpleObjectTemplate();
    crateTemplate->setName("crate_template");
    crateTemplate->m_aiTemplate = "crate";
    auto* crate = new world::SimpleObject(crateTemplate);
    crate->initialize();
    IAIObject* first = ai::AIObject::of(crate);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getObject(), crate);
    // The AI object's name is that of the world object's template, "crate_template", not that of
    // the AI template, "crate". The tests above that use one name for both cannot tell them apart.
    EXPECT_EQ(first->getName(), "crate_template");
    EXPECT_TRUE(w.library.inGrid(0, first->getKnowledgeHandle(0))) << "initialised: known to all";

    crate->setObjectCacheID(1);
    // Going into the cache costs the crate its AI object while the crate itself lives on. Coming
    // back makes a fresh one, so the pointer in first must not be used from here on.
    crate->disableCachedObject();
    EXPECT_EQ(ai::AIObject::of(crate), nullptr);
    EXPECT_EQ(ai::AIObject::liveCount(), 0u);
    crate->restoreFromObjectCache();
    IAIObject* again = ai::AIObject::of(crate);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getKnowledgeHandle(0), ai::kNoKnowledge);

    // Without an AI library serving the level nothing is attached.
    auto* plain = new world::SimpleObject(crateTemplate);
    // Switched off only now, so the crate keeps the AI object it already has and just the plain
    // object is initialised without a library.
    w.ai.initialized = false;
    plain->initialize();
    EXPECT_EQ(ai::AIObject::of(plain), nullptr);
    game::setAISystem(nullptr);
    crate->setObjectCacheID(0);
    crate->release();
    plain->release();
    // The template is released after the two objects made from it, and the records are counted
    // when all three references are given up.
    crateTemplate->release();
    expectAllReleased(w.library);
}

} // namespace
