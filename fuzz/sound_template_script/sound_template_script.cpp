// Script lines on a Sound template and the "Sound" console object: each
// input line picks one of the 50 commands by its first byte and gives the
// rest as the argument text (none reads the value). The template is then
// read back and saved into memory. Every value read back is a finite
// number, a refused save writes nothing and names the template and a
// property, an accepted one writes only the common template lines (the
// inert sound data keeps nothing), and the text forms never hold more
// points or names than the text could spell, whatever count it declares.

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/SaveRefusal.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"
#include "Scene/Sound/SoundTextForms.h"
#include "../../tests/Scene/Sound/SoundWorld.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kTemplateCommands[] = {
    "soundFilename", "volumeEnvelope", "pitchEnvelope", "loopCount", "minDistance", "halfVolumeDistance",
    "volume", "pitch", "reverbLevel", "soundRadius", "isTitanAmbient", "lowSamples", "mediumSamples",
    "randomMode", "is3dSound", "stopType", "pan", "position", "coneDirection", "coneInnerAngle",
    "coneOuterAngle", "coneOuterVolume", "globalEffectLevel", "volumeGroup"};
const char* const kSoundCommands[] = {
    "masterVolume", "listenerReverb", "dopplerEffect", "removeAllTriggers", "interactiveMode", "initialize",
    "addSound", "addMenuSound", "playSound", "stopSound", "tinnitusSetup", "windSetup", "addTrigger", "showStats",
    "showSoundSources", "setProperty", "getProperty", "setReverb", "getAllSoundTemplates", "tweakTemplate",
    "loadMusic", "playMusic", "stopMusic", "setVolumeForGroup", "getVolumeForGroup", "setMuteLevel"};
constexpr std::size_t kTemplateCount = sizeof(kTemplateCommands) / sizeof(kTemplateCommands[0]);
constexpr std::size_t kSoundCount = sizeof(kSoundCommands) / sizeof(kSoundCommands[0]);
constexpr std::size_t kMaxLines = 64;

// The world modules and the sound module, made once per process.
soundtest::SoundWorld& soundWorld()
{
    static soundtest::SoundWorld* w = nullptr;
    if (w)
        return *w;
    w = new soundtest::SoundWorld();
    w->start();
    return *w;
}

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "sound_template_script: %s\n", what);
    std::abort();
}

// Every number of a value text ("/" between vector components) is finite.
void checkFinite(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('/', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(at, end - at);
        if (!part.empty()) {
            float value = 0.0f;
            check(io::readConsoleFloat(part, value) && std::isfinite(value), "a value read back is not a finite number");
        }
        at = end + 1;
    }
}

void checkTextForms(const std::string& text)
{
    sound::SoundEnvelope e;
    const sound::EnvelopeRead read = sound::readSoundEnvelope(text, e);
    // Each point value needs at least two characters of text.
    check(e.points.size() <= text.size() / 2 + 1, "an envelope holds more points than its text spells");
    if (read == sound::EnvelopeRead::Applied) {
        check(e.points.size() % 3 == 0, "an applied envelope holds a partial point");
        for (float f : e.points)
            check(std::isfinite(f), "an applied envelope point is not finite");
        for (float f : {e.a, e.b, e.c, e.d})
            check(std::isfinite(f), "an applied envelope value is not finite");
    }
    check(sound::splitSoundFileNames(text).size() <= text.size() + 1, "more names than the text spells");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    soundtest::SoundWorld& w = soundWorld();
    w.line("ObjectTemplate.create Sound fuzz_sound");
    std::string refusedWhat, refusedProperty;
    world::takeSaveRefusal(refusedWhat, refusedProperty);

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::size_t n = 0; n < kMaxLines && start < input.size(); ++n) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string raw = input.substr(start, end - start);
        start = end + 1;
        if (raw.empty())
            continue;
        std::string argument = raw.substr(1);
        // A line is one line: no terminators or line breaks inside it.
        for (char& c : argument)
            if (c == '\r' || c == '\0' || c == ';')
                c = ' ';
        checkTextForms(argument);
        const auto pick = static_cast<unsigned char>(raw[0]) % (kTemplateCount + kSoundCount);
        const std::string command = pick < kTemplateCount ? std::string("ObjectTemplate.") + kTemplateCommands[pick]
                                                           : std::string("Sound.") + kSoundCommands[pick - kTemplateCount];
        w.line(argument.empty() ? command : command + " " + argument);
        // Another template may have become active: the Sound template's
        // commands go on acting on ours.
        w.line("ObjectTemplate.active fuzz_sound");
    }

    world::IObjectTemplate* t = world::g_objectTemplateManager->findTemplate("fuzz_sound");
    check(t != nullptr, "the template is gone");
    auto* s = static_cast<sound::SoundTemplate*>(t->castToClass(sound::kClassIdSoundTemplate));
    check(s != nullptr, "the template is no Sound template");
    for (const char* numeric : {"volume", "pitch", "minDistance", "halfVolumeDistance", "reverbLevel", "soundRadius",
                                "loopCount", "pan", "position", "coneDirection", "coneInnerAngle"})
        checkFinite(w.line(std::string("ObjectTemplate.") + numeric));
    for (const char* ranged : {"volume", "reverbLevel"}) {
        float v = 0.0f;
        check(io::readConsoleFloat(w.line(std::string("ObjectTemplate.") + ranged), v) && v >= 0.0f && v <= 1.0f,
              "a clamped value left its range");
    }
    check(w.line("ObjectTemplate.volumeEnvelope") == "0/1/0/1/0/0/", "the inert data kept an envelope");
    check(w.line("ObjectTemplate.soundFilename").empty(), "the inert data kept file names");

    auto* saveable = static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable));
    check(saveable != nullptr, "no console save");
    std::ostringstream out;
    const bool saved = saveable->save(out);
    const bool noted = world::takeSaveRefusal(refusedWhat, refusedProperty);
    if (saved) {
        check(!noted, "an accepted save left a refusal");
        check(s->getDroppedValue().empty(), "a template with a dropped value saved");
        check(out.str().rfind("ObjectTemplate.activeSafe Sound fuzz_sound\n", 0) == 0, "the save starts elsewhere");
        check(out.str().find("soundFilename") == std::string::npos, "the inert data wrote sound lines");
    } else {
        check(noted && refusedWhat == "fuzz_sound" && !refusedProperty.empty(), "a refusal names nothing");
        check(out.str().empty(), "a refused save wrote text");
    }
    w.line("ObjectTemplate.delete fuzz_sound");
    check(world::g_objectTemplateManager->findTemplate("fuzz_sound") == nullptr, "the template outlived its delete");
    return 0;
}
