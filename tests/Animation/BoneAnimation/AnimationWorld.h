#pragma once
// A small world for the animation system tests: the file manager over the
// test's work folder, a console with the animation module's commands, an
// event manager, and the animation module's managers. Scripts and bone
// animation files are written into a folder of the test's own.

#include "FileTestSupport.h"

#include "Animation/BoneAnimation/AnimationModule.h"
#include "Core/EventManager.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"

#include <gtest/gtest.h>

#include <string>

namespace anim::test {

class AnimationWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder of this test below the work folder, ending in '/'.
    const std::string& folder() const { return m_folder; }
    // Writes a file below the test's folder; returns its relative path.
    std::string write(const std::string& name, const std::string& content);
    // A bone animation of one bone held still for frames frames (at most
    // 127; 24 frames a second).
    std::string writeAnimation(const std::string& name, int frames);
    // Runs the lines through the console; the output of each line that
    // printed one, each followed by a line feed.
    std::string run(const std::string& lines);
    void postLoad();

    iotest::ManagerFixture files;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    core::EventManager* events = nullptr;
    AnimationModule* module = nullptr;

private:
    std::string m_folder;
};

} // namespace anim::test
