// The real server program on a copy of the sample mod, joined over UDP on
// 127.0.0.1 by the test client program, with operator lines typed on the
// server's standard input.

#include "ServerJoinFixture.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>


namespace {

// The position of the first line starting with the prefix, -1 when none.
long lineAt(const std::string& text, const std::string& prefix)
{
    if (text.rfind(prefix, 0) == 0)
        return 0;
    const std::size_t at = text.find("\n" + prefix);
    return at == std::string::npos ? -1 : static_cast<long>(at + 1);
}

// The level's networked trees take ids from 642 in the level's order: the
// crate, the turnstile's arm, the carrier (644) and the rest, then the
// walker (651), the parachute (652) and the hovering aircraft (653); the
// shop front and the shed come later, from their spawners.
constexpr int kJoinTestWalkerId = 651;
constexpr int kJoinTestParachuteId = 652;
constexpr int kJoinTestAircraftId = 653;

// The removal lines of the text for any object but the parachute, which
// lands and is removed a few seconds into the level.
std::string joinTestRemovalsOtherThanTheParachute(const std::string& text)
{
    static const std::regex pattern("\n(?:ghost|object) ([0-9]+) removed[^\n]*");
    std::string others;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        if (std::stoi((*it)[1]) != kJoinTestParachuteId)
            others += it->str();
    return others;
}


TEST_F(ServerJoinTest, BlocksOnConnectLevelAfterPlayerInfoRefusalsAndNextLevel)
{
    server->type("sv.serverName \"Join Test\"\nadmin.addAddressToBanList 127.0.0.2 3600\n");
    // The console echoes a line as it runs it.
    ASSERT_NE(waitForText(out("server.txt"), "> admin.addAddressToBanList").find("> admin.add"), std::string::npos);
    auto client = startClient("client.txt", {}, 60.0);
    std::string text = waitForText(out("client.txt"), "\nsent 6/2\n");
    ASSERT_NE(lineAt(text, "sent 6/2"), -1) << text;

    // The server information, at most 859 bytes, with the name typed at the
    // console; the map list; the level only after the player information.
    std::smatch info;
    ASSERT_TRUE(std::regex_search(text, info, std::regex("\nblock 0 ([0-9]+) \"Join Test\"\n"))) << text;
    EXPECT_LE(std::stoi(info[1]), 859);
    EXPECT_NE(lineAt(text, "block 5 "), -1) << text;
    EXPECT_LT(lineAt(text, "block 0 "), lineAt(text, "sent block 1 "));
    EXPECT_LT(lineAt(text, "sent block 1 "), lineAt(text, "block 2 "));
    EXPECT_NE(text.find("block 2 40 gpm_cq sample_flats key "), std::string::npos) << text;
    EXPECT_LT(lineAt(text, "block 2 "), lineAt(text, "sent 6/2"));

    // A client sending from 127.0.0.2 is refused as banned while the one
    // on 127.0.0.1 stays.
    auto banned = startClient("banned.txt", {"--bind", "127.0.0.2"}, 2.0);
    EXPECT_EQ(banned->waitExit(std::chrono::seconds(10)), 1);
    EXPECT_EQ(readFile(out("banned.txt")), "refused 22\n");
    EXPECT_NE(readFile(mod() / "Settings" / "banlist.con").find("admin.addAddressToBanList 127.0.0.2 :"),
              std::string::npos);

    // Older and newer network protocol versions are refused with 23 and 24.
    for (const auto& [version, reason] : {std::pair<const char*, const char*>{"0x16001800", "refused 23\n"},
                                          std::pair<const char*, const char*>{"0x16002000", "refused 24\n"}}) {
        auto other = startClient("version.txt", {"--version", version}, 2.0);
        EXPECT_EQ(other->waitExit(std::chrono::seconds(10)), 1) << version;
        EXPECT_EQ(readFile(out("version.txt")), reason) << version;
    }

    // The next map of the list reaches the joined client, after the end of
    // the round's delays (made short: 1 s and the least end delay, 10 s).
    server->type("sv.endOfRoundDelay 1\nadmin.runNextLevel\n");
    text = waitForText(out("client.txt"), "\nblock 2 [0-9]+ gpm_cq sample_ridge key ", 40);
    EXPECT_TRUE(std::regex_search(text, std::regex("\nblock 2 [0-9]+ gpm_cq sample_ridge key "))) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// The whole join: the initial state ending with "complete", the client's
// digests and "ready" answered with "playing" and status 1; a client whose
// start-up scripts differ is kicked with 27.
TEST_F(ServerJoinTest, MatchingDigestsPlayAndAModifiedScriptIsKickedWith27)
{
    // The round is in play once the sample settings' start delay (2 s)
    // has passed after the load.
    waitForText(out("server.txt"), "Loaded 100%", 30);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    auto client = startClient("client.txt", {}, 15.0);
    std::string text = waitForText(out("client.txt"), "\npost 6/3\n", 10);
    const long complete = lineAt(text, "post 6/4");
    ASSERT_NE(complete, -1) << text;
    const long round = lineAt(text, "event 56 BeginRoundEvent");
    ASSERT_NE(round, -1) << text;
    EXPECT_EQ(text.find("event 56 BeginRoundEvent phase 3\n"), static_cast<std::size_t>(round)) << text;
    EXPECT_LT(lineAt(text, "sent 6/2"), round);
    EXPECT_LT(round, complete);
    EXPECT_LT(complete, lineAt(text, "sent content check "));
    EXPECT_LT(lineAt(text, "sent content check "), lineAt(text, "sent 6/4"));
    EXPECT_LT(lineAt(text, "sent 6/4"), lineAt(text, "post 6/3"));
    text = waitForText(out("client.txt"), "\npost 0/1 1\n", 10);
    EXPECT_NE(lineAt(text, "post 0/1 1"), -1) << text;
    // The round state under network id 513, decoded by the client: both
    // teams' tickets as the sample game mode set them when the round began
    // (the level's 50, at the sample's ticket ratio of 100) and rounds.
    text = waitForText(out("client.txt"), "\nscore tickets ", 10);
    EXPECT_NE(lineAt(text, "score tickets 50 50 rounds 0 0"), -1) << text;
    // The game mode greets the player once his client is in the game.
    text = waitForText(out("client.txt"), "\ntext 14 from 0 \"Welcome, TestClient!", 10);
    EXPECT_NE(text.find("text 14 from 0 \"Welcome, TestClient! Conquest: hold on to your tickets.\"\n"),
              std::string::npos)
        << text;

    // Other start-up scripts give another first digest.
    std::ofstream(clientMod() / "Init.con", std::ios::app) << "rem a changed start-up script\n";
    auto modified = startClient("modified.txt", {"--name", "Modified"}, 10.0);
    EXPECT_EQ(modified->waitExit(std::chrono::seconds(15)), 2);
    const std::string modifiedText = readFile(out("modified.txt"));
    EXPECT_NE(modifiedText.find("sent content check "), std::string::npos) << modifiedText;
    EXPECT_NE(modifiedText.find("disconnected 27\n"), std::string::npos) << modifiedText;
    const std::string serverText = waitForText(out("server.txt"), "kicking client [0-9]+ .*for using modified data");
    EXPECT_TRUE(std::regex_search(serverText, std::regex("kicking client 1 .*for using modified data"))) << serverText;
    const std::string playing = readFile(out("client.txt"));
    EXPECT_EQ(playing.find("disconnected"), std::string::npos) << playing << serverText;
    quit();
}

// A late joiner hears of the player already on the server, under his name,
// as remote, before the level's initial state; the player already there
// hears of the newcomer. Each hears of its own unlocks once, through the
// whole join.
TEST_F(ServerJoinTest, ALateJoinerHearsOfThePlayerAlreadyThereAndOfItsUnlocksOnce)
{
    auto first = startClient("Ann.txt", {"--bind", "127.0.0.2", "--name", "Ann"}, 60.0);
    std::string ann = waitForText(out("Ann.txt"), "\npost 6/3\n", 30);
    std::smatch own;
    ASSERT_TRUE(std::regex_search(ann, own, std::regex("\nplayer ([0-9]+) created \"Ann\" team [0-9]+ local\n")))
        << ann;
    const std::string annIndex = own[1];
    auto second = startClient("Bob.txt", {"--bind", "127.0.0.3", "--name", "Bob"}, 60.0);
    const std::string bob = waitForText(out("Bob.txt"), "\npost 6/3\n", 30);
    ASSERT_NE(lineAt(bob, "post 6/3"), -1) << bob;
    ASSERT_TRUE(std::regex_search(bob, own, std::regex("\nplayer ([0-9]+) created \"Bob\" team [0-9]+ local\n")))
        << bob;
    const std::string bobIndex = own[1];
    std::smatch heard;
    ASSERT_TRUE(std::regex_search(
        bob, heard, std::regex("\nplayer " + annIndex + " created \"Ann\" team [0-9]+ remote\n")))
        << bob;
    EXPECT_LT(lineAt(bob, "player " + bobIndex + " created"), lineAt(bob, "player " + annIndex + " created"));
    EXPECT_LT(lineAt(bob, "player " + annIndex + " created"), lineAt(bob, "event 56 BeginRoundEvent")) << bob;
    ann = waitForText(out("Ann.txt"), "\nplayer " + bobIndex + " created \"Bob\" team [0-9]+ remote\n", 20);
    EXPECT_TRUE(std::regex_search(ann, std::regex("\nplayer " + bobIndex + " created \"Bob\" team [0-9]+ remote\n")))
        << ann;
    for (const std::string& text : {ann, bob}) {
        EXPECT_EQ(joinTestCountLines(text, "event 42 UnlockEvent"), 1) << text;
        for (const std::string& index : {annIndex, bobIndex})
            EXPECT_EQ(joinTestCountLines(text, "player " + index + " created "), 1) << text;
        EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    }
    quit();
}

// Four players on 127.0.0.2 to .5 vote: a kick vote passes with one more
// yes, its subject is kicked with 21 and his address refused for the rest
// of the round; then a map vote for the map list's second map passes,
// requests meanwhile are refused with kind 6, and that level loads.
TEST_F(ServerJoinTest, FourPlayersVoteOneOutAndTheSecondMapIn)
{
    server->type("sv.endOfRoundDelay 1\n");
    const std::vector<std::string> names{"Ann", "Bob", "Cyd", "Dan"};
    std::vector<std::unique_ptr<JoinTestProcess>> clients;
    for (std::size_t i = 0; i < names.size(); ++i)
        clients.push_back(startClient(names[i] + ".txt",
                                      {"--bind", "127.0.0." + std::to_string(i + 2), "--name", names[i], "--commands", "--input"},
                                      120.0, true));
    for (const std::string& name : names)
        ASSERT_NE(lineAt(waitForText(out(name + ".txt"), "\npost 6/3\n", 30), "post 6/3"), -1) << name;
    std::smatch created;
    const std::string danText = readFile(out("Dan.txt"));
    ASSERT_TRUE(std::regex_search(danText, created, std::regex("\nplayer ([0-9]+) created \"Dan[^\n]* local\n")))
        << danText;
    const std::string dan = created[1];

    // The start counts as Ann's yes; Bob's makes two of the three voters.
    clients[0]->type("vote 2 0 " + dan + " 0\n");
    const std::string started = "VoteEvent type 2 kind 0 subject " + dan + " ";
    ASSERT_NE(waitForText(out("Bob.txt"), started).find(started), std::string::npos)
        << readFile(out("Bob.txt"));
    clients[1]->type("vote 2 4 " + dan + " 0\n");
    const std::string passed = "VoteEvent type 2 kind 3 subject " + dan + " ";
    EXPECT_NE(waitForText(out("Cyd.txt"), passed).find(passed), std::string::npos) << readFile(out("Cyd.txt"));
    EXPECT_EQ(clients[3]->waitExit(std::chrono::seconds(10)), 2);
    EXPECT_NE(readFile(out("Dan.txt")).find("\ndisconnected 21\n"), std::string::npos) << readFile(out("Dan.txt"));
    auto again = startClient("again.txt", {"--bind", "127.0.0.5", "--name", "Dan"}, 2.0);
    EXPECT_EQ(again->waitExit(std::chrono::seconds(10)), 1);
    EXPECT_EQ(readFile(out("again.txt")), "refused 22\n");

    // The map vote: two of the three left pass it at once.
    clients[0]->type("vote 1 0 1 0\n");
    ASSERT_NE(waitForText(out("Bob.txt"), "VoteEvent type 1 kind 0 subject 1 ").find("VoteEvent type 1 kind 0"),
              std::string::npos);
    clients[1]->type("vote 1 4 1 0\n");
    ASSERT_NE(waitForText(out("Cyd.txt"), "VoteEvent type 1 kind 3 subject 1 ").find("VoteEvent type 1 kind 3"),
              std::string::npos);
    // Until the level changes, requests are refused with kind 6.
    clients[2]->type("vote 1 0 1 0\n");
    std::string cyd = waitForText(out("Cyd.txt"), "VoteEvent type 1 kind 6 ");
    EXPECT_NE(cyd.find("VoteEvent type 1 kind 6 subject 1 voter "), std::string::npos) << cyd;
    cyd = waitForText(out("Cyd.txt"), "\nblock 2 [0-9]+ gpm_cq sample_ridge key ", 60);
    ASSERT_TRUE(std::regex_search(cyd, std::regex("\nblock 2 [0-9]+ gpm_cq sample_ridge key "))) << cyd;
    EXPECT_LT(cyd.find("VoteEvent type 1 kind 6 "), cyd.find("gpm_cq sample_ridge"));
    EXPECT_EQ(cyd.find("disconnected"), std::string::npos) << cyd;

    // A new round: the address is welcome again.
    auto back = startClient("back.txt", {"--bind", "127.0.0.5", "--name", "Dan"}, 3.0);
    back->waitExit(std::chrono::seconds(10));
    EXPECT_EQ(readFile(out("back.txt")).rfind("connected", 0), 0u) << readFile(out("back.txt"));
    quit();
}

// The level's moving props reach a client that plays from the start of the
// level: the crate is sent as it falls (its full state first, then
// updates), and nothing more once it rests on the ground; the turnstile's
// arm is sent on and on as it turns. The level's networked trees take ids
// from 642 in the level's order: the crate, then the arm.
TEST_F(ServerJoinTest, APlayingClientSeesTheCrateFallToRestAndTheArmTurn)
{
    auto client = startClient("client.txt", {"--input", "--type", "5"}, 30.0);
    std::string text = waitForText(out("client.txt"), "\npost 0/1 1\n", 15);
    ASSERT_NE(lineAt(text, "post 0/1 1"), -1) << text;
    // The crate falls from 40 m for about three seconds; at 30 packets a
    // second the arm's updates count the time.
    const std::string crate = "ghost 642 update ";
    const std::string arm = "ghost 643 update ";
    text = waitForLines(out("client.txt"), arm, 150, 20);
    ASSERT_GE(joinTestCountLines(text, arm), 150) << text;
    const int crateAtRest = joinTestCountLines(text, crate);
    const int armBefore = joinTestCountLines(text, arm);
    EXPECT_GE(crateAtRest, 3) << text;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    text = readFile(out("client.txt"));
    EXPECT_EQ(joinTestCountLines(text, crate), crateAtRest) << text;
    EXPECT_GT(joinTestCountLines(text, arm), armBefore + 20) << text;
    EXPECT_EQ(joinTestRemovalsOtherThanTheParachute(text), "") << text;
    quit();
}

// One "copy" line of the test client: where its own copy of a level
// object stands, its yaw, and (simple objects) the newest position the
// server sent.
struct JoinTestCopyLine {
    float at[3] = {};
    float yaw = 0.0f;
    bool hasReceived = false;
    float received[3] = {};
};

// Every "copy ID" line of the text, in order.
std::vector<JoinTestCopyLine> joinTestCopyLines(const std::string& text, int id)
{
    static const std::regex pattern("\ncopy ([0-9]+) at (\\S+) (\\S+) (\\S+) yaw (\\S+)"
                                    "(?: received (\\S+) (\\S+) (\\S+))?(?=\n)");
    std::vector<JoinTestCopyLine> lines;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (std::stoi(m[1]) != id)
            continue;
        JoinTestCopyLine line;
        for (int i = 0; i < 3; ++i)
            line.at[i] = std::stof(m[2 + i]);
        line.yaw = std::stof(m[5]);
        line.hasReceived = m[6].matched;
        if (line.hasReceived)
            for (int i = 0; i < 3; ++i)
                line.received[i] = std::stof(m[6 + i]);
        lines.push_back(line);
    }
    return lines;
}

// The administration module of the server's mod also sets the damage of a
// template's objects when a request file appears ("template value"): what a
// game script does with setDamage.
class ServerJoinDamageTest : public ServerJoinTest {
protected:
    void prepareServerMod() override
    {
        std::ofstream(mod() / "python" / "standard_admin.py", std::ios::app)
            << "\n\ndef _damageRequest():\n"
               "    path = os.path.join(host.sgl_getModDirectory() or \"mods/qv7300\", \"damage_request.txt\")\n"
               "    if not os.path.exists(path):\n"
               "        return\n"
               "    with open(path) as request:\n"
               "        words = request.read().split()\n"
               "    os.remove(path)\n"
               "    for o in host.omgr_getObjectsOfTemplate(words[0]):\n"
               "        o.setDamage(float(words[1]))\n"
               "        print(\"damage script: %s set to %s\" % (words[0], words[1]), flush=True)\n"
               "\n\n_standardUpdate = update\n\n\ndef update():\n"
               "    _standardUpdate()\n"
               "    _damageRequest()\n";
    }
    void requestDamage(const std::string& request)
    {
        std::ofstream(mod() / "damage_request.new") << request << "\n";
        fs::rename(mod() / "damage_request.new", mod() / "damage_request.txt");
    }
};

// A script's setDamage 0 on the sample carrier wrecks it, and its armor's
// blast breaks the windows of the shop front beside it (which the level's
// spawner made). A client that loads the level keeps a copy of the shop
// front, whose network state shows every window broken, then all four back
// 10 s later.
TEST_F(ServerJoinDamageTest, ACarriersBlastBreaksTheShopFrontsWindowsForTheClientAndTheyComeBack)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--level"}, 60.0);
    std::string text = waitForText(out("client.txt"), "\nwindows [0-9]+ mask ", 30);
    std::smatch copy;
    ASSERT_TRUE(std::regex_search(text, copy, std::regex("\nwindows ([0-9]+) mask "))) << text;
    const std::string shown = "windows " + copy[1].str() + " mask ";
    requestDamage("sample_carrier 0");
    ASSERT_NE(waitForText(out("server.txt"), "damage script: sample_carrier set to 0").find("damage script"),
              std::string::npos)
        << readFile(out("server.txt"));
    // The copy shows the four windows of the bundle (the mask's low bits).
    const std::string none = "\n" + shown + "00000000\n";
    const std::string whole = "\n" + shown + "0000000f\n";
    text = waitForText(out("client.txt"), none, 20);
    const auto broken = std::chrono::steady_clock::now();
    const std::size_t brokenAt = text.find(none);
    ASSERT_NE(brokenAt, std::string::npos) << text;
    while (text.find(whole, brokenAt) == std::string::npos &&
           std::chrono::steady_clock::now() - broken < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = readFile(out("client.txt"));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - broken).count();
    const std::size_t backAt = text.find(whole, brokenAt);
    ASSERT_NE(backAt, std::string::npos) << text;
    EXPECT_EQ(text.find("\n" + shown, brokenAt + 1), backAt) << "nothing between\n" << text;
    EXPECT_GT(seconds, 8.0) << "not before the bundle's delay of 10 s";
    EXPECT_LT(seconds, 14.0);
    quit();
}

