/*
 * Checks how templates get their ids and names, which one is active, and when they are freed, with
 * a small class module made for the tests. A kind name leads the template manager to a class id,
 * and the class manager holds the factory for that id, which makes a KindTemplate; its
 * createObject in turn makes objects for the object manager. The managers reach each other through
 * globals, so the fixture sets these before a test creates its first template. Templates are
 * counted by reference: one that its manager has deleted stays valid while an object still uses
 * it.
 */
#include "WorldTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/IModule.h"
#include "IO/File/MemStream.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/ObjectUtils.h"

using namespace world;

namespace {

constexpr int kKindPlain = 38014;
constexpr int kKindHigh = 38555;
constexpr int kComponentFamily = 50420;

// A template kind that makes counting objects.
class KindTemplate : public core::RefCounted<ObjectTemplate> {
public:
    // The flag sends the ids of this kind to the high range, apart from those of the plain kind.
    explicit KindTemplate(int classId) : m_classId(classId)
    {
        if (classId == kKindHigh)
            updateFlags(TFHighIdRange, 0);
    }
    int getClassId() override { return m_classId; }
    IObjectTemplate* castToClass(int classId) override
    {
        // The own id is answered first and the rest goes to the base class, so a cast to the
        // general template class works as well.
        return classId == m_classId ? this : ObjectTemplate::castToClass(classId);
    }
    IObject* createObject() override { return new worldtest::CountingObject(this); }

protected:
    ~KindTemplate() override = default;

private:
    int m_classId;
};

// The class id is a template argument because the factory's parameters do not carry it; each id
// thus gets a function of its own. Creation as part of an outer object is refused with null.
template <int ClassId>
void* createKind(int interfaceId, core::IRefCounted* outer)
{
    return outer ? nullptr : core::queryNewObject(new KindTemplate(ClassId), interfaceId);
}

// A template component of family 50420, classes "AmmoA" and "AmmoB".
template <int ClassId>
class TestComponent : public core::RefCounted<ITemplateComponent> {
public:
    void* queryInterface(int id) override
    {
        // The cast matters: the caller gets a void pointer and can only turn it back into the
        // exact type that went in.
        return id == 1 || id == kIdTemplateComponent ? static_cast<ITemplateComponent*>(this) : nullptr;
    }
    int getClassId() override { return ClassId; }
    // Both component classes answer the same family, which makes them rivals for one slot in a
    // template.
    int getFamilyId() override { return kComponentFamily; }
    core::IRefCounted* createRuntimeComponent() override { return nullptr; }
    void attachToObject(IObject*) override {}
    void detachFromObject(IObject*) override {}
    void setOwnerTemplate(IObjectTemplate*) override {}
    ITemplateComponent* castToClass(int classId) override { return classId == ClassId ? this : nullptr; }
};

template <int ClassId>
void* createComponent(int interfaceId, core::IRefCounted* outer)
{
    return outer ? nullptr : core::queryNewObject(new TestComponent<ClassId>(), interfaceId);
}

class KindModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override { return id == 1 || id == core::kIdModule ? this : nullptr; }
    // SetUp registers short names for the two template kinds. The components get no such call; the
    // tests ask for them by the last part of the names given here.
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({kKindPlain, "vosk.zum.world.ObjectTemplate.SimpleObject", &createKind<kKindPlain>});
        classes.push_back({kKindHigh, "vosk.zum.world.ObjectTemplate.HighKind", &createKind<kKindHigh>});
        classes.push_back({38112, "vosk.zum.world.TemplateComponent.AmmoA", &createComponent<38112>});
        classes.push_back({38125, "vosk.zum.world.TemplateComponent.AmmoB", &createComponent<38125>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

// Builds the class, event and template managers on top of the world fixture and takes them down in
// nearly the reverse order.
class ObjectTemplateTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        classes = new core::ClassManager();
        // The class manager and its module have to be in place before a test creates a template,
        // because the factories come from there.
        core::g_classManager = classes;
        module = new KindModule();
        classes->registerServer(module);
        events = new core::EventManager();
        savedEvents = core::g_eventManager;
        // The event manager is swapped in before the template manager is constructed, so that both
        // use the same one when the post-load test sends its event. The old pointer is kept for
        // TearDown.
        core::g_eventManager = events;
        templates = new ObjectTemplateManager();
        g_objectTemplateManager = templates;
        templates->registerTemplateType(kKindPlain, "SimpleObject");
        templates->registerTemplateType(kKindHigh, "HighKind");
    }
    void TearDown() override
    {
        // Objects go first, while the templates that made them are still there.
        manager->shutdown();
        templates->release();
        core::g_eventManager = savedEvents;
        events->release();
        // The module leaves the class manager before the fixture drops its own reference to it.
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = nullptr;
        WorldFixture::TearDown();
    }

    core::ClassManager* classes = nullptr;
    KindModule* module = nullptr;
    core::EventManager* events = nullptr;
    core::EventManager* savedEvents = nullptr;
    ObjectTemplateManager* templates = nullptr;
};

TEST_F(ObjectTemplateTest, IdsInCreationOrderAndTheHighRange)
{
    IObjectTemplate* a = templates->createTemplate("SimpleObject", "crate");
    // Kind names are matched without regard to case.
    IObjectTemplate* b = templates->createTemplate("simpleobject", "barrel");
    IObjectTemplate* h = templates->createTemplate("HighKind", "special");
    ASSERT_TRUE(a && b && h);
    EXPECT_EQ(a->getTemplateId(), 0);
    EXPECT_EQ(b->getTemplateId(), 1);
    // The high range starts at 2 to the power of 24 and counts on its own: the next plain template
    // after this one gets id 2, not 3.
    EXPECT_EQ(h->getTemplateId(), 16777216);
    EXPECT_EQ(templates->findTemplateById(1), b);
    EXPECT_EQ(templates->getActiveTemplate(), h);
    EXPECT_EQ(templates->createTemplate("SimpleObject", "CRATE"), a) << "an existing name is returned";
    // Asking for an existing name also makes that template active, and a failed creation clears
    // the active one.
    EXPECT_EQ(templates->getActiveTemplate(), a);
    EXPECT_EQ(templates->createTemplate("NoSuchKind", "x"), nullptr);
    EXPECT_EQ(templates->getActiveTemplate(), nullptr);

    // Each level's templates are numbered from where marking began, as a
    // client that loaded only that level numbers them; an id a template
    // still holds is never given again.
    templates->setMarkNewTemplates();
    templates->createTemplate("SimpleObject", "levelThing");
    templates->createTemplate("SimpleObject", "levelOther");
    // With true, only marked templates are deleted. levelThing and levelOther held ids 2 and 3,
    // and the numbering falls back to 2, where marking began.
    templates->deleteTemplates(true);
    EXPECT_EQ(templates->findTemplate("levelThing"), nullptr);
    EXPECT_EQ(templates->findTemplateById(3), nullptr);
    EXPECT_EQ(templates->createTemplate("SimpleObject", "next")->getTemplateId(), 2);
    IObjectTemplate* kept = templates->createTemplate("SimpleObject", "kept");
    ASSERT_EQ(kept->getTemplateId(), 3);
    // Marking is still on, so kept was marked when it was made. Clearing the flag by hand lets it
    // survive the next deletion, while next, with id 2, goes.
    kept->updateFlags(0, TFMarkedForDeletion);
    templates->setMarkNewTemplates();
    templates->deleteTemplates(true);
    EXPECT_EQ(templates->findTemplateById(2), nullptr);
    EXPECT_EQ(templates->findTemplateById(3), kept);
    // Id 2 is free again, yet the new template gets 4: marking was begun anew when 2 and 3 were
    // both taken.
    EXPECT_EQ(templates->createTemplate("SimpleObject", "again")->getTemplateId(), 4);
    EXPECT_EQ(templates->findTemplateById(0), a) << "the common templates keep theirs";
    // With false everything goes, marked or not, and the plain numbering starts again at 0. The
    // high range does not start again: 16777216 was special's, so special2 gets the number after
    // it.
    templates->deleteTemplates(false);
    EXPECT_EQ(templates->findTemplateById(0), nullptr);
    EXPECT_TRUE(templates->getTemplates().empty());
    EXPECT_EQ(templates->createTemplate("SimpleObject", "fresh")->getTemplateId(), 0);
    EXPECT_EQ(templates->createTemplate("HighKind", "special2")->getTemplateId(), 16777217);
}

TEST_F(ObjectTemplateTest, KindsMapOneNameToTheLastClass)
{
    // The name differs from the registered one only in case, so it replaces that entry. The old
    // class id then has no name left, and the list still holds two kinds, not three.
    templates->registerTemplateType(50000, "simpleobject");
    EXPECT_EQ(templates->getClassIdByTypeName("SIMPLEOBJECT"), 50000);
    EXPECT_EQ(templates->getTemplateTypeName(kKindPlain), "UnknownTemplateClass");
    std::vector<std::pair<int, std::string>> kinds;
    templates->listTemplateClasses(kinds);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].first, kKindHigh);
    EXPECT_EQ(kinds[1].first, 50000);
}

