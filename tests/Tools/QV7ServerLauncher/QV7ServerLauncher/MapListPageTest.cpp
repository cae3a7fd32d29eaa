// The map-list page over the launcher's map list and a mod catalogue of
// the working folder: the levels a game mode offers, adding (the 50-entry
// limit, insertion at a selected row), removing and moving entries, the
// rows of missing levels, the lines written and the player limit.

#include "LauncherTestSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/XMLParser.h"
#include "Core/ClassManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/ZipWriter.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListRows.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListWindow.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using launcher::CMapListWindow;
using launchertest::run;
using VivarUzuzedid::ISuperTreeItem;

namespace {

// Drives the map-list page through its own controls and compares what it shows with the map list
// behind it. Tests fill the shared map list directly, call refreshMapList() so that the rows
// follow, then select rows and press buttons or send notifications. The list and the settings
// repository are shared by the whole process, so every test built on the fixture starts by
// resetting both. The last test needs no page: it reads one description path through the file
// manager, with and without an archive mounted over the folder.
class MapListPageTest : public ::testing::Test, protected launchertest::LauncherFirst {
protected:
    MapListPageTest()
    {
        // The setting outlives a test, and one test leaves "mods/none" in it, so it is put back
        // before the page is created and picks its mod.
        core::g_settingsRepository->setString("GSModDirectory", "mods/qv7300");
        maps().clear(true);
        page.setModInfo(&launchertest::catalogue());
        page.create(QRect(0, 0, 600, 400), &window, 115);
        window.resize(600, 400);
        window.show();
    }
    ~MapListPageTest() override { maps().clear(true); }

    static game::MapList& maps() { return game::MapList::getInstance(); }

    // Reads only the top level of the tree: the root's first child and its siblings, in display
    // order.
    std::vector<std::string> rows(VivarUzuzedid::CSuperTree* tree)
    {
        std::vector<std::string> out;
        for (ISuperTreeItem* row = tree->rootItem()->getFirstChild(); row; row = row->getNextSibling())
            out.push_back(row->getText().toStdString());
        return out;
    }
    // Taken from the map list itself and not from the tree, so a test can tell a changed list from
    // changed rows.
    std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        for (int i = 0; i < maps().getMapCount(); ++i)
            out.push_back(maps().getMap(i)->mapName + " " + maps().getMap(i)->gameMode);
        return out;
    }
    // Row 0 is the first child. An index past the end gives null, because the walk stops as soon
    // as the siblings run out.
    ISuperTreeItem* row(VivarUzuzedid::CSuperTree* tree, int index)
    {
        ISuperTreeItem* item = tree->rootItem()->getFirstChild();
        for (int i = 0; item && i < index; ++i)
            item = item->getNextSibling();
        return item;
    }
    // Selects the levels rows with these display names, in this order
    // (the later ones by Ctrl+click).
    void selectLevels(const std::vector<std::string>& names)
    {
        // The first match is selected without Ctrl and so replaces the old selection; each later
        // one is added to it. If no name matches, the old selection stays.
        bool first = true;
        for (const std::string& name : names) {
            for (ISuperTreeItem* item = page.levelsTree()->rootItem()->getFirstChild(); item;
                 item = item->getNextSibling()) {
                if (item->getText().toStdString() == name) {
                    page.levelsTree()->selectItem(item, true, !first, false);
                    first = false;
                }
            }
        }
    }
    // Uses lv10 to lv49 and then starts again: with 48 entries, i = 47 gives lv17 a second time.
    // The counts the tests expect therefore rely on the list keeping duplicates.
    void appendEntries(int count)
    {
        for (int i = 0; i < count; ++i)
            maps().append("lv" + std::to_string(10 + i % 40), "gpm_cq", 0, false);
        page.refreshMapList();
    }

    // Declared before the page so that it is destroyed after it. The page is created with this
    // window as its parent, and a Qt parent deletes the children it still has, which must not
    // happen to a member object.
    QWidget window;
    CMapListWindow page;
};

