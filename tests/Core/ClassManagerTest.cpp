/*
 * Exercises the class manager through a fixture that builds a fresh manager for each test and a
 * small module class that feeds it class and singleton lists. Modules are registered, objects and
 * singletons are then requested by id, name or default, and each object's variant number shows
 * which create function ran. Ownership is checked through reference counts and a global count of
 * live widgets, which must be back at zero when the fixture tears down. The singleton variables
 * are globals shared by the tests, so each test that fills them leaves them null again.
 */
#include "Core/ClassManager.h"
#include "DiagnosticReports.h"
#include "Core/IModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace core;

// The first two are interface ids, the last two class ids. No class here answers kIdGadget, so it
// serves as the interface that gets refused.
constexpr int kIdWidget = 9100;
constexpr int kIdGadget = 9101;
constexpr int kClassWidget = 9200;
constexpr int kClassOtherWidget = 9201;

// Raised in the Widget constructor and lowered in its destructor, so a leaked or doubly released
// object shows up as a wrong count.
int g_liveWidgets = 0;

// A creatable test class answering the root and the widget interface.
class Widget : public RefCounted<IRefCounted> {
public:
    // The variant is 0 for a plain Widget and 1 for an OtherWidget, which lets a test tell the two
    // apart through a Widget pointer.
    explicit Widget(int variant = 0) : m_variant(variant) { ++g_liveWidgets; }
    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == kIdRefCounted)
            return static_cast<IRefCounted*>(this);
        // The result travels as void*, so callers must cast it back to exactly Widget*, the type
        // it had here. No reference is added.
        if (interfaceId == kIdWidget)
            return this;
        return nullptr;
    }
    int variant() const { return m_variant; }

protected:
    // Protected, so tests cannot delete a widget or put one on the stack; it has to go through
    // release().
    ~Widget() override { --g_liveWidgets; }

private:
    int m_variant;
};

// Inherits queryInterface, so it answers kIdWidget too and casting the result to Widget* stays
// valid.
class OtherWidget : public Widget {
public:
    OtherWidget() : Widget(1) {}
};

// Matches the create function slot of ClassInfo. The outer object is passed on unchanged;
// CreationFailures expects null when it is set.
void* createWidget(int interfaceId, IRefCounted* outer)
{
    return createInstance<Widget>(interfaceId, outer);
}

void* createOtherWidget(int interfaceId, IRefCounted* outer)
{
    return createInstance<OtherWidget>(interfaceId, outer);
}

// A module handing in whatever lists the test gives it.
class TestModule : public RefCounted<IModule> {
public:
    // Both lists are filled by makeModule before the module is handed to the manager.
    std::vector<ClassInfo> classes;
    std::vector<SingletonInfo> singletons;

    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == kIdRefCounted || interfaceId == kIdModule || interfaceId == kIdModuleServer)
            return static_cast<IRefCounted*>(this);
        return nullptr;
    }
    // Appends rather than assigns, so entries already in the caller's list survive.
    void registerClasses(std::vector<ClassInfo>& out) override { out.insert(out.end(), classes.begin(), classes.end()); }
    void registerSingletons(std::vector<SingletonInfo>& out) override
    {
        out.insert(out.end(), singletons.begin(), singletons.end());
    }
    bool init() override { return true; }
    bool deinit() override { return true; }
};

class ClassManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is global, so a leak in an earlier test must not carry over into this one.
        g_liveWidgets = 0;
        manager = new ClassManager();
    }
    void TearDown() override
    {
        // Null when the test has already released the manager itself. The manager goes before the
        // modules, and the widget count is read last, once everything that could own a widget has
        // let go.
        if (manager)
            manager->release();
        for (TestModule* module : modules)
            module->release();
        EXPECT_EQ(g_liveWidgets, 0);
    }

    // A module whose first reference the fixture holds and drops at the end.
    TestModule* makeModule(std::vector<ClassInfo> classes, std::vector<SingletonInfo> singletons = {})
    {
        // A new module starts with one reference, and that is the one TearDown releases. Tests
        // must not release it themselves.
        auto* module = new TestModule();
        module->classes = std::move(classes);
        module->singletons = std::move(singletons);
        modules.push_back(module);
        return module;
    }

    ClassManager* manager = nullptr;
    // One reference is held per entry, so a module created without makeModule must not be added
    // unless its reference is handed over.
    std::vector<TestModule*> modules;
};

