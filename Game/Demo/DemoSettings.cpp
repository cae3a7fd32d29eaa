/*
 * Loads a demo settings file into a DemoSettings record and checks that the files the chosen modes
 * need exist. readDemoSettingsFile opens the file straight from the operating system and hands the
 * stream to readSettings, which matches one lower-cased key at a time and stores the rest of its
 * line or a single value. A key that does not occur leaves its field as the caller had it. Reading
 * does not run validate; that is a separate step, and it asks the global file manager instead.
 */
#include "Game/Demo/DemoSettings.h"

#include "Core/StringUtils.h"
#include "IO/File/IFileSystem.h"

#include <fstream>
#include <istream>
#include <locale>

namespace game {

namespace {

// Without a file manager every path counts as missing, so validate then fails for playback and for
// both render modes.
bool fileExists(const std::string& path)
{
    return io::g_fileManager && !path.empty() && io::g_fileManager->exists(path);
}

// The rest of the current line without the blanks around it (a '\r' of a
// "\r\n" line end counts as a blank).
std::string restOfLine(std::istream& in)
{
    std::string line;
    std::getline(in, line);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t begin = 0;
    // On a line of blanks begin stops at the end, and the end > begin test below keeps the second
    // loop from stepping back past it; the result is an empty string.
    while (begin < line.size() && isBlank(line[begin]))
        ++begin;
    std::size_t end = line.size();
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

// Takes the whole line, so a path may hold spaces and keeps its letter case; quotes would stay
// part of it.
std::string fileValue(std::istream& in)
{
    std::string value = restOfLine(in);
    core::replaceSlashes(value, '/');
    return value;
}

// The comparison is exact, so the caller passes the word already trimmed and in lower case.
int demoModeFromWord(const std::string& word)
{
    if (word == "record")
        return DMRecord;
    if (word == "render")
        return DMRender;
    if (word == "rendersound")
        return DMRenderSound;
    return DMPlayback; // "playback" and anything unknown
}

int cameraModeFromWord(const std::string& word)
{
    if (word == "record")
        return DCMRecord;
    if (word == "user")
        return DCMUser;
    return DCMPlayback; // "playback" and anything unknown
}

void readSettings(std::istream& in, DemoSettings& s)
{
    std::string word;
    // This extraction also fails after a value that did not parse: "demo.renderwidth abc" stores 0
    // in the width and ends the loop. The bool fields take 0 or 1, so the word "true" ends it as
    // well.
    while (in >> word) {
        core::toLowerInPlace(word);
        if (word == "demo.demomode")
            s.m_demoMode = demoModeFromWord(core::toLower(restOfLine(in)));
        else if (word == "demo.cameramode")
            s.m_cameraMode = cameraModeFromWord(core::toLower(restOfLine(in)));
        else if (word == "demo.demofile")
            s.m_demoFile = fileValue(in);
        else if (word == "demo.camerafile")
            s.m_cameraFile = fileValue(in);
        else if (word == "demo.renderfile")
            s.m_renderFile = fileValue(in);
        else if (word == "demo.renderwidth")
            in >> s.m_renderWidth;
        else if (word == "demo.renderheight")
            in >> s.m_renderHeight;
        else if (word == "demo.renderfps")
            in >> s.m_renderFps;
        else if (word == "demo.numpanoramaslices")
            in >> s.m_numPanoramaSlices;
        else if (word == "demo.renderstats")
            in >> s.m_renderStats;
        else if (word == "demo.vtuneframe")
            in >> s.m_vtuneFrame;
        else if (word == "demo.vtunerepeatcount")
            in >> s.m_vtuneRepeatCount;
        else if (word == "demo.numskipframes")
            in >> s.m_numSkipFrames;
        else if (word == "demo.renderfieldofview")
            in >> s.m_renderFieldOfView;
        else if (word == "demo.rendercompressed")
            in >> s.m_renderCompressed;
        else if (word == "demo.synccameraanddemo")
            in >> s.m_syncCameraAndDemo;
        else if (word == "demo.renderpanorama")
            in >> s.m_renderPanorama;
        else if (word == "demo.timedemo")
            in >> s.m_timeDemo;
        else if (word == "demo.vtunerendering")
            in >> s.m_vtuneRendering;
        else if (word == "demo.keepcamerayrot")
            in >> s.m_keepCameraYRot;
        else if (word == "rem")
            restOfLine(in);
        // Any other word is skipped by itself.
    }
    // Done after the loop because the mode and compression keys may stand below the render file
    // key.
    if (s.m_demoMode == DMRender && !s.m_renderCompressed)
        core::appendSeparator(s.m_renderFile, '/');
}

} // namespace

bool DemoSettings::validate() const
{
    switch (m_demoMode) {
    case DMRender:
    case DMRenderSound:
        return fileExists(m_demoFile) && fileExists(m_cameraFile);
    case DMPlayback:
        return fileExists(m_demoFile) && (m_cameraMode != DCMPlayback || fileExists(m_cameraFile));
    default:
        return true;
    }
}

bool readDemoSettingsFile(DemoSettings& settings, const std::string& path)
{
    if (path.empty())
        return false;
    // A '\' separates like '/', as everywhere in the program's paths.
    std::ifstream in(core::withSlashesReplaced(path, '/'), std::ios::binary);
    if (!in.is_open())
        return false;
    // A new stream takes the program's global locale; the classic one makes '.' the decimal point,
    // so a field of view of 90.5 is read whole.
    in.imbue(std::locale::classic());
    readSettings(in, settings);
    return true;
}

} // namespace game