// A client that loads the level itself: its own copies of the crate (642)
// and the turnstile's arm (643), made from the mod's level, take the
// server's ids and are placed from the ghost stream every frame. The crate's
// copy starts where the level puts it, 40 m up, and comes to rest on the
// ground within 0.01 of the position the server sent last; the arm's copy
// turns.
TEST_F(ServerJoinTest, AClientLoadingTheLevelPlacesItsOwnCopiesOfTheCrateAndTheArm)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--level"}, 30.0);
    std::string text = waitForText(out("client.txt"), "\nlevel (not )?loaded ", 20);
    std::smatch loaded;
    ASSERT_TRUE(std::regex_search(text, loaded, std::regex("\nlevel loaded sample_flats objects ([0-9]+)\n")))
        << text;
    // The crate, the turnstile, the carrier and the level's other networked
    // objects (supplies, boat, helicopter, plane).
    EXPECT_GE(std::stoi(loaded[1]), 3);
    EXPECT_LT(lineAt(text, "level loaded "), lineAt(text, "sent 6/2")) << text;
    text = waitForLines(out("client.txt"), "copy 643 ", 90, 25);
    // The crate has long come to rest (it falls for about three seconds).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    text = readFile(out("client.txt"));

    const std::vector<JoinTestCopyLine> crate = joinTestCopyLines(text, 642);
    ASSERT_GE(crate.size(), 2u) << text;
    EXPECT_FLOAT_EQ(crate.front().at[1], 40.0f);
    const JoinTestCopyLine& rest = crate.back();
    ASSERT_TRUE(rest.hasReceived) << text;
    EXPECT_LT(rest.at[1], 2.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rest.at[i], rest.received[i], 0.01f) << "axis " << i << "\n" << text;

    const std::vector<JoinTestCopyLine> arm = joinTestCopyLines(text, 643);
    ASSERT_GE(arm.size(), 90u) << text;
    int turns = 0;
    for (std::size_t i = 1; i < arm.size(); ++i)
        turns += arm[i].yaw != arm[i - 1].yaw ? 1 : 0;
    EXPECT_GE(turns, 80) << text;
    EXPECT_EQ(joinTestRemovalsOtherThanTheParachute(text), "") << text;
    quit();
    // The server's quit disconnects the client, which ends in order.
    EXPECT_EQ(client->waitExit(std::chrono::seconds(20)), 2) << readFile(out("client.txt"));
}