const ClassInfo kWidgetClass{kClassWidget, "vosk.zum.test.Widget.Standard", &createWidget};
const ClassInfo kOtherWidgetClass{kClassOtherWidget, "vosk.zum.test.Widget.Other", &createOtherWidget};

TEST_F(ClassManagerTest, CreatesByIdByNameAndByDefaultClass)
{
    TestModule* module = makeModule({kWidgetClass, kOtherWidgetClass});
    manager->registerServer(module);

    auto* byId = static_cast<Widget*>(manager->createObject(kClassOtherWidget, kIdWidget));
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->variant(), 1);
    // The caller receives the only reference, so the release() below destroys the object.
    EXPECT_EQ(byId->getRefCount(), 1);
    byId->release();

    // The name is registered in mixed case; lookup by name ignores case.
    auto* byName = static_cast<Widget*>(manager->createObjectByName("VOSK.ZUM.TEST.WIDGET.STANDARD", kIdWidget));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->variant(), 0);
    byName->release();

    // Registering classes that answer an interface does not make any of them its default. Once
    // defaults are set, the later call wins.
    EXPECT_EQ(manager->createDefaultObject(kIdWidget), nullptr);
    manager->setDefaultClass(kIdWidget, kClassWidget);
    manager->setDefaultClass(kIdWidget, kClassOtherWidget);
    int classId = 0;
    ASSERT_TRUE(manager->getDefaultClass(kIdWidget, classId));
    EXPECT_EQ(classId, kClassOtherWidget);
    auto* byDefault = static_cast<Widget*>(manager->createDefaultObject(kIdWidget));
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->variant(), 1);
    byDefault->release();
    EXPECT_FALSE(manager->getDefaultClass(kIdGadget, classId));

    // The return value is the module's remaining reference count: the manager's reference is gone
    // and the fixture's is left.
    EXPECT_EQ(manager->unregisterServer(module), 1);
}

TEST_F(ClassManagerTest, CreationFailures)
{
    TestModule* module = makeModule({kWidgetClass});
    manager->registerServer(module);
    // Unknown class id or name.
    EXPECT_EQ(manager->createObject(4242, kIdWidget), nullptr);
    EXPECT_EQ(manager->createObjectByName("vosk.zum.Nothing", kIdWidget), nullptr);
    // A refused interface destroys the new object.
    EXPECT_EQ(manager->createObject(kClassWidget, kIdGadget), nullptr);
    // Null alone would not prove that the temporary widget was destroyed; the count does.
    EXPECT_EQ(g_liveWidgets, 0);
    // No aggregation.
    Widget* outer = static_cast<Widget*>(manager->createObject(kClassWidget, kIdWidget));
    EXPECT_EQ(manager->createObject(kClassWidget, kIdWidget, outer), nullptr);
    // Only outer is alive, so the refused call left no second widget behind.
    EXPECT_EQ(g_liveWidgets, 1);
    outer->release();
    manager->unregisterServer(module);
}

