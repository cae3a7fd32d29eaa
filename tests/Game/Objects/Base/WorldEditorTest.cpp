// The world editor on a mod folder: saving templates into their script files
// and whole levels, flattening scripts, and packing and extracting zip
// archives, with every write kept below the mod folder.

#include "TemplateTestSupport.h"

#include "../../../IO/File/FileTestSupport.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "Scene/Object/WorldEditor.h"
#include "Scene/Sound/SoundModule.h"
#include "Core/DebugMessage.h"

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace world;
namespace fs = std::filesystem;

namespace {

// Runs world editor commands and direct calls against a scratch mod folder, then compares the
// files left on disk with what is expected. The fixture gives a test its own empty folder, adds it
// to the search paths and points the global console at the fixture's console, so that relative
// names used by scripts and by the editor resolve there. Tests build templates and objects through
// run and line, call the editor, and read the outcome back with modFile, saved and tree. The
// console pointer is process-wide state, so the setup and teardown must stay paired.
class WorldEditorTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        // The folder carries the running test's name, so tests in this fixture don't see each
        // other's files. Removing it first clears what an earlier run of the same test left
        // behind.
        mod = iotest::workFolder() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(mod);
        fs::create_directories(mod);
        files->addSearchPath(mod);
        // The old pointer is kept because g_mainConsole is global and outlives this fixture;
        // TearDown puts it back.
        savedConsole = io::g_mainConsole;
        io::g_mainConsole = &console;
    }
    void TearDown() override
    {
        // Restored before the base teardown, so the global doesn't go on pointing at the fixture's
        // console while the fixture is taken apart.
        io::g_mainConsole = savedConsole;
        TemplateFixture::TearDown();
    }
    std::string modFile(const std::string& name) { return iotest::readFile(mod + "/" + name); }
    // Gives the text a save produces without touching the disk, for comparison with a written
    // file. The template must exist and support the saveable interface, as neither pointer is
    // checked.
    std::string saved(IObjectTemplate* t)
    {
        std::ostringstream text;
        static_cast<IConsoleSaveable*>(t->queryInterface(kIdConsoleSaveable))->save(text);
        return text.str();
    }
    // Every file below a folder, relative to it, sorted.
    static std::vector<std::string> tree(const std::string& folder)
    {
        std::vector<std::string> names;
        // Directory iteration has no defined order, hence the sort below. Only regular files are
        // listed, so a folder left empty doesn't show up in a comparison.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    iotest::ManagerFixture files;
    std::string mod;
    io::IConsole* savedConsole = nullptr;
};