// A level change reaches the copies of a client that loads levels: the
// record without a level unloads its level (the old copies leave its
// network manager with their objects), and the next level's networked
// objects are copied under the ids the server gives them, from the first
// free id again: the ridge's one crate, standing on the ground, is 642.
TEST_F(ServerJoinTest, ALevelChangeReplacesTheCopiesOfAClientLoadingTheLevel)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--level"}, 45.0);
    std::string text = waitForText(out("client.txt"), "\ncopy 643 ", 20);
    ASSERT_NE(lineAt(text, "level loaded sample_flats objects "), -1) << text;
    server->type("sv.endOfRoundDelay 1\nadmin.runNextLevel\n");
    text = waitForText(out("client.txt"), "\ncopy 642 at 0.0000 0.0000 -30.0000 ", 40);
    const long unloaded = lineAt(text, "level unloaded");
    const long ridge = lineAt(text, "level loaded sample_ridge objects ");
    ASSERT_NE(unloaded, -1) << text;
    ASSERT_NE(ridge, -1) << text;
    EXPECT_LT(lineAt(text, "block 2 15 "), unloaded) << text;
    EXPECT_LT(unloaded, ridge) << text;
    EXPECT_LT(ridge, lineAt(text, "copy 642 at 0.0000 0.0000 -30.0000 ")) << text;
    // The flats' arm has no copy any more: its id now names one of the
    // ridge's objects, never the arm standing at 12/0/-30.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    text = readFile(out("client.txt"));
    EXPECT_EQ(text.find("\ncopy 643 at 12.0000 0.0000 -30.0000 ",
                        static_cast<std::size_t>(text.find("\nlevel unloaded"))),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("level not loaded"), std::string::npos) << text;
    quit();
    EXPECT_EQ(client->waitExit(std::chrono::seconds(20)), 2) << readFile(out("client.txt"));
}

// A round of the sample game mode that ends at its time limit: the client
// gets the end-of-round data (block 8) with the game mode's text and its
// player's six scores.
class ServerEndOfRoundTest : public ServerJoinTest {
protected:
    void SetUp() override
    {
        m_settingsEdits = {{"sv.timeLimit 0", "sv.timeLimit 3"}};
        ServerJoinTest::SetUp();
    }
};