TEST_F(ObjectTemplateTest, PostLoadKeepsOnlyUsedTemplates)
{
    IObjectTemplate* used = templates->createTemplate("SimpleObject", "used");
    templates->createTemplate("SimpleObject", "unused");
    // Creating an object is what marks a template as used. The event below deletes the ones
    // without that mark.
    manager->createObject(used, 0, nullptr);
    // The template about to be deleted is the active one, so the null expected after the event
    // shows that no pointer to it stays behind.
    EXPECT_EQ(templates->getActiveTemplate()->getName(), "unused");
    events->sendEvent(core::kEventCategoryCore, core::ECCoreCEPostLoad, nullptr);
    EXPECT_EQ(templates->findTemplate("unused"), nullptr);
    EXPECT_EQ(templates->findTemplate("used"), used);
    EXPECT_EQ(templates->getActiveTemplate(), nullptr);
    EXPECT_EQ(templates->getTemplates().size(), 1u);
}

TEST_F(ObjectTemplateTest, AliasesFindTheTemplateAndDieWithIt)
{
    IObjectTemplate* a = templates->createTemplate("SimpleObject", "A");
    EXPECT_TRUE(templates->addTemplateAlias("A", "B"));
    // Differs from the first alias only in case, so it is the same name to the manager.
    EXPECT_FALSE(templates->addTemplateAlias("A", "b")) << "the alias is taken";
    EXPECT_FALSE(templates->addTemplateAlias("missing", "C"));
    EXPECT_FALSE(templates->addTemplateAlias("", "D"));
    EXPECT_EQ(templates->findTemplate("b"), a);
    EXPECT_EQ(templates->findTemplate("a"), a);
    EXPECT_EQ(a->getName(), "A");
    EXPECT_EQ(templates->findTemplate(""), nullptr);
    // Deleting by the real name removes the alias and the id entry too; an entry left in either
    // would lead to a freed template.
    templates->deleteTemplate("A");
    EXPECT_EQ(templates->findTemplate("B"), nullptr) << "no deleted template through an alias";
    EXPECT_EQ(templates->findTemplateById(0), nullptr);
}

