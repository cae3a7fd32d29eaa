#pragma once
// The colour scheme every control draws with: 32 colour slots, the first 11
// named and read from the scheme file in the working folder, re-read when
// anything in the scheme folder changes (checked at the start of each
// paint).

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"

#include <map>
#include <memory>

namespace platform {
class DirectoryWatcher;
}

namespace VivarUzuzedid {

// The named colour indices.
enum SchemeColor : int {
    ButtonColor = 0,
    DetailColor = 1,
    ItemColor = 2,
    FrameLightColor3D = 3,
    FrameDarkColor3D = 4,
    DarkOutlineColor = 5,
    WhiteColor = 6,
    BlackColor = 7,
    WhiteTextColor = 8,
    BlackTextColor = 9,
    DisabledTextColor = 10,
};

// The system's button-face colour.
constexpr ColorRef SystemButtonFace = makeColor(240, 240, 240);

class SuperColors {
public:
    static constexpr const char* SchemeFolder = "QV7Editor/Settings/VivarUzuzedid/";
    static constexpr const char* SchemeFile = "QV7Editor/Settings/VivarUzuzedid/VivarUzuzedid.ini";
    static constexpr const char* Section = "CommonControlColors";
    static constexpr int NamedCount = 11;

    // The scheme, made on first use; with checkForChanges it re-reads the
    // file when the folder saw a change.
    static SuperColors& instance(bool checkForChanges = true);
    // The colour of an index (an unknown index becomes black) in a shade.
    static ColorRef getColor(int index, int shadeCode = ShadePlain);

    static const char* keyOf(int index);
    static ColorRef defaultOf(int index);

    void checkForChanges();
    void load();
    // Writes the named colours back to the scheme file; false on failure.
    bool save();

    ColorRef color(int index);
    void setColor(int index, ColorRef color);

    ~SuperColors();

private:
    SuperColors();

    std::map<int, ColorRef> m_colors;
    std::unique_ptr<platform::DirectoryWatcher> m_watcher;
    int m_watch = -1;
};

} // namespace VivarUzuzedid