TEST_F(ServerEndOfRoundTest, TheSampleGameModesEndOfRoundDataReachesTheClient)
{
    auto client = startClient("client.txt", {"--input"}, 30);
    const std::string text = waitForText(out("client.txt"), "end of round player [0-9]+( -?[0-9]+){6}\n", 30);
    const std::regex block("block 8 [0-9]+ text ([0-9]+) value 15\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, block)) << text;
    // "tickets N M" of the game mode.
    const int length = std::stoi(match[1]);
    EXPECT_GE(length, 11) << text;
    EXPECT_LE(length, 19) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("end of round player 0 0 0 0 0 0 0\n"))) << text;
    quit();
}

// The test anti-cheat library through +pbPath on an internet server with
// anti-cheat on: it gets its answers, the client's marked datagrams with the
// client's index (not a 7-byte one), and its DropClient kicks with 34.
class ServerAntiCheatTest : public ServerJoinTest {
protected:
    void SetUp() override
    {
        m_pbFolder = fs::temp_directory_path() / ("qv_pbsv_" + std::to_string(getpid()));
        fs::remove_all(m_pbFolder);
        fs::create_directories(m_pbFolder);
        setenv("QV_FAKE_PBSV_DIR", m_pbFolder.c_str(), 1);
        m_extraServerArguments = {"+pbPath", QV_FAKE_PB_FOLDER};
        // An internet server with anti-cheat on.
        m_settingsEdits = {{"sv.internet 0", "sv.internet 1"}, {"sv.punkBuster 0", "sv.punkBuster 1"}};
        ServerJoinTest::SetUp();
    }
    void TearDown() override
    {
        ServerJoinTest::TearDown();
        unsetenv("QV_FAKE_PBSV_DIR");
        std::error_code ignored;
        fs::remove_all(m_pbFolder, ignored);
    }
    void command(const std::string& line)
    {
        std::ofstream(m_pbFolder / "pbsv.commands", std::ios::app) << line << "\n";
    }
    fs::path log() const { return m_pbFolder / "pbsv.log"; }

    fs::path m_pbFolder;
};

TEST_F(ServerAntiCheatTest, TheLibraryIsAnsweredGetsItsDatagramsAndDropsAClient)
{
    auto client = startClient("client.txt", {"--commands", "--input", "--anti-cheat"}, 30, true);
    ASSERT_NE(waitForText(out("client.txt"), "^connected 0").find("connected 0"), std::string::npos)
        << readFile(out("client.txt"));
    command("query101");
    command("query103 FS_BASEPATH");
    command("query103 sv_punkbuster");
    command("query102 64");
    std::string text = waitForText(log(), "answer102:");
    EXPECT_NE(text.find("answer101:16"), std::string::npos) << text;
    EXPECT_NE(text.find("answer103:" + m_root.string()), std::string::npos) << text;
    EXPECT_NE(text.find("answer103:1"), std::string::npos) << text;
    EXPECT_NE(text.find("answer102:PB Error: Query Failed"), std::string::npos) << text;

    client->type("pb PB_\n");
    client->type("pb PB_hello\n");
    text = waitForText(log(), "packet:");
    EXPECT_NE(text.find("packet:13:0:PB_hello"), std::string::npos) << text;
    EXPECT_EQ(text.find("packet:13:0:PB_\n"), std::string::npos) << text;

    // Its console lines never stop the server, and are logged.
    command("exec quit");
    command("query103 version");
    EXPECT_NE(waitForText(log(), "answer103:1\\.06\\.25\\.0").find("answer103:1.06.25.0"), std::string::npos);
    command("drop 0   two words");
    EXPECT_NE(waitForText(out("client.txt"), "disconnected").find("disconnected 34"), std::string::npos)
        << readFile(out("client.txt"));
    EXPECT_NE(serverLog().find("PunkBuster runs: quit"), std::string::npos) << serverLog();
    quit();
}

// The real server with a remote voice server on 127.0.0.1, played by a
// Python listener: the routing reset after the level load, routing tables
// every 5 seconds, and the challenge answered with the shared password,
// which no log shows.
TEST(ServerVoiceLink, RemoteVoiceServerGetsRoutingAndTheChallengeAnswer)
{
    const fs::path root = fs::temp_directory_path() / ("qv_voice_link_" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path mod = root / "mods" / "qv7300";
    game::test::copySampleMod(mod);
    const int gamePort = joinTestFreePort();
    const int voicePort = joinTestFreePort();
    ASSERT_GT(gamePort, 0);
    ASSERT_GT(voicePort, 0);
    {
        std::string settings = readFile(mod / "Settings" / "serversettings.con");
        for (const char* name : {"sv.voipServerRemote ", "sv.voipServerRemoteIP ", "sv.voipServerPort ",
                                 "sv.voipQVServerPort ", "sv.voipSharedPassword "}) {
            const std::size_t at = settings.find(std::string("\n") + name);
            ASSERT_NE(at, std::string::npos) << name;
            settings.erase(at + 1, settings.find('\n', at + 1) - at);
        }
        settings += "sv.voipServerRemote 1\nsv.voipServerRemoteIP 127.0.0.1\nsv.voipServerPort " +
                    std::to_string(voicePort) + "\nsv.voipQVServerPort 0\nsv.voipSharedPassword e2eVoicePass\n";
        std::ofstream(mod / "Settings" / "serversettings.con", std::ios::trunc) << settings;
    }
    auto listener = std::make_unique<JoinTestProcess>(
        root, "/usr/bin/python3",
        std::vector<std::string>{std::string(QV_SOURCE_ROOT) + "/tests/Game/TestClient/voip_listener.py",
                                 std::to_string(voicePort), "e2eVoicePass", "45"},
        root / "voice.txt", false);
    ASSERT_NE(waitForText(root / "voice.txt", "listening", 10).find("listening"), std::string::npos);
    auto server = std::make_unique<JoinTestProcess>(
        root, std::string(QV_BIN_DIR) + "/QV7300_v32edu",
        std::vector<std::string>{"+dedicated", "1", "+modPath", "mods/qv7300", "+port", std::to_string(gamePort)},
        root / "server.txt", true);
    ASSERT_GT(server->pid(), 0);
    const int listened = listener->waitExit(std::chrono::seconds(50));
    const std::string voice = readFile(root / "voice.txt");
    EXPECT_EQ(listened, 0) << voice << readFile(root / "server.txt");
    EXPECT_NE(voice.find("answered True"), std::string::npos) << voice;
    server->type("quit\n");
    EXPECT_EQ(server->waitExit(std::chrono::seconds(20)), 0);
    std::string logs = readFile(root / "server.txt");
    if (fs::exists(mod / "Logs"))
        for (const auto& entry : fs::directory_iterator(mod / "Logs"))
            logs += readFile(entry.path());
    EXPECT_EQ(logs.find("e2eVoicePass"), std::string::npos);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// The level's crew carrier follows the crate and the arm (id 644): a client
// is told of it with no team (nobody in it, no spawner) and receives its
// state.
TEST_F(ServerJoinTest, APlayingClientReceivesTheCarrierWithoutATeam)
{
    auto client = startClient("client.txt", {"--input", "--type", "5"}, 30.0);
    std::string text = waitForText(out("client.txt"), "\nghost 644 ", 20);
    EXPECT_TRUE(std::regex_search(text, std::regex("\nobject 644 created template [0-9]+ team 0 at "))) << text;
    EXPECT_NE(lineAt(text, "ghost 644 "), -1) << text;
    EXPECT_LT(lineAt(text, "object 644 created"), lineAt(text, "ghost 644 ")) << text;
    EXPECT_EQ(joinTestRemovalsOtherThanTheParachute(text), "") << text;
    quit();
}

// The level's parachute falls from 40 up while a playing client watches:
// the client is told of it, receives its state as it falls, and its ghost
// is removed once it has landed; the walker and the hovering aircraft stay.
TEST_F(ServerJoinTest, APlayingClientSeesTheParachuteFallAndGoWhileTheWalkerAndAircraftStay)
{
    auto client = startClient("client.txt", {"--input", "--type", "5"}, 30.0);
    const std::string parachute = "ghost " + std::to_string(kJoinTestParachuteId) + " ";
    std::string text = waitForText(out("client.txt"), "\n" + parachute + "removed\n", 20);
    const long removed = lineAt(text, parachute + "removed");
    ASSERT_NE(removed, -1) << text;
    const long created = lineAt(text, "object " + std::to_string(kJoinTestParachuteId) + " created");
    ASSERT_NE(created, -1) << text;
    EXPECT_LT(created, removed) << text;
    EXPECT_GE(joinTestCountLines(text, parachute + "update "), 3) << text;
    for (int id : {kJoinTestWalkerId, kJoinTestAircraftId}) {
        EXPECT_NE(lineAt(text, "object " + std::to_string(id) + " created"), -1) << id << "\n" << text;
        EXPECT_NE(lineAt(text, "ghost " + std::to_string(id) + " "), -1) << id << "\n" << text;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    text = readFile(out("client.txt"));
    EXPECT_EQ(joinTestRemovalsOtherThanTheParachute(text), "") << text;
    quit();
}

// The teams the sample level's spawn groups below 192 are announced with:
// the bases' front groups 1 and 2, the neutral centre's 3, the bases' rear
// groups 4 and 5.
int joinTestLevelGroupTeam(int group)
{
    static const int teams[] = {-1, 1, 2, 0, 1, 2};
    return group >= 1 && group <= 5 ? teams[group] : -1;
}

// The spawn groups of the sample level reach a loaded client once each, in
// id order and with their teams: the control points' groups first (on the
// first low network ids from 515), then the squads' groups from 192 (id +
// 386).
TEST_F(ServerJoinTest, ALoadedClientGetsEverySpawnGroupInIdOrder)
{
    auto client = startClient("client.txt", {"--input", "--type", "5"}, 30.0);
    std::string text = waitForText(out("client.txt"), "CreateSpawnGroupEvent group 192 ", 20);
    const std::regex created("event 57 CreateSpawnGroupEvent group ([0-9]+) network ([0-9]+) team ([0-9]+)");
    std::vector<int> groups;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), created); it != std::sregex_iterator(); ++it) {
        const int group = std::stoi((*it)[1]);
        const int network = std::stoi((*it)[2]);
        EXPECT_EQ(network, group < 192 ? 514 + group : group + 386) << "group " << group;
        if (group < 192) {
            EXPECT_EQ(std::stoi((*it)[3]), joinTestLevelGroupTeam(group)) << "group " << group;
        }
        groups.push_back(group);
    }
    ASSERT_GE(groups.size(), 6u) << text;
    EXPECT_EQ(std::vector<int>(groups.begin(), groups.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5, 192})) << text;
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end())) << text;
    quit();
}