// Scripts name templates without end: the number of names (aliases
// included) and their total length are bounded; a refused template is not
// made and leaves no active template; deleting templates gives the room
// back.
TEST_F(ObjectTemplateTest, ScriptNamedTemplatesAreBounded)
{
    // At most 100 characters and three names. one, two and the alias uno use up the three places
    // with nine characters.
    templates->setNameLimitsForTests(100, 3);
    ASSERT_NE(templates->createTemplate("SimpleObject", "one"), nullptr);
    ASSERT_NE(templates->createTemplate("SimpleObject", "two"), nullptr);
    EXPECT_TRUE(templates->addTemplateAlias("one", "uno"));
    const struct {
        const char* what;
        bool made;
    } rows[] = {{"three", false}, {"two", true}};
    // three would be a fourth name and is refused. two exists already and needs no new place, so
    // it is returned and becomes active even with the limit reached.
    for (const auto& row : rows) {
        EXPECT_EQ(templates->createTemplate("SimpleObject", row.what) != nullptr, row.made) << row.what;
        EXPECT_EQ(templates->getActiveTemplate() != nullptr, row.made) << row.what;
    }
    EXPECT_FALSE(templates->addTemplateAlias("two", "dos"));
    // The alias takes a place among the names but is no template, hence two and not three.
    EXPECT_EQ(templates->getTemplates().size(), 2u);
    templates->deleteTemplate("one"); // its alias goes too
    // Deleting one gave back two places, its own and that of uno. With two and three there, a
    // place is still free, so the name of 120 characters that follows is refused for its length,
    // not for the count.
    EXPECT_NE(templates->createTemplate("SimpleObject", "three"), nullptr);
    // A name past the total is refused.
    EXPECT_EQ(templates->createTemplate("SimpleObject", std::string(120, 'n')), nullptr);
    templates->deleteTemplates(false);
    EXPECT_NE(templates->createTemplate("SimpleObject", std::string(90, 'n')), nullptr);
}

