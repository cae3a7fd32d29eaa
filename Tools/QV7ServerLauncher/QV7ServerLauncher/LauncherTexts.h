#pragma once
// The main dialog's texts that the launcher's console reaches as
// "sv.exe", "sv.provider", "sv.region" and "sv.type": the server program
// that Start runs and the ranked server's identity.

#include <string>

namespace launcher {

struct LauncherTexts {
    static constexpr const char* kDefaultProgram = "QV7300_v32edu.exe";
    std::string exe = kDefaultProgram;
    std::string provider;
    std::string region;
    std::string type;
};

// The launcher's one set of texts.
LauncherTexts& launcherTexts();

} // namespace launcher
