// The voice server library's silent diagnostic log and its time stamps.

#include "External/QV7VoipServer/VoipLog.h"

#include "Platform/Clock.h"

#include <cstdarg>
#include <cstdio>

namespace QV7VoipServer {

namespace {
VoipLog* g_voipLog = nullptr;
}

// Makes the log on first use. A call after destroy makes a new one without a recorder, and
// references obtained earlier are then invalid.
VoipLog& VoipLog::instance()
{
    if (!g_voipLog)
        g_voipLog = new VoipLog();
    return *g_voipLog;
}

void VoipLog::destroy()
{
    delete g_voipLog;
    g_voipLog = nullptr;
}

void VoipLog::write(int severity, const std::string& text)
{
    if (m_recorder)
        m_recorder(severity, text);
}

void VoipLog::writef(int severity, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer: a text of 1500 characters keeps its first 1023,
    // followed by the terminating zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write(severity, buffer);
}

std::string VoipLog::getTimeStamp()
{
    const platform::LocalTime now = platform::localTime();
    char text[64];
    // Fixed widths with leading zeros make stamps sort by local time when compared as text.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

std::string VoipLog::getFileTimeStamp()
{
    std::string stamp = getTimeStamp();
    // Dashes, the space and the colons all become underscores, so 14:07:09 ends the stamp as
    // 14_07_09 and the result can serve in a file name.
    for (char& c : stamp)
        if (!(c >= '0' && c <= '9') && c != '_')
            c = '_';
    return stamp;
}

const char* getWinsockErrorText(int code)
{
    // The codes are matched as Winsock numbers, not as errno values: 10054 gives WSAECONNRESET,
    // while a POSIX errno such as 11 falls to the default. The texts are string literals, so
    // callers keep the pointer without freeing it.
    switch (code) {
    case 10004: return "WSAEINTR";
    case 10013: return "WSAEACCES. Permission denied.";
    case 10014: return "WSAEFAULT";
    case 10022: return "WSAEINVAL";
    case 10035: return "WSAEWOULDBLOCK";
    case 10036: return "WSAEINPROGRESS";
    case 10037: return "WSAEALREADY. operation already in progress";
    case 10038: return "WSAENOTSOCK";
    case 10039: return "WSAEDESTADDREQ";
    case 10040: return "WSAEMSGSIZE";
    case 10045: return "WSAEOPNOTSUPP";
    case 10047: return "WSAEAFNOSUPPORT. Address family not supported by protocol.";
    case 10048: return "WSAEADDRINUSE. Only one usage permitted.";
    case 10049: return "WSAEADDRNOTAVAIL. Request address is not valid in this context.";
    case 10050: return "WSA Net down. Dead network";
    case 10051: return "WSAENETUNREACH";
    case 10052: return "WSAENETRESET";
    case 10053: return "WSAECONNABORTED";
    case 10054: return "WSAECONNRESET";
    case 10055: return "WSAENOBUFS";
    case 10057: return "WSAENOTCONN";
    case 10058: return "WSAESHUTDOWN";
    case 10060: return "WSAETIMEDOUT";
    case 10061: return "WSAECONNREFUSED. No connection could be made";
    case 10065: return "WSAEHOSTUNREACH";
    case 10093: return "WSA not initialized";
    default: return "(unknown)";
    }
}

} // namespace QV7VoipServer