TEST_F(ClassManagerTest, DuplicateClassIdsFindTheFirstRegistration)
{
    qvtest::expectDiagnostic("Duplicate registration of class id 9200. Already used by:vosk.zum.test.Widget.Standard tried to set new name:vosk.zum.test.Widget.Copy");
    TestModule* first = makeModule({kWidgetClass});
    // Same id as the first module's class but a different create function, so variant 0 or 1
    // reveals which registration was used.
    TestModule* second = makeModule({{kClassWidget, "vosk.zum.test.Widget.Copy", &createOtherWidget}});
    manager->registerServer(first);
    manager->registerServer(second);

    std::string name;
    ASSERT_TRUE(manager->getClassName(kClassWidget, name));
    EXPECT_EQ(name, "vosk.zum.test.Widget.Standard");
    auto* widget = static_cast<Widget*>(manager->createObject(kClassWidget, kIdWidget));
    EXPECT_EQ(widget->variant(), 0);
    widget->release();
    int classId = 0;
    // The second entry is kept despite the clash: its name still resolves, and to the shared id
    // 9200.
    EXPECT_TRUE(manager->getClassId("vosk.zum.test.widget.copy", classId));
    EXPECT_EQ(classId, kClassWidget);
    EXPECT_FALSE(manager->getClassName(1, name));
    EXPECT_FALSE(manager->getClassId("absent", classId));

    std::vector<std::string> found;
    // Matches a fragment inside the name and returns the hits in registration order.
    manager->findClasses("Widget.", found);
    EXPECT_EQ(found, (std::vector<std::string>{"vosk.zum.test.Widget.Standard", "vosk.zum.test.Widget.Copy"}));
    found.clear();
    manager->findClasses("widget", found); // case-sensitive
    EXPECT_TRUE(found.empty());

    // Removing the first entry uncovers the second, which now answers for the same id.
    manager->unregisterServer(first);
    ASSERT_TRUE(manager->getClassName(kClassWidget, name));
    EXPECT_EQ(name, "vosk.zum.test.Widget.Copy");
    manager->unregisterServer(second);
    EXPECT_FALSE(manager->getClassName(kClassWidget, name));
}

// The two names differ only in case and the ids differ. Dropping the second module must not take
// the first module's class with it.
TEST_F(ClassManagerTest, UnregisterRemovesClassesOnlyOnExactCaseMatch)
{
    qvtest::expectDiagnostic("Duplicate registration of class name \"VOSK.ZUM.TEST.WIDGET.STANDARD\" exists already as:vosk.zum.test.Widget.Standard");
    TestModule* module = makeModule({kWidgetClass});
    TestModule* shouty = makeModule({{kClassOtherWidget, "VOSK.ZUM.TEST.WIDGET.STANDARD", &createOtherWidget}});
    manager->registerServer(module);
    manager->registerServer(shouty);
    manager->unregisterServer(shouty);
    std::string name;
    EXPECT_TRUE(manager->getClassName(kClassWidget, name));
    EXPECT_FALSE(manager->getClassName(kClassOtherWidget, name));
    manager->unregisterServer(module);
}

TEST_F(ClassManagerTest, ModulesAreReferencedWhileRegistered)
{
    // The four texts are not listed in the order in which the calls below provoke them.
    qvtest::expectDiagnostic("(server) Cannot register NULL server");
    qvtest::expectDiagnostic("(!found) Cannot register server because it is already in server list");
    qvtest::expectDiagnostic("(server) Cannot unregister NULL server");
    qvtest::expectDiagnostic("(found) Cannot unregister server because it is not in server list");
    auto* module = new TestModule();
    module->addRef(); // keep it alive to look at after unregistering
    manager->registerServer(module);
    // One reference from new, one from addRef and one taken by the manager make 3.
    EXPECT_EQ(module->getRefCount(), 3);
    // A second registration and a null module change nothing.
    manager->registerServer(module);
    manager->registerServer(nullptr);
    EXPECT_EQ(module->getRefCount(), 3);
    EXPECT_EQ(manager->unregisterServer(module), 2);
    // Not registered any more: nothing is released.
    EXPECT_EQ(manager->unregisterServer(module), 0);
    EXPECT_EQ(manager->unregisterServer(nullptr), 0);
    // This module is not in the fixture's list, so the test drops both remaining references
    // itself, 2 to 1 and then to none.
    EXPECT_EQ(module->release(), 1);
    module->release();
}

// Singleton variables, as modules publish them.
Widget* g_immediate = nullptr;
Widget* g_late = nullptr;
Widget* g_external = nullptr;

// The manager reads and writes the object through the address of the variable, so the variable
// must outlive the registration. The default class suits most tests; others pass their own id.
SingletonInfo singleton(const char* name, Widget** variable, int flags, int classId = kClassWidget)
{
    return SingletonInfo{name, reinterpret_cast<void**>(variable), kIdWidget, classId, flags};
}

