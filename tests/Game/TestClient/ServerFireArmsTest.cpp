// Firearms in a player's hands on the real server program, seen over UDP on
// 127.0.0.1 by test client programs: the fire rate a player switches his
// rifle to reaches another client in his soldier's state, and a charge he
// placed and picks up again is gone for another client while its round is
// back in his explosives (he can place two more).

#include "ServerJoinFixture.h"

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

class ServerFireArmsTest : public ServerJoinTest {
protected:
    // Team 1's kits also carry the explosives (two charges, weapon key 6),
    // and the carrier's gun zooms in one step on the alternate fire, on the
    // server and on the client alike (the same scripts on both ends).
    void prepareServerMod() override
    {
        for (const fs::path& root : {mod(), clientMod()}) {
            std::ofstream kit(root / "Objects" / "weapons" / "zz_explosives_kits.con");
            for (const char* name : {"nw_assault_kit", "nw_support_kit", "nw_medic_kit", "nw_engineer_kit"})
                kit << "ObjectTemplate.activeSafe Kit " << name << "\nObjectTemplate.addTemplate sample_explosives\n";
            kit << "ObjectTemplate.activeSafe GenericFireArm sample_carrier_gun\n"
                   "ObjectTemplate.createComponent DefaultZoomComp\n"
                   "ObjectTemplate.zoom.addZoomFactor 0\n"
                   "ObjectTemplate.zoom.addZoomFactor 0.5\n"
                   "ObjectTemplate.zoom.zoomDelay 0.2\n";
        }
    }
    // The index of the client's own player, -1 when it never came.
    int localIndex(const std::string& file)
    {
        const std::regex local("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n");
        const std::string text = waitForText(out(file), "\nplayer [0-9]+ created \"[^\"]*\" team [0-9]+ local\n", 40);
        std::smatch m;
        return std::regex_search(text, m, local) ? std::stoi(m[1]) : -1;
    }
    // The soldier the player of the index entered first, "" when none.
    std::string soldierOf(const std::string& file, int index)
    {
        const std::string pattern = "\nplayer " + std::to_string(index) + " entered ([0-9]+)\n";
        const std::string text = waitForText(out(file), pattern, 40);
        std::smatch m;
        return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
    }
    // The first capture of every match of the pattern, in order.
    static std::vector<std::string> captures(const std::string& text, const std::string& pattern)
    {
        const std::regex expression(pattern);
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1]);
        return found;
    }
    // Waits until the file holds a match of the pattern past its first
    // `from` characters; that part of the text.
    std::string waitForTextAfter(const std::string& file, std::size_t from, const std::string& pattern, int seconds)
    {
        const std::regex expression(pattern);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string later;
        while (std::chrono::steady_clock::now() < end) {
            const std::string text = readFile(out(file));
            later = text.substr(std::min(from, text.size()));
            if (std::regex_search(later, expression))
                break;
            pause(0.02);
        }
        return later;
    }
    static void pause(double seconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }
};

