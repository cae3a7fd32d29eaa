// Destroyable objects and window bundles: which windows a mask breaks, hits
// on intact and broken windows, the timed restore on the server (and its
// arming when a window breaks with none pending), the break effect's size
// class and lookup by name, the three templates' saves and their read-back.

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Game/DestroyableObject.h"
#include "Game/Objects/Game/DestroyableWindow.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Game/Objects/Networkables/DestroyableWindowsBundleNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the game server publishes under "Game": its services (120001).
class WindowsServerMark final : public core::RefCounted<core::IRefCounted> {
public:
    // Answers to the services' id and the reference-counting id, and gives null for anything else.
    void* queryInterface(int id) override { return id == 120001 || id == core::kIdRefCounted ? this : nullptr; }
};

// The module publishes the address of this variable, not the mark itself, so it has to outlive the
// module. It is null whenever the test is not acting as a server.
void* g_windowsServerMark = nullptr;

// A server module with no classes of its own. Registering it has one effect that matters here: the
// singleton "Game" becomes available.
class WindowsServerModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule ? static_cast<core::IModule*>(this) : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>&) override {}
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override
    {
        // The entry points at the variable, so a reader going through pptr sees its present value:
        // the mark after beServer(), null after leaveServer().
        core::SingletonInfo game;
        game.name = "Game";
        game.pptr = &g_windowsServerMark;
        game.interfaceId = 120001;
        game.holdsObject = true;
        singletons.push_back(game);
    }
    bool init() override { return true; }
    bool deinit() override { return true; }
};

// Replaces the first occurrence only, and returns the text unchanged when there is none.
std::string windowsRenamed(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Builds window bundles from script lines and lets a test choose whether it runs as a server.
// Tests that need the server from the start call beServer() before house(), because a bundle arms
// its restore while it is being initialised.
class DestroyableWindowsTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
    }
    void TearDown() override
    {
        // Objects go first, while the server module and the templates they were made from are
        // still there. The rest is then taken down in the reverse order of SetUp().
        for (world::IObject* o : made)
            o->destroy(true);
        leaveServer();
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }
    void beServer()
    {
        // The variable is filled before the module is registered, so the singleton is already set
        // when the registration publishes it.
        mark = new WindowsServerMark();
        g_windowsServerMark = mark;
        server = new WindowsServerModule();
        classes->registerServer(server);
    }
    void leaveServer()
    {
        // TearDown() calls this for every test, including those that never became a server.
        if (!server)
            return;
        classes->unregisterServer(server);
        server->release();
        server = nullptr;
        // Cleared before the mark is released, so the published variable does not point at a freed
        // object.
        g_windowsServerMark = nullptr;
        mark->release();
        mark = nullptr;
    }
    // A bundle of windows with indices 0, 1 and 5 and the given lines for
    // the bundle template.
    game::DestroyableWindowsBundle* house(const std::string& bundleLines = "")
    {
        // The templates are made on the first call only. A later call ignores its bundleLines and
        // makes another bundle from the same template, so a test that wants other settings must
        // change the template by script.
        if (!templates->findTemplate("house")) {
            // The bundle declares six windows but gets only three, for parts 0, 1 and 5. Bits 2 to
            // 4 of the mask therefore have no window behind them.
            run("ObjectTemplate.create DestroyableWindow w0\nObjectTemplate.geometryPart 0\n"
                "ObjectTemplate.create DestroyableWindow w1\nObjectTemplate.geometryPart 1\n"
                "ObjectTemplate.create DestroyableWindow w5\nObjectTemplate.geometryPart 5\n"
                "ObjectTemplate.create DestroyableWindowsBundle house\nObjectTemplate.setNumWindows 6\n"
                "ObjectTemplate.addTemplate w0\nObjectTemplate.addTemplate w1\nObjectTemplate.addTemplate w5\n" +
                bundleLines);
        }
        world::IObject* o = objects->createObject(templates->findTemplate("house"), 0, nullptr);
        // Remembered so that TearDown() destroys it; tests do not destroy their bundles
        // themselves.
        made.push_back(o);
        return dynamic_cast<game::DestroyableWindowsBundle*>(o);
    }
    // Lists the windows in child order, not by window index: entry 2 of a house is the window of
    // part 5, whose mask bit is 5. A child of another type gives a null entry.
    std::vector<game::DestroyableWindow*> windowsOf(world::IObject* bundle)
    {
        std::vector<game::DestroyableWindow*> out;
        for (world::IObject* c = bundle->getFirstChild(); c; c = c->getNextSibling())
            out.push_back(dynamic_cast<game::DestroyableWindow*>(c));
        return out;
    }
    std::vector<bool> brokenOf(world::IObject* bundle)
    {
        std::vector<bool> out;
        // The null test makes a child that is not a window count as unbroken.
        for (game::DestroyableWindow* w : windowsOf(bundle))
            out.push_back(w && w->isBroken());
        return out;
    }
    // Runs the world in steps of half a second, rounding up to a whole step: 4.5 takes nine steps,
    // while 0.7 takes two and so advances a full second. The small margin keeps a rounding error
    // from adding a step.
    void advance(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.5f)
            objects->update(0.5f, 0, 0);
    }
    // Sends one hit with no objects attached to it. The result tells whether the window took it:
    // true for an intact window, false for one already broken.
    bool hit(game::DestroyableWindow* window)
    {
        return window->onHit(nullptr, math::Vec3(0, 0, 5), math::Vec3(0, 0, -1), math::Vec3(), 0, 0, nullptr,
                             nullptr);
    }

    gametemplatetest::GameTemplates gameTemplates;
    std::vector<world::IObject*> made;
    WindowsServerModule* server = nullptr;
    WindowsServerMark* mark = nullptr;
};

