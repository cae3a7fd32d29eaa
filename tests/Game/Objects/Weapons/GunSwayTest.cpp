// The gun sway component: every command stores its own value, the save
// writes the values away from their defaults in its fixed order, and reads
// back.

#include "HandlingTestSupport.h"

#include "Game/Objects/Weapons/GunSwayComponent.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using game::DefaultGunSwayComp;
using GunSwayTest = weapontest::HandlingFixture;

// The float properties in the order of the save.
const char* const kSwayFloats[] = {
    "gunSwayZoomModifier",       "gunSwayPitchSmoothFactor", "gunSwayPitchSmoothMax",   "gunSwayPitchSmoothThreshold",
    "gunSwayPitchSteps",         "gunSwayPitchFactor",       "gunSwayPitchMax",         "gunSwayPitchUpdateRate",
    "gunSwayPitchDirModifier",   "gunSwayPitchDirThreshold", "gunSwayPitchRandomMin",   "gunSwayPitchRandomMax",
    "gunSwayLrSteps",            "gunSwayLrFactor",          "gunSwayLrMax",            "gunSwayLrUpdateRate",
    "gunSwayLrDirModifier",      "gunSwayLrDirThreshold",    "gunSwayLrRandomMin",      "gunSwayLrRandomMax",
    "gunSwayLrSmoothFactor",     "gunSwayLrSmoothMax",       "gunSwayLrSmoothThreshold", "stabilityRecoverTime",
    "stabilityTime",             "stabilityDuration",        "stabilityDurationRecoverTime",
};

// Sets the 27 listed floats and the zoom switch, then checks them by asking the console, by the
// saved text, and by running that text on a rebuilt gun.
TEST_F(GunSwayTest, EveryValueIsItsOwnAndSavesInOrder)
{
    EXPECT_EQ(gunWith("DefaultGunSwayComp"), "");
    EXPECT_EQ(componentLines("DefaultGunSwayComp"), "") << "a fresh component writes nothing";
    EXPECT_EQ(line("ObjectTemplate.sway.gunSwayZoomModifier"), "1");
    EXPECT_EQ(line("ObjectTemplate.sway.gunSwayUseZoom"), "0");

    // Each value gets a number of its own, set in reverse order, so a
    // command that reached a neighbour's value shows in the save.
    const int count = static_cast<int>(std::size(kSwayFloats));
    // Counting from 2 keeps each number clear of 0 and 1, the defaults read above, because a value
    // equal to its default would be missing from the save. k = 0 stores 2 in gunSwayZoomModifier
    // and k = 26 stores 28 in stabilityDurationRecoverTime.
    for (int k = count - 1; k >= 0; --k)
        EXPECT_EQ(line("ObjectTemplate.sway." + std::string(kSwayFloats[k]) + " " + std::to_string(k + 2)), "");
    run("ObjectTemplate.sway.gunSwayUseZoom 1");
    // The switch is not in kSwayFloats and the save writes it ahead of the floats, so the expected
    // text starts with its line.
    std::string expected = "ObjectTemplate.sway.gunSwayUseZoom 1\n";
    for (int k = 0; k < count; ++k) {
        expected += "ObjectTemplate.sway." + std::string(kSwayFloats[k]) + " " + std::to_string(k + 2) + "\n";
        EXPECT_EQ(line("ObjectTemplate.sway." + std::string(kSwayFloats[k])), std::to_string(k + 2));
    }
    EXPECT_EQ(componentLines("DefaultGunSwayComp"), expected);
    expectComponentReadsBack("DefaultGunSwayComp");
    // Fetched only now because the read-back deleted the templates and built gun again. The
    // members therefore hold what the saved lines set: stabilityTime is entry 24 of the list, so
    // 24 + 2 = 26.
    DefaultGunSwayComp* sway = component<DefaultGunSwayComp>();
    ASSERT_NE(sway, nullptr);
    EXPECT_EQ(sway->m_stabilityTime, 26.0f);
    EXPECT_EQ(sway->m_stabilityDuration, 27.0f);
}

TEST_F(GunSwayTest, OnlyValuesAwayFromTheirDefaultsAreWritten)
{
    // A value set to its own default leaves no line. The last case sets the duration before the
    // time and expects the time first, since the save ignores the order of the commands.
    const struct {
        const char* lines;
        const char* saved;
    } cases[] = {
        {"ObjectTemplate.sway.gunSwayLrSmoothThreshold 0.5",
         "ObjectTemplate.sway.gunSwayLrSmoothThreshold 0.5\n"},
        {"ObjectTemplate.sway.gunSwayZoomModifier 1", ""},
        {"ObjectTemplate.sway.gunSwayZoomModifier 0", "ObjectTemplate.sway.gunSwayZoomModifier 0\n"},
        {"ObjectTemplate.sway.gunSwayUseZoom 0\nObjectTemplate.sway.gunSwayPitchMax 0", ""},
        {"ObjectTemplate.sway.stabilityDuration 3\nObjectTemplate.sway.stabilityTime 1.5",
         "ObjectTemplate.sway.stabilityTime 1.5\nObjectTemplate.sway.stabilityDuration 3\n"},
    };
    for (const auto& c : cases) {
        // Without a new gun for each case, values set by the case before would still show up in
        // the block.
        templates->deleteTemplates(false);
        EXPECT_EQ(gunWith("DefaultGunSwayComp", c.lines), "") << c.lines;
        EXPECT_EQ(componentLines("DefaultGunSwayComp"), c.saved) << c.lines;
    }

    // The component answers its own class only; without it nothing answers.
    world::ITemplateComponent* c = templates->findTemplate("gun")->getComponent(game::kFamilyIdGunSwayComp);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getClassId(), 38134);
    EXPECT_EQ(c->castToClass(38134), c);
    EXPECT_EQ(c->castToClass(game::kClassIdDeviationComp), nullptr);
    // Creating bare makes it the active template, so the next command meets a firearm without a
    // sway component.
    run("ObjectTemplate.create GenericFireArm bare");
    EXPECT_EQ(line("ObjectTemplate.sway.gunSwayLrMax 2"), "Unknown object or method!");
}

} // namespace
