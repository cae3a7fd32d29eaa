// An anti-cheat server library for tests: it keeps what the stub hands it.

#include <cstring>

namespace {
char g_log[4096];
std::size_t g_length = 0;

void append(const char* text)
{
    const std::size_t n = std::strlen(text);
    if (g_length + n < sizeof(g_log)) {
        std::memcpy(g_log + g_length, text, n);
        g_length += n;
        g_log[g_length] = 0;
    }
}
} // namespace

extern "C" void pbsv_command(const char* text)
{
    append("command:");
    append(text);
    append("\n");
}

extern "C" void pbsv_frame()
{
    append("frame\n");
}

extern "C" const char* pbsv_test_log()
{
    return g_log;
}
