/*
 * Turns a configuration text into calls that create voice instances. The text is a run of
 * blank-separated tokens taken in threes: port, shared password, bind address. TokenStream pulls
 * characters from a VoipConfigSource, VoipConfigReader::read groups and checks the tokens, and a
 * VoipConfigTarget creates the instances and prints the errors. Reading ends without a message at
 * the first port that is not a number or when the text runs out.
 */
#include "External/QV7VoipServer/QV7VoipServerShell/VoipConfig.h"

#include "Platform/File.h"

#include <climits>
#include <cstdio>
#include <set>

namespace voipshell {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The tokens of a source, read through a small buffer.
class TokenStream {
public:
    explicit TokenStream(VoipConfigSource& source) : m_source(source) {}

    // The next token; false at the end of the text or when the token is
    // longer than the limit (it is passed over whole).
    bool next(std::string& token)
    {
        token.clear();
        char c = 0;
        do {
            if (!get(c))
                return false;
        } while (isBlank(c));
        bool tooLong = false;
        for (;;) {
            if (token.size() < VoipConfigReader::kMaxTokenLength)
                token += c;
            else
                tooLong = true;
            // An overlong token is still read to its end, so the next call starts on a fresh
            // token. The blank that ends a token is consumed; the end of the text ends one just as
            // well.
            if (!get(c) || isBlank(c))
                break;
        }
        if (tooLong)
            token.clear();
        return !tooLong;
    }

private:
    bool get(char& c)
    {
        if (m_position == m_filled) {
            if (m_ended)
                return false;
            m_filled = m_source.read(m_buffer, sizeof m_buffer);
            m_position = 0;
            if (m_filled == 0) {
                // Remembered so that a source that has reported its end is not read again.
                m_ended = true;
                return false;
            }
        }
        c = m_buffer[m_position++];
        return true;
    }

    VoipConfigSource& m_source;
    char m_buffer[4096];
    std::size_t m_position = 0;
    std::size_t m_filled = 0;
    bool m_ended = false;
};

// A decimal integer that fills the whole token, with an optional sign.
bool parsePort(const std::string& token, int& port)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    if (i == token.size())
        return false;
    long long value = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // One more than INT_MAX is let through so that -2147483648 can be read; the check after
        // the sign then refuses +2147483648. Stopping here also keeps value from overflowing on
        // long digit strings. Port range is not checked: 70000 parses.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    port = static_cast<int>(value);
    return true;
}

class FileSource : public VoipConfigSource {
public:
    explicit FileSource(platform::File& file) : m_file(file) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::int64_t n = m_file.read(buffer, size);
        // A read error becomes 0, which TokenStream takes as the end of the text.
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

private:
    platform::File& m_file;
};

} // namespace

std::string VoipConfigReader::duplicatePortMessage()
{
    return std::string("*** Error: Duplicate Port Specified In ") + kFileName + " ***";
}

std::string VoipConfigReader::creationFailedMessage(int port)
{
    // The shared password is a secret: it never shows.
    return "*** Error: Unable to create instance with port: " + std::to_string(port) +
           " and Shared Password: *** ***";
}

const char* VoipConfigReader::openFailedMessage()
{
    return "*** Error: Unable to open configuration file ***";
}

void VoipConfigReader::read(VoipConfigSource& source, VoipConfigTarget& target)
{
    TokenStream tokens(source);
    std::set<int> seen;
    std::string portText;
    std::string password;
    std::string address;
    for (;;) {
        int port = 0;
        if (!tokens.next(portText) || !parsePort(portText, port))
            return;
        if (!tokens.next(password))
            return;
        // Line breaks are plain blanks, so only the last entry can leave out its address. In "5000
        // abc 6000 def", 6000 is taken as the address of 5000, and def then fails as a port and
        // ends the reading.
        if (!tokens.next(address))
            address.clear();
        // Checked after all three tokens are read, so skipping a duplicate leaves the stream at
        // the next port. The port is noted before creation, so a repeat is refused even if the
        // first attempt failed.
        if (!seen.insert(port).second) {
            target.print(duplicatePortMessage());
            continue;
        }
        if (!target.createInstance(address, port, password))
            target.print(creationFailedMessage(port));
    }
}

bool VoipConfigReader::readFile(const std::string& path, VoipConfigTarget& target)
{
    platform::File file;
    if (!file.open(path, true, false, platform::OpenDisposition::OpenExisting)) {
        target.print(openFailedMessage());
        return false;
    }
    FileSource source(file);
    read(source, target);
    // True means only that the file was opened; entries that failed are reported through target.
    return true;
}

} // namespace voipshell
