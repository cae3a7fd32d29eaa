#pragma once
// The voice server library's diagnostic log: every internal failure and
// handling text with its severity (0 information, 1 notice, 2 warning,
// 3 error). It writes nothing; a recorder may listen (tests do). Also the
// library's time stamps.

#include <functional>
#include <string>

namespace QV7VoipServer {

class VoipLog {
public:
    using Recorder = std::function<void(int severity, const std::string& text)>;

    static VoipLog& instance();
    // Deletes the singleton (the voice server object's destructor).
    static void destroy();

    void write(int severity, const std::string& text);
    // printf-style, through a buffer of 1024 characters.
    void writef(int severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void setRecorder(Recorder recorder) { m_recorder = std::move(recorder); }

    // Local time "%Y-%m-%d %H:%M:%S".
    static std::string getTimeStamp();
    // The same with every character but digits and '_' made '_'.
    static std::string getFileTimeStamp();

private:
    Recorder m_recorder;
};

// The library's WinSock-style error texts; "(unknown)" for other codes.
const char* getWinsockErrorText(int code);

} // namespace QV7VoipServer