TEST_F(ClassManagerTest, SingletonLifecycle)
{
    qvtest::expectDiagnostic("(*(iter->second.pptr)) Singleton Late is NULL. Not created yet?");
    // Created without the manager, so this reference belongs to the test and is released at its
    // end.
    Widget* external = static_cast<Widget*>(createWidget(kIdWidget, nullptr));
    g_external = external;
    TestModule* module = makeModule({kWidgetClass, kOtherWidgetClass},
                                    {singleton("Immediate", &g_immediate, SRFImmediateCreation),
                                     singleton("Late", &g_late, SRFLateCreation),
                                     singleton("External", &g_external, SRFExternal)});
    // Immediate singletons are created during this call, from a class the same module supplies.
    manager->registerServer(module);

    ASSERT_NE(g_immediate, nullptr);
    EXPECT_EQ(manager->getSingleton("Immediate"), g_immediate);
    EXPECT_EQ(manager->getSingletonInterface("Immediate", kIdWidget), g_immediate);
    EXPECT_EQ(manager->getSingletonInterface("Immediate", kIdGadget), nullptr);
    EXPECT_EQ(g_late, nullptr);
    EXPECT_EQ(manager->getSingleton("Late"), nullptr);
    EXPECT_EQ(manager->getSingleton("External"), external);
    EXPECT_EQ(manager->getSingletonInterface("External", kIdWidget), external);
    EXPECT_EQ(manager->getSingleton("Unknown"), nullptr);
    EXPECT_EQ(manager->getSingleton("immediate"), nullptr); // names are case-sensitive

    // Before late creation a class change is only recorded.
    EXPECT_TRUE(manager->setSingletonClass("Late", kClassOtherWidget));
    EXPECT_EQ(g_late, nullptr);
    EXPECT_FALSE(manager->setSingletonClass("Unknown", kClassWidget));

    manager->createLateSingletons();
    ASSERT_NE(g_late, nullptr);
    EXPECT_EQ(g_late->variant(), 1);
    // The three are the external widget, the immediate one and the late one.
    EXPECT_EQ(g_liveWidgets, 3);

    // After it, the old object is released and one of the new class stored.
    EXPECT_TRUE(manager->setSingletonClass("Late", kClassWidget));
    ASSERT_NE(g_late, nullptr);
    EXPECT_EQ(g_late->variant(), 0);
    // Still 3: the replacement was created and the old object destroyed, with no leak.
    EXPECT_EQ(g_liveWidgets, 3);

    // Removing the module also removes its singletons; owned objects are released and their
    // variables set to null.
    manager->unregisterServer(module);
    EXPECT_EQ(g_immediate, nullptr);
    EXPECT_EQ(g_late, nullptr);
    // The external object belongs to its owner.
    EXPECT_EQ(g_external, external);
    EXPECT_EQ(g_liveWidgets, 1);
    EXPECT_EQ(manager->getSingleton("External"), nullptr);
    external->release();
    g_external = nullptr;
}

TEST_F(ClassManagerTest, DestructionReleasesOwnedSingletonsOnly)
{
    qvtest::expectDiagnostic("1 Server(s) not released, please run DEBUG build and check result again to find out location!");
    Widget* external = static_cast<Widget*>(createWidget(kIdWidget, nullptr));
    g_external = external;
    TestModule* module = makeModule({kWidgetClass});
    manager->registerServer(module);
    manager->registerSingleton(singleton("Immediate", &g_immediate, SRFImmediateCreation));
    manager->registerSingleton(singleton("External", &g_external, SRFExternal));
    ASSERT_NE(g_immediate, nullptr);
    manager->release(); // the module stays registered: not released
    // Keeps TearDown from releasing the manager a second time.
    manager = nullptr;
    EXPECT_EQ(g_immediate, nullptr);
    EXPECT_EQ(g_external, external);
    EXPECT_EQ(g_liveWidgets, 1);
    // The fixture's reference plus the one the manager took at registration and did not give back.
    EXPECT_EQ(module->getRefCount(), 2);
    module->release(); // the reference the manager kept
    external->release();
    g_external = nullptr;
}