TEST_F(MapListPageTest, TheGameModeChoosesTheLevelsOffered)
{
    EXPECT_EQ(page.modCombo()->currentText(), "qv7300");
    EXPECT_EQ(page.gameModeCombo()->currentText(), "gpm_cq");
    EXPECT_EQ(page.gameModeCombo()->count(), 3);
    EXPECT_EQ(rows(page.levelsTree()).size(), 62u); // the 60 numbered levels and the two samples

    page.gameModeCombo()->setCurrentText("gpm_ti");
    // The mode is compared without regard to case: ti_b lists "GPM_TI".
    EXPECT_EQ(rows(page.levelsTree()), (std::vector<std::string>{"Tide A", "Tide B"}));
    // The text of a level row is the display name; its name is the one that the map list stores.
    EXPECT_EQ(page.levelsTree()->rootItem()->getFirstChild()->getName(), "ti_a");

    page.gameModeCombo()->setCurrentText("gpm_coop");
    EXPECT_EQ(rows(page.levelsTree()), (std::vector<std::string>{"Sample Flats"}));
}

TEST_F(MapListPageTest, LevelsAddedAtASelectedRowLandInReverseOrderAndThatRowIsSelected)
{
    for (const char* map : {"lv00", "lv01", "lv02", "lv03", "lv04"})
        maps().append(map, "gpm_cq", 0, false);
    page.refreshMapList();
    selectLevels({"Level 20", "Level 21", "Level 22"});
    // The walk the page makes: the last selected first.
    std::vector<std::string> walk;
    for (ISuperTreeItem* item = page.levelsTree()->getSelectedItem(); item; item = item->getNextSelected())
        walk.push_back(item->getName().toStdString());
    ASSERT_EQ(walk, (std::vector<std::string>{"lv22", "lv21", "lv20"}));

    page.mapListTree()->selectItem(row(page.mapListTree(), 2), true, false, false);
    page.button(CMapListWindow::kIdAdd)->click();
    // Each level goes in at row 2 and pushes the earlier ones down: lv22 before lv02, then lv21
    // before lv22, then lv20 before lv21. Walking the selection backwards thus leaves the levels
    // in ascending order.
    EXPECT_EQ(entries(), (std::vector<std::string>{"lv00 gpm_cq", "lv01 gpm_cq", "lv20 gpm_cq", "lv21 gpm_cq",
                                                   "lv22 gpm_cq", "lv02 gpm_cq", "lv03 gpm_cq", "lv04 gpm_cq"}));
    // Row 2 now holds lv20; lv02, which was selected before, has moved down to row 5.
    EXPECT_EQ(page.mapListTree()->getSelectedItem(), row(page.mapListTree(), 2));
    EXPECT_TRUE(page.isModified());

    // Without a selected row they are appended, and the last row selected.
    page.mapListTree()->selectItem(nullptr, false, false, false);
    // The first selection is made without Ctrl, so none of the three earlier levels stays selected
    // and only one entry is added.
    selectLevels({"Sample Ridge"});
    page.onAdd();
    EXPECT_EQ(entries().back(), "sample_ridge gpm_cq");
    // The list held 5 + 3 = 8 entries, so the new one stands in row 8.
    EXPECT_EQ(page.mapListTree()->getSelectedItem(), row(page.mapListTree(), 8));
}

TEST_F(MapListPageTest, NoMoreThanFiftyEntries)
{
    struct Case {
        int inList;
        int selected;
        bool accepted;
    };
    // Both sides of the limit, with a filled and an empty list: 48 + 3 = 51 is refused as a whole,
    // not cut down to the two that would fit, while 48 + 2 = 50 is accepted.
    for (const Case& c : {Case{48, 3, false}, Case{48, 2, true}, Case{0, 51, false}, Case{0, 50, true}}) {
        maps().clear(true);
        appendEntries(c.inList);
        std::vector<std::string> names;
        // 51 names run from Level 00 to Level 50, all within the 60 numbered levels.
        for (int i = 0; i < c.selected; ++i) {
            char display[16];
            std::snprintf(display, sizeof display, "Level %02d", i);
            names.push_back(display);
        }
        selectLevels(names);
        // An accepted case before this one may have set the flag, and a refused add is checked for
        // leaving it unset.
        page.setModified(false);
        launchertest::MessageBoxes boxes;
        page.onAdd();
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(maps().getMapCount(), c.inList + c.selected);
        } else {
            // An assertion that ends the test, since the next line reads the first text and must
            // not do so on an empty vector.
            ASSERT_EQ(boxes.texts.size(), 1u) << c.inList << " + " << c.selected;
            EXPECT_EQ(boxes.texts[0], "Only 50 maps allowed.");
            EXPECT_EQ(maps().getMapCount(), c.inList);
            EXPECT_FALSE(page.isModified());
        }
    }
}

