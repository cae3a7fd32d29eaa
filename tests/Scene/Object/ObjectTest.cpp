/*
 * Checks how scene objects behave when they are linked into trees, moved, flagged, searched,
 * saved, extended and destroyed. The fixture holds two templates, and its helper asks the manager
 * for objects built from one of them; the tests then link those objects and read back flags,
 * positions and sibling links. Much of the checked state travels along the parent link: a child's
 * frame, its root and its inherited dynamic flag come from above, so tests change an ancestor and
 * look at a descendant. Queued work matters too, since the culler queue holds references until it
 * is processed.
 */
#include "WorldTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <sstream>

using namespace world;
using worldtest::CountingObject;
using worldtest::TestTemplate;

namespace {

class ObjectTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        t = makeTemplate("part");
        other = makeTemplate("other", 2);
    }
    // The base fixture goes first, so the references held here keep both templates alive while it
    // is torn down.
    void TearDown() override
    {
        WorldFixture::TearDown();
        t->release();
        other->release();
    }
    // Without an argument the object comes from t, the "part" template.
    IObject* make(TestTemplate* from = nullptr) { return manager->createObject(from ? from : t, 0, nullptr); }

    TestTemplate* t = nullptr;
    TestTemplate* other = nullptr;
};

// Compares with a tolerance because positions that went through a rotation matrix carry rounding
// errors.
void expectNear(const math::Vec3& a, const math::Vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(ObjectTest, HandlesAreSharedAndCutLooseOnRenewal)
{
    IObject* a = make();
    manager->processCullerUpdates(); // the queue lets go of its reference
    ObjectHandle* h1 = a->getHandle();
    ObjectHandle* h2 = a->getHandle();
    EXPECT_EQ(h1, h2);
    // Two references belong to the getHandle calls; the third is the one given up when the id is
    // renewed.
    EXPECT_EQ(h1->refCount, 3);
    ObjectHandle* copy = nullptr;
    ObjectHandle::assign(copy, h1);
    ObjectHandle::assign(copy, copy); // self-assignment keeps the record
    EXPECT_EQ(copy, h1);
    EXPECT_EQ(h1->refCount, 4);
    a->renewObjectId();
    // Renewal empties the old record instead of moving it to the new id, so whoever still holds it
    // reads null although the object lives on.
    EXPECT_EQ(h1->object, nullptr);
    ObjectHandle* fresh = a->getHandle();
    EXPECT_NE(fresh, h1);
    EXPECT_EQ(fresh->object, a);
    EXPECT_EQ(manager->getObjectById(a->getObjectId()), a);
    // release returns the record while references remain and null once the last is gone. Of the
    // four references renewal took one, so these calls leave 2, 1 and 0.
    EXPECT_EQ(ObjectHandle::release(h1), h1);
    EXPECT_EQ(ObjectHandle::release(h2), h2);
    EXPECT_EQ(ObjectHandle::release(copy), nullptr);
    ObjectHandle::release(fresh);
}

TEST_F(ObjectTest, ChildrenTakeTheParentsFrame)
{
    IObject* parent = make();
    IObject* child = make(other);
    child->setAbsolutePosition(math::Vec3(5, 5, 5));
    math::Mat4 turned;
    // A quarter turn makes the parent's axes differ from the world's, so a missing conversion
    // between the frames would show up in the numbers.
    turned.setRotationY(90.0f);
    turned.setTranslation(math::Vec3(10, 0, 0));
    parent->setAbsoluteTransformation(turned);

    parent->addChild(child);
    EXPECT_EQ(child->getParent(), parent);
    // The mask holds two flags, and the check passes only if both are clear.
    EXPECT_FALSE(child->getFlags() & (OFIsRoot | OFHasRootTransformation));
    EXPECT_TRUE(parent->getFlags() & OFHasChildren);
    // Attaching does not convert the old world position (5, 5, 5): the local position starts at
    // zero, which puts the child at the parent's origin.
    expectNear(child->getPosition(), math::Vec3(0, 0, 0));
    expectNear(child->getAbsolutePosition(), math::Vec3(10, 0, 0));

    // An absolute position is stored in the parent's frame.
    child->setAbsolutePosition(math::Vec3(10, 0, 3));
    expectNear(child->getAbsolutePosition(), math::Vec3(10, 0, 3));
    math::Vec3 local;
    // Turning the local position by the parent's matrix must give the world offset, (10, 0, 3) -
    // (10, 0, 0) = (0, 0, 3).
    turned.rotateVector(child->getPosition(), local);
    expectNear(local, math::Vec3(0, 0, 3));

    // Moving the parent moves the child.
    parent->setAbsolutePosition(math::Vec3(0, 0, 0));
    expectNear(child->getAbsolutePosition(), math::Vec3(0, 0, 3));

    parent->removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(child->getFlags() & (OFIsRoot | OFHasRootTransformation));
    EXPECT_FALSE(parent->getFlags() & OFHasChildren);
    expectNear(child->getAbsolutePosition(), math::Vec3(0, 0, 3)); // left where it was
}

TEST_F(ObjectTest, RootPositionChangesOnlyThroughAbsoluteSetters)
{
    IObject* a = make();
    // A root has no parent frame for a local position, so this call leaves its place in the world
    // unchanged.
    a->setPosition(math::Vec3(1, 1, 1));
    expectNear(a->getAbsolutePosition(), math::Vec3(0, 0, 0));
    // The first argument holds flags to set, the second flags to clear.
    a->updateFlags(0, OFHasRootTransformation);
    EXPECT_TRUE(a->getFlags() & OFHasRootTransformation) << "a root keeps its own transformation";
}

TEST_F(ObjectTest, RootCacheFollowsReparenting)
{
    IObject* r1 = make();
    IObject* r2 = make(other);
    IObject* mid = make(other);
    IObject* leaf = make();
    r1->addChild(mid);
    mid->addChild(leaf);
    // Asking for the root before the move matters: an answer remembered from this call would still
    // be r1 afterwards, and leaf itself is not the object being moved.
    EXPECT_EQ(getRoot(leaf), r1);
    // mid still belongs to r1 here; adding it elsewhere also takes it out of the old parent's
    // list.
    r2->addChild(mid);
    EXPECT_EQ(getRoot(leaf), r2);
    EXPECT_EQ(r1->getFirstChild(), nullptr);
    EXPECT_EQ(getRoot(r1), r1);
}

TEST_F(ObjectTest, SiblingListsKeepOrderWhenTheMiddleLeaves)
{
    IObject* parent = make();
    IObject* c[3] = {make(other), make(other), make(other)};
    for (IObject* o : c)
        parent->addChild(o);
    // c[0] pointed at c[1], so the removal has to join c[0] to c[2] for the rest of the list to
    // stay reachable.
    parent->removeChild(c[1]);
    EXPECT_EQ(parent->getFirstChild(), c[0]);
    EXPECT_EQ(c[0]->getNextSibling(), c[2]);
    EXPECT_EQ(c[2]->getNextSibling(), nullptr);
    EXPECT_EQ(c[1]->getParent(), nullptr);
    IObject* stranger = make(other);
    parent->removeChild(stranger); // not a child: nothing happens
    EXPECT_EQ(parent->getFirstChild(), c[0]);
}

TEST_F(ObjectTest, DynamicParentReachesEveryDescendant)
{
    IObject* root = make();
    IObject* mid = make(other);
    IObject* leaf = make();
    root->addChild(mid);
    mid->addChild(leaf);
    root->updateFlags(OFIsDynamic, 0);
    EXPECT_TRUE(mid->getFlags() & OFHasDynamicParent);
    EXPECT_TRUE(leaf->getFlags() & OFHasDynamicParent);
    // With mid dynamic in its own right, clearing the flag it inherited must not be passed down,
    // because leaf still has a dynamic parent.
    mid->updateFlags(OFIsDynamic, 0);
    mid->updateFlags(0, OFHasDynamicParent);
    EXPECT_TRUE(leaf->getFlags() & OFHasDynamicParent) << "mid is dynamic itself";
    root->updateFlags(0, OFIsDynamic);
    EXPECT_FALSE(mid->getFlags() & OFHasDynamicParent);
}

TEST_F(ObjectTest, DisabledObjectsHaveNoRadiusAndStayDirty)
{
    IObject* a = make();
    a->updateFlags(OFIsDisabled, 0);
    // The zero is an answer for the disabled state and not a computed radius. Leaving the dirty
    // flag set makes the first query after enabling compute the real one.
    EXPECT_EQ(a->getBoundingRadius(), 0.0f);
    EXPECT_TRUE(a->getFlags() & OFVisualBoundingRadiusIsDirty);
    a->updateFlags(0, OFIsDisabled);
    // Called for its side effect, which is to clear the dirty flag.
    a->getBoundingRadius();
    EXPECT_FALSE(a->getFlags() & OFVisualBoundingRadiusIsDirty);
}

TEST_F(ObjectTest, DestroyWithoutQueueingLeavesTheObjectAttached)
{
    IObject* parent = make();
    IObject* child = make(other);
    parent->addChild(child);
    // With false the object is marked destroyed but not queued for removal, so the update below
    // leaves it attached and findable by id, and the raw pointer stays usable.
    child->destroy(false);
    EXPECT_TRUE(child->isObjectDestroyed());
    EXPECT_EQ(child->getParent(), parent);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(manager->getObjectById(child->getObjectId()), child);
}

TEST_F(ObjectTest, DestroyingARootTakesItsTreeAlong)
{
    game.gameMode = "gpm_coop";
    auto* root = new CountingObject(t);
    root->initialize();
    auto* child = new CountingObject(other);
    child->initialize();
    root->addChild(child);
    // The handle record outlives the object, so it can be asked after the update, when the raw
    // child pointer must no longer be used.
    ObjectHandlePtr childHandle(child->getHandle());
    root->setNotInAI(true); // destroys at once in this mode
    EXPECT_TRUE(child->isObjectDestroyed());
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(childHandle.get(), nullptr);
}

TEST_F(ObjectTest, SaveWritesCreateAndPositionOnly)
{
    IObject* a = make();
    a->setAbsolutePosition(math::Vec3(1, 2, 3));
    auto* saveable = static_cast<IConsoleSaveable*>(a->queryInterface(kIdConsoleSaveable));
    ASSERT_NE(saveable, nullptr);
    std::ostringstream text;
    EXPECT_TRUE(saveable->save(text));
    // An object without a name or a rotation writes just these two lines.
    EXPECT_EQ(text.str(), "Object.create part \nObject.absolutePosition 1/2/3\n");
    a->setName("gate");
    setObjectRotation(a, math::Vec3(10, 0, 0));
    std::ostringstream more;
    saveable->save(more);
    EXPECT_NE(more.str().find("Object.name gate\n"), std::string::npos);
    EXPECT_NE(more.str().find("Object.rotation 10/"), std::string::npos);

    // A name with blanks stays one argument; one with a line end would add a
    // command to the script, so the object is left out.
    a->setName("north gate");
    std::ostringstream quoted;
    saveable->save(quoted);
    EXPECT_NE(quoted.str().find("Object.name \"north gate\"\n"), std::string::npos);
    a->setName("gate\nObject.create evil");
    std::ostringstream refused;
    // Leaving an object out is not a failure: save still returns true and writes nothing at all,
    // not even the create line.
    EXPECT_TRUE(saveable->save(refused));
    EXPECT_EQ(refused.str(), "");
}

TEST_F(ObjectTest, RotationRoundTrips)
{
    IObject* parent = make();
    IObject* child = make(other);
    parent->addChild(child);
    // The parent is turned first, so the child's angles are set and read back under a frame that
    // is not aligned with the world.
    setObjectRotation(parent, math::Vec3(0, 45, 0));
    setObjectRotation(child, math::Vec3(10, 20, 30));
    expectNear(getObjectRotation(child), math::Vec3(10, 20, 30));
    expectNear(getObjectRotation(parent), math::Vec3(0, 45, 0));
}

TEST_F(ObjectTest, FindObjectOfClassStopsAtTheStopClass)
{
    TestTemplate* wanted = new TestTemplate("wanted", 100, 3);
    TestTemplate* stop = new TestTemplate("stop", 200, 4);
    IObject* root = make();
    IObject* s = make(stop);
    IObject* w = make(wanted);
    IObject* hidden = make(wanted);
    // The tree is root with children s (class 200) and w (class 100), in that order, and hidden
    // (class 100) below s.
    root->addChild(s);
    root->addChild(w);
    s->addChild(hidden);
    EXPECT_EQ(findObjectOfClass(root, 100, 200), nullptr) << "w follows a stop object in the same list";
    // Stop class 0 matches none of these objects. w is found before hidden although s comes first
    // in the list, so direct children are looked at before grandchildren.
    EXPECT_EQ(findObjectOfClass(root, 100, 0), w);
    w->updateFlags(OFIsDisabled, 0);
    EXPECT_EQ(findObjectOfClass(root, 100, 0), hidden);
    // The name search ignores case and, unlike the class search, still returns a disabled object.
    EXPECT_EQ(ObjectUtils::findObjectByTemplateName(root, "WANTED"), w);
    EXPECT_EQ(ObjectUtils::findChildOfTemplateClass(root, 200), s);
    std::vector<IObject*> found;
    ObjectUtils::collectObjectsWithFlags(root, OFIsActive, found);
    EXPECT_EQ(found, (std::vector<IObject*>{s, hidden})) << "disabled w skipped";
    int counter = 0;
    EXPECT_EQ(ObjectUtils::findByTemplateClassIndex(root, 1, 100, counter), nullptr);
    wanted->release();
    stop->release();
}

TEST_F(ObjectTest, ExtensionsAreHeldAndReplaced)
{
    struct Ext : core::RefCounted<core::IRefCounted> {
        void* queryInterface(int id) override { return id == 1 || id == 77 ? this : nullptr; }
    };
    IObject* a = make();
    auto* e1 = new Ext();
    auto* e2 = new Ext();
    a->setExtension(77, e1);
    // One reference is the test's own and one is the object's; replacing or removing the extension
    // gives back the object's.
    EXPECT_EQ(e1->getRefCount(), 2);
    EXPECT_EQ(a->getExtension(77, 77), e1);
    a->setExtension(77, e2);
    EXPECT_EQ(e1->getRefCount(), 1);
    // The first argument picks the registered extension, the second is the interface asked of it,
    // so interface 1 reaches e2 too.
    EXPECT_EQ(a->getExtension(77, 1), e2);
    a->setExtension(77, nullptr);
    EXPECT_EQ(e2->getRefCount(), 1);
    EXPECT_EQ(a->getExtension(77, 77), nullptr);
    a->setExtension(77, e2); // released with the object
    e1->release();
    e2->release();
}

// Every id of the fixed slots, ids that share a fixed id's slot remainder,
// and ids far from them: each answers what was registered under it, for its
// own interface and for another, and nothing once removed; an id never
// answers for a neighbour that shares its remainder.
TEST_F(ObjectTest, ExtensionsAnswerByIdWhateverSlotTheyUse)
{
    struct Ext : core::RefCounted<core::IRefCounted> {
        explicit Ext(int own) : own(own) {}
        // Answers interface 5 always, its own id only when asked to.
        void* queryInterface(int id) override { return id == 5 || id == own ? this : nullptr; }
        int own;
    };
    const int fixedIds[] = {kExtAICounterpart, kExtGeometry, kExtArmor,   kExtCollision, kExtPhysicsNode,
                            kExtResponse,      kExtNetworkable, kExtTeamChange, kExtWeapon1, kExtWeapon8,
                            kExtAbility,       kExtScript,  kExtRadio,     kExtWindAffector};
    std::vector<int> ids(std::begin(fixedIds), std::end(fixedIds));
    for (int id : fixedIds)
        ids.push_back(id + 73); // same remainder by the slot modulus
    ids.push_back(77);
    ids.push_back(static_cast<int>(0xEAA654FBu)); // negative as an int
    // The second pass registers extensions that do not answer to their own id, so a lookup by that
    // id has to return null even though the slot is filled.
    for (bool answersOwnId : {true, false}) {
        IObject* a = make();
        std::vector<Ext*> made;
        // Even indexes are registered, so ids[i] belongs to made[i / 2]. The 14 fixed ids are
        // followed by their 14 shifted twins, so indexes 0 and 14 share a remainder and are both
        // filled.
        for (std::size_t i = 0; i < ids.size(); i += 2) { // every other id registered
            made.push_back(new Ext(answersOwnId ? ids[i] : -1));
            a->setExtension(ids[i], made.back());
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Ext* expected = i % 2 == 0 ? made[i / 2] : nullptr;
            EXPECT_EQ(a->getExtension(ids[i], 5), expected) << ids[i];
            EXPECT_EQ(a->getExtension(ids[i], ids[i]), answersOwnId ? expected : nullptr) << ids[i];
            EXPECT_EQ(a->getExtension(ids[i], 6), nullptr) << ids[i];
        }
        // Removes indexes 0, 4, 8 and so on; those with i % 4 == 2 stay. Index 0 goes while its
        // twin at 14 remains, which shows that removing one id leaves the other in place.
        for (std::size_t i = 0; i < ids.size(); i += 4)
            a->setExtension(ids[i], nullptr);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Ext* expected = i % 4 == 2 ? made[i / 2] : nullptr;
            EXPECT_EQ(a->getExtension(ids[i], 5), expected) << ids[i];
        }
        for (Ext* e : made)
            e->release();
    }
}

} // namespace

namespace {

TEST_F(ObjectTest, AddingAnExistingChildOrAnAncestorChangesNothing)
{
    IObject* root = make();
    IObject* child = make(other);
    root->addChild(child);
    root->addChild(child);
    EXPECT_EQ(root->getFirstChild(), child);
    EXPECT_EQ(child->getNextSibling(), nullptr);
    // Accepting this would close a loop, and a walk up the parents would not end.
    child->addChild(root);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(child->getFirstChild(), nullptr);
}

} // namespace