TEST_F(ObjectTemplateTest, ActiveTemplateHelpersCastAndFindComponents)
{
    IObjectTemplate* t = templates->createTemplate("SimpleObject", "gun");
    // The helper casts the active template to the class asked for and gives null when the cast
    // fails, as it does for the high kind.
    EXPECT_EQ(getActiveTemplate(kKindPlain), t);
    EXPECT_EQ(getActiveTemplate(kClassIdObjectTemplate), t);
    EXPECT_EQ(getActiveTemplate(kKindHigh), nullptr);
    EXPECT_EQ(getActiveTemplateComponent(kComponentFamily), nullptr);
    // createComponent is called through the concrete class, and every template made here derives
    // from it, so the cast holds.
    auto* base = static_cast<ObjectTemplate*>(t);
    base->createComponent("AmmoA");
    base->createComponent("AmmoB");
    EXPECT_EQ(t->getComponents().size(), 1u) << "one component per family, the second wins";
    EXPECT_EQ(t->getComponent(kComponentFamily)->getClassId(), 38125);
    // The class must match as well as the family: AmmoA's id finds nothing, since AmmoB has taken
    // its slot.
    EXPECT_EQ(getActiveTemplateComponentOfClass(kComponentFamily, 38125), t->getComponent(kComponentFamily));
    EXPECT_EQ(getActiveTemplateComponentOfClass(kComponentFamily, 38112), nullptr);
    EXPECT_EQ(t->getComponentByClassId(38101), nullptr);
    // An unknown name must leave the component in place; the family still holds AmmoB when the
    // next call removes it.
    base->createComponent("NoSuchComponent");
    base->deleteComponent("AmmoA"); // another member of the family removes it
    EXPECT_EQ(t->getComponent(kComponentFamily), nullptr);
    templates->setActiveTemplate(nullptr);
    EXPECT_EQ(getActiveTemplate(kKindPlain), nullptr);
}

TEST_F(ObjectTemplateTest, DeletedTemplateLeavesItsObjectsValidUntilTheyGo)
{
    IObjectTemplate* t = templates->createTemplate("SimpleObject", "jeep");
    IObject* live = manager->createObject(t, 0, nullptr);
    IObject* parked = manager->createObject(t, 0, nullptr);
    ObjectHandlePtr parkedHandle(parked->getHandle());
    manager->deleteObject(parked);
    // deleteObject takes effect at the next update, which parks the object in the cache instead of
    // freeing it. That is why the pointer can still be read below.
    manager->update(0.1f, 0, 3);
    ASSERT_TRUE(parked->getFlags() & OFIsLocatedInObjectCache);
    // Taken while the object is parked, this handle is the way to see it go. The plain pointer
    // must not be used once the cache has let go.
    ObjectHandlePtr parkedAgain(parked->getHandle());
    templates->deleteTemplate(t);
    // The manager has given the template up, but the live object still keeps it valid, name
    // included.
    EXPECT_EQ(live->getTemplate()->getName(), "jeep");
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(parkedAgain.get(), nullptr) << "the cache let go of the template's objects";
    manager->deleteObject(live);
    manager->update(0.1f, 0, 3);
    manager->shutdown();
    EXPECT_TRUE(manager->getRegisteredObjects().empty());
}