// A client that stays through a level change and joins the next level
// before its round starts (a long start delay here) is told of the level's
// spawn groups with their teams (the bases' control points hand their
// teams out when the round starts, after the groups were made; never
// announced as "no team", 15 on the wire), so the client chooses its
// team's group again and its player spawns there.
TEST_F(ServerJoinTest, AClientStayingThroughALevelChangeIsToldTheGroupsTeamsAndSpawnsAgain)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--team", "1", "--spawn"}, 110.0);
    std::string text = waitForText(out("client.txt"), "\npost 6/9 [0-9]+\n", 30);
    std::smatch local;
    ASSERT_TRUE(std::regex_search(text, local, std::regex("\nplayer ([0-9]+) created \"TestClient\"[^\n]* local\n")))
        << text;
    const std::string spawned = "\npost 6/9 " + std::string(local[1]) + "\n";
    ASSERT_NE(text.find(spawned), std::string::npos) << text;
    server->type("sv.startDelay 15\nsv.endOfRoundDelay 1\nadmin.runNextLevel\n");
    text = waitForText(out("client.txt"), "\nblock 2 [0-9]+ gpm_cq sample_ridge key [^]*" + spawned, 75);
    std::smatch change;
    ASSERT_TRUE(std::regex_search(text, change, std::regex("\nblock 2 [0-9]+ gpm_cq sample_ridge key "))) << text;
    const std::string after = text.substr(static_cast<std::size_t>(change.position(0)));
    ASSERT_NE(after.find(spawned), std::string::npos) << "no spawn on the next level\n" << text;
    // Every group the client heard of, before and after the change, came
    // with its team.
    const std::regex created("event 57 CreateSpawnGroupEvent group ([0-9]+) network [0-9]+ team ([0-9]+)");
    int levelGroupsAfter = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), created); it != std::sregex_iterator(); ++it) {
        const int group = std::stoi((*it)[1]);
        const int team = std::stoi((*it)[2]);
        EXPECT_NE(team, 15) << "group " << group << "\n" << text;
        if (group < 192) {
            EXPECT_EQ(team, joinTestLevelGroupTeam(group)) << "group " << group;
            levelGroupsAfter += it->position(0) > change.position(0) ? 1 : 0;
        }
    }
    EXPECT_GE(levelGroupsAfter, 5) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// A client that asks for team 2 and that team's spawn group is spawned as a
// soldier of team 2 standing 1.02 above the team's spawn point (40/0/5):
// every client hears of the soldier where it stands, the player entering
// it and the spawn notice.
TEST_F(ServerJoinTest, AClientChoosingATeamAndItsGroupSpawnsAtItsTeamsPoint)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--team", "2", "--spawn"}, 40.0);
    std::string text = waitForText(out("client.txt"), "\npost 6/9 [0-9]+\n", 30);
    std::smatch local;
    ASSERT_TRUE(std::regex_search(text, local, std::regex("\nplayer ([0-9]+) created \"TestClient\"[^\n]* local\n")))
        << text;
    const std::string player = local[1];
    EXPECT_LT(lineAt(text, "post 6/3"), lineAt(text, "sent 6/7 2")) << text;
    EXPECT_LT(lineAt(text, "sent 6/7 2"), lineAt(text, "sent 6/6 2")) << text;
    std::smatch soldier;
    ASSERT_TRUE(std::regex_search(
        text, soldier, std::regex("\nobject ([0-9]+) created template [0-9]+ team 2 at 40.0000 1.0200 5.0000\n")))
        << text;
    EXPECT_NE(text.find("\nplayer " + player + " entered " + std::string(soldier[1]) + "\n"), std::string::npos)
        << text;
    EXPECT_NE(lineAt(text, "post 6/9 " + player), -1) << text;
    EXPECT_LT(lineAt(text, "sent 6/6 2"), lineAt(text, "post 6/9 " + player)) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// The soldier a client spawns in reaches it as a ghost: the client's copy
// of the soldier gets the soldier's state, where it stands at team 2's
// spawn point.
TEST_F(ServerJoinTest, ASpawnedClientGetsItsOwnSoldierAsAGhost)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--level", "--team", "2", "--spawn"}, 60.0);
    std::string text = waitForText(out("client.txt"), "\nsoldier copy [0-9]+\n", 40);
    std::smatch soldier;
    ASSERT_TRUE(std::regex_search(text, soldier, std::regex("\nsoldier copy ([0-9]+)\n"))) << text;
    const std::string id = soldier[1];
    const std::string received = "\ncopy " + id + " at [-0-9.]+ [-0-9.]+ [-0-9.]+ yaw [-0-9.]+ received ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\n";
    text = waitForText(out("client.txt"), received, 30);
    EXPECT_NE(lineAt(text, "ghost " + id + " "), -1) << text;
    std::smatch at;
    ASSERT_TRUE(std::regex_search(text, at, std::regex(received))) << text;
    EXPECT_NEAR(std::stod(at[1]), 40.0, 0.5) << text;
    EXPECT_NEAR(std::stod(at[3]), 5.0, 0.5) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// Two clients spawned in opposite teams, 80 apart (team 1's point at
