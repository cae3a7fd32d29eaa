#pragma once
// The voice server program's configuration, "Voip.con" in the working
// folder: whitespace-separated tokens in groups of three, one group per
// relay instance (UDP port, shared password, local address to bind). The
// address is read like the other tokens, so only the last group may leave it
// out. A token is at most 1023 characters; a longer one is a failed read.
//
// Reading stops at the end of the file or at a port or password that cannot
// be read. A port already seen in the file is refused with a message; a
// creation that fails prints its message (the password never shows) and its
// port still counts as seen.

#include <cstddef>
#include <string>

namespace voipshell {

// Where the configuration's text comes from, in pieces.
class VoipConfigSource {
public:
    virtual ~VoipConfigSource() = default;
    // Up to size bytes into buffer: the count, 0 at the end.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// What reading the configuration does.
class VoipConfigTarget {
public:
    virtual ~VoipConfigTarget() = default;
    // Creates one relay instance; true when it was created.
    virtual bool createInstance(const std::string& address, int port, const std::string& password) = 0;
    // One message for the operator.
    virtual void print(const std::string& text) = 0;
};

class VoipConfigReader {
public:
    static constexpr const char* kFileName = "Voip.con";
    static constexpr std::size_t kMaxTokenLength = 1023;

    // Reads every group of the source into the target.
    static void read(VoipConfigSource& source, VoipConfigTarget& target);
    // Opens the file and reads it; without it prints the open failure and
    // creates nothing. False when the file could not be opened.
    static bool readFile(const std::string& path, VoipConfigTarget& target);

    // The messages.
    static std::string duplicatePortMessage();
    static std::string creationFailedMessage(int port);
    static const char* openFailedMessage();
};

} // namespace voipshell