TEST_F(WorldEditorTest, TemplateSavedIntoItsScriptFileAndRunAgain)
{
    // The flag on the second line is what allows a save later on; loose.con below leaves it out to
    // give the refused case.
    iotest::writeFile(mod + "/objects/crates/crate.con", "ObjectTemplate.create SimpleObject crate\n"
                                                        "ObjectTemplate.saveInSeparateFile 1\n"
                                                        "ObjectTemplate.mass 5\n");
    iotest::writeFile(mod + "/objects/crates/loose.con", "ObjectTemplate.create SimpleObject loose\n");
    // Running the files, rather than typing the same commands, is what ties each template to the
    // script path it is saved back to.
    EXPECT_EQ(run("run objects/crates/crate.con\nrun objects/crates/loose.con\n"), "");
    ASSERT_NE(templates->findTemplate("crate"), nullptr);

    // The setters print nothing, so the single line of output is the answer of the save itself.
    EXPECT_EQ(run("ObjectTemplate.active crate\nObjectTemplate.mass 7\nObjectTemplate.geometry crate_mesh\n"
                  "ObjectTemplate.save\n"),
              "1\n");
    const std::string text = modFile("objects/crates/crate.con");
    const std::string expected = saved(templates->findTemplate("crate"));
    // The banner's ending, " ***\n", is 5 characters long, so the text compared starts on the line
    // right after it.
    EXPECT_EQ(text.substr(text.find(" ***\n") + 5), expected) << "the short banner, then the template's lines";
    // With position 0, rfind can match nowhere but at the start, which makes this a prefix test:
    // two line breaks, then the banner.
    EXPECT_EQ(text.rfind("\n\nrem *** ", 0), 0u);
    EXPECT_NE(text.find("ObjectTemplate.mass 7\n"), std::string::npos);

    // Without saveInSeparateFile nothing is written.
    EXPECT_EQ(line("ObjectTemplate.save loose"), "0");
    EXPECT_EQ(modFile("objects/crates/loose.con"), "ObjectTemplate.create SimpleObject loose\n");

    // The saved file brings a fresh template of the kind back to the saved
    // values (it activates the template content made, as every template
    // file kept on its own does).
    templates->deleteTemplate("crate");
    run("ObjectTemplate.create SimpleObject crate\nrun objects/crates/crate.con\n");
    // Both texts come from the same save routine, so equality shows that mass 7 and the geometry
    // were read back, without spelling out the whole format here.
    EXPECT_EQ(saved(templates->findTemplate("crate")), expected);

    // A template created outside a script is saved under Objects/ (the
    // folder objects/ that exists already, as names match without regard to
    // case).
    run("ObjectTemplate.create SimpleObject barrel\nObjectTemplate.saveInSeparateFile 1\n");
    // No name is given, so the save applies to the active template, which is the barrel just
    // created.
    EXPECT_EQ(line("ObjectTemplate.save"), "1");
    EXPECT_NE(modFile("objects/barrel.con").find("ObjectTemplate.activeSafe SimpleObject barrel\n"),
              std::string::npos);
}

TEST_F(WorldEditorTest, BundleChildrenSavedOnceAndNotWhenKeptApart)
{
    // The wheel is flagged for its own file and the seat is not, and the seat is added twice, so
    // one save covers a child left out, a child written along and a repeated child.
    run("ObjectTemplate.create SimpleObject wheel\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.create SimpleObject seat\n"
        "ObjectTemplate.create Bundle cart\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.addTemplate wheel\nObjectTemplate.addTemplate seat\nObjectTemplate.addTemplate seat\n");
    EXPECT_EQ(line("ObjectTemplate.save cart"), "1");
    // The mod folder starts empty in this test, so Objects/ is created with its capital letter,
    // where the test above reused an existing objects/.
    const std::string text = modFile("Objects/cart.con");
    EXPECT_NE(text.find("ObjectTemplate.activeSafe Bundle cart\n"), std::string::npos);
    EXPECT_EQ(text.find("SimpleObject wheel"), std::string::npos) << "a child saved in its own file is not repeated";
    const std::size_t seat = text.find("ObjectTemplate.activeSafe SimpleObject seat\n");
    EXPECT_NE(seat, std::string::npos);
    // Searching from one past the first hit skips that hit, so npos means there is no second copy.
    EXPECT_EQ(text.find("ObjectTemplate.activeSafe SimpleObject seat", seat + 1), std::string::npos) << "each template once";
}

