#pragma once
// The voice server program's console objects: server.getNumInstances (the
// voice server's number of instances) and instance.getNumPlayers (the
// number of client records of the selected instance, 0 when there is none).
// Both have access mask 2 and category 0, answer "unsigned int", take no
// arguments and are active while the shell object exists.
//
// The module makes the console (registry and main console) when it starts,
// registers the commands with it, and takes both away when it shuts down.

namespace io {
class ConsoleMethodList;
}

namespace voipshell {

class VoipConsoleObjects {
public:
    VoipConsoleObjects();
    ~VoipConsoleObjects();
    VoipConsoleObjects(const VoipConsoleObjects&) = delete;
    VoipConsoleObjects& operator=(const VoipConsoleObjects&) = delete;

    // Creates the console and registers the commands; false when the
    // console could not be made.
    bool init();
    // Withdraws the commands and destroys the console it made.
    void shutdown();

    const io::ConsoleMethodList& commands() const { return *m_commands; }

private:
    io::ConsoleMethodList* m_commands;
    bool m_registered = false;
    bool m_ownsConsole = false;
};

} // namespace voipshell
