/*
 * Thin wrappers over the dl calls that turn null arguments into plain failures, plus the mapping
 * of plug-in names to files. Reading libraryError clears the pending text.
 */
#include "Platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

void* openLibrary(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* librarySymbol(void* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return ::dlsym(handle, name);
}

bool closeLibrary(void* handle)
{
    if (!handle)
        return false;
    return ::dlclose(handle) == 0;
}

std::string libraryError()
{
    const char* text = ::dlerror();
    return text ? text : "";
}

std::string pluginFileName(const std::string& name)
{
    const std::size_t n = name.size();
    const std::size_t slash = name.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // At least one character must precede ".dll". For "plugins/botmind.dll", n is 19 and base is
    // 8, so the 7 characters "botmind" are kept, giving "plugins/libbotmind.so".
    if (n >= base + 5 && name[n - 4] == '.') {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(name[n - 3]) == 'd' && lower(name[n - 2]) == 'l' && lower(name[n - 1]) == 'l')
            return name.substr(0, base) + "lib" + name.substr(base, n - 4 - base) + ".so";
    }
    return name;
}

} // namespace platform
