// The match soak: the real server program on a copy of the sample mod and
// sixteen test client programs (each from its own loopback address, half
// of them per team) that walk, turn, fire and now and then take their own
// lives (but for the run's last minute, when they only move), so rounds of
// the sample conquest mode end by tickets and the map list rotates. It reports the server's resident
// memory at 1, 5, 10 and 20 minutes (or the run's length), the rounds won
// by tickets, the levels loaded, and each client's deaths and spawns (a
// death is followed by one spawn, never two); it fails when the server
// stops early, no round ended by tickets, a client was dropped, a player
// spawned more often than he died (plus his first spawn and one per level),
// more than a quarter of the players were dead (or never spawned) at the
// end, a second round
// ended without the map list having rotated (the soak's copy of the
// settings plays one round a map), or the memory after 5 minutes grew by
// more than a quarter. Run by hand:
//
//   match_soak [--minutes 20] [--clients 16] [--port 29000] [--seed N]
//
// Its folder is under the system's temporary folder and is removed at the
// end unless --keep is given.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A program in the soak folder with its standard input on a pipe and its
// output in a file.
struct SoakProcess {
    pid_t pid = -1;
    int input = -1;

    bool start(const fs::path& folder, const std::string& program, const std::vector<std::string>& arguments,
               const fs::path& output)
    {
        int fds[2] = {-1, -1};
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || chdir(folder.c_str()) != 0)
                _exit(99);
            dup2(out, 1);
            dup2(out, 2);
            dup2(fds[0], 0);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(98);
        }
        close(fds[0]);
        input = fds[1];
        return pid > 0;
    }
    void type(const std::string& text) const
    {
        if (input >= 0 && write(input, text.data(), text.size()) < 0)
            std::fprintf(stderr, "match_soak: a program stopped reading its input\n");
    }
    bool running()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        return true;
    }
    // The exit code, or -1 when it does not end in time (it is killed).
    int finish(std::chrono::seconds limit)
    {
        if (input >= 0)
            close(input);
        input = -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        return -1;
    }
};

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int countMatches(const std::string& text, const std::string& pattern)
{
    const std::regex expression(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

// The process's resident memory in KiB (0 when it cannot be read).
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 20.0;
    int clients = 16;
    int port = 29000;
    unsigned seed = 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--minutes" && hasValue)
            minutes = std::atof(argv[++i]);
        else if (arg == "--clients" && hasValue)
            clients = std::atoi(argv[++i]);
        else if (arg == "--port" && hasValue)
            port = std::atoi(argv[++i]);
        else if (arg == "--seed" && hasValue)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: match_soak [--minutes M] [--clients N] [--port P] [--seed N] [--keep]\n");
            return 3;
        }
    }
    // A client that ended closes its input; writing to it must not end the
    // soak.
    std::signal(SIGPIPE, SIG_IGN);
    if (!(minutes > 0.0) || clients < 2 || clients > 60 || port <= 0 || port > 65535) {
        std::fprintf(stderr, "match_soak: minutes above 0, 2 to 60 clients and a port are needed\n");
        return 3;
    }

    const fs::path folder = fs::temp_directory_path() / ("qv_match_soak_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "mods");
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300", folder / "mods" / "qv7300", fs::copy_options::recursive);
    fs::remove_all(folder / "mods" / "qv7300" / "Logs");
    // One round a map, so the map list rotates within the run.
    {
        const fs::path settings = folder / "mods" / "qv7300" / "Settings" / "serversettings.con";
        std::string text = readAll(settings);
        const std::regex rounds("sv\\.roundsPerMap [0-9]+");
        if (!std::regex_search(text, rounds)) {
            std::fprintf(stderr, "match_soak: the sample settings name no sv.roundsPerMap\n");
            return 1;
        }
        text = std::regex_replace(text, rounds, "sv.roundsPerMap 1");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    }
    const std::string bin = QV_BIN_DIR;

    SoakProcess server;
    if (!server.start(folder, bin + "/QV7300_v32edu",
                      {"+dedicated", "1", "+modPath", "mods/qv7300", "+port", std::to_string(port)},
                      folder / "server.txt")) {
        std::fprintf(stderr, "match_soak: the server did not start\n");
        return 1;
    }
    const auto begin = std::chrono::steady_clock::now();
    while (readAll(folder / "server.txt").find("Loaded 100%") == std::string::npos) {
        if (!server.running() || std::chrono::steady_clock::now() - begin > std::chrono::seconds(60)) {
            std::fprintf(stderr, "match_soak: the server did not load its level\n%s",
                         readAll(folder / "server.txt").c_str());
            server.finish(std::chrono::seconds(1));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    const double runSeconds = minutes * 60.0;
    std::vector<SoakProcess> players(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i) {
        const std::string name = "Soak" + std::to_string(i);
        players[static_cast<std::size_t>(i)].start(
            folder, bin + "/qv_test_client",
            {"127.0.0.1:" + std::to_string(port), "--bind", "127.0.0." + std::to_string(i + 2), "--name", name,
             "--mod", (folder / "mods" / "qv7300").string(), "--seconds", std::to_string(runSeconds + 30.0),
             "--team", std::to_string(1 + i % 2), "--spawn", "--commands", "--weapon", "2"},
            folder / (name + ".txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // What each player does: every few seconds one of walking, turning,
    // firing, sprinting or jumping; now and then he takes his own life.
    // In the last minute (a quarter of a shorter run) nobody fires or takes
    // his life and everybody moves, so no round ends then and the players
    // still dead at the end are those the server does not bring back.
    std::mt19937 random(seed);
    const char* actions[] = {"hold forward 3\n", "hold yaw 1 40\n",   "hold yaw 1 -40\n", "hold fire 2\n",
                             "hold strafe 2 60\n", "hold sprint 2\nhold forward 2\n", "press jump\n"};
    const char* moves[] = {"hold forward 3\n", "hold strafe 2 60\n", "hold sprint 2\nhold forward 2\n"};
    const double quietFrom = runSeconds - std::min(60.0, runSeconds / 4.0);
    const double marks[] = {60.0, 300.0, 600.0, 1200.0};
    std::vector<std::pair<double, long>> memory;
    std::size_t nextMark = 0;
    std::vector<double> nextAction(players.size(), 5.0);
    std::vector<bool> lookingThrough(players.size(), false);
    bool ok = true;
    for (;;) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (now >= runSeconds)
            break;
        if (!server.running()) {
            std::fprintf(stderr, "match_soak: the server stopped after %.0f s\n", now);
            ok = false;
            break;
        }
        while (nextMark < std::size(marks) && now >= marks[nextMark]) {
            memory.emplace_back(marks[nextMark], residentKiB(server.pid));
            std::printf("memory at %.0f min: %ld KiB\n", marks[nextMark] / 60.0, memory.back().second);
            std::fflush(stdout);
            ++nextMark;
        }
        for (std::size_t p = 0; p < players.size(); ++p) {
            if (now < nextAction[p])
                continue;
            // Each player first looks through his soldier (the free camera
            // is the view of a player who just joined), as a player does
            // for the whole match; a player who watched from the free
            // camera would leave his soldier standing on the spawn point.
            std::string command;
            if (!lookingThrough[p]) {
                command = "view\n";
                lookingThrough[p] = true;
            } else if (now >= quietFrom)
                command = moves[random() % std::size(moves)];
            else if (random() % 15 == 0)
                command = "suicide\n";
            else if (random() % 3 != 0)
                command = actions[random() % std::size(actions)];
            if (!command.empty())
                players[p].type(command);
            nextAction[p] = now + 2.0 + static_cast<double>(random() % 3000) / 1000.0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    memory.emplace_back(runSeconds, residentKiB(server.pid));
    std::printf("memory at the end (%.1f min): %ld KiB\n", runSeconds / 60.0, memory.back().second);
    // Who is dead at the end is read from what each client had heard by
    // now: as the clients leave, a round may still end (every player is
    // killed at a round's end), which says nothing of respawning.
    std::vector<std::string> heardAtEnd;
    for (int i = 0; i < clients; ++i)
        heardAtEnd.push_back(readAll(folder / ("Soak" + std::to_string(i) + ".txt")));

    // The clients leave first, then the server quits.
    for (SoakProcess& player : players)
        player.finish(std::chrono::seconds(60));
    server.type("quit\n");
    const int serverExit = server.finish(std::chrono::seconds(30));

    const std::string serverText = readAll(folder / "server.txt");
    const int roundsByTickets = countMatches(serverText, "gpm_cq: team [12] is out of tickets");
    const int levels = countMatches(serverText, "Loaded 100%");
    std::printf("server exit %d, rounds ended by tickets %d, levels loaded %d\n", serverExit, roundsByTickets,
                levels);
    if (serverExit != 0 || roundsByTickets == 0)
        ok = false;
    // A round ended by tickets loads the next map of the list; the second
    // round's end proves the first one's rotation had its time.
    if (roundsByTickets >= 2 && levels < 2) {
        std::printf("the map list did not rotate\n");
        ok = false;
    }
    int waiting = 0;
    for (int i = 0; i < clients; ++i) {
        const std::string name = "Soak" + std::to_string(i);
        const std::string text = readAll(folder / (name + ".txt"));
        std::smatch local;
        std::regex_search(text, local, std::regex("\nplayer ([0-9]+) created \"[^\"]*\" team [0-9]+ local\n"));
        const std::string index = local.empty() ? std::string("-") : std::string(local[1]);
        const int deaths = countMatches(text, "\npost 6/10 " + index + " ");
        const int spawns = countMatches(text, "\npost 6/9 " + index + "\n");
        const bool dropped = text.find("\ndisconnected ") != std::string::npos ||
                             text.find("\nstream failed") != std::string::npos;
        // Dead at the end of the run: his last death came after his last
        // spawn, or he never spawned at all.
        const std::string& heard = heardAtEnd[static_cast<std::size_t>(i)];
        const std::size_t lastDeath = heard.rfind("\npost 6/10 " + index + " ");
        const std::size_t lastSpawn = heard.rfind("\npost 6/9 " + index + "\n");
        const bool dead = lastSpawn == std::string::npos || (lastDeath != std::string::npos && lastDeath > lastSpawn);
        waiting += dead ? 1 : 0;
        std::printf("%s: player %s, deaths %d, spawns %d%s%s\n", name.c_str(), index.c_str(), deaths, spawns,
                    dead ? ", dead at the end" : "", dropped ? ", dropped" : "");
        if (dropped || spawns > deaths + levels)
            ok = false;
    }
    // Players who die must come back: a few may be waiting for their spawn
    // time at the end, not a quarter of them.
    if (waiting * 4 > clients) {
        std::printf("%d players were dead at the end\n", waiting);
        ok = false;
    }
    // The level's own memory is in the first minutes' figure; later rounds
    // and levels must not keep adding to it.
    long atFive = 0;
    for (const auto& [at, kib] : memory)
        if (at == 300.0)
            atFive = kib;
    if (atFive > 0 && memory.back().second > atFive + atFive / 4) {
        std::printf("memory grew from %ld to %ld KiB\n", atFive, memory.back().second);
        ok = false;
    }
    if (!keep)
        fs::remove_all(folder);
    else
        std::printf("kept %s\n", folder.c_str());
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