// -40/0/5, team 2's at 40/0/5): each gets the other's soldier as a ghost,
// at the other's point. The second hears of the first's soldier from its
// initial state (standing on the ground by then, its feet 1.02 below it at
// the spawn and resting 1.0 below it).
TEST_F(ServerJoinTest, TwoSpawnedClientsGetEachOthersSoldierAsAGhost)
{
    auto first = startClient("first.txt", {"--input", "--type", "5", "--level", "--team", "1", "--spawn"}, 90.0);
    waitForText(out("first.txt"), "\nsoldier copy [0-9]+\n", 40);
    auto second = startClient("second.txt", {"--input", "--type", "5", "--level", "--team", "2", "--spawn"}, 90.0);
    // In each client's output, the other team's soldier reaches its copy
    // with the position the server sent.
    for (const auto& [file, team, x] : {std::tuple<std::string, int, double>{"first.txt", 2, 40.0},
                                        std::tuple<std::string, int, double>{"second.txt", 1, -40.0}}) {
        SCOPED_TRACE(file);
        const std::string created = "\nobject ([0-9]+) created template [0-9]+ team " + std::to_string(team) +
                                    " at [-0-9.]+ 1.0[0-2][0-9]{2} 5.0000\nsoldier copy ";
        std::string text = waitForText(out(file), created, 40);
        std::smatch soldier;
        ASSERT_TRUE(std::regex_search(text, soldier, std::regex(created))) << text;
        const std::string id = soldier[1];
        const std::string received =
            "\ncopy " + id + " at [-0-9.]+ [-0-9.]+ [-0-9.]+ yaw [-0-9.]+ received ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\n";
        text = waitForText(out(file), received, 40);
        EXPECT_NE(lineAt(text, "ghost " + id + " "), -1) << text;
        std::smatch at;
        ASSERT_TRUE(std::regex_search(text, at, std::regex(received))) << text;
        EXPECT_NEAR(std::stod(at[1]), x, 0.5) << text;
        EXPECT_NEAR(std::stod(at[3]), 5.0, 0.5) << text;
        EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    }
    quit();
}

// A squad leader's beacon: the spawned client founds squad 1 of its team and
// sets the squad's beacon 3 m above the sample level's flat ground; the
// server stands the beacon on the ground (lifted by 0.2) and the client
// gets it as a ghost there.
TEST_F(ServerJoinTest, ASquadLeadersBeaconStandsOnTheGroundAndReachesTheClientAsAGhost)
{
    auto client = startClient("client.txt", {"--input", "--type", "5", "--level", "--team", "1", "--spawn", "--commands"},
                              60.0, true);
    waitForText(out("client.txt"), "\nsoldier copy [0-9]+\n", 40);
    client->type("squad 1 Wolves\n");
    std::string text = waitForText(out("client.txt"), "\npost 2/22 [0-9]+\n", 20);
    ASSERT_NE(lineAt(text, "post 2/22 "), -1) << text;
    client->type("beacon 1 -30 3 12\n");
    const std::string created = "\nobject ([0-9]+) created template [0-9]+ team [0-9]+ at -30.0000 ([-0-9.]+) 12.0000\n";
    text = waitForText(out("client.txt"), created, 20);
    std::smatch beacon;
    ASSERT_TRUE(std::regex_search(text, beacon, std::regex(created))) << text;
    EXPECT_NEAR(std::stod(beacon[2]), 0.2, 0.01) << text;
    const std::string ghost = "\nghost " + std::string(beacon[1]) + " ";
    text = waitForText(out("client.txt"), ghost, 20);
    EXPECT_NE(text.find(ghost), std::string::npos) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// Capture: team 1's spawn point is moved into the neutral point's radius
// (8 m around 0/0/20) in the server's copy of the level, so the client's
// soldier stands there alone from its spawn. The game mode raises the flag
// over the point's 10 s; then the client is told it captured point 3
// (notice 72), and its own copies of the point and of the point's spawn
// group (3, network id 517) turn to team 1 from what the server ghosts.
TEST_F(ServerJoinTest, ASoldierAloneAtTheNeutralPointCapturesItAndItsGroup)
{
    ASSERT_TRUE(spawnTeam1AtNeutralPoint());

    auto client = startClient("client.txt", {"--input", "--type", "5", "--level", "--team", "1", "--spawn"}, 90.0);
    std::string text = waitForText(out("client.txt"), "\nobject [0-9]+ created template [0-9]+ team 1 at 0.0000 1.0200 22.0000\n", 40);
    ASSERT_TRUE(std::regex_search(text, std::regex("\nobject [0-9]+ created template [0-9]+ team 1 at 0.0000 1.0200 22.0000\n")))
        << text;
    std::smatch point;
    ASSERT_TRUE(std::regex_search(text, point, std::regex("\npoint ([0-9]+) id 3 team 0\n"))) << text;
    EXPECT_NE(lineAt(text, "group 3 network 517 team 0"), -1) << text;

    text = waitForText(out("client.txt"), "\ngroup 3 network 517 team 1\n", 60);
    const long captured = lineAt(text, "post 2/72 3 ");
    ASSERT_NE(captured, -1) << text;
    const std::string pointLine = "point " + std::string(point[1]) + " id 3 team 1";
    ASSERT_NE(lineAt(text, pointLine), -1) << text;
    ASSERT_NE(lineAt(text, "group 3 network 517 team 1"), -1) << text;
    EXPECT_LT(captured, lineAt(text, pointLine)) << text;
    EXPECT_LT(captured, lineAt(text, "group 3 network 517 team 1")) << text;
    // The bases keep their teams; no other notice of the point was sent.
    EXPECT_EQ(text.find("post 2/73"), std::string::npos) << text;
    EXPECT_EQ(text.find("post 2/74"), std::string::npos) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
    EXPECT_NE(readFile(out("server.txt")).find("gpm_cq: team 1 captures a control point"), std::string::npos);
}

// The sample trigger (radius 10 around 0/0/20, fires at most every 5 s) finds
// the soldier standing in it, and its ambient area's networked effect reaches
// the client.
TEST_F(ServerJoinTest, ASoldierStandingInTheSampleTriggerSetsOffItsAmbientEffect)
{
    ASSERT_TRUE(spawnTeam1AtNeutralPoint());
    auto client = startClient("client.txt", {"--input", "--type", "5", "--level", "--team", "1", "--spawn"}, 90.0);
    const std::string created = "\nobject [0-9]+ created template [0-9]+ team 1 at 0.0000 1.0200 22.0000\n";
    std::string text = waitForText(out("client.txt"), created, 40);
    ASSERT_TRUE(std::regex_search(text, std::regex(created))) << text;
    const std::string effect = "\nevent 34 AmbientEffectAreaEvent area 0 kind 0 object 0\n";
    text = waitForText(out("client.txt"), effect, 40);
    EXPECT_TRUE(std::regex_search(text, std::regex(effect))) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// Healing: team 1's spawn point is moved beside the sample level's medical
// crate (-3/0/3, reach 4 m, 10 hit points a second, 2 a tick) in the
// server's copy of the level, its heal storage cut from 100 to 20 there, and
// the server's administration script hurts every soldier that spawns down
// to 40 of its 100 hit points. The hit-point fraction the soldier's ghost
// carries starts near 40 % and rises step by step until the storage is
// spent (healing stops at 2 points left), short of full.
TEST_F(ServerJoinTest, ASoldierHurtByAScriptBesideTheMedicalCrateIsHealedUntilItsStorageIsSpent)
{
    ASSERT_TRUE(moveTeam1Spawn("-3/0/5"));
    const fs::path supplies = mod() / "Objects" / "props" / "supplies.con";
    std::string crate = readFile(supplies);
    const std::string storage = "ObjectTemplate.healStorageSize 100\n";
    const std::size_t sized = crate.find(storage);
    ASSERT_NE(sized, std::string::npos);
    crate.replace(sized, storage.size(), "ObjectTemplate.healStorageSize 20\n");
    std::ofstream(supplies, std::ios::trunc) << crate;
    const fs::path admin = mod() / "python" / "standard_admin.py";
    std::string script = readFile(admin);
    const std::string registration = "    host.registerHandler(\"PlayerDisconnect\", onPlayerDisconnect, 1)\n";
    const std::size_t at = script.find(registration);
    ASSERT_NE(at, std::string::npos);
    script.insert(at + registration.size(), "    host.registerHandler(\"PlayerSpawn\", hurtOnSpawn, 1)\n");
    script += "\n\ndef hurtOnSpawn(player, soldier):\n    soldier.setDamage(40.0)\n";
    std::ofstream(admin, std::ios::trunc) << script;

    auto client = startClient("client.txt", {"--input", "--type", "5", "--level", "--team", "1", "--spawn"}, 90.0);
    std::string text = waitForText(out("client.txt"), "\nsoldier copy [0-9]+\n", 40);
    std::smatch soldier;
    ASSERT_TRUE(std::regex_search(text, soldier, std::regex("\nsoldier copy ([0-9]+)\n"))) << text;
    const std::string id = soldier[1];
    // The soldier's health lines in order, once none has come for 3 s
    // after the first rise (a tick of healing may come before the first
    // line).
    const std::regex health("\nhealth " + id + " ([0-9]+)\n");
    std::vector<int> seen;
    auto lastChange = std::chrono::steady_clock::now();
    const auto end = lastChange + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < end) {
        text = readFile(out("client.txt"));
        std::vector<int> now;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), health); it != std::sregex_iterator(); ++it)
            now.push_back(std::stoi((*it)[1]));
        if (now != seen) {
            seen = now;
            lastChange = std::chrono::steady_clock::now();
        } else if (seen.size() >= 2 && std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(3)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GE(seen.size(), 2u) << text;
    EXPECT_GE(seen.front(), 102) << "40 of 100 hit points";
    EXPECT_LT(seen.front(), 128) << text;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << text;
    // At most 9 heals of 2 (18 of the 20 points): 58 hit points at most.
    EXPECT_GE(seen.back(), seen.front() + 30) << text;
    EXPECT_LE(seen.back(), 148) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
    EXPECT_EQ(readFile(out("server.txt")).find("Traceback"), std::string::npos);
}