TEST_F(MapListPageTest, RowsShowTheNormalisedModeAndMissingLevelsReadOnly)
{
    // The main dialog registers the pictures; here a plain one stands in.
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A QImage made from a size alone has undefined pixels until it is filled.
    picture.fill(Qt::red);
    VivarUzuzedid::SuperBitmaps::instance(false).registerBitmap(CMapListWindow::kMissingLevelBitmap, picture, QImage());
    maps().append("Sample_Flats", "GPM_TI", 0, false);
    // A mode that is not known falls back to gpm_cq. The 32 is there to show that the written line
    // leaves it out.
    maps().append("lv01", "gpm_xx", 32, false);
    maps().append("gone_level", "gpm_coop", 0, false);
    page.refreshMapList();
    EXPECT_EQ(rows(page.mapListTree()),
              (std::vector<std::string>{"Sample Flats [gpm_ti]", "Level 01 [gpm_cq]", "gone_level [gpm_coop]"}));
    ISuperTreeItem* known = row(page.mapListTree(), 0);
    EXPECT_EQ(known->getName(), "sample_flats [gpm_ti]");
    EXPECT_EQ(known->getHelpText(), "Sample Flats");
    auto* missing = static_cast<VivarUzuzedid::SuperTreeItem*>(row(page.mapListTree(), 2));
    EXPECT_TRUE(missing->isReadOnly());
    EXPECT_EQ(missing->bitmapKey(), CMapListWindow::kMissingLevelBitmap);
    // A level that is found carries no picture, which the key -1 stands for.
    EXPECT_EQ(static_cast<VivarUzuzedid::SuperTreeItem*>(known)->bitmapKey(), -1);
    EXPECT_EQ(missing->getName(), "");
    // Written without sizes; the missing level is left out.
    EXPECT_EQ(page.writeMapListText(), "MapList.append sample_flats gpm_ti\nMapList.append lv01 gpm_cq\n");
    EXPECT_EQ(page.getFirstMapName(), "Sample Flats");

    // With no active mod every row is missing and nothing is written.
    core::g_settingsRepository->setString("GSModDirectory", "mods/none");
    page.refreshMapList();
    // With no level to supply a display name, the row falls back to the map name in lower case,
    // although the entry was appended as "Sample_Flats".
    EXPECT_EQ(rows(page.mapListTree())[0], "sample_flats [gpm_ti]");
    EXPECT_EQ(page.writeMapListText(), "");
    EXPECT_EQ(page.getFirstMapName(), "");
}

TEST_F(MapListPageTest, ThePlayerLimitFollowsTheModes)
{
    struct Case {
        std::vector<const char*> modes;
        int limit;
    };
    // The strictest mode in the list decides: gpm_coop gives 16, otherwise gpm_ti gives 48,
    // otherwise the limit is 64, as for an empty list. The order of the entries does not matter.
    const Case cases[] = {
        {{}, 64}, {{"gpm_cq"}, 64}, {{"gpm_coop", "gpm_cq"}, 16}, {{"gpm_ti", "gpm_cq"}, 48},
        {{"gpm_ti", "gpm_coop"}, 16}, {{"GPM_TI"}, 48}, // shown and counted as gpm_ti
    };
    for (const Case& c : cases) {
        maps().clear(true);
        for (const char* mode : c.modes)
            maps().append("lv00", mode, 0, false);
        page.refreshMapList();
        EXPECT_EQ(page.getMaxPlayersForMapList(), c.limit) << c.modes.size();
    }
    // The rule itself compares exactly.
    EXPECT_EQ(launcher::maxPlayersForModes({"GPM_COOP"}), 64);
    EXPECT_EQ(launcher::normaliseGameMode("Gpm_Coop"), "gpm_coop");
    EXPECT_EQ(launcher::normaliseGameMode(""), "gpm_cq");
}