TEST_F(ObjectTemplateTest, DeletedTemplateNeverBecomesActiveAgain)
{
    IObjectTemplate* t = templates->createTemplate("SimpleObject", "jeep");
    templates->addTemplateAlias("jeep", "car");
    IObject* live = manager->createObject(t, 0, nullptr);
    templates->deleteTemplate(t);
    EXPECT_EQ(templates->findTemplate("car"), nullptr);
    // Selecting the object again must not hand the console a template that
    // the object's release frees.
    templates->setActiveTemplate(live->getTemplate());
    // Refused because the manager no longer owns the template, though the pointer itself is still
    // valid.
    EXPECT_EQ(templates->getActiveTemplate(), nullptr);
    templates->deleteTemplate(live->getTemplate()); // not the manager's any more: nothing released
    EXPECT_EQ(live->getTemplate()->getName(), "jeep");
    // Creation makes tank active, so the null after the next call shows that passing a deleted
    // template clears the active one.
    IObjectTemplate* other = templates->createTemplate("SimpleObject", "tank");
    templates->setActiveTemplate(live->getTemplate());
    EXPECT_EQ(templates->getActiveTemplate(), nullptr) << "the active template is cleared, not kept";
    templates->setActiveTemplate(other);
    EXPECT_EQ(templates->getActiveTemplate(), other);
    // Removing the last object lets the old template go as well; the active template must not be
    // touched by that.
    manager->deleteObject(live);
    manager->update(0.1f, 0, 3);
    EXPECT_EQ(templates->getActiveTemplate(), other);
}

TEST_F(ObjectTemplateTest, PreCacheMakesAndFreesOneObjectOfUnusedTemplates)
{
    auto* t = static_cast<KindTemplate*>(templates->createTemplate("SimpleObject", "rock"));
    t->updateFlags(TFPreCacheObject, 0);
    // The flag checked next shows that an object was made from the template, and the empty
    // registry that it was freed again and not left in the cache.
    templates->preCacheTemplates();
    EXPECT_TRUE(t->getFlags() & TFTemplateHasBeenUsed);
    EXPECT_TRUE(manager->getRegisteredObjects().empty());
}

TEST_F(ObjectTemplateTest, FlagsWordAndBinaryForm)
{
    IObjectTemplate* t = templates->createTemplate("SimpleObject", "box");
    const std::uint32_t before = t->getFlags();
    t->updateFlags(0x4, 0);
    t->updateFlags(0, 0x4);
    EXPECT_EQ(t->getFlags(), before);
    // When a bit is both set and cleared in one call, clearing wins.
    t->updateFlags(0x30, 0x30);
    EXPECT_EQ(t->getFlags() & 0x30, 0u);

    auto* stream = new io::MemStream();
    t->updateFlags(0x800, 0);
    ASSERT_TRUE(t->write(*stream));
    // With an empty networkable info a record is 8 bytes: a four-byte length of 0 and the
    // four-byte flags word.
    EXPECT_EQ(stream->getSize(), 8u);
    t->setNetworkableInfo("JeepInfo");
    // The second record follows the first in the stream, so the two reads below must each take
    // exactly one record to stay in step.
    t->write(*stream);
    stream->seek(io::SeekSet, 0);
    IObjectTemplate* copy = templates->createTemplate("SimpleObject", "copy");
    EXPECT_TRUE(copy->read(*stream));
    EXPECT_EQ(copy->getNetworkableInfo(), "");
    EXPECT_EQ(copy->getFlags(), before | 0x800);
    EXPECT_TRUE(copy->read(*stream));
    EXPECT_EQ(copy->getNetworkableInfo(), "JeepInfo");

    // A length past the end is refused and allocates nothing.
    stream->clear();
    // The first four bytes are a little-endian length of 0x7fffffff, or 2147483647, with just two
    // bytes behind it.
    const unsigned char bad[] = {0xff, 0xff, 0xff, 0x7f, 'a', 'b'};
    stream->write(bad, sizeof bad);
    stream->seek(io::SeekSet, 0);
    EXPECT_FALSE(copy->read(*stream));
    // The failed read does not keep the old value: JeepInfo from the read before is gone.
    EXPECT_EQ(copy->getNetworkableInfo(), "");
    stream->release();
}

} // namespace
