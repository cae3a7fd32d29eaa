// The test client program: joins a game server as a client does and prints
// one line per event, data block and ghost entry it receives (and what it
// sends), until the server disconnects it or the time is up. The round
// state (network id 513) is decoded: a "score" line gives both teams'
// tickets and rounds won whenever they change.
//
//   qv_test_client HOST:PORT [--name NAME] [--profile ID] [--mod FOLDER]
//                  [--seconds S] [--manual] [--bind ADDRESS] [--version N]
//                  [--type T] [--input] [--commands] [--level]
//                  [--team N] [--spawn-group ID] [--spawn] [--anti-cheat]
//                  [--move-forward S] [--look-up D] [--fire S] [--weapon N]
//                  [--enter] [--password P] [--kit N] [--aim-enemy D]
//
// HOST is a dotted IPv4 address; --password gives the server password the
// connection request carries; --anti-cheat asks to join as a client that
// runs the anti-cheat kit; --bind sends from the given local address
// (e.g. 127.0.0.2) in place of loopback's first; --version asks with
// another network protocol version (decimal or 0x hexadecimal). --mod names the client's copy of the mod
// (default mods/qv7300): its start-up scripts and archives give the content
// digests. --manual sends nothing by itself after connecting. --type sends
// the connection type chosen (0 to 5) once connected; --input sends a
// neutral input record
// every frame from the start, as a game client does (its packets carry the
// acknowledgements). --commands reads lines from standard input while it
// runs: "vote TYPE KIND SUBJECT CHOICE" sends a vote event, "squad ID NAME"
// founds a squad of the client's team, "beacon ID X Y Z" sets that squad's
// beacon, "rcon TEXT" a remote administration line (data block 6; the
// answers print as "block 7 N \"TEXT\"", control bytes as \xNN), "name
// TEXT" asks for a new player name (\xNN in TEXT stands for that byte), "pb
// TEXT" an out-of-band datagram FF FF FF FF TEXT from the client's port; "say
// CHANNEL TEXT" a chat line, "radio ID CHANNEL" the game's radio message ID
// (0 to 255, the order of the mod's voice messages) on CHANNEL (1: the
// team), "suicide", "kit N" the kit of the next spawn,
// "team N" and "group ID" new choices; "join SQUAD", "leave SQUAD",
// "invite SQUAD PLAYER", "commander" (applies for the team's command),
// "accept" (takes the command the server offers, post 2/35) and
// "order SQUAD KIND X Y Z" (a commander's order) go through the client's
// squad manager; "supply X Z" asks, as the team's commander, for a supply
// drop at X Z; "view" flips the view between the
// free camera and the player's object; "press NAME" presses an input for
// one frame and "hold NAME SECONDS [VALUE]" holds it (an axis at VALUE,
// -100 to 100; 100 when left out), with "holding NAME at MS" and
// "released NAME at MS" lines: the buttons fire, altfire (also a scope's
// zoom), firerate (the next fire rate), jump, use, sprint,
// reload, drop (takes back the player's deployed object in front of him,
// else picks up the nearest kit of his team within 3 m; "pickup" presses
// it), prone, crouch, weapon1 to weapon9 and seat1 to
// seat4 (a vehicle's positions; use leaves it), the axes strafe, forward,
// yaw and pitch. --commands sends input records every frame. A chosen
// spawn group the server refuses (6/6) makes the client ask for its team's
// next group, and a round reset for its team and group again. At the end
// of --seconds the client leaves with a disconnect. --level starts
// the world's services from the mod as the application does (without a
// game, as a client that joins, from the folder two above the mod's) and loads each level the
// server names with the client's own game logic; the level's networked
// objects are copied under the server's ids and placed every frame from
// what the server sends, a "copy" line whenever one moved, a "point" line
// whenever a control point's team changed and a "group" line whenever a
// spawn group's did. --team asks
// for team N (1 or 2) once the server starts the client's game, then
// --kit for kit N of the team's kits (0 to 9: 4 is the engineer's) before
// the group, so that the first spawn carries it, then
// --spawn-group for spawn group ID, or --spawn for the lowest group of
// that team the server announced with spawn points; the server spawns the player there when
// his spawn time has come ("post 6/9 INDEX", then his soldier's "object
// ... at X Y Z" line and "player INDEX entered ID"). With --level the
// client keeps a copy of each soldier the server creates, placed from the
// soldier's ghost ("soldier copy ID", then "copy" lines with the position
// received, and a "health ID FRACTION" line whenever the hit-point fraction
// its ghost carries changed, and a "firearm ID values A B" line whenever
// the fire value and fire-mode bit of the firearm in its hands did).
// --move-forward holds full forward throttle for
// S seconds from the first frame after the server put the client's player
// into an object (his soldier once spawned), then lets go, with a line at
// each end ("moving forward at MS", "stopped moving at MS", milliseconds
// since the start); it sends input records every frame as --input does.
// --look-up turns the view of what the player controls by D degrees of
// look-pitch input (negative: the other way) from the same first frame (switching the view as
// --move-forward does), at most 5 degrees a frame
// (full look input), with a line "looking up by D at MS"; it too sends
// input records every frame. --fire holds the fire input for S seconds
// from the same first frame (switching the view likewise), with a line at
// each end ("firing at MS", "stopped firing at MS"); it too sends input
// records every frame. --weapon presses the weapon key N (1 to 9) for the
// first second from that frame, before any firing starts, with a line
// "weapon N at MS".
// --aim-enemy (with --level) switches the view likewise once the player
// has a soldier, and then each input record turns his look towards the
// nearest soldier copy of another team that has hit points left (on the
// ground plane, from the heading his own soldier's copy shows) and presses
// the fire input on every other record while that heading lies within D
// degrees (above 0, at most 180) of the target; an "aiming at ID at MS"
// line whenever the target changes ("aiming at none at MS" when there is
// none left). A look typed with "hold yaw" overrides the turn.
// --enter switches the view likewise once the player has a soldier, and a
// second later presses the use input for one frame ("using at MS"), again
// every 1.5 s until the server puts the player into another object (a
// vehicle within reach); a throttle held by --move-forward walks the
// soldier up to the vehicle and stays held in it. With --level the client
// keeps a copy of each vehicle the server creates ("vehicle copy ID", then
// "copy" lines for it and its parts, an "engine ID gear G input I turn R"
// line whenever its engine's received gear, throttle direction (-1, 0, 1)
// or turn changed, and a "hitpoints ID N" line as below), and of each
// supply crate and destroyable object ("object copy ID", then "copy"
// lines, and a "hitpoints ID N" line whenever the hit points its network
// state gave the copy changed); and it
// reads the player's own part of the update of what he controls: a "zoom
// LEVEL" line whenever the zoom level of the weapon in its first position
// changed (-1: no weapon there).
// Exit code 0
// when the client ran for the time given, 1 when it could not join, 2 when
// the server disconnected it, 3 for bad arguments.