// The administration script hears of every connection attempt before the
// player exists and aborts the one named "intruder": that client is
// refused with the game server's reason 35, the other plays on.
TEST_F(ServerJoinTest, AScriptHearsOfAConnectionAttemptBeforeThePlayerAndAbortsIt)
{
    const fs::path admin = mod() / "python" / "standard_admin.py";
    std::string script = readFile(admin);
    const std::string registration = "    host.registerHandler(\"PlayerDisconnect\", onPlayerDisconnect, 1)\n";
    const std::size_t at = script.find(registration);
    ASSERT_NE(at, std::string::npos);
    script.insert(at + registration.size(), "    host.registerHandler(\"PrePlayerConnect\", onPreConnect, 1)\n");
    script += "\n\ndef onPreConnect(index, name):\n"
              "    print(\"pre-connect %d %s\" % (index, name), flush=True)\n"
              "    if name == \"intruder\":\n"
              "        host.gs_abortCurrentConnectionAttempt(index)\n";
    std::ofstream(admin, std::ios::trunc) << script;

    auto guest = startClient("guest.txt", {"--name", "guest"}, 60.0);
    std::string text = waitForText(out("guest.txt"), "\nsent 6/2\n", 30);
    ASSERT_NE(lineAt(text, "sent 6/2"), -1) << text;
    auto intruder = startClient("intruder.txt", {"--name", "intruder"}, 20.0);
    text = waitForText(out("intruder.txt"), "\ndisconnected ", 30);
    EXPECT_NE(text.find("\ndisconnected 35"), std::string::npos) << text;
    EXPECT_EQ(text.find("\nsent 6/2\n"), std::string::npos) << "an aborted attempt gets no level: " << text;
    const std::string server = waitForText(out("server.txt"), "pre-connect [0-9]+ intruder", 10);
    EXPECT_TRUE(std::regex_search(server, std::regex("pre-connect [0-9]+ guest"))) << server;
    EXPECT_TRUE(std::regex_search(server, std::regex("pre-connect [0-9]+ intruder"))) << server;
    EXPECT_EQ(readFile(out("guest.txt")).find("disconnected"), std::string::npos);
    quit();
    EXPECT_EQ(readFile(out("server.txt")).find("Traceback"), std::string::npos);
}

// Waits until the soldier copy's newest received position stops changing
// (the same over one second) after the client let go of its input; the
// client's text at that moment.
std::string joinTestWaitForRest(const fs::path& file, int id, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text = readFile(file);
    std::vector<float> last;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        text = readFile(file);
        std::vector<float> now;
        for (const JoinTestCopyLine& line : joinTestCopyLines(text, id))
            if (line.hasReceived)
                now.assign(line.received, line.received + 3);
        if (!now.empty() && now == last)
            break;
        last = now;
    }
    return text;
}

// A spawned client holds full forward throttle for three seconds. The
// client's copy of its soldier (team 2's point, 40/1.02/5, facing +z) gets
// positions from the server that walk it forward along its facing at a
// walking pace (the table's 3.9 less the start of the smoothed input), on
// the ground all the way, and it stops when the client lets go.
TEST_F(ServerJoinTest, ASpawnedSoldierWalksForwardUnderItsClientsThrottle)
{
    auto client = startClient("client.txt",
                              {"--type", "5", "--level", "--team", "2", "--spawn", "--move-forward", "3"}, 60.0);
    std::string text = waitForText(out("client.txt"), "\nsoldier copy [0-9]+\n", 40);
    std::smatch soldier;
    ASSERT_TRUE(std::regex_search(text, soldier, std::regex("\nsoldier copy ([0-9]+)\n"))) << text;
    const int id = std::stoi(soldier[1]);
    text = waitForText(out("client.txt"), "\nstopped moving at [0-9]+\n", 40);
    std::smatch started, stopped;
    ASSERT_TRUE(std::regex_search(text, started, std::regex("\nmoving forward at ([0-9]+)\n"))) << text;
    ASSERT_TRUE(std::regex_search(text, stopped, std::regex("\nstopped moving at ([0-9]+)\n"))) << text;
    const double seconds = (std::stod(stopped[1]) - std::stod(started[1])) / 1000.0;
    ASSERT_GE(seconds, 3.0) << text;
    text = joinTestWaitForRest(out("client.txt"), id, 30);

    const std::vector<JoinTestCopyLine> lines = joinTestCopyLines(text, id);
    std::vector<JoinTestCopyLine> received;
    for (const JoinTestCopyLine& line : lines)
        if (line.hasReceived)
            received.push_back(line);
    ASSERT_GE(received.size(), 10u) << text;
    const JoinTestCopyLine& rest = received.back();
    const float facing = lines.front().yaw * 3.14159265f / 180.0f;
    const float dx = rest.received[0] - 40.0f, dz = rest.received[2] - 5.0f;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Along the facing direction.
    EXPECT_GT((dx * std::sin(facing) + dz * std::cos(facing)) / distance, 0.99f) << text;
    // A walking pace over the time the throttle was held.
    EXPECT_GT(distance / seconds, 2.5) << text;
    EXPECT_LT(distance / seconds, 4.5) << text;
    // On the ground all the way: never sunk into the terrain nor lifted.
    for (const JoinTestCopyLine& line : received) {
        EXPECT_GT(line.received[1], 0.9f) << text;
        EXPECT_LT(line.received[1], 1.1f) << text;
    }
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// Climbing: team 1's spawn point is moved 4 m in front of the sample ladder
// (its board at 20/0/-10, 4 m high, facing +z) in the server's copy of the
// level. The client looks up by 10 degrees and holds full throttle: its
// soldier walks into the board, is put on ladder 1 and climbs it. The
// climb fraction its soldier's ghost carries rises at 1.35 / 4 a second
// towards 1, and at the top the soldier steps off 0.75 beyond the board,
// 1.01 above its top, with the ladder id back at 0.
TEST_F(ServerJoinTest, ASoldierWalkingIntoTheSampleLadderClimbsItAndStepsOffAtTheTop)
{
    ASSERT_TRUE(moveTeam1Spawn("20/0/-14"));
    auto client = startClient("client.txt",
                              {"--type", "5", "--level", "--team", "1", "--spawn", "--look-up", "10",
                               "--move-forward", "8"},
                              60.0);
    std::string text = waitForText(out("client.txt"), "\nsoldier copy [0-9]+\n", 40);
    std::smatch soldier;
    ASSERT_TRUE(std::regex_search(text, soldier, std::regex("\nsoldier copy ([0-9]+)\n"))) << text;
    const int id = std::stoi(soldier[1]);
    const std::regex onLadder("\nladder " + std::to_string(id) + " id ([0-9]+) at ([0-9.]+)\n");
    // The fraction seen against the time it was first seen.
    std::vector<std::pair<double, double>> rise;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(40);
    bool offAgain = false;
    while (std::chrono::steady_clock::now() < end && !offAgain) {
        text = readFile(out("client.txt"));
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), onLadder); it != std::sregex_iterator(); ++it) {
            const int ladder = std::stoi((*it)[1]);
            const double fraction = std::stod((*it)[2]);
            if (ladder == 0) {
                offAgain = true;
                break;
            }
            EXPECT_EQ(ladder, 1) << text;
            if (rise.empty() || fraction > rise.back().second)
                rise.emplace_back(now, fraction);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(offAgain) << text;
    ASSERT_GE(rise.size(), 10u) << text;
    // Put on near the foot of the ladder, off near its top.
    EXPECT_LT(rise.front().second, 0.1) << text;
    EXPECT_GT(rise.back().second, 0.85) << text;
    // The rate over the middle of the climb.
    std::pair<double, double> low{-1.0, 0.0}, high{-1.0, 0.0};
    for (const auto& seen : rise) {
        if (low.first < 0.0 && seen.second > 0.2)
            low = seen;
        if (seen.second < 0.8)
            high = seen;
    }
    ASSERT_GT(high.first, low.first) << text;
    const double rate = (high.second - low.second) / (high.first - low.first);
    EXPECT_NEAR(rate, 1.35 / 4.0, 0.1) << text;
    // Stepped off beyond the board, above its top.
    text = waitForText(out("client.txt"),
                       "\ncopy " + std::to_string(id) + " at [^\n]* received [-0-9.]+ [5-9][.][0-9]+ [-0-9.]+\n", 10);
    bool abovetop = false;
    for (const JoinTestCopyLine& line : joinTestCopyLines(text, id))
        if (line.hasReceived && line.received[1] > 4.5f) {
            abovetop = true;
            EXPECT_NEAR(line.received[0], 20.0f, 0.1f) << text;
            EXPECT_NEAR(line.received[2], -9.25f, 0.3f) << text;
            EXPECT_LT(line.received[1], 5.2f) << text;
            break;
        }
    EXPECT_TRUE(abovetop) << text;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;
    quit();
}

