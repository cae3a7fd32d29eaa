#pragma once
// The reserved slots: the player names for which a full server keeps room
// (sv.numReservedSlots of the places), their file of
// "reservedSlots.addNick" lines and their console commands.

#include <string>
#include <vector>

namespace io {
class ConsoleMethodList;
}

namespace game {

class ReservedSlots {
public:
    // Runs the file through the console (its addNick lines add to the
    // list). False when there is no file name or no such file.
    bool load();
    // Writes one "reservedSlots.addNick" line per name. False when there is
    // no file name or not every byte could be written.
    bool save();
    // The file text.
    std::string write() const;

    // Keeps the text after its first blank (the whole text without one),
    // unless that name is listed already (exact comparison). A name the
    // file could not carry unchanged is refused: the refusal text, else "".
    std::string addNick(const std::string& text);
    // Removes the first name equal to the text.
    void removeNick(const std::string& text);
    void clear() { m_names.clear(); }
    // Every name followed by a line feed.
    std::string list() const;
    const std::vector<std::string>& names() const { return m_names; }

    // Whether a listed name equals the player's name without what precedes
    // its first blank (letter case ignored).
    bool isReserved(const std::string& playerName) const;
    // How many of the player manager's players are reserved (none without
    // a player manager), or how many of the names given.
    int countReservedPlayers() const;
    int countReservedPlayers(const std::vector<std::string>& playerNames) const;

    const std::string& getConfigFile() const { return m_configFile; }
    void setConfigFile(const std::string& path) { m_configFile = path; }

private:
    std::string m_configFile;
    std::vector<std::string> m_names;
};

// The program's list: made by the start-up registrations, destroyed at
// shutdown (its commands are inactive without it).
extern ReservedSlots* g_reservedSlots;
void createReservedSlots();
void destroyReservedSlots();

// The "reservedSlots" commands (access mask 1).
void addReservedSlotsCommands(io::ConsoleMethodList& list);

} // namespace game