TEST_F(MapListPageTest, RemovingSelectedRowsAndMoving)
{
    for (const char* map : {"lv00", "lv01", "lv02", "lv03", "lv04"})
        maps().append(map, "gpm_cq", 0, false);
    page.refreshMapList();
    page.mapListTree()->selectItem(row(page.mapListTree(), 1), true, false, false);
    page.mapListTree()->selectItem(row(page.mapListTree(), 3), true, true, false);
    // Rows 1 and 3 mean lv01 and lv03 as they stood at the click. Removing the first shifts lv03
    // to row 2, and it must still be the one that goes.
    page.button(CMapListWindow::kIdRemove)->click();
    EXPECT_EQ(entries(), (std::vector<std::string>{"lv00 gpm_cq", "lv02 gpm_cq", "lv04 gpm_cq"}));
    EXPECT_TRUE(page.isModified());

    // Down, then up; the first cannot go up nor the last down.
    page.mapListTree()->selectItem(row(page.mapListTree(), 0), true, false, false);
    page.button(CMapListWindow::kIdDown)->click();
    EXPECT_EQ(entries(), (std::vector<std::string>{"lv02 gpm_cq", "lv00 gpm_cq", "lv04 gpm_cq"}));
    // The selection travels with the moved entry, so a second click would move the same one
    // further.
    EXPECT_EQ(page.mapListTree()->getSelectedItem(), row(page.mapListTree(), 1));
    page.mapListTree()->selectItem(row(page.mapListTree(), 0), true, false, false);
    page.button(CMapListWindow::kIdUp)->click();
    EXPECT_EQ(entries(), (std::vector<std::string>{"lv02 gpm_cq", "lv00 gpm_cq", "lv04 gpm_cq"}));
    // A move that cannot be made leaves the list alone but drops the selection, so the next step
    // has to select its row again.
    EXPECT_EQ(page.mapListTree()->getSelectedItem(), nullptr);
    page.mapListTree()->selectItem(row(page.mapListTree(), 2), true, false, false);
    page.onMoveDown();
    EXPECT_EQ(entries().back(), "lv04 gpm_cq");

    // A double click on a map list row removes it, on a level adds it.
    page.mapListTree()->selectItem(row(page.mapListTree(), 0), true, false, false);
    page.mapListTree()->sendNotify(VivarUzuzedid::STN_DBLCLK, row(page.mapListTree(), 0));
    EXPECT_EQ(entries(), (std::vector<std::string>{"lv00 gpm_cq", "lv04 gpm_cq"}));
    // With a row still selected the level would be inserted there; without one it is appended.
    page.mapListTree()->selectItem(nullptr, false, false, false);
    selectLevels({"Sample Flats"});
    // Adding works from the selected levels, so the level is selected before the double click is
    // announced.
    page.levelsTree()->sendNotify(VivarUzuzedid::STN_DBLCLK, page.levelsTree()->getSelectedItem());
    EXPECT_EQ(entries().back(), "sample_flats gpm_cq");
}

TEST_F(MapListPageTest, SetCurrentModSelectsAKnownModOnly)
{
    maps().append("far_hills", "gpm_cq", 0, false);
    page.refreshMapList();
    EXPECT_EQ(rows(page.mapListTree())[0], "far_hills [gpm_cq]"); // not a level of qv7300

    // The mod is found without regard to case, and the setting takes the catalogue's spelling.
    // Both trees follow without a call to refreshMapList().
    run("config.SetCurrentMod SECOND");
    EXPECT_EQ(core::g_settingsRepository->getString("GSModDirectory", ""), "mods/second");
    EXPECT_EQ(page.modCombo()->currentText(), "second");
    EXPECT_EQ(rows(page.levelsTree()), (std::vector<std::string>{"Far Hills"}));
    EXPECT_EQ(rows(page.mapListTree())[0], "Far Hills [gpm_cq]");

    // A name that is not in the catalogue changes neither the setting nor the combo box.
    run("config.SetCurrentMod nosuchmod");
    EXPECT_EQ(core::g_settingsRepository->getString("GSModDirectory", ""), "mods/second");
    EXPECT_EQ(page.modCombo()->currentText(), "second");
    run("config.SetCurrentMod qv7300");
    EXPECT_EQ(core::g_settingsRepository->getString("GSModDirectory", ""), "mods/qv7300");
}