TEST_F(WorldEditorTest, FileNamesThatLeaveTheModFolderAreRefused)
{
    const std::string outside = iotest::workFolder() + "/outside.con";
    const struct {
        const char* script;    // where the template came from
        const char* template_; // its name
    } cases[] = {
        {"", "a/b"}, {"", ".."}, {"", "x\\y"}, {"", "c:d"},
    };
    // These templates come from no script, so the file name has to be built from the template
    // name. A slash or backslash would add a folder, ".." would climb out, and a colon marks a
    // drive on some platforms.
    for (const auto& c : cases) {
        // The flag is set so that the "0" below comes from the name; without it the save would be
        // refused anyway.
        run(std::string("ObjectTemplate.create SimpleObject ") + c.template_ + "\nObjectTemplate.saveInSeparateFile 1\n");
        EXPECT_EQ(line("ObjectTemplate.save"), "0") << c.template_;
    }
    // A template whose script file lies outside the mod folder is not saved
    // back there.
    iotest::writeFile(outside, "ObjectTemplate.create SimpleObject stray\nObjectTemplate.saveInSeparateFile 1\n");
    // Running a script by its full path outside the mod folder works and creates the template. It
    // is the write back to that path that is refused.
    run("run " + outside + "\n");
    ASSERT_NE(templates->findTemplate("stray"), nullptr);
    EXPECT_EQ(line("ObjectTemplate.save stray"), "0");
    EXPECT_EQ(iotest::readFile(outside),
              "ObjectTemplate.create SimpleObject stray\nObjectTemplate.saveInSeparateFile 1\n");

    WorldEditor& editor = worldEditor();
    // The names climb out directly, are absolute, climb out after entering a folder
    // (a/../../level.con comes down to ../level.con), are empty, or end in a folder without a file
    // name.
    for (const char* file : {"../level.con", "/tmp/level.con", "a/../../level.con", "", "folder/"})
        EXPECT_FALSE(editor.saveLevelObjects(file, false, false, false)) << file;
    EXPECT_EQ(tree(mod), std::vector<std::string>{});
    // The mod folder sits directly in the work folder, so this is the place ../level.con would
    // have reached.
    EXPECT_FALSE(fs::exists(iotest::workFolder() + "/level.con"));
}

TEST_F(WorldEditorTest, LevelSaveRemovesDuplicatesAndListsSeparateFiles)
{
    // Four templates for the different outcomes: tree is written into the level's template file,
    // rock and bush go to files of their own and are listed there, and hidden is left out
    // altogether.
    run("ObjectTemplate.create SimpleObject tree\n"
        "ObjectTemplate.create SimpleObject rock\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.create SimpleObject bush\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.create SimpleObject hidden\nObjectTemplate.isNotSaveable 1\n");
    // Object.name applies to the object just created, so each create and name pair must stay
    // together. Along x the trees stand at 10, 10.2 and 20: the second is 0.2 from the first and
    // counts as its duplicate, while the third is 10 away and stays.
    line("Object.create tree 10/0/10");
    line("Object.name tree_a");
    line("Object.create tree 10.2/0/10");
    line("Object.name tree_b");
    line("Object.create tree 20/0/10");
    line("Object.name tree_c");
    WorldEditor& editor = worldEditor();
    ASSERT_TRUE(editor.saveLevel("levels/one/objects.con", "levels/one/templates.con"));
    const std::string objectsText = modFile("levels/one/objects.con");
    EXPECT_NE(objectsText.find("rem\nrem *** tree_a ***\nrem\n"), std::string::npos);
    EXPECT_EQ(objectsText.find("tree_b"), std::string::npos) << "0.2 from tree_a: destroyed before writing";
    EXPECT_NE(objectsText.find("rem *** tree_c ***"), std::string::npos);
    // The duplicate is gone from the running world too, so saving a level changes the objects in
    // memory as well as the files.
    EXPECT_EQ(objects->findObjectByName("tree_b"), nullptr);

    const std::string templatesText = modFile("levels/one/templates.con");
    // The list opens the file and keeps the order of creation, rock before bush. A level save puts
    // templates that came from no script under object/, whereas ObjectTemplate.save on its own
    // puts them under Objects/.
    EXPECT_EQ(templatesText.rfind("rem\nrem *** Templates in separate files ***\nrem\n"
                                  "run object/rock.con\nrun object/bush.con\n",
                                  0),
              0u)
        << templatesText;
    EXPECT_NE(templatesText.find("ObjectTemplate.activeSafe SimpleObject tree\n"), std::string::npos);
    EXPECT_EQ(templatesText.find("SimpleObject hidden"), std::string::npos);
    EXPECT_EQ(templatesText.find("SimpleObject rock"), std::string::npos);
    EXPECT_NE(modFile("object/rock.con").find("ObjectTemplate.activeSafe SimpleObject rock\n"), std::string::npos);

    // Saving again replaces the files whole.
    ASSERT_TRUE(editor.saveLevel("levels/one/objects.con", "levels/one/templates.con"));
    EXPECT_EQ(modFile("levels/one/templates.con"), templatesText);
    // The exact list also shows that the two saves left no temporary or extra files behind.
    EXPECT_EQ(tree(mod), (std::vector<std::string>{"levels/one/objects.con", "levels/one/templates.con",
                                                   "object/bush.con", "object/rock.con"}));
}