TEST_F(DestroyableWindowsTest, AMaskBreaksTheWindowsOfItsClearedBitsAndHitsBreakOneAtATime)
{
    game::DestroyableWindowsBundle* bundle = house();
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(windowsOf(bundle).size(), 3u);
    EXPECT_EQ(bundle->getWindowMask(), 0xFFFFFFFFu) << "every window intact after initialisation";
    EXPECT_EQ(bundle->getNumWindows(), 6);
    // A set bit means intact and a cleared bit broken. The value is 0xFFFFFFDE, with bits 0 and 5
    // cleared, so the first and third child break and the middle one stays whole.
    bundle->setBrokenWindows(~((1u << 0) | (1u << 5)));
    EXPECT_EQ(brokenOf(bundle), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(windowsOf(bundle)[0]->getFlags() & world::OFHasCollision) << "a broken window does not collide";
    bundle->setBrokenWindows(0xFFFFFFFFu);
    EXPECT_EQ(brokenOf(bundle), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(windowsOf(bundle)[0]->getFlags() & world::OFHasCollision) << "mended, it collides again";

    // A hit breaks its window through the bundle; a broken window ignores
    // hits; the bundle itself takes none.
    game::DestroyableWindow* middle = windowsOf(bundle)[1];
    EXPECT_TRUE(hit(middle));
    // The hit went to the window, yet the bundle's mask shows it: bit 1 is cleared, giving
    // 0xFFFFFFFD. The refused second hit must leave that value alone.
    EXPECT_EQ(bundle->getWindowMask(), ~(1u << 1));
    EXPECT_FALSE(hit(middle));
    EXPECT_EQ(bundle->getWindowMask(), ~(1u << 1));
    EXPECT_FALSE(bundle->onHit(nullptr, math::Vec3(), math::Vec3(), math::Vec3(), 0, 0, nullptr, nullptr));
    bundle->setBrokenWindows(0);
    EXPECT_EQ(brokenOf(bundle), (std::vector<bool>{true, true, true})) << "a blast breaks them all";
}

TEST_F(DestroyableWindowsTest, TheNetworkStateCarriesTheMaskToTheClientsWindows)
{
    game::DestroyableWindowsBundle* server = house();
    // Both bundles come from the same template, so sender and receiver agree on the number of
    // window bits.
    game::DestroyableWindowsBundle* client = house();
    auto* sending = new game::DestroyableWindowsBundleNetworkable();
    auto* receiving = new game::DestroyableWindowsBundleNetworkable();
    sending->attach(server);
    receiving->attach(client);
    // Entry 2 is the window of part 5, so the change to be sent is in the last of the six bits.
    EXPECT_TRUE(hit(windowsOf(server)[2]));
    std::uint32_t mask = 0;
    // Collects what has changed since the networkable was attached; the write below is limited to
    // those changes that also belong to state group 2.
    sending->captureState(mask);
    net::BitStream out(64);
    ASSERT_TRUE(sending->writeUpdate(out, nullptr, mask & sending->getStateMask(2), 2));
    EXPECT_EQ(out.getPosition(), 6u) << "one bit per window of the template";
    net::BitStream in(64);
    // The buffer is given in whole bytes, so 6 bits round up to (6 + 7) / 8 = 1 byte. Setting the
    // length back to 6 afterwards keeps the two padding bits from being read as data.
    in.setReadBuffer(out.getData(), (out.getPosition() + 7) / 8);
    in.setLength(out.getPosition());
    ASSERT_TRUE(receiving->readUpdate(in, 1.0f, false, nullptr, 2));
    EXPECT_EQ(brokenOf(client), (std::vector<bool>{false, false, true}));
    sending->release();
    receiving->release();
}

TEST_F(DestroyableWindowsTest, TheServerRestoresEveryWindowAfterTheDelayAndArmsAgainWhenOneBreaks)
{
    beServer();
    // Made after beServer(), as the next check expects the restore to be armed by initialisation
    // alone.
    game::DestroyableWindowsBundle* bundle = house("ObjectTemplate.respawnDelay 10");
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->isRestorePending()) << "initialisation arms the restore";
    advance(5.0f);
    // Window 0 breaks at 5 s, with a restore already pending. That restore keeps its time, so the
    // window is mended at 10 s and not at 15 s.
    bundle->setBrokenWindows(~1u);
    advance(4.5f);
    EXPECT_EQ(brokenOf(bundle)[0], true);
    advance(0.5f);
    EXPECT_EQ(brokenOf(bundle)[0], false) << "restored at 10 s";
    EXPECT_TRUE(bundle->isRestorePending()) << "and armed again";
    // No window breaks between 10 s and 20 s, so the second restore finds nothing to mend and does
    // not arm a third.
    advance(10.0f);
    EXPECT_FALSE(bundle->isRestorePending()) << "nothing broken at 20 s: nothing armed";

    // A window breaking with no restore pending arms one.
    advance(5.0f);
    // This break comes at 25 s with nothing pending, so the full delay counts from here: still
    // broken at 34.5 s, whole at 35 s.
    EXPECT_TRUE(hit(windowsOf(bundle)[2]));
    EXPECT_TRUE(bundle->isRestorePending());
    advance(9.5f);
    EXPECT_EQ(brokenOf(bundle)[2], true);
    advance(0.5f);
    EXPECT_EQ(brokenOf(bundle)[2], false);
}

// A bundle recycled through the object cache loses the restore posted under
// its old handle: it comes back whole and restores again.
TEST_F(DestroyableWindowsTest, ABundleBackFromTheObjectCacheRestoresAgain)
{
    beServer();
    game::DestroyableWindowsBundle* bundle = house("ObjectTemplate.respawnDelay 10");
    ASSERT_NE(bundle, nullptr);
    bundle->setBrokenWindows(~1u);
    // Follows a bundle through the cache: it is disabled, given a new id and then restored. The
    // restore posted earlier belongs to the old id, so the bundle has to arm a new one when it
    // comes back.
    bundle->disableCachedObject();
    bundle->renewObjectId();
    bundle->restoreFromObjectCache();
    EXPECT_EQ(bundle->getWindowMask(), 0xFFFFFFFFu) << "whole again";
    EXPECT_TRUE(bundle->isRestorePending());
    // Breaks window 1 this time, where window 0 was broken before caching, so the final check
    // cannot pass on leftover state.
    bundle->setBrokenWindows(~2u);
    advance(10.0f);
    EXPECT_EQ(brokenOf(bundle)[1], false) << "restored 10 s after it came back";
}

TEST_F(DestroyableWindowsTest, NoRestoreWithoutADelayOrOffTheServer)
{
    // Made before beServer(), so a delay of 10 alone is not enough to arm a restore.
    game::DestroyableWindowsBundle* client = house("ObjectTemplate.respawnDelay 10");
    client->setBrokenWindows(0);
    EXPECT_FALSE(client->isRestorePending()) << "a client restores by received masks only";
    // Twice the delay, long enough for a wrongly armed restore to show.
    advance(20.0f);
    EXPECT_EQ(brokenOf(client), (std::vector<bool>{true, true, true}));

    beServer();
    // The template already exists, so house() would ignore new lines. It is selected again by name
    // and its delay changed before the second bundle is made.
    run("ObjectTemplate.activeSafe DestroyableWindowsBundle house\nObjectTemplate.respawnDelay -1");
    game::DestroyableWindowsBundle* plain = house();
    plain->setBrokenWindows(0);
    EXPECT_FALSE(plain->isRestorePending()) << "the default delay of -1 never restores";
}

TEST_F(DestroyableWindowsTest, TheBreakEffectFollowsTheWindowSizeAndIsFoundByName)
{
    run("ObjectTemplate.create DestroyableWindowsBundle glass");
    auto* t = dynamic_cast<game::DestroyableWindowsBundleTemplate*>(templates->findTemplate("glass"));
    ASSERT_NE(t, nullptr);
    // The expected names drop fractions and leave out the thin 0.1 side wherever it stands: 0.5 by
    // 1.5 gives 0X1, and 1.2 by 1.1 gives 1X1 although the thin side comes first.
    const struct {
        math::Vec3 size;
        const char* name;
    } cases[] = {{{0.5f, 1.5f, 0.1f}, "e_destroyableWindow_0X1"},
                 {{2.0f, 2.0f, 0.1f}, "e_destroyableWindow_2X2"},
                 {{0.1f, 0.1f, 0.1f}, "e_destroyableWindow_0X0"},
                 {{0.1f, 1.2f, 1.1f}, "e_destroyableWindow_1X1"}};
    for (const auto& c : cases) {
        int i = 0, j = 0;
        t->sizeClassOf(c.size, i, j);
        EXPECT_EQ(t->breakEffectName(i, j), c.name);
    }
    EXPECT_EQ(t->getBreakEffectTemplate(math::Vec3(0.5f, 1.5f, 0.1f)), nullptr) << "no such effect: none";
    // Creates a template under the very name that was just missed. The next lookup must find it,
    // so a miss may not be remembered for good.
    run("ObjectTemplate.create SimpleObject e_destroyableWindow_0X1");
    world::IObjectTemplate* effect = templates->findTemplate("e_destroyableWindow_0X1");
    EXPECT_EQ(t->getBreakEffectTemplate(math::Vec3(0.5f, 1.5f, 0.1f)), effect) << "looked up again once it exists";
    // The effect found under the old base name must not be returned once the base name has
    // changed.
    run("ObjectTemplate.activeSafe DestroyableWindowsBundle glass\nObjectTemplate.effectTemplateBaseName fx_");
    EXPECT_EQ(t->getBreakEffectTemplate(math::Vec3(0.5f, 1.5f, 0.1f)), nullptr) << "a new base name";
}

TEST_F(DestroyableWindowsTest, SavesWriteTheirLinesAndReadBackToTheSameText)
{
    run("ObjectTemplate.create DestroyableWindowsBundle plain");
    const std::string plain = save("plain");
    // A bundle with no settings still writes these three lines, in this order and at the end of
    // its save.
    const std::string tail = "ObjectTemplate.respawnDelay -1\nObjectTemplate.clientHitDetection 1\n"
                             "ObjectTemplate.setNumWindows 0\n";
    // Stops the test if the save is too short, since the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(plain.size(), tail.size());
    EXPECT_EQ(plain.substr(plain.size() - tail.size()), tail) << plain;
    EXPECT_NE(plain.find("saveInSeparateFile 1"), std::string::npos);

    // Some given lines are expected to be absent from the save. The tower's base name differs from
    // the default only in letter case, and the crate's corner is left out while usedByAi is off.
    // With it on, the shed writes both corners, even the one never set.
    const struct {
        const char* type;
        const char* name;
        const char* lines;
        std::vector<std::string> written, absent;
    } cases[] = {
        {"DestroyableWindowsBundle", "tower",
         "ObjectTemplate.respawnDelay 10\nObjectTemplate.setNumWindows 4\nObjectTemplate.clientHitDetection 0\n"
         "ObjectTemplate.effectTemplateBaseName E_DestroyableWindow_\nObjectTemplate.setWindowSizeVector 0.3/1/2",
         {"respawnDelay 10", "clientHitDetection 0", "setNumWindows 4", "setWindowSizeVector 0.3/1/2"},
         {"effectTemplateBaseName"}},
        {"DestroyableObject", "crate",
         "ObjectTemplate.respawnDelay 5\nObjectTemplate.nrOfRespawns 3\nObjectTemplate.minCorner 1/2/3",
         {"respawnDelay 5", "nrOfRespawns 3"},
         {"minCorner", "usedByAi", "initiallyWalkable"}},
        {"DestroyableObject", "shed",
         "ObjectTemplate.usedByAi 1\nObjectTemplate.initiallyWalkable 0\nObjectTemplate.maxCorner 4/5/6\n"
         "ObjectTemplate.addTemplate w",
         {"usedByAi 1", "initiallyWalkable 0", "minCorner 0/0/0", "maxCorner 4/5/6"},
         {"respawnDelay", "nrOfRespawns", "addTemplate"}},
        {"DestroyableWindow", "pane", "ObjectTemplate.geometryPart 3", {"hasMobilePhysics 0"},
         {"respawnDelay", "geometryPart"}},
    };
    // The shed's addTemplate line names this template, so it has to exist before the loop runs.
    run("ObjectTemplate.create SimpleObject w");
    for (const auto& c : cases) {
        // The script's output is searched for "Unknown", so a line the template does not recognise
        // fails the case here and not later in the save.
        EXPECT_EQ(run(std::string("ObjectTemplate.create ") + c.type + " " + c.name + "\n" + c.lines)
                      .find("Unknown"),
                  std::string::npos)
            << c.name;
        const std::string text = save(c.name);
        for (const std::string& w : c.written)
            EXPECT_NE(text.find(w), std::string::npos) << c.name << " " << w << "\n" << text;
        for (const std::string& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << c.name << " " << a << "\n" << text;
        // Read back under another name, written again: the same text.
        const std::string from = std::string(c.type) + " " + c.name;
        const std::string to = from + "Copy";
        // The type and name become those of the copy, and activeSafe turns into create, because
        // the copy does not exist yet and cannot be selected.
        const std::string script = windowsRenamed(windowsRenamed(text, from, to), "activeSafe", "create");
        EXPECT_EQ(withoutAddresses(run(script)).find("Unknown"), std::string::npos) << script;
        // Only the name is changed in the expected text, so every other line of the copy's save
        // must match the first save exactly.
        EXPECT_EQ(save(std::string(c.name) + "Copy"), windowsRenamed(text, from, to)) << c.name;
    }
}

} // namespace
