// The sample mod's ladder and ambience scripts: they load without an error
// line, make a ladder, the "LadderContainer" template a climb needs, a
// presence trigger that always fires and an area with one networked effect
// of the same trigger id; every template's save runs on fresh templates and
// saves the same bytes again.

#include "PcoTestSupport.h"

#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/LadderContainer.h"
#include "Game/Objects/Game/Trigger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string samplePropScript(const char* file)
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Objects/props/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const struct {
    const char* type;
    const char* name;
} kSamplePropTemplates[] = {
    {"Ladder", "sample_ladder"},
    {"LadderContainer", "LadderContainer"},
    {"AmbientEffectArea", "sample_ambient_area"},
    {"Trigger", "sample_trigger"},
};

class SampleLadderAmbienceTest : public pcotest::PcoFixture {};

TEST_F(SampleLadderAmbienceTest, TheScriptsMakeTheirTemplatesAndEverySaveRoundTrips)
{
    ASSERT_EQ(withoutAddresses(run(samplePropScript("ladder.con") + samplePropScript("ambience.con"))), "");
    world::IObjectTemplate* container = templates->findTemplate("LadderContainer");
    ASSERT_NE(container, nullptr);
    EXPECT_NE(container->castToClass(game::kClassIdLadderContainerTemplate), nullptr);
    ASSERT_NE(templates->findTemplate("sample_ladder"), nullptr);
    EXPECT_NE(templates->findTemplate("sample_ladder")->castToClass(game::kClassIdLadderTemplate), nullptr);

    std::vector<std::string> first;
    for (const auto& t : kSamplePropTemplates)
        first.push_back(save(t.name));
    const std::string& area = first[2];
    const std::string& trigger = first[3];
    for (const char* line : {"ObjectTemplate.triggerId 1\n", "ObjectTemplate.numNetworkedEffects 1\n",
                             "ObjectTemplate.linkedEffectContainer sample_ambient_effects\n"})
        EXPECT_NE(area.find(line), std::string::npos) << line << area;
    for (const char* line : {"ObjectTemplate.triggerId 1\n", "ObjectTemplate.events 1\n", "ObjectTemplate.chance 1\n",
                             "ObjectTemplate.radius 10\n", "ObjectTemplate.minimumTimeBetweenTriggering 5\n"})
        EXPECT_NE(trigger.find(line), std::string::npos) << line << trigger;

    // The effect container is a plain bundle, made again from its lines.
    templates->deleteTemplates(false);
    std::string again = "ObjectTemplate.create Bundle sample_ambient_spark\n"
                        "ObjectTemplate.create Bundle sample_ambient_effects\n"
                        "ObjectTemplate.addTemplate sample_ambient_spark\n";
    for (std::size_t i = 0; i < first.size(); ++i)
        again += std::string("ObjectTemplate.create ") + kSamplePropTemplates[i].type + " " +
                 kSamplePropTemplates[i].name + "\n" + first[i];
    EXPECT_EQ(withoutAddresses(run(again)), "") << again;
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(save(kSamplePropTemplates[i].name), first[i]) << kSamplePropTemplates[i].name;
}

} // namespace
