// Vehicles on the real server program, seen over UDP on 127.0.0.1 by test
// client programs: a player walks up to the carrier his team's spawner
// made, enters it with the use input and drives it off, and a client of
// the other team follows that carrier and its engine by its ghost.

#include "ServerJoinFixture.h"

#include <algorithm>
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

// Team 1's player spawns 5 m behind the carrier of his team's spawner (at
// -40/0/-12; a spawn point any nearer is blocked by it) facing it, walks up
// to it under the throttle and enters it with the use input: the server
// seats him in its driver's seat, the carrier's root, and the throttle he
// still holds drives it off. The other team's client, far off at its own
// base, has a copy of that carrier from the server's creation event, placed
// where the server has it by its ghost, and reads its engine's state from
// the same ghost (the parts travel in their root's entry). Both clients seat
// their copies of the driver's soldier in their carrier copies, as the
// server does, so its ghost reads whole.
TEST_F(ServerVehicleTest, AClientEntersTheSpawnedCarrierAndTheOtherTeamFollowsItsGhost)
{
    ASSERT_TRUE(moveTeam1Spawn("-40/0/-17"));
    auto watcher = startClient("watcher.txt", {"--input", "--type", "5", "--level", "--team", "2", "--spawn"}, 60.0);
    std::string text = waitForText(out("watcher.txt"), "\nlevel loaded ", 40);
    ASSERT_NE(text.find("\nlevel loaded "), std::string::npos) << text;

    // The throttle is held on the wall clock while the server steps on its
    // own: held well beyond the walk to the carrier and the 5 m it must then
    // drive, so a loaded machine still sees it go that far.
    auto driver = startClient("driver.txt",
                              {"--type", "5", "--level", "--team", "1", "--spawn", "--enter", "--move-forward", "12"},
                              40.0);
    std::string driven = waitForText(out("driver.txt"), "\nstopped moving at [0-9]+\n", 40);
    std::smatch local;
    ASSERT_TRUE(std::regex_search(driven, local, std::regex("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n")))
        << driven;
    // The soldier, then the carrier's driver seat (its root).
    const std::regex entered("\nplayer " + std::string(local[1]) + " entered ([0-9]+)\n");
    std::vector<std::string> objects;
    for (auto it = std::sregex_iterator(driven.begin(), driven.end(), entered); it != std::sregex_iterator(); ++it)
        objects.push_back((*it)[1]);
    ASSERT_GE(objects.size(), 2u) << driven;
    const std::string carrier = objects[1];
    EXPECT_NE(driven.find("\nusing at "), std::string::npos);
    // The carrier is the one its creation line placed at team 1's spawner.
    const std::regex created("\nobject " + carrier + " created template [0-9]+ team 1 at (-?[0-9.]+) [-0-9.]+ (-?[0-9.]+)\n");
    std::smatch where;
    ASSERT_TRUE(std::regex_search(driven, where, created)) << driven;
    EXPECT_NEAR(std::stod(where[1]), -40.0, 1.0);
    EXPECT_NEAR(std::stod(where[2]), -12.0, 1.0);

    text = readFile(out("watcher.txt"));
    const std::string others = "\n--- driver\n" + driven;
    EXPECT_NE(text.find("\nvehicle copy " + carrier + "\n"), std::string::npos) << text << others;
    // Its ghost places it where the server has it, on its wheels: first at
    // the spawner, then driven off along its facing (+z) by several metres.
    const std::vector<ReceivedPlace> places = receivedPlaces(text, carrier);
    ASSERT_FALSE(places.empty()) << text << others;
    EXPECT_NEAR(places.front().x, -40.0, 1.0);
    EXPECT_NEAR(places.front().z, -12.0, 1.0);
    for (const ReceivedPlace& p : places) {
        EXPECT_GT(p.y, 0.05);
        EXPECT_LT(p.y, 0.35);
        EXPECT_NEAR(p.x, -40.0, 2.0);
    }
    EXPECT_GT(places.back().z - places.front().z, 5.0) << text << others;
    // Its engine: in first gear, no throttle while it stood empty; then the
    // driver's throttle, and a shift up as it gathers speed.
    const std::vector<std::pair<int, int>> engine = engineStates(text, carrier);
    ASSERT_FALSE(engine.empty()) << text << others;
    EXPECT_EQ(engine.front(), std::make_pair(1, 0));
    int throttled = 0, highestGear = 0;
    for (const auto& [gear, input] : engine) {
        throttled += input == 1 ? 1 : 0;
        highestGear = std::max(highestGear, gear);
    }
    EXPECT_GT(throttled, 0) << text << others;
    EXPECT_GT(highestGear, 1) << text << others;
    // Both clients read every state the server wrote of the manned carrier.
    EXPECT_EQ(driven.find("stream failed"), std::string::npos) << driven;
    EXPECT_EQ(text.find("stream failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

} // namespace
