// The sample mod's ladder and ambience scripts: they load without an error
// line, make a ladder, the "LadderContainer" template a climb needs, a
// presence trigger that always fires and an area with one networked effect
// of the same trigger id; every template's save runs on fresh templates and
// saves the same bytes again. The sample soldiers collide, so the trigger's
// sphere query finds one standing inside it.

#include "PcoTestSupport.h"

#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/LadderContainer.h"
#include "Game/Objects/Game/Trigger.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string samplePropScript(const char* file, const char* folder = "props")
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Objects/" + folder + "/" + file, std::ios::binary);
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

// A sample soldier standing where the capture of the neutral point puts one
// is found by the sample trigger's sphere query: it has collision, so it sits
// in the cullers of objects with collision, not in those without.
TEST_F(SampleLadderAmbienceTest, ASampleSoldierInsideTheSampleTriggerIsFoundByItsQuery)
{
    std::string soldiers = samplePropScript("soldiers.con", "soldiers");
    for (std::size_t at = soldiers.find("Objects/soldiers/"); at != std::string::npos;
         at = soldiers.find("Objects/soldiers/", at))
        soldiers.replace(at, 17, skeletons);
    // This world has no networking and no armor: the network-info and armor
    // lines are left out.
    std::istringstream lines(soldiers);
    soldiers.clear();
    for (std::string line; std::getline(lines, line);)
        if (line.find("etworkableInfo") == std::string::npos && line.find("rmor") == std::string::npos)
            soldiers += line + "\n";
    ASSERT_EQ(withoutAddresses(run(soldiers + samplePropScript("ambience.con"))), "");
    objects->initGrid(math::Vec2(-128, -128), math::Vec2(128, 128), 0, math::Vec3());
    world::IObjectTemplate* triggerTemplate = templates->findTemplate("sample_trigger");
    ASSERT_NE(triggerTemplate, nullptr);
    const float radius = static_cast<TriggerTemplate*>(triggerTemplate)->getRadius();
    ASSERT_EQ(radius, 10.0f);

    for (const char* name : {"red_heavy_soldier", "blue_heavy_soldier"}) {
        math::Mat4 standing;
        standing.setTranslation(math::Vec3(0.0f, 1.02f, 22.0f));
        world::IObject* soldier = objects->createObject(templates->findTemplate(name), 0, &standing);
        ASSERT_NE(soldier, nullptr) << name;
        objects->processCullerUpdates();
        EXPECT_NE(soldier->getFlags() & world::OFHasCollision, 0u) << name;
        EXPECT_NE(soldier->getCullerObject(), nullptr) << name;

        world::ObjectList found;
        objects->querySphere(math::Vec3(0.0f, 0.0f, 20.0f), radius, found, nullptr, false);
        EXPECT_NE(std::find(found.begin(), found.end(), soldier), found.end()) << name;
        world::ObjectList withoutCollision;
        objects->querySphereNoCollision(math::Vec3(0.0f, 0.0f, 20.0f), radius, withoutCollision, nullptr);
        EXPECT_EQ(std::find(withoutCollision.begin(), withoutCollision.end(), soldier), withoutCollision.end())
            << name;
        objects->deleteObject(soldier);
        objects->processDestroyedObjects();
    }
}

} // namespace