#include "TestClient.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"
#include "IO/File/FileManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/ZipArchive.h"
#include "IO/Network/UdpSocket.h"
#include "Game/Main/Application.h"
#include "Game/Main/StatusMonitor.h"

#include "../../IO/File/DiskFileServices.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int testClientUsage()
{
    std::fprintf(stderr, "usage: qv_test_client HOST:PORT [--name NAME] [--profile ID] [--mod FOLDER] "
                         "[--seconds S] [--manual] [--bind ADDRESS] [--version N] [--type T] "
                         "[--input] [--commands] [--level] [--team N] [--spawn-group ID] [--spawn] [--anti-cheat] "
                         "[--move-forward S] [--look-up D] [--fire S] [--weapon N] [--enter] [--password P] "
                         "[--kit N] [--aim-enemy D]\n");
    return 3;
}

void testClientFiles(const std::string& mod)
{
    iotest::startDiskFileServices(mod);
}

// The lines typed on standard input, read by a thread of their own so the
// client goes on stepping while nothing is typed.
struct TestClientCommands {
    std::mutex lock;
    std::deque<std::string> lines;

    void start()
    {
        std::thread([this] {
            std::string text;
            while (std::getline(std::cin, text)) {
                std::lock_guard<std::mutex> hold(lock);
                lines.push_back(text);
            }
        }).detach();
    }
    bool next(std::string& out)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (lines.empty())
            return false;
        out = lines.front();
        lines.pop_front();
        return true;
    }
};