// Two clients on opposite teams: team 1's point is moved 40 m in front of
// team 2's (40/1.02/5, facing +z), so the two soldiers stand face to face.
// Team 2's client takes its rifle (weapon key 2), turns its look 2 degrees
// (which lowers its shots to the other's chest) and holds fire for three
// seconds; the other client's
// copy of its own soldier loses hit points (the health lines its ghost
// brings fall).
TEST_F(ServerJoinTest, AClientFiringItsRifleAtAnotherClientsSoldierHurtsIt)
{
    ASSERT_TRUE(moveTeam1Spawn("40/0/45"));
    auto target = startClient("target.txt", {"--input", "--type", "5", "--level", "--team", "1", "--spawn"}, 90.0);
    std::string text = waitForText(out("target.txt"), "\nplayer [0-9]+ created \"[^\"]*\" team [0-9]+ local\n", 40);
    std::smatch local;
    ASSERT_TRUE(std::regex_search(text, local, std::regex("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n")))
        << text;
    const std::string entered = "\nplayer " + std::string(local[1]) + " entered ([0-9]+)\n";
    text = waitForText(out("target.txt"), entered, 40);
    std::smatch soldier;
    ASSERT_TRUE(std::regex_search(text, soldier, std::regex(entered))) << text;
    const std::string id = soldier[1];

    auto shooter = startClient("shooter.txt",
                               {"--type", "5", "--level", "--team", "2", "--spawn", "--weapon", "2", "--look-up", "2", "--fire",
                                "3"},
                               60.0);
    const std::string shooterText = waitForText(out("shooter.txt"), "\nstopped firing at [0-9]+\n", 60);
    ASSERT_NE(shooterText.find("\nfiring at "), std::string::npos) << shooterText;
    // The target's health lines once the shots had time to land, and every
    // bullet (three seconds at most in flight) has ended.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    text = readFile(out("target.txt"));
    const std::regex health("\nhealth " + id + " ([0-9]+)\n");
    std::vector<int> seen;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), health); it != std::sregex_iterator(); ++it)
        seen.push_back(std::stoi((*it)[1]));
    ASSERT_FALSE(seen.empty()) << text << "\n--- shooter\n" << readFile(out("shooter.txt"));
    EXPECT_LT(*std::min_element(seen.begin(), seen.end()), 255) << text << "\n--- shooter\n" << shooterText;
    EXPECT_EQ(text.find("disconnected"), std::string::npos) << text;

    // The bullets fly on the target's client too: each is created at the
    // shooter's muzzle, its ghost brings its state, and once the bullet has
    // ended its ghost and the object are removed.
    std::smatch created;
    const std::regex shooterCreated("\nobject ([0-9]+) created template [0-9]+ team 2 at ([-0-9.]+) ([-0-9.]+) "
                                    "([-0-9.]+)\nsoldier copy ([0-9]+)\n");
    ASSERT_TRUE(std::regex_search(text, created, shooterCreated)) << text;
    const std::string shooterId = created[1];
    const float shooterAt[3] = {std::stof(created[2]), std::stof(created[3]), std::stof(created[4])};
    const std::size_t afterShooter = static_cast<std::size_t>(created.position(0) + created.length(0));
    struct Bullet {
        std::string id;
        std::string templateId;
        std::size_t createdAt;
    };
    std::vector<Bullet> bullets;
    const std::regex objectCreated("\nobject ([0-9]+) created template ([0-9]+) team [0-9]+ at ([-0-9.]+) "
                                   "([-0-9.]+) ([-0-9.]+)\n");
    for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(afterShooter), text.end(), objectCreated);
         it != std::sregex_iterator(); ++it) {
        const float dx = std::stof((*it)[3]) - shooterAt[0];
        const float dy = std::stof((*it)[4]) - shooterAt[1];
        const float dz = std::stof((*it)[5]) - shooterAt[2];
        if ((*it)[1] != shooterId && std::sqrt(dx * dx + dy * dy + dz * dz) < 3.0f)
            bullets.push_back({(*it)[1], (*it)[2], afterShooter + static_cast<std::size_t>(it->position(0))});
    }
    ASSERT_GE(bullets.size(), 5u) << "three seconds of fire\n" << text;
    // A bullet that ends within one ghost update of its creation (a hit at
    // close range on a loaded machine) may never get an entry; the others
    // each carry the bullet's state first and are removed after it ended.
    std::size_t withGhost = 0;
    for (const Bullet& bullet : bullets) {
        SCOPED_TRACE("bullet " + bullet.id);
        EXPECT_EQ(bullet.templateId, bullets.front().templateId) << "one projectile template";
        const std::size_t objectRemoved = text.find("\nobject " + bullet.id + " removed", bullet.createdAt);
        EXPECT_NE(objectRemoved, std::string::npos) << text.substr(bullet.createdAt, 2000);
        const std::size_t entry = text.find("\nghost " + bullet.id + " update ", bullet.createdAt);
        if (entry == std::string::npos || entry > objectRemoved)
            continue;
        ++withGhost;
        EXPECT_NE(text.compare(entry, ("\nghost " + bullet.id + " update 0\n").size(),
                               "\nghost " + bullet.id + " update 0\n"),
                  0)
            << "the first entry carries the bullet's state";
        EXPECT_NE(text.find("\nghost " + bullet.id + " removed\n", entry), std::string::npos)
            << text.substr(bullet.createdAt, 2000);
    }
    EXPECT_GE(withGhost, 5u) << "bullets seen flying on the other client\n" << text;
    // The server copes with the stream of bullets: no client was dropped,
    // nothing in its log complains.
    const std::string logs = readFile(out("server.txt")) + serverLog();
    for (const char* complaint : {"rror", "xception", "overflow", "too many", "dropped"})
        EXPECT_EQ(logs.find(complaint), std::string::npos) << complaint << "\n" << logs;
    quit();
}

} // namespace
