/*
 * Holds one process-wide palette, read from a profile file with built-in colours passed as
 * defaults. getColor polls the folder watch, looks the index up and shades the result, so a write
 * in the folder takes effect at the next colour request. A reload overwrites the named slots, and
 * a colour set with setColor but not saved is lost then.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include "Platform/DirectoryWatch.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ProfileFile.h"

#include <cstdio>
#include <vector>

namespace VivarUzuzedid {

namespace {

struct NamedColor {
    const char* key;
    ColorRef fallback;
};

// An entry's position is its SchemeColor value, so the order here has to match the enum.
constexpr NamedColor kNamed[SuperColors::NamedCount] = {
    {"ButtonColor", makeColor(210, 220, 210)},
    {"DetailColor", makeColor(255, 250, 240)},
    {"ItemColor", makeColor(239, 238, 240)},
    {"3DFrameLightColor", makeColor(255, 255, 255)},
    {"3DFrameDarkColor", makeColor(255, 255, 255)},
    {"DarkOutlineColor", makeColor(50, 50, 50)},
    {"WhiteColor", makeColor(255, 255, 255)},
    {"BlackColor", makeColor(0, 0, 0)},
    {"WhiteTextColor", makeColor(255, 255, 255)},
    {"BlackTextColor", makeColor(0, 0, 0)},
    {"DisabledTextColor", makeColor(128, 128, 128)},
};

} // namespace

const char* SuperColors::keyOf(int index)
{
    return index >= 0 && index < NamedCount ? kNamed[index].key : nullptr;
}

ColorRef SuperColors::defaultOf(int index)
{
    return index >= 0 && index < NamedCount ? kNamed[index].fallback : makeColor(255, 255, 255);
}

SuperColors::SuperColors()
{
    // Slots 11 to 31 have no key in the file; load() does not touch them, so they stay white until
    // setColor.
    for (int i = 0; i < 32; ++i)
        m_colors[i] = makeColor(255, 255, 255);
    load();
    // A missing folder gives no watch: the colours read now stay.
    m_watcher = std::make_unique<platform::DirectoryWatcher>();
    m_watch = m_watcher->add(SchemeFolder, false, platform::WatchLastWrite);
}

SuperColors::~SuperColors() = default;

SuperColors& SuperColors::instance(bool checkForChanges)
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static SuperColors* scheme = new SuperColors();
    if (checkForChanges)
        scheme->checkForChanges();
    return *scheme;
}

ColorRef SuperColors::getColor(int index, int shadeCode)
{
    return shadeColor(instance(true).color(index), shadeCode);
}

void SuperColors::checkForChanges()
{
    if (m_watch < 0)
        return;
    std::vector<int> changed;
    m_watcher->poll(changed);
    // One reload covers however many changes the poll collected.
    if (!changed.empty())
        load();
}

void SuperColors::load()
{
    ProfileFile file;
    file.load(SchemeFile);
    for (int i = 0; i < NamedCount; ++i) {
        const std::string text = file.getString(Section, kNamed[i].key, formatColor(kNamed[i].fallback));
        m_colors[i] = parseColor(text);
    }
}

bool SuperColors::save()
{
    // A change made to the file from outside is loaded first, so older colours in memory do not
    // overwrite it.
    checkForChanges();
    ProfileFile file;
    // A scheme file that exists but cannot be read is left alone.
    if (!file.load(SchemeFile)) {
        if (FILE* f = std::fopen(SchemeFile, "rb")) {
            std::fclose(f);
            return false;
        }
    }
    for (int i = 0; i < NamedCount; ++i)
        file.setString(Section, kNamed[i].key, formatColor(color(i)));
    return file.save(SchemeFile);
}

ColorRef SuperColors::color(int index)
{
    // An index not in the table is added as black.
    return m_colors.try_emplace(index, 0).first->second;
}

void SuperColors::setColor(int index, ColorRef color)
{
    m_colors[index] = color;
}

} // namespace VivarUzuzedid