// A typed text with \xNN written for the byte NN (so that a line can carry
// control bytes).
std::string unescapeTestClientText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The player inputs the typed commands hold, by name: the buttons a player
// presses and the axes he moves (strafe and forward move a soldier, yaw and
// pitch turn his view).
struct TestClientInputName {
    const char* name;
    int action;
    bool axis;
};
constexpr TestClientInputName kTestClientInputs[] = {
    {"fire", game::PIFire, false},         {"jump", game::PIAction, false},
    {"use", game::PIUse, false},           {"sprint", game::PISprint, false},
    {"reload", game::PIReload, false},     {"drop", game::PIDrop, false},
    {"prone", game::PILie, false},         {"crouch", game::PICrouch, false},
    {"altfire", game::PIAltFire, false},   {"firerate", game::PIToggleFireRate, false},
    {"weapon1", game::PIWeaponSelect1, false}, {"weapon2", game::PIWeaponSelect2, false},
    {"weapon3", game::PIWeaponSelect3, false}, {"weapon4", game::PIWeaponSelect4, false},
    {"weapon5", game::PIWeaponSelect5, false}, {"weapon6", game::PIWeaponSelect6, false},
    {"weapon7", game::PIWeaponSelect7, false}, {"weapon8", game::PIWeaponSelect8, false},
    {"weapon9", game::PIWeaponSelect9, false},
    {"seat1", game::PIPositionSelect1, false}, {"seat2", game::PIPositionSelect2, false},
    {"seat3", game::PIPositionSelect3, false}, {"seat4", game::PIPositionSelect4, false},
    {"strafe", game::PIYaw, true},         {"forward", game::PIThrottle, true},
    {"yaw", game::PIMouseLookX, true},     {"pitch", game::PIMouseLookY, true},
};

// An input a command holds: from the first frame after it was typed, for
// its seconds (a press: one frame).
struct TestClientHeldInput {
    int action = 0;
    bool axis = false;
    std::int16_t value = 0;
    double seconds = 0.0;
    std::int64_t start = -1;
    std::string name;
};

// Adds the inputs held at ms to the record and drops those that ended,
// with a line at each start and end.
void applyHeldInputs(std::vector<TestClientHeldInput>& held, game::PackedPlayerInput& record, std::uint32_t ms)
{
    for (auto it = held.begin(); it != held.end();) {
        if (it->start < 0) {
            it->start = ms;
            std::printf("holding %s at %u\n", it->name.c_str(), ms);
        } else if (static_cast<double>(ms - it->start) >= it->seconds * 1000.0) {
            std::printf("released %s at %u\n", it->name.c_str(), ms);
            it = held.erase(it);
            continue;
        }
        // Buttons 8..39 go in the first word, 40..63 (the fire rate's among
        // them) in the second.
        if (it->axis)
            record.axes[it->action] = it->value;
        else if (it->action < 40)
            record.buttons |= 1u << (it->action - 8);
        else
            record.moreButtons |= 1u << (it->action - 40);
        ++it;
    }
    std::fflush(stdout);
}

