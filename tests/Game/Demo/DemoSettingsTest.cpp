// Demo settings files and their validation.

#include "DemoTestSupport.h"

#include "Game/Demo/DemoSettings.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

// Writes small settings files, reads them into DemoSettings and compares the fields, then checks
// which files validate asks for. Reading goes word by word: a known key takes its value, an
// unknown word is skipped, and a value that does not parse ends the reading. Fields the file does
// not reach keep their defaults, so each case starts from a fresh DemoSettings. Validation is
// tested apart from reading, on settings filled in by hand.
TEST(DemoSettingsFile, ReadsKeysAndSkipsTheRest)
{
    DemoEnvironment env;
    // The text mixes the cases a reader can trip over. The rem line hides a whole key, keys and
    // mode words ignore case, and an unknown word does not spoil the key behind it. File names run
    // to the end of the line, so the space in "Match 1" stays while the trailing ones go, but
    // numbers end at a space and two keys can share a line.
    env.write("play.txt", "rem a comment demo.demomode record\r\n"
                          "DEMO.DemoMode   Render  \t\r\n"
                          "unknownword demo.cameramode RECORD\n"
                          "demo.demofile   Demos\\Match 1.qv7300demo  \n"
                          "demo.camerafile cams/a.cam\n"
                          "demo.renderwidth 1024 demo.renderheight 768\n"
                          "demo.renderfps 60\n"
                          "demo.renderfieldofview 75.5\n"
                          "demo.timedemo 1\n"
                          "demo.synccameraanddemo 0\n"
                          "demo.vtuneframe 12\n");
    DemoSettings s;
    ASSERT_TRUE(readDemoSettingsFile(s, env.path("play.txt")));
    EXPECT_EQ(s.m_demoMode, DMRender);
    EXPECT_EQ(s.m_cameraMode, DCMRecord);
    EXPECT_EQ(s.m_demoFile, "Demos/Match 1.qv7300demo");
    EXPECT_EQ(s.m_cameraFile, "cams/a.cam");
    EXPECT_EQ(s.m_renderWidth, 1024);
    EXPECT_EQ(s.m_renderHeight, 768);
    EXPECT_EQ(s.m_renderFps, 60);
    EXPECT_FLOAT_EQ(s.m_renderFieldOfView, 75.5f);
    EXPECT_TRUE(s.m_timeDemo);
    EXPECT_FALSE(s.m_syncCameraAndDemo);
    EXPECT_EQ(s.m_vtuneFrame, 12);
    // Neither this key nor the render file is in the text, so these are the defaults.
    EXPECT_TRUE(s.m_renderCompressed);
    EXPECT_EQ(s.m_renderFile, "");

    // An empty path and a missing file are the cases where reading itself fails; odd content is
    // not, as the tests below show.
    EXPECT_FALSE(readDemoSettingsFile(s, ""));
    EXPECT_FALSE(readDemoSettingsFile(s, env.path("missing.txt")));
}

TEST(DemoSettingsFile, ModeWordsAndRenderFolder)
{
    DemoEnvironment env;
    struct Case {
        const char* text;
        int demoMode;
        int cameraMode;
        const char* renderFile;
    };
    // An unknown mode word selects playback for both modes, although a camera mode that is not
    // given stays DCMUser. The render file gets a closing slash only when rendering without
    // compression, where it names a folder: C:\movies\a becomes C:/movies/a/, while in playback it
    // stays C:/movies/a.
    const Case cases[] = {
        {"demo.demomode sideways\ndemo.cameramode sideways\n", DMPlayback, DCMPlayback, ""},
        {"demo.demomode rendersound\ndemo.cameramode user\n", DMRenderSound, DCMUser, ""},
        {"demo.demomode render\ndemo.rendercompressed 0\ndemo.renderfile C:\\movies\\a\n", DMRender, DCMUser,
         "C:/movies/a/"},
        {"demo.demomode playback\ndemo.rendercompressed 0\ndemo.renderfile C:\\movies\\a\n", DMPlayback, DCMUser,
         "C:/movies/a"},
    };
    for (const Case& c : cases) {
        env.write("s.txt", c.text);
        DemoSettings s;
        ASSERT_TRUE(readDemoSettingsFile(s, env.path("s.txt")));
        EXPECT_EQ(s.m_demoMode, c.demoMode) << c.text;
        EXPECT_EQ(s.m_cameraMode, c.cameraMode) << c.text;
        EXPECT_EQ(s.m_renderFile, c.renderFile) << c.text;
    }
}

TEST(DemoSettingsFile, AValueThatDoesNotParseEndsTheReading)
{
    DemoEnvironment env;
    env.write("s.txt", "demo.renderwidth 800\ndemo.renderfps fast\ndemo.renderheight 600\n");
    DemoSettings s;
    // The bad value does not make the call fail, so a caller cannot learn from the result that
    // part of the file was ignored.
    ASSERT_TRUE(readDemoSettingsFile(s, env.path("s.txt")));
    EXPECT_EQ(s.m_renderWidth, 800);
    // 300 is the default height. The 600 stands behind the bad value and is never read.
    EXPECT_EQ(s.m_renderHeight, 300);
}

TEST(DemoSettingsValidate, NeedsTheFilesItsModeReads)
{
    DemoEnvironment env;
    // One letter is no valid demo or camera file, so validation goes by the files being there and
    // not by their content. The b files are left out on purpose.
    env.write("a.qv7300demo", "x");
    env.write("a.cam", "x");
    struct Case {
        int demoMode;
        int cameraMode;
        const char* demoFile;
        const char* cameraFile;
        bool valid;
    };
    // A file has to exist only if the mode reads it. Camera recording writes b.cam, so that may be
    // missing, and so may the demo in record mode. Both render modes need the camera file even
    // when the camera mode is DCMUser, where plain playback does without.
    const Case cases[] = {
        {DMPlayback, DCMUser, "a.qv7300demo", "", true},
        {DMPlayback, DCMUser, "b.qv7300demo", "", false},
        {DMPlayback, DCMPlayback, "a.qv7300demo", "b.cam", false},
        {DMPlayback, DCMRecord, "a.qv7300demo", "b.cam", true},
        {DMRender, DCMUser, "a.qv7300demo", "a.cam", true},
        {DMRenderSound, DCMUser, "a.qv7300demo", "b.cam", false},
        {DMRecord, DCMUser, "b.qv7300demo", "", true},
    };
    for (const Case& c : cases) {
        DemoSettings s;
        s.m_demoMode = c.demoMode;
        s.m_cameraMode = c.cameraMode;
        s.m_demoFile = c.demoFile;
        s.m_cameraFile = c.cameraFile;
        EXPECT_EQ(s.validate(), c.valid) << c.demoMode << " " << c.cameraMode << " " << c.cameraFile;
    }
}

} // namespace
} // namespace game::test