// A template whose save answers false (a Sound template given a value the
// server's inert sound data drops) keeps the file it would be written into
// as it was, and one error line names it, the value and the file; files
// whose saves all answered are written.
TEST_F(WorldEditorTest, ALevelSaveWithARefusingTemplateLeavesItsFilesAsTheyWere)
{
    // This test sets up the sound module by hand: registrations, then the server, then init. The
    // end of the test takes it down again.
    sound::runSoundStartupRegistrations();
    auto* sounds = new world::SoundModule();
    classes->registerServer(sounds);
    ASSERT_TRUE(sounds->init());
    run("ObjectTemplate.create SimpleObject rock\nObjectTemplate.saveInSeparateFile 1\n"
        "ObjectTemplate.create Sound hum\n");
    WorldEditor& editor = worldEditor();
    // The first save must succeed, as its output is the known content that the refused saves below
    // have to leave alone.
    ASSERT_TRUE(editor.saveLevel("levels/one/objects.con", "levels/one/templates.con"));
    const std::string templatesText = modFile("levels/one/templates.con");
    EXPECT_NE(templatesText.find("ObjectTemplate.activeSafe Sound hum\n"), std::string::npos) << templatesText;

    std::vector<std::string> errors;
    // A lambda without captures is needed to pass as a plain function pointer, so the vector
    // travels through the data argument. The callback must be cleared before errors goes out of
    // scope; the checks until then are EXPECT, which don't leave the test early.
    core::setDebugCallback(
        8,
        [](int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
           const std::string&, void* data) { static_cast<std::vector<std::string>*>(data)->push_back(text); },
        &errors);
    // The volume is what makes hum refuse. The new mass gives rock a change to look for, which
    // shows that its own file is still written when another template refuses.
    run("ObjectTemplate.active hum\nObjectTemplate.volume 0.5\n"
        "ObjectTemplate.active rock\nObjectTemplate.mass 9\n");
    EXPECT_FALSE(editor.saveLevel("levels/one/objects.con", "levels/one/templates.con"));
    // A separate file that refuses keeps the level's file from being written.
    run("ObjectTemplate.active hum\nObjectTemplate.saveInSeparateFile 1\n");
    EXPECT_FALSE(editor.saveAllTemplates("levels/one/templates.con"));
    core::setDebugCallback(8, nullptr, nullptr);
    EXPECT_EQ(modFile("levels/one/templates.con"), templatesText);
    EXPECT_NE(modFile("object/rock.con").find("mass 9"), std::string::npos) << "a file whose saves all answered";
    // This file didn't exist before, so a refused save must leave it absent, not create it empty.
    EXPECT_FALSE(fs::exists(mod + "/object/hum.con"));
    // ASSERT stops the test here if there are too few lines, as errors[0] and errors[1] are read
    // next. The first comes from saveLevel, the second from saveAllTemplates.
    ASSERT_GE(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("hum refuses its save: its value of volume"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("levels/one/templates.con keeps its contents"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("object/hum.con keeps its contents"), std::string::npos) << errors[1];

    // The templates go first, while the sound module that hum depends on is still initialised and
    // registered. The release at the end gives up the reference held since new.
    templates->deleteTemplates(false);
    sounds->deinit();
    classes->unregisterServer(sounds);
    sounds->release();
}

TEST_F(WorldEditorTest, ScriptFlatteningReadsToTheEnd)
{
    // The input mixes both line endings, remarks in both cases, runs of blank lines and a last
    // line without a line break. The output is expected to end each line with \r\n.
    iotest::writeFile(mod + "/objects/v/main.con", "rem a remark\n"
                                                  "ObjectTemplate.create SimpleObject a\r\n"
                                                  "\n\n\n\n\n\n"
                                                  "REM another\r\n"
                                                  "include parts.inc\r\n"
                                                  "ObjectTemplate.mass 3\n"
                                                  "\r\n\r\n"
                                                  "ObjectTemplate.geometry last");
    iotest::writeFile(mod + "/objects/v/parts.inc", "ObjectTemplate.create SimpleObject part\n\n");
    std::string out;
    worldEditor().appendScriptFile("objects/v/main.con", out);
    // The working path is written at the start, again for the included file, and once more after
    // it, so that relative names in the rest of the outer script resolve against its own folder.
    // All three are the same here because both files share a folder.
    EXPECT_EQ(out, "console.workingPath objects/v/\r\n"
                   "ObjectTemplate.create SimpleObject a\r\n"
                   "console.workingPath objects/v/\r\n"
                   "ObjectTemplate.create SimpleObject part\r\n"
                   "console.workingPath objects/v/\r\n"
                   "ObjectTemplate.mass 3\r\n"
                   "ObjectTemplate.geometry last\r\n")
        << "blank lines of either kind are dropped and reading goes on";

    // A missing file and an empty name add nothing at all, not even the working path line.
    std::string none;
    worldEditor().appendScriptFile("objects/v/missing.con", none);
    worldEditor().appendScriptFile("", none);
    EXPECT_EQ(none, "");

    // A script that includes itself stops at a bounded depth.
    iotest::writeFile(mod + "/objects/loop.con", "include loop.con\nx\n");
    std::string loop;
    // Being cut off by depth still counts as success; the size limits tested below answer false.
    EXPECT_TRUE(worldEditor().appendScriptFile("objects/loop.con", loop));
    // A loose limit that doesn't fix the exact depth. A level adds about 63 characters (two
    // working path lines of 30 and the x line of 3), so 16 levels come to roughly 1000.
    EXPECT_LT(loop.size(), 10000u);

    // Includes that fan out (each file twice the next, 16 deep, each with a
    // long line) would grow past any memory: the text stops at its bound and
    // the flattening says so; a used-scripts file is then not written.
    iotest::writeFile(mod + "/objects/fan.con", "include fan.con\ninclude fan.con\n" + std::string(4000, 'x') + "\n");
    std::string fan;
    // With two includes per file and 16 levels there would be about 2^16 copies of the 4000
    // character line, some 262 million characters, nearly four times the 64 MiB bound.
    EXPECT_FALSE(worldEditor().appendScriptFile("objects/fan.con", fan));
    EXPECT_LE(fan.size(), std::size_t{64} << 20);
    // A script file past 16 MiB is not read whole.
    iotest::writeFile(mod + "/objects/huge.con", std::string((std::size_t{16} << 20) + 1, 'y'));
    // The file is 16777217 bytes long, one more than 16 MiB, so it tests the limit at its edge.
    std::string huge;
    EXPECT_FALSE(worldEditor().appendScriptFile("objects/huge.con", huge));
    // Looks for the file's content instead of an empty string, so a working path line in front
    // would not fail the test.
    EXPECT_EQ(huge.find("yyyy"), std::string::npos);
}

// Packing a folder and extracting archives, with the system's zip tools as
// the other side.
TEST_F(WorldEditorTest, PackedFolderPassesUnzipAndExtractionReproducesZipOutput)
{
    if (!iotest::run("command -v zip >/dev/null && command -v unzip >/dev/null"))
        GTEST_SKIP() << "zip and unzip are not installed";
    iotest::writeFile(mod + "/pack/a.con", "ObjectTemplate.create SimpleObject a\n");
    iotest::writeFile(mod + "/pack/sub/b.txt", std::string(70000, 'b'));
    iotest::writeFile(mod + "/pack/.hidden/c.txt", "hidden\n");
    iotest::writeFile(mod + "/pack/empty.txt", "");
    WorldEditor& editor = worldEditor();
    // The result is the number of files added. The archive is named after the folder and lies
    // beside it, so it is not among the files being packed.
    EXPECT_EQ(editor.packFolder("pack", true, 6), 2) << "a.con and sub/b.txt; hidden folders and empty files stay out";
    EXPECT_TRUE(iotest::run("unzip -tq '" + mod + "/pack.zip' >/dev/null"));
    EXPECT_EQ(editor.packFolder("pack", true, 6), 0) << "everything is in the archive already";
    iotest::writeFile(mod + "/pack/later.txt", "later\n");
    // Packing again adds to the existing archive, so later.txt is the single new file. The unzip
    // test after it reads all entries, which shows that the earlier ones survived the addition.
    EXPECT_EQ(editor.packFolder("pack", false, 0), 1);
    EXPECT_TRUE(iotest::run("unzip -tq '" + mod + "/pack.zip' >/dev/null"));
    EXPECT_TRUE(iotest::run("unzip -l '" + mod + "/pack.zip' | grep -q 'pack/sub/b.txt'"));
    // A refused path and a missing folder give 0, the same answer as an archive that is already up
    // to date, so a caller can't tell these apart by the count.
    EXPECT_EQ(editor.packFolder("../pack", true, 6), 0);
    EXPECT_EQ(editor.packFolder("missing", true, 6), 0);

    // Extraction of what zip -r made reproduces the files.
    const std::string source = iotest::workFolder() + "/zipsource";
    // This folder lies outside the mod folder, so the fixture doesn't clear it, and files left
    // from an earlier run would be zipped and change the count.
    fs::remove_all(source);
    iotest::writeFile(source + "/levels/x/init.con", "run objects.con\n");
    iotest::writeFile(source + "/levels/x/Data/heights.raw", std::string(100000, '\x07'));
    iotest::writeFile(source + "/levels/x/Data/deep/er.txt", "deeper\n");
    // Changing into the source folder first makes the entry names start at levels/, which is where
    // they then appear below the mod folder.
    ASSERT_TRUE(iotest::run("cd '" + source + "' && zip -r -q -X '" + mod + "/x.zip' levels"));
    // zip -r also stores entries for the folders themselves; the count of 3 covers the files.
    EXPECT_EQ(editor.extractArchive("x.zip"), 3);
    for (const char* name : {"levels/x/init.con", "levels/x/Data/heights.raw", "levels/x/Data/deep/er.txt"})
        EXPECT_EQ(modFile(name), iotest::readFile(source + "/" + name)) << name;
    EXPECT_EQ(editor.extractArchive("nothing.zip"), 0);
}

TEST_F(WorldEditorTest, HostileArchiveWritesNothingOutsideItsTarget)
{
    // The process id keeps the name from clashing with another run, so finding the file at the end
    // would mean that this extraction wrote it.
    const std::string absolute = "/tmp/qv_extract_" + std::to_string(getpid()) + ".txt";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/Game/Objects/Base/make_hostile_zip.py";
    ASSERT_TRUE(iotest::run("/usr/bin/python3 '" + script + "' '" + mod + "/hostile.zip' '" + absolute + "'"));
    // Taken after the archive is made, so hostile.zip is already in the list. It covers the whole
    // work folder, to catch files that land beside the mod folder.
    const std::vector<std::string> before = tree(iotest::workFolder());
    // The refused entries don't stop the extraction and are not counted.
    EXPECT_EQ(worldEditor().extractArchive("hostile.zip"), 1);
    EXPECT_EQ(modFile("ok/fine.txt"), "fine\n");
    std::vector<std::string> expected = before;
    // Names in the tree are relative to the work folder, so the mod folder's own name goes in
    // front. The list has to be sorted again, as tree returns sorted names.
    expected.push_back(fs::path(mod).filename().string() + "/ok/fine.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree(iotest::workFolder()), expected) << "only the plain entry below the mod folder is written";
    EXPECT_FALSE(fs::exists(absolute));
    // This place is above the work folder, where the tree comparison can't see it, so it is
    // checked separately.
    EXPECT_FALSE(fs::exists(fs::path(iotest::workFolder()).parent_path() / "evil.txt"));
}

} // namespace

namespace {

TEST_F(WorldEditorTest, LayersDescriptionsAndSpawnFiles)
{
    // A separate editor starts with main alone, whatever the shared editor's layers hold.
    WorldEditor layers;
    EXPECT_EQ(layers.listLayers(), "0 main is active\n");
    layers.addLayer("roads");
    // Adding a name that exists changes nothing: the list below has one roads entry, and trees
    // gets index 2.
    layers.addLayer("roads");
    layers.addLayer("trees");
    layers.hideLayer("roads");
    layers.setActiveLayer("trees");
    EXPECT_EQ(layers.listLayers(), "0 main \n1 roads is hidden \n2 trees is active\n");
    layers.nextLayer();
    EXPECT_EQ(layers.getActiveLayerName(), "main") << "wraps to the start";
    layers.removeLayer("main");
    layers.renameLayer("main", "x");
    EXPECT_EQ(layers.findLayer("main"), 0) << "entry 0 is neither removed nor renamed";
    // Removing roads frees index 1 without moving trees down from 2, so indices held elsewhere
    // stay valid. The next layer added takes the gap.
    layers.removeLayer("roads");
    layers.addLayer("water");
    EXPECT_EQ(layers.findLayer("water"), 1) << "the first free entry";
    layers.setActiveLayer(5);
    EXPECT_EQ(layers.getActiveLayerIndex(), 0) << "an entry without a name is not made active";
    std::string name;
    EXPECT_FALSE(layers.getLayerName(128, name));

    WorldEditor& editor = worldEditor();
    EXPECT_EQ(editor.describeObject(nullptr), "No object");
    EXPECT_EQ(editor.describeTemplate(nullptr), "No object template");
    run("ObjectTemplate.create SimpleObject post\n");
    line("Object.create post 1/2/3");
    IObject* post = objects->getActiveObject();
    // The object was never given a name, so the description falls back to "Untitled". The ID is
    // asked for because its value isn't fixed.
    EXPECT_EQ(editor.describeObject(post),
              "\"Untitled\" with ID " + std::to_string(post->getObjectId()) + " of template \"post\" SimpleObject");
    EXPECT_EQ(editor.listObjectsOfTemplate(templates->findTemplate("post")), editor.describeObject(post) + "\n");
    // Creating the post made it the active object, so this selection counts as the second one and
    // the toggle clears it.
    EXPECT_TRUE(editor.selectObject(post, true)) << "selecting the active object again with toggle clears it";
    EXPECT_EQ(objects->getActiveObject(), nullptr);

    // The spawn files hold only their kinds; a plain object goes into none.
    EXPECT_TRUE(editor.saveSpawnFiles());
    // The post still exists in the world here, so the empty texts show that it was passed over,
    // not that there was nothing to save.
    for (const char* file : {"temp/SoldierSpawns.con", "temp/ObjectSpawns.con", "temp/ControlPoints.con",
                             "temp/SoldierSpawnTemplates.con", "temp/ObjectSpawnTemplates.con",
                             "temp/ControlPointTemplates.con"})
        EXPECT_EQ(modFile(file), "") << file;
}

} // namespace