// Carries out one typed line; an unknown or incomplete one is reported.
void runTestClientCommand(testclient::TestClient& client, const std::string& text,
                          std::vector<TestClientHeldInput>& held)
{
    std::istringstream in(text);
    std::string word;
    in >> word;
    int type = 0, kind = 0, subject = 0, choice = 0;
    double seconds = 0.0;
    std::string name;
    const auto input = [&](const std::string& wanted) -> const TestClientInputName* {
        for (const TestClientInputName& known : kTestClientInputs)
            if (wanted == known.name)
                return &known;
        return nullptr;
    };
    if (word == "press" && (in >> name) && input(name) && !input(name)->axis)
        held.push_back({input(name)->action, false, 0, 0.0, -1, name});
    else if (word == "pickup")
        // A player picks up the kit lying nearest him (his team's, within
        // 3 m) with the drop key.
        held.push_back({game::PIDrop, false, 0, 0.0, -1, "drop"});
    else if (word == "hold" && (in >> name >> seconds) && input(name) && seconds > 0.0) {
        // An axis takes a value from -100 to 100 (full forward, full right).
        int value = 100;
        if (input(name)->axis && !(in >> value))
            value = 100;
        held.push_back({input(name)->action, input(name)->axis,
                        static_cast<std::int16_t>(std::clamp(value, -100, 100)), seconds, -1, name});
    } else if (word == "say" && (in >> subject) && (in >> std::ws) && !in.eof()) {
        std::string line;
        std::getline(in, line);
        client.sendText(subject, 0, line);
    } else if (word == "suicide")
        client.sendSuicide();
    else if (word == "radio" && (in >> subject >> choice) && subject >= 0 && subject <= 0xff && choice >= 0)
        client.sendRadio(subject, choice);
    else if (word == "kit" && (in >> subject))
        client.sendKit(subject);
    else if (word == "team" && (in >> subject)) {
        client.setTeam(subject);
        client.sendPostRemote(core::kEventCategoryNetwork, testclient::TestClient::kPostSelectTeam, subject);
    } else if (word == "join" && (in >> subject))
        client.squadRequest([&](game::ClientSquadManager& s, int team, int me) { s.joinSquad(team, subject, me); });
    else if (word == "leave" && (in >> subject))
        client.squadRequest(
            [&](game::ClientSquadManager& s, int team, int me) { s.leaveSquad(team, subject, me, false); });
    else if (word == "invite" && (in >> subject >> choice))
        client.squadRequest(
            [&](game::ClientSquadManager& s, int team, int) { s.invite(team, subject, choice, true, false); });
    else if (word == "commander")
        client.squadRequest([&](game::ClientSquadManager& s, int team, int me) { s.applyForCommander(me, team); });
    else if (word == "accept")
        client.squadRequest([&](game::ClientSquadManager& s, int team, int me) { s.acceptCommand(team, me); });
    else if (float x = 0, y = 0, z = 0; word == "order" && (in >> subject >> kind >> x >> y >> z)) {
        game::SquadOrder order;
        order.typeCode = kind;
        order.targetPosition = math::Vec3(x, y, z);
        client.squadRequest(
            [&](game::ClientSquadManager& s, int team, int) { s.setCommanderOrder(team, subject, order, false); });
    }
    else if (float x = 0, z = 0; word == "supply" && (in >> x >> z))
        client.sendSupplyDrop(x, z);
    else if (word == "group" && (in >> subject))
        client.sendPostRemote(core::kEventCategoryNetwork, testclient::TestClient::kPostSelectSpawnGroup, subject);
    else if (word == "view")
        client.sendFreeCameraToggle();
    else if (word == "vote" && (in >> type >> kind >> subject >> choice))
        client.sendVote(type, kind, subject, choice);
    else if (word == "squad" && (in >> subject) && (in >> std::ws) && !in.eof()) {
        std::string name;
        std::getline(in, name);
        client.sendSquadName(subject, name);
    } else if (float x = 0, y = 0, z = 0; word == "beacon" && (in >> subject >> x >> y >> z))
        client.sendBeacon(subject, math::Vec3(x, y, z));
    else if (word == "pb" && text.size() > 3)
        client.sendMarkedDatagram(text.substr(3));
    else if (word == "rcon" && text.size() > 5)
        client.sendRemoteCommand(unescapeTestClientText(text.substr(5)));
    else if (word == "name" && text.size() > 5)
        client.sendName(unescapeTestClientText(text.substr(5)));
    else
        std::printf("unknown command \"%s\"\n", text.c_str());
}

game::TextConsole* testClientNoScreen()
{
    return nullptr;
}