TEST_F(ClassManagerTest, SingletonOfUnknownClassStaysNull)
{
    qvtest::expectDiagnostic("(*(iter->second.pptr)) Singleton Orphan is NULL. Not created yet?");
    // No class 777 is registered, so creation yields nothing, yet the entry stays; looking it up
    // then reports the null variable.
    manager->registerSingleton(singleton("Orphan", &g_immediate, SRFImmediateCreation, 777));
    EXPECT_EQ(g_immediate, nullptr);
    EXPECT_EQ(manager->getSingleton("Orphan"), nullptr);
    manager->unregisterSingleton("Orphan");
    manager->unregisterSingleton("Orphan"); // absent: nothing happens
}

TEST_F(ClassManagerTest, SecondSingletonRegistrationReplacesTheFirst)
{
    qvtest::expectDiagnostic("(m_singletonMap.find(reginfo.name) == m_singletonMap.end()) Singleton: Twice already registered.");
    TestModule* module = makeModule({kWidgetClass, kOtherWidgetClass});
    manager->registerServer(module);
    manager->registerSingleton(singleton("Twice", &g_immediate, SRFImmediateCreation, kClassWidget));
    // Both registrations share one variable, so variant 1 and a live count of 1 together show that
    // the first object was replaced, not leaked.
    manager->registerSingleton(singleton("Twice", &g_immediate, SRFImmediateCreation, kClassOtherWidget));
    ASSERT_NE(g_immediate, nullptr);
    EXPECT_EQ(g_immediate->variant(), 1);
    EXPECT_EQ(g_liveWidgets, 1); // the first object went with its entry
    manager->unregisterSingleton("Twice");
    EXPECT_EQ(g_immediate, nullptr);
    manager->unregisterServer(module);
}

// Unlike the singletons above, a repeated name is refused here and the stored pointer stays. These
// are plain addresses, with no creation or reference counting.
TEST_F(ClassManagerTest, SimpleSingletonsKeepTheFirstRegistration)
{
    int first = 1;
    int second = 2;
    EXPECT_TRUE(manager->registerSimpleSingleton("AI", &first));
    EXPECT_FALSE(manager->registerSimpleSingleton("AI", &second));
    EXPECT_EQ(manager->getSimpleSingleton("AI"), &first);
    EXPECT_EQ(manager->getSimpleSingleton("Absent"), nullptr);
    EXPECT_EQ(manager->getSimpleSingleton("ai"), nullptr);
    manager->unregisterSimpleSingleton("AI");
    manager->unregisterSimpleSingleton("AI");
    EXPECT_EQ(manager->getSimpleSingleton("AI"), nullptr);
    // Unregistering frees the name, so a different pointer can now take it.
    EXPECT_TRUE(manager->registerSimpleSingleton("AI", &second));
    EXPECT_EQ(manager->getSimpleSingleton("AI"), &second);
}

TEST_F(ClassManagerTest, ListSingletonsInNameOrder)
{
    const std::string headings = "\nSimple Singletons:\n------------------\n"
                                 "\nNormal Singletons:\n------------------\n";
    // Both headings are printed even when there is nothing to list.
    EXPECT_EQ(manager->listSingletons(), headings);

    int value = 0;
    manager->registerSimpleSingleton("b", &value);
    manager->registerSimpleSingleton("a", &value);
    // External entries need no class, and names are listed although both variables are null. Each
    // group is registered in reverse order to show the sorting.
    manager->registerSingleton(singleton("Zed", &g_external, SRFExternal));
    manager->registerSingleton(singleton("Alpha", &g_late, SRFExternal));
    EXPECT_EQ(manager->listSingletons(), "\nSimple Singletons:\n------------------\na\nb\n"
                                         "\nNormal Singletons:\n------------------\nAlpha\nZed\n");
}

TEST_F(ClassManagerTest, AnswersItsInterfaces)
{
    EXPECT_EQ(manager->queryInterface(kIdClassManager), manager);
    EXPECT_NE(manager->queryInterface(kIdRefCounted), nullptr);
    EXPECT_EQ(manager->queryInterface(kIdWidget), nullptr);
    // Still 1 after two successful queries: queryInterface hands out pointers without adding a
    // reference.
    EXPECT_EQ(manager->getRefCount(), 1);
}

} // namespace
