// Vehicles on the real server program, seen over UDP on 127.0.0.1 by test
// client programs: a player walks up to the carrier his team's spawner
// made, enters it with the use input and drives it, and a client of the
// other team watches it go.

#include "ServerJoinFixture.h"

#include <cmath>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

class ServerVehicleTest : public ServerJoinTest {};

struct ReceivedPlace {
    double x, y, z;
};

// The positions received for the copy of the id, in order.
std::vector<ReceivedPlace> receivedPlaces(const std::string& text, const std::string& id)
{
    const std::regex place("\ncopy " + id + " at [-0-9.]+ [-0-9.]+ [-0-9.]+ yaw [-0-9.]+ received ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\n");
    std::vector<ReceivedPlace> places;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
        places.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return places;
}

// The engine lines of the id: {gear, throttle direction}, in order.
std::vector<std::pair<int, int>> engineStates(const std::string& text, const std::string& id)
{
    const std::regex engine("\nengine " + id + " gear ([0-9]+) input (-?[0-9]) turn [-0-9.]+\n");
    std::vector<std::pair<int, int>> states;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), engine); it != std::sregex_iterator(); ++it)
        states.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return states;
}

// Team 1's player spawns beside the carrier of his team's spawner (at
// -40/0/-12), presses use and holds the throttle for 8 s; the other team's
// client, far off at its own base, has a copy of that carrier from the
// server's creation event, and sees it move by its ghost while its engine's
// received state turns to the forward throttle and the gears go up, then
// back to none once the driver lets go.
TEST_F(ServerVehicleTest, AClientEntersTheSpawnedCarrierAndDrivesItWhileTheOtherTeamSeesItGo)
{
    ASSERT_TRUE(moveTeam1Spawn("-42.5/0/-12"));
    auto watcher = startClient("watcher.txt", {"--input", "--type", "5", "--level", "--team", "2", "--spawn"}, 70.0);
    std::string text = waitForText(out("watcher.txt"), "\nlevel loaded ", 40);
    ASSERT_NE(text.find("\nlevel loaded "), std::string::npos) << text;

    auto driver = startClient("driver.txt",
                              {"--type", "5", "--level", "--team", "1", "--spawn", "--enter", "--move-forward", "8"},
                              50.0);
    std::string driven = waitForText(out("driver.txt"), "\nstopped moving at [0-9]+\n", 50);
    std::smatch local;
    ASSERT_TRUE(std::regex_search(driven, local, std::regex("\nplayer ([0-9]+) created \"[^\"]*\" team 1 local\n")))
        << driven;
    // The soldier, then the carrier's driver seat (its root).
    const std::regex entered("\nplayer " + std::string(local[1]) + " entered ([0-9]+)\n");
    std::vector<std::string> objects;
    for (auto it = std::sregex_iterator(driven.begin(), driven.end(), entered); it != std::sregex_iterator(); ++it)
        objects.push_back((*it)[1]);
    ASSERT_GE(objects.size(), 2u) << driven;
    const std::string carrier = objects[1];
    EXPECT_NE(driven.find("\nusing at "), std::string::npos);
    EXPECT_NE(driven.find("\nmoving forward at "), std::string::npos) << driven;
    // The carrier is the one its creation line placed at team 1's spawner.
    const std::regex created("\nobject " + carrier + " created template [0-9]+ team 1 at (-?[0-9.]+) [-0-9.]+ (-?[0-9.]+)\n");
    std::smatch where;
    ASSERT_TRUE(std::regex_search(driven, where, created)) << driven;
    EXPECT_NEAR(std::stod(where[1]), -40.0, 1.0);
    EXPECT_NEAR(std::stod(where[2]), -12.0, 1.0);

    // The engine's last state once the driver let go has had time to come.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    text = readFile(out("watcher.txt"));
    const std::string others = "\n--- driver\n" + readFile(out("driver.txt"));
    EXPECT_NE(text.find("\nvehicle copy " + carrier + "\n"), std::string::npos) << text << others;

    // Its ghost moved it: the positions received span several metres on the
    // ground, without a leap upwards or into the ground.
    const std::vector<ReceivedPlace> places = receivedPlaces(text, carrier);
    ASSERT_GE(places.size(), 2u) << text << others;
    double farthest = 0.0;
    for (const ReceivedPlace& p : places) {
        farthest = std::max(farthest, std::hypot(p.x - places.front().x, p.z - places.front().z));
        EXPECT_LT(std::fabs(p.y - places.front().y), 2.0) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(farthest, 5.0) << text << others;

    // Its engine: the throttle forward while held and the gears going up,
    // none once let go.
    const std::vector<std::pair<int, int>> engine = engineStates(text, carrier);
    ASSERT_FALSE(engine.empty()) << text << others;
    int highestGear = 0;
    bool forward = false;
    for (const auto& [gear, input] : engine) {
        highestGear = std::max(highestGear, gear);
        forward = forward || input == 1;
    }
    EXPECT_TRUE(forward) << text;
    EXPECT_GE(highestGear, 2) << text;
    EXPECT_EQ(engine.back().second, 0) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

} // namespace
