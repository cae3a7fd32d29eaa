// The strategic areas file on the whole server in process, with the real AI
// library on a copy of the sample mod: the co-op layout's level load runs
// its strategic areas file, a script's saveAll writes the seven sections
// back, a second load of the layout (a fresh AI in full mode) reads the
// written file and saving again gives the same bytes, and the filter "2"
// writes only the second layer's areas and routes.

#include "InProcessApp.h"

#include "Game/Common/AISystem.h"
#include "AI/Interface/IAI.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kLayoutFolder = "Levels/sample_flats/GameModes/gpm_coop/16";
const char* const kSampleFile = "/mods/qv7300/Levels/sample_flats/GameModes/gpm_coop/16/AI/StrategicAreas.ai";

class StrategicAreasServerTest : public testclient::InProcessAppTest {
protected:
    StrategicAreasServerTest() : InProcessAppTest("qv_strategic_areas") {}

    static bool fullAI()
    {
        return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
    }

    // Loads the co-op layout and waits until the AI runs on it in full mode
    // and the test's marker area (made before) is gone with the old AI.
    bool loadCoopLayout()
    {
        std::string output;
        io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                                   false);
        return run([&] { return fullAI() && script("AIStrategicArea.list").find("Marker") == std::string::npos; },
                   40.0);
    }

    // Runs the lines as a level script; the last line's answer (empty when
    // it failed), or the first failure's text.
    static std::string script(const std::string& lines)
    {
        std::string text = "var v_result\n" + lines;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        text += " -> v_result\n";
        EXPECT_TRUE(io::g_fileManager->writeFile("Levels/sample_flats/check.con", text.data(),
                                                 static_cast<std::uint32_t>(text.size()), true));
        std::string result;
        io::g_mainConsole->run("Levels/sample_flats/check.con", nullptr, 0, result);
        return result;
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The layout's strategic areas file as it lies on disk.
    static std::string savedFile()
    {
        const std::string path =
            io::g_fileManager->resolveExisting(std::string(kLayoutFolder) + "/AI/StrategicAreas.ai", true);
        EXPECT_FALSE(path.empty());
        return read(path);
    }

    // The text without the lines that name the landing zone, which only
    // the landing-zone commands can make.
    static std::string withoutZoneLines(const std::string& text)
    {
        std::istringstream in(text);
        std::string line, out;
        bool blankAfterZone = false;
        while (std::getline(in, line)) {
            if (line.find("WestBeach") != std::string::npos) {
                blankAfterZone = line.rfind("AILandingZone.", 0) == 0;
                continue;
            }
            if (blankAfterZone && line.empty()) {
                blankAfterZone = false;
                continue;
            }
            blankAfterZone = false;
            out += line + "\n";
        }
        return out;
    }
};

TEST_F(StrategicAreasServerTest, OnTheCoopLayoutTheSampleAreasAreSavedAndReadBackToTheSameBytes)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    ASSERT_TRUE(loadCoopLayout());
    // The landing-zone line of the file needs the landing-zone commands.
    const bool zones = script("AILandingZone.listZones\n").find("WestBeach") != std::string::npos;

    // The level load ran the sample: every line of it took effect, so the
    // file written back is the sample itself.
    EXPECT_EQ(script("AIStrategicArea.getStrategicAreaNames\n"), "BaseEast\nBaseWest\nCentre\nSkyEast\nSkyWest");
    const std::string sample = read(std::string(QV_SOURCE_ROOT) + kSampleFile);
    ASSERT_EQ(script(std::string("AIStrategicArea.saveAll ") + kLayoutFolder + " \"\"\n"), "1");
    const std::string first = savedFile();
    EXPECT_EQ(first, zones ? sample : withoutZoneLines(sample));
    // The seven sections in order.
    std::size_t at = 0;
    for (const char* mark : {"rem *** Create vehicle groups ***", "rem * add vehicles to the groups *",
                             "rem *** Create categories ***", "rem *** Create strategic areas ***",
                             "aiStrategicArea.setActive BaseEast", "aiStrategicArea.addWayPoint "}) {
        const std::size_t found = first.find(mark, at);
        EXPECT_NE(found, std::string::npos) << mark;
        at = found == std::string::npos ? at : found;
    }

    // A fresh AI on a second load of the layout reads the written file.
    script("AIStrategicArea.create Marker 0/0 1/1 0 0\n");
    ASSERT_TRUE(loadCoopLayout());
    EXPECT_EQ(script("AIStrategicArea.setActive Centre\nAIStrategicArea.getNeighbours\n"), "BaseEast\nBaseWest\n");
    ASSERT_EQ(script(std::string("AIStrategicArea.saveAll ") + kLayoutFolder + " \"\"\n"), "1");
    EXPECT_EQ(savedFile(), first);

    // Layer 2 only: its areas and the routes whose first area is on it.
    ASSERT_EQ(script(std::string("AIStrategicArea.saveAll ") + kLayoutFolder + " 2\n"), "1");
    const std::string layer2 = savedFile();
    EXPECT_NE(layer2.find("rem *** Create vehicle groups ***"), std::string::npos);
    EXPECT_NE(layer2.find("aiStrategicArea.create SkyEast "), std::string::npos);
    EXPECT_NE(layer2.find("aiStrategicArea.create SkyWest "), std::string::npos);
    for (const char* other : {"BaseEast", "BaseWest", "Centre ", "Centre\n"})
        EXPECT_EQ(layer2.find(other), std::string::npos) << other;
    EXPECT_NE(layer2.find("Vehicle SkyEast SkyWest\n"), std::string::npos);

    // Typed at the server console the command is refused.
    std::string output;
    {
        io::ConsoleAccessScope typed(1);
        io::g_mainConsole->execute(std::string("AIStrategicArea.saveAll ") + kLayoutFolder + " \"\"\n", output,
                                   false, false, false, false, false);
    }
    EXPECT_NE(output.find("Unauthorised method!"), std::string::npos) << output;
    EXPECT_EQ(savedFile(), layer2);
}

} // namespace