// Ann (team 1) looks through her soldier, takes her rifle (key 2) and
// switches its fire rate three times, taking a step after each switch (the
// rate rides along with the soldier's next update). Bob (team 2), loading
// the level, keeps a copy of her soldier: its "firearm" lines follow the
// rifle's three rates in turn (0, 1, 2, 0, ...).
TEST_F(ServerFireArmsTest, TheFireRateOfTheRifleInAnnsHandsReachesAnotherClient)
{
    auto bob = startClient("bob.txt", {"--name", "Bob", "--team", "2", "--spawn", "--level"}, 90.0);
    ASSERT_NE(waitForText(out("bob.txt"), "\nlevel loaded ", 40).find("\nlevel loaded "), std::string::npos);
    auto ann = startClient("ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, 90.0, true);
    const int index = localIndex("ann.txt");
    ASSERT_GE(index, 0) << readFile(out("ann.txt"));
    const std::string soldier = soldierOf("ann.txt", index);
    ASSERT_FALSE(soldier.empty()) << readFile(out("ann.txt"));
    ASSERT_NE(waitForText(out("bob.txt"), "\nsoldier copy " + soldier + "\n", 20).find("\nsoldier copy " + soldier),
              std::string::npos)
        << readFile(out("bob.txt"));

    ann->type("view\n");
    pause(1.0);
    ann->type("press weapon2\n");
    pause(1.0);
    for (int i = 0; i < 4; ++i) {
        ann->type("press firerate\n");
        pause(0.8);
        ann->type(i % 2 == 0 ? "hold forward 0.4\n" : "hold forward 0.4 -100\n");
        pause(1.5);
    }
    const std::string pattern = "\nfirearm " + soldier + " values ([0-9]+) [0-9]+\n";
    const std::string text = waitForText(out("bob.txt"), "(" + pattern + "[^]*){3}", 20);
    std::vector<int> rates;
    for (const std::string& a : captures(text, pattern))
        if (rates.empty() || rates.back() != std::stoi(a))
            rates.push_back(std::stoi(a));
    ASSERT_GE(rates.size(), 3u) << text << "\n--- ann\n" << readFile(out("ann.txt"));
    for (std::size_t i = 1; i < rates.size(); ++i) {
        EXPECT_LE(rates[i], 2);
        EXPECT_EQ(rates[i], (rates[i - 1] + 1) % 3) << "switch " << i << "\n" << text;
    }
    quit();
}

// Ann (team 1) takes her explosives (key 6) and places a charge: Bob's
// client, by her side, hears of it. She presses drop and the charge is
// gone for Bob. She then places two more: both come, so the charge picked
// up gave its round back (else the second would have been the last, and
// the next press would have set it off with the detonator).
TEST_F(ServerFireArmsTest, AChargePickedUpAgainIsGoneForAnotherClientAndItsRoundIsBack)
{
    auto ann = startClient("ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--commands"}, 90.0, true);
    const int index = localIndex("ann.txt");
    ASSERT_GE(index, 0) << readFile(out("ann.txt"));
    ASSERT_FALSE(soldierOf("ann.txt", index).empty()) << readFile(out("ann.txt"));
    auto bob = startClient("bob.txt", {"--name", "Bob", "--team", "1", "--spawn", "--input"}, 90.0);
    ASSERT_NE(waitForText(out("bob.txt"), "\npost 6/9 [0-9]+\n", 30).find("\npost 6/9 "), std::string::npos)
        << readFile(out("bob.txt"));

    ann->type("view\n");
    pause(1.0);
    ann->type("press weapon6\n");
    pause(1.5);
    const std::string createdPattern = "\nobject ([0-9]+) created template ([0-9]+) team [0-9]+ at ";
    const std::size_t before = readFile(out("bob.txt")).size();
    ann->type("press fire\n");
    const std::string later = waitForTextAfter("bob.txt", before, createdPattern, 10);
    std::smatch first;
    std::string text = readFile(out("bob.txt"));
    ASSERT_TRUE(std::regex_search(later, first, std::regex(createdPattern)))
        << text << "\n--- ann\n" << readFile(out("ann.txt")) << "\n--- server\n" << readFile(out("server.txt"));
    const std::string charge = first[1];
    const std::string kind = first[2];
    // (It lies a second, armed, well within its 3.5 s to live.)
    pause(1.0);
    ASSERT_EQ(readFile(out("bob.txt")).find("\nobject " + charge + " removed"), std::string::npos);

    ann->type("pickup\n");
    text = waitForText(out("bob.txt"), "\nobject " + charge + " removed", 2);
    EXPECT_NE(text.find("\nobject " + charge + " removed"), std::string::npos)
        << text << "\n--- ann\n" << readFile(out("ann.txt"));

    for (int i = 0; i < 2; ++i) {
        pause(1.5);
        ann->type("press fire\n");
    }
    const std::string charges = "\nobject ([0-9]+) created template " + kind + " team [0-9]+ at ";
    text = waitForTextAfter("bob.txt", before, "(" + charges + "[^]*){3}", 10);
    const std::vector<std::string> made = captures(text, charges);
    ASSERT_EQ(made.size(), 3u) << text << "\n--- ann\n" << readFile(out("ann.txt"));
    for (std::size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ(text.find("\nobject " + made[i] + " removed"), std::string::npos) << "charge " << i << " stays";
    quit();
}

// Ann spawns behind her team's carrier, walks up to it and gets in at the
// wheel, moves to the gunner's seat (seat key 2) and zooms its gun (the
// alternate fire): her client reads the zoom in her own part of the
// seat's update. She leaves, gets in again and takes the gunner's seat
// once more: the gun is no longer zoomed.
TEST_F(ServerFireArmsTest, AGunnerWhoZoomedLeavesAndFindsTheGunUnzoomedOnReturning)
{
    ASSERT_TRUE(moveTeam1Spawn("-40/0/-17"));
    auto ann = startClient("ann.txt", {"--name", "Ann", "--team", "1", "--spawn", "--enter", "--move-forward", "3",
                                       "--commands", "--level"},
                           90.0, true);
    const int index = localIndex("ann.txt");
    ASSERT_GE(index, 0) << readFile(out("ann.txt"));
    const std::string entered = "\nplayer " + std::to_string(index) + " entered ([0-9]+)\n";
    auto objects = [&] { return captures(readFile(out("ann.txt")), entered); };
    waitForText(out("ann.txt"), "(" + entered + "[^]*){2}", 40);
    ASSERT_GE(objects().size(), 2u) << readFile(out("ann.txt"));
    const std::string carrier = objects()[1];

    pause(2.0);
    ann->type("press seat2\n");
    waitForText(out("ann.txt"), "(" + entered + "[^]*){3}", 10);
    ASSERT_GE(objects().size(), 3u) << readFile(out("ann.txt"));
    const std::string gunner = objects()[2];
    ASSERT_NE(gunner, carrier);
    pause(1.0);
    const std::size_t seated = readFile(out("ann.txt")).size();
    ann->type("press altfire\n");
    const std::string zoomed = waitForTextAfter("ann.txt", seated, "\nzoom [1-3]\n", 5);
    ASSERT_NE(zoomed.find("\nzoom "), std::string::npos) << readFile(out("ann.txt"));

    pause(1.0);
    ann->type("press use\n");
    const std::string left = "\nplayer " + std::to_string(index) + " left the vehicle\n";
    ASSERT_NE(waitForText(out("ann.txt"), left, 10).find(left), std::string::npos) << readFile(out("ann.txt"));
    pause(2.0);
    ann->type("press use\n");
    waitForText(out("ann.txt"), "(" + entered + "[^]*){4}", 10);
    ASSERT_GE(objects().size(), 4u) << readFile(out("ann.txt"));
    EXPECT_EQ(objects()[3], carrier);
    pause(2.0);
    const std::size_t back = readFile(out("ann.txt")).size();
    ann->type("press seat2\n");
    waitForText(out("ann.txt"), "(" + entered + "[^]*){5}", 10);
    ASSERT_GE(objects().size(), 5u) << readFile(out("ann.txt"));
    EXPECT_EQ(objects()[4], gunner);
    pause(1.5);
    const std::string after = readFile(out("ann.txt")).substr(back);
    const std::vector<std::string> levels = captures(after, "\nzoom (-?[0-9]+)\n");
    ASSERT_FALSE(levels.empty()) << readFile(out("ann.txt"));
    EXPECT_EQ(levels.back(), "0") << readFile(out("ann.txt"));
    quit();
}

} // namespace