// The application's world services (object and template managers, the
// console, physics) from the mod, with no game started: the test client's
// game logic loads levels into them. The mod is given as .../mods/NAME; the
// process works in the folder above "mods". Null when they cannot start.
std::unique_ptr<game::ApplicationShell> testClientWorld(const std::string& mod, const std::string& server)
{
    namespace fs = std::filesystem;
    const fs::path modPath = fs::absolute(fs::path(mod)).lexically_normal();
    const fs::path folder = modPath.parent_path().parent_path();
    std::error_code error;
    fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot work in %s: %s\n", folder.string().c_str(), error.message().c_str());
        return nullptr;
    }
    game::setTextConsoleFactory(&testClientNoScreen);
    core::g_system = new core::System();
    auto shell = std::make_unique<game::ApplicationShell>();
    const std::string relative = (modPath.parent_path().filename() / modPath.filename()).string();
    // As a client that joins: the application finds no client game to
    // start and makes no server one.
    if (!shell->init("+modPath " + relative + " +joinServer " + server)) {
        std::fprintf(stderr, "the world services did not start on %s\n", relative.c_str());
        return nullptr;
    }
    return shell;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return testClientUsage();
    std::string host;
    std::uint16_t port = 0;
    net::splitHostPort(argv[1], host, port);
    if (host.empty() || port == 0)
        return testClientUsage();
    testclient::ClientOptions options;
    options.player.name = "TestClient";
    std::string mod = "mods/qv7300";
    double seconds = 30.0;
    int connectionType = -1;
    bool sendsInput = false;
    bool readsCommands = false;
    double forwardSeconds = 0.0;
    double lookUpDegrees = 0.0;
    double fireSeconds = 0.0;
    int weaponKey = 0;
    bool entersVehicle = false;
    // Degrees within which --aim-enemy fires; 0: no aiming.
    double aimDegrees = 0.0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--name" && hasValue)
            options.player.name = argv[++i];
        else if (arg == "--profile" && hasValue)
            options.player.profileId = std::atoi(argv[++i]);
        else if (arg == "--mod" && hasValue)
            mod = argv[++i];
        else if (arg == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (arg == "--bind" && hasValue)
            options.localAddress = argv[++i];
        else if (arg == "--input")
            sendsInput = true;
        else if (arg == "--anti-cheat")
            options.antiCheat = true;
        else if (arg == "--enter") {
            entersVehicle = true;
            sendsInput = true;
        }
        else if (arg == "--move-forward" && hasValue) {
            forwardSeconds = std::atof(argv[++i]);
            sendsInput = true;
        } else if (arg == "--commands") {
            // The typed inputs go out in the input records.
            readsCommands = true;
            sendsInput = true;
        }
        else if (arg == "--level")
            options.loadLevel = true;
        else if (arg == "--type" && hasValue)
            connectionType = std::atoi(argv[++i]);
        else if (arg == "--version" && hasValue)
            options.networkVersion = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        else if (arg == "--team" && hasValue)
            options.team = std::atoi(argv[++i]);
        else if (arg == "--spawn-group" && hasValue)
            options.spawnGroup = std::atoi(argv[++i]);
        else if (arg == "--spawn")
            options.spawnAtTeamGroup = true;
        else if (arg == "--kit" && hasValue) {
            options.kit = std::atoi(argv[++i]);
            if (options.kit < 0 || options.kit > 9)
                return testClientUsage();
        }
        else if (arg == "--password" && hasValue)
            options.password = argv[++i];
        else if (arg == "--manual")
            options.autoJoin = false;
        else if (arg == "--look-up" && hasValue) {
            lookUpDegrees = std::atof(argv[++i]);
            sendsInput = true;
        } else if (arg == "--fire" && hasValue) {
            fireSeconds = std::atof(argv[++i]);
            sendsInput = true;
        } else if (arg == "--weapon" && hasValue) {
            weaponKey = std::atoi(argv[++i]);
            if (weaponKey < 1 || weaponKey > 9)
                return testClientUsage();
            sendsInput = true;
        } else if (arg == "--aim-enemy" && hasValue) {
            const char* text = argv[++i];
            char* end = nullptr;
            aimDegrees = std::strtod(text, &end);
            if (end == text || *end != '\0' || !std::isfinite(aimDegrees) || aimDegrees <= 0.0 ||
                aimDegrees > 180.0) {
                std::fprintf(stderr, "--aim-enemy takes degrees above 0 and at most 180, not \"%s\"\n", text);
                return testClientUsage();
            }
            sendsInput = true;
        } else
            return testClientUsage();
    }
    if (aimDegrees > 0.0 && !options.loadLevel) {
        std::fprintf(stderr, "--aim-enemy needs --level (it aims at the soldiers' copies)\n");
        return testClientUsage();
    }

    std::unique_ptr<game::ApplicationShell> world;
    if (options.loadLevel) {
        world = testClientWorld(mod, argv[1]);
        if (!world)
            return 1;
    } else {
        testClientFiles(mod);
        core::g_classManager = new core::ClassManager();
        core::g_eventManager = new core::EventManager();
    }
    int result = 0;
    {
        testclient::ClientGroup group;
        testclient::TestClient& client = group.add(options);
        client.decodeScoreState();
        // Code shared with the server asks the "Game" singleton for the
        // game client interface to know that it runs on a client.
        void* gamePointer = static_cast<core::IRefCounted*>(&client);
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = &gamePointer;
        info.interfaceId = game::kIdGameClient;
        info.flags = core::SRFExternal;
        core::g_classManager->registerSingleton(info);
        client.onLine = [](const std::string& text) {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
        };
        if (!client.connect(host, port)) {
            result = 1;
        } else {
            if (connectionType >= 0)
                client.sendConnectionType(connectionType);
            const auto start = std::chrono::steady_clock::now();
            int inputSequence = 0;
            std::int64_t forwardStart = -1;
            bool forwardDone = false;
            // A full look input turns the view by 5 degrees a step.
            constexpr double kLookDegreesPerFrame = 5.0;
            double lookLeft = 0.0;
            bool lookStarted = false;
            bool viewSwitched = false;
            std::int64_t fireStart = -1;
            bool fireDone = false;
            std::int64_t weaponStart = -1;
            // The key is held this long, and firing waits for it.
            constexpr std::uint32_t kWeaponKeyMs = 1000;
            // Entering: the soldier first stands this long; a refused use
            // is pressed again after the second wait.
            constexpr std::uint32_t kUseWaitMs = 1000;
            constexpr std::uint32_t kUseAgainMs = 1500;
            int firstObject = -1;
            std::int64_t soldierSince = -1;
            std::int64_t lastUse = -1;
            // Aiming: the target's network id (0: none yet) and the records
            // sent since aiming began.
            int aimedAt = -1;
            std::uint32_t aimRecords = 0;
            // The look's heading, counted from the soldier's own heading
            // when aiming starts (his look then lies along his body) by the
            // turns sent since: the soldier's copy shows his body, which
            // follows his look only once it has turned far enough, and the
            // server turns the look by each record's input in order.
            // The tilt follows the ghost's by this share of what is left a
            // record; the eyes of a standing sample soldier lie 1.65 m above
            // his copy's origin, the aim goes 0.5 m above the target's; the
            // trigger is pressed at most every fifth record (each shot kicks
            // the look).
            constexpr double kAimTiltGain = 0.3;
            constexpr double kAimEyeHeight = 1.65;
            constexpr double kAimChestHeight = 0.5;
            constexpr std::uint32_t kAimFireEvery = 5;
            // Every kAimSyncRecords records the look's heading is taken
            // again from the body: one record with a step's throttle (forward
            // and back by turns) brings the body round onto the look, and
            // after kAimSyncQuiet records without a turn or a shot the
            // copy's heading is the look's (the kick turns the look
            // sideways too, by a little at random, which the counting
            // misses).
            constexpr std::uint32_t kAimSyncRecords = 60;
            constexpr std::uint32_t kAimSyncQuiet = 10;
            std::uint32_t aimCycle = 0;
            bool aimStepForward = true;
            bool aimStarted = false;
            int aimSoldier = -1;
            double aimHeading = 0.0;
            // The reader thread may still wait on standard input when the
            // program ends: its queue is never freed.
            TestClientCommands* commands = readsCommands ? new TestClientCommands : nullptr;
            if (commands)
                commands->start();
            std::vector<TestClientHeldInput> held;
            for (;;) {
                for (std::string text; commands && commands->next(text);)
                    runTestClientCommand(client, text, held);
                const auto elapsed = std::chrono::steady_clock::now() - start;
                if (std::chrono::duration<double>(elapsed).count() >= seconds) {
                    // A player who quits says so: the server lets him go at
                    // once rather than after his time-out.
                    client.disconnect();
                    break;
                }
                const auto ms = static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
                if (sendsInput) {
                    game::PackedPlayerInput record;
                    record.sequence = ++inputSequence;
                    const int entered = client.enteredObject();
                    if (entered >= 0 && firstObject < 0) {
                        firstObject = entered;
                        soldierSince = static_cast<std::int64_t>(ms);
                    }
                    // Moving, looking or entering first switches the view
                    // from the free camera to the object entered.
                    if ((forwardSeconds > 0.0 || lookUpDegrees != 0.0 || fireSeconds > 0.0 || entersVehicle ||
                         aimDegrees > 0.0) &&
                        !viewSwitched && entered >= 0) {
                        client.sendFreeCameraToggle();
                        viewSwitched = true;
                    }
                    if (entersVehicle && entered == firstObject && firstObject >= 0 &&
                        ms - soldierSince >= kUseWaitMs && (lastUse < 0 || ms - lastUse >= kUseAgainMs)) {
                        lastUse = static_cast<std::int64_t>(ms);
                        record.buttons |= 1u << (game::PIUse - 8);
                        std::printf("using at %u\n", ms);
                        std::fflush(stdout);
                    }
                    if (forwardSeconds > 0.0 && forwardStart < 0 && entered >= 0) {
                        forwardStart = static_cast<std::int64_t>(ms);
                        std::printf("moving forward at %u\n", ms);
                        std::fflush(stdout);
                    }
                    if (lookUpDegrees != 0.0 && !lookStarted && entered >= 0) {
                        lookStarted = true;
                        lookLeft = lookUpDegrees;
                        std::printf("looking up by %g at %u\n", lookUpDegrees, ms);
                        std::fflush(stdout);
                    }
                    if (lookLeft != 0.0) {
                        const double turn =
                            std::clamp(lookLeft, -kLookDegreesPerFrame, kLookDegreesPerFrame);
                        record.axes[game::PIMouseLookY] =
                            static_cast<std::int16_t>(std::lround(turn / kLookDegreesPerFrame * 100.0));
                        lookLeft -= turn;
                    }
                    if (forwardStart >= 0 && !forwardDone) {
                        if (static_cast<double>(ms - forwardStart) < forwardSeconds * 1000.0) {
                            record.axes[game::PIThrottle] = 100;
                        } else {
                            forwardDone = true;
                            std::printf("stopped moving at %u\n", ms);
                            std::fflush(stdout);
                        }
                    }
                    if (weaponKey > 0 && weaponStart < 0 && entered >= 0) {
                        weaponStart = static_cast<std::int64_t>(ms);
                        std::printf("weapon %d at %u\n", weaponKey, ms);
                        std::fflush(stdout);
                    }
                    const bool weaponHeld = weaponStart >= 0 && ms - weaponStart < kWeaponKeyMs;
                    if (weaponHeld)
                        record.buttons |= 1u << (game::PIWeaponSelect1 + weaponKey - 1 - 8);
                    if (fireSeconds > 0.0 && fireStart < 0 && entered >= 0 &&
                        (weaponKey == 0 || (weaponStart >= 0 && !weaponHeld))) {
                        fireStart = static_cast<std::int64_t>(ms);
                        std::printf("firing at %u\n", ms);
                        std::fflush(stdout);
                    }
                    if (fireStart >= 0 && !fireDone) {
                        if (static_cast<double>(ms - fireStart) < fireSeconds * 1000.0) {
                            record.buttons |= 1u << (game::PIFire - 8);
                        } else {
                            fireDone = true;
                            std::printf("stopped firing at %u\n", ms);
                            std::fflush(stdout);
                        }
                    }
                    if (aimDegrees > 0.0 && entered >= 0) {
                        testclient::TestClient::EnemySight sight;
                        const bool found = client.nearestEnemySoldier(sight);
                        const int target = found ? sight.target : 0;
                        if (target != aimedAt) {
                            aimedAt = target;
                            if (found)
                                std::printf("aiming at %d at %u\n", target, ms);
                            else
                                std::printf("aiming at none at %u\n", ms);
                            std::fflush(stdout);
                        }
                        if (found) {
                            const double wanted = std::atan2(sight.targetAt.x - sight.ownAt.x,
                                                             sight.targetAt.z - sight.ownAt.z) * 180.0 / 3.14159265358979;
                            // A new soldier (a respawn) looks along his body again.
                            if (!aimStarted || entered != aimSoldier) {
                                aimStarted = true;
                                aimSoldier = entered;
                                aimHeading = sight.ownHeading;
                            }
                            // The step that brings the body onto the look, the
                            // quiet records after it, and the heading read.
                            const std::uint32_t phase = aimCycle++ % kAimSyncRecords;
                            const bool syncing = phase <= kAimSyncQuiet;
                            if (phase == 0) {
                                record.axes[game::PIThrottle] = aimStepForward ? 100 : -100;
                                aimStepForward = !aimStepForward;
                            } else if (phase == kAimSyncQuiet) {
                                aimHeading = sight.ownHeading;
                            }
                            double error = std::remainder(wanted - aimHeading, 360.0);
                            if (!std::isfinite(error))
                                error = 0.0;
                            const auto input = syncing ? std::int16_t{0}
                                                       : static_cast<std::int16_t>(std::lround(
                                                             std::clamp(error, -kLookDegreesPerFrame,
                                                                        kLookDegreesPerFrame) /
                                                             kLookDegreesPerFrame * 100.0));
                            const double turn = input * kLookDegreesPerFrame / 100.0;
                            aimHeading = std::remainder(aimHeading + turn, 360.0);
                            error -= turn;
                            record.axes[game::PIMouseLookX] = input;
                            // The look's tilt (down positive) onto the target's
                            // chest from the soldier's eyes, from the tilt his
                            // ghost gives (the weapon's kick lifts it).
                            const double flat = std::hypot(sight.targetAt.x - sight.ownAt.x,
                                                           sight.targetAt.z - sight.ownAt.z);
                            const double wantedTilt =
                                std::atan2((sight.ownAt.y + kAimEyeHeight) - (sight.targetAt.y + kAimChestHeight), flat) *
                                180.0 / 3.14159265358979;
                            double tiltError = sight.ownPitchKnown ? wantedTilt - sight.ownPitch : 0.0;
                            if (!std::isfinite(tiltError))
                                tiltError = 0.0;
                            record.axes[game::PIMouseLookY] = static_cast<std::int16_t>(std::lround(
                                std::clamp(tiltError * kAimTiltGain, -kLookDegreesPerFrame, kLookDegreesPerFrame) /
                                kLookDegreesPerFrame * 100.0));
                            if (!syncing && std::fabs(error) <= aimDegrees && std::fabs(tiltError) <= aimDegrees &&
                                aimRecords++ % kAimFireEvery == 0)
                                record.buttons |= 1u << (game::PIFire - 8);
                        }
                    }
                    applyHeldInputs(held, record, ms);
                    client.sendInput(record);
                }
                // The client's loop is the world services' main thread: it
                // tells their watchdog it advances, as the application's
                // frame does, else a round played for longer than the
                // watchdog's period ends the client.
                if (world)
                    if (game::Application* app = world->application())
                        app->countAliveFrame();
                if (group.step(ms) == 0) {
                    result = 2;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        }
        core::g_classManager->unregisterSingleton("Game");
    }
    if (world) {
        if (game::Application* app = world->application())
            app->shutdown();
        world->destroyApplication();
        core::g_system->release();
        core::g_system = nullptr;
        return result;
    }
    core::g_eventManager->release();
    core::g_eventManager = nullptr;
    core::g_classManager->release();
    core::g_classManager = nullptr;
    return result;
}