TEST_F(MapListPageTest, ControlsStandWhereTheLayoutPutsThem)
{
    page.resize(600, 400);
    // (W - 10) / 2 = 295.
    EXPECT_EQ(page.levelsTree()->geometry(), QRect(5, 27, 283, 368));
    // Each list is 12 narrower than the 295 of a half and ends 5 above the bottom edge: 27 + 368 =
    // 395. The left one ends at 288 and the right one starts at 312.
    EXPECT_EQ(page.mapListTree()->geometry(), QRect(600 - 5 - 283, 27, 283, 368));
    EXPECT_EQ(page.modCombo()->geometry().topLeft(), QPoint(5, 5));
    EXPECT_EQ(page.modCombo()->width(), 294);
    EXPECT_EQ(page.gameModeCombo()->geometry().topLeft(), QPoint(301, 5));
    EXPECT_EQ(page.gameModeCombo()->width(), 293);
    // The three arrays run in parallel, from the top button to the bottom one.
    const int ids[] = {CMapListWindow::kIdUp, CMapListWindow::kIdAdd, CMapListWindow::kIdRemove,
                       CMapListWindow::kIdDown};
    const char* captions[] = {"^", ">", "<", "v"};
    const int bitmaps[] = {15, 10, 11, 16};
    for (int i = 0; i < 4; ++i) {
        VivarUzuzedid::CSuperButton* b = page.button(ids[i]);
        // The tops are 151, 173, 195 and 217: buttons 20 high with a gap of 2. From 290 to 310
        // they fill the space between the lists, with 2 to spare on either side.
        EXPECT_EQ(b->geometry(), QRect(290, 195 - 44 + 22 * i, 20, 20)) << captions[i];
        EXPECT_EQ(b->text(), captions[i]);
        EXPECT_EQ(b->bitmapKey(), bitmaps[i]);
    }
    EXPECT_EQ(page.levelsTree()->controlId(), CMapListWindow::kIdLevels);
    EXPECT_EQ(page.mapListTree()->controlId(), CMapListWindow::kIdMapList);
}

TEST(LauncherDescriptionTest, AMountedArchiveIsReadBeforeTheFolder)
{
    // This test has no fixture to start the launcher's engine, so it does so itself before using
    // the file manager.
    launchertest::ensureLauncher();
    namespace fs = std::filesystem;
    const fs::path work = launchertest::workFolder();
    fs::create_directories(work / "packed");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(work / "packed/level.desc") << "<map><name>From the folder</name></map>";
    io::ZipWriter zip;
    ASSERT_TRUE(zip.open((work / "packed.zip").string(), false));
    const std::string inArchive = "<map><name>From the archive</name></map>";
    // The name is relative to the mount point: mounted at "packed", this entry answers to
    // packed/level.desc, the same path as the file in the folder.
    ASSERT_TRUE(zip.add("level.desc", inArchive.data(), static_cast<std::uint32_t>(inArchive.size()), io::FileTime()));
    // The archive has to be closed before it is mounted, as a zip file's directory is written
    // last.
    ASSERT_TRUE(zip.close());

    game::XMLParser parser;
    ASSERT_TRUE(parser.load("packed/level.desc"));
    EXPECT_EQ(parser.root()->getNode(0)->value(), "From the folder");
    // Archives as the server reads them (the launcher itself mounts none).
    auto* zipHandler = static_cast<io::IArchiveHandler*>(
        core::g_classManager->createObjectByName("vosk.zum.io.ArchiveHandler.ZIP", io::kIdArchiveHandler));
    ASSERT_NE(zipHandler, nullptr);
    io::g_fileManager->addArchiveHandler(zipHandler);
    // Mounting is switched on for this one call and off again straight after; the archive stays
    // readable until it is unmounted.
    io::g_fileManager->setMountingAllowed(true);
    EXPECT_NE(io::g_fileManager->mountArchive("packed.zip", "packed", true), nullptr);
    io::g_fileManager->setMountingAllowed(false);
    ASSERT_TRUE(parser.load("packed/level.desc"));
    EXPECT_EQ(parser.root()->getNode(0)->value(), "From the archive");
    // Undone in reverse order, because the file manager is shared with the other tests: first the
    // archive, then its handler, and the reference is released only once the manager no longer
    // holds the handler.
    io::g_fileManager->unmountArchive("packed.zip");
    io::g_fileManager->removeArchiveHandler(zipHandler);
    zipHandler->release();
    // An empty description has no root.
    std::ofstream(work / "packed/empty.desc");
    EXPECT_FALSE(parser.load("packed/empty.desc"));
    EXPECT_EQ(parser.error(), "no xml root");
}

} // namespace
