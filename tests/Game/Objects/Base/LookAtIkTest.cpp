// Look-at objects turning toward their target, and the Ik component's
// targets with their saved lines.

#include "TemplateTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/IkComponent.h"
#include "Game/Objects/Base/LookAtObject.h"

#include <sstream>

using namespace world;

namespace {

// Checks that a look-at object turns its forward axis to a named target, and that the Ik component
// stores, reads back and saves its values. The fixture builds a parent with an eye and a target,
// and the tests move them, run a step and read the eye's transformation. Positions have an effect
// on the eye only after a step. The Ik test uses the fixture for its templates and console alone.
class LookAtTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        // The name to look at is written in capitals while the template is called "target", so the
        // target is found only if the search ignores case.
        run("ObjectTemplate.create SimpleObject base\n"
            "ObjectTemplate.create SimpleObject target\n"
            "ObjectTemplate.create LookAtObject eye\n"
            "ObjectTemplate.nameToLookAt TARGET\n");
        // The parent comes first because the eye and the target are attached to it.
        root = make("base", nullptr, math::Vec3(0, 0, 0));
        eye = static_cast<LookAtObject*>(make("eye", root, math::Vec3(0, 1, 0)));
        target = make("target", root, math::Vec3(0, 1, 10));
    }
    void TearDown() override
    {
        // Only the root is destroyed directly; the eye and the target were made under it.
        root->destroy(true);
        objects->update(0.0f, 0, 3);
        TemplateFixture::TearDown();
    }
    // Row 2 of the transformation is the forward axis, 0/0/1 for an unrotated object.
    math::Vec3 forward() { return eye->getAbsoluteTransformation().getRow(2); }
    std::string saved(IObjectTemplate* t)
    {
        std::ostringstream text;
        static_cast<IConsoleSaveable*>(t->queryInterface(kIdConsoleSaveable))->save(text);
        return text.str();
    }
    // One frame: the general update, then the pass over the tick objects, to which the look-at
    // object belongs. Without the step a moved target has no effect on the eye.
    void step()
    {
        objects->update(0.03f, 0, 3);
        objects->updateTickObjects();
    }

    IObject* root = nullptr;
    LookAtObject* eye = nullptr;
    IObject* target = nullptr;
};

// The eye sits 0/1/0 above its parent and turns its forward axis toward the
// target's point (offsetToLookAt in the target's frame).
TEST_F(LookAtTest, TurnsTowardItsTarget)
{
    // The direction is the point looked at minus the eye at 0/1/0. Target 5/1/5 gives 5/0/5 with
    // length 7.071, so 0.7071/0/0.7071. Target 0/1/5 with offset 0/0/-10 gives the point 0/1/-5,
    // behind the eye, so the forward axis is 0/0/-1.
    const struct {
        math::Vec3 target;
        math::Vec3 offset;
        math::Vec3 forward;
    } cases[] = {
        {{0, 1, 10}, {0, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 0}, {0, 1, 0}}, // on top of the eye: no direction, 0/1/0 is taken
        {{0, 1, -4}, {0, 0, 0}, {0, 0, -1}},
        {{5, 1, 5}, {0, 0, 0}, {0.70710678f, 0, 0.70710678f}},
        {{0, 11, 0}, {0, 0, 0}, {0, 1, 0}},
        {{0, 1, 5}, {0, 0, -10}, {0, 0, -1}}, // the offset moves the point looked at
        {{7, 1, 0}, {0, 0, 0}, {0, 0, 1}},    // along the parent's side axis the basis is degenerate:
                                              // the parent's rotation is kept
    };
    for (const auto& c : cases) {
        target->setAbsolutePosition(c.target);
        // The offset is set on the template after the eye was created and still takes effect, so
        // the eye reads it from there. Every row sets it, which also clears the offset of the row
        // before.
        static_cast<LookAtObjectTemplate*>(templates->findTemplate("eye"))->setOffsetToLookAt(c.offset);
        step();
        EXPECT_NEAR((forward() - c.forward).length(), 0.0f, 1e-5f)
            << c.target.x << "/" << c.target.y << "/" << c.target.z;
        EXPECT_EQ(eye->getAbsolutePosition(), math::Vec3(0, 1, 0)) << "stays where it was placed";
        // A correct forward axis alone would not show a skewed matrix, so the side and up axes are
        // checked for a right angle and unit length too.
        const math::Mat4& m = eye->getAbsoluteTransformation();
        EXPECT_NEAR(math::Vec3::dot(m.getRow(0), m.getRow(1)), 0.0f, 1e-5f);
        EXPECT_NEAR(m.getRow(1).length(), 1.0f, 1e-5f);
    }
    EXPECT_EQ(eye->getTarget(), target);
}

TEST_F(LookAtTest, FollowsItsParentAndStopsOnEvents)
{
    target->setAbsolutePosition(math::Vec3(0, 1, 10));
    step();
    // The parent moves: the eye keeps its place relative to it.
    root->setAbsolutePosition(math::Vec3(100, 0, 0));
    // Placed after the root has moved, because the target hangs under the root as well and would
    // otherwise be carried along.
    target->setAbsolutePosition(math::Vec3(100, 1, -10));
    step();
    EXPECT_EQ(eye->getAbsolutePosition(), math::Vec3(100, 1, 0));
    EXPECT_NEAR((forward() - math::Vec3(0, 0, -1)).length(), 0.0f, 1e-5f);

    target->setAbsolutePosition(math::Vec3(110, 1, 10));
    // Event 24 stops the turning, and the old direction stays although the target has moved. Event
    // 25 resumes it: the target then lies 10/0/10 from the eye, which gives 0.7071/0/0.7071.
    eye->handleEvent(24, 0, 0);
    step();
    EXPECT_NEAR((forward() - math::Vec3(0, 0, -1)).length(), 0.0f, 1e-5f) << "stopped";
    eye->handleEvent(25, 0, 0);
    step();
    EXPECT_NEAR((forward() - math::Vec3(0.70710678f, 0, 0.70710678f)).length(), 0.0f, 1e-5f)
        << "resumed with the same target";
}

TEST_F(LookAtTest, MissingTargetStopsTicking)
{
    // Changes the shared "eye" template, so the new name has to be set before the second eye is
    // made and searches for its target.
    run("ObjectTemplate.active eye\nObjectTemplate.nameToLookAt nobody\n");
    IObject* lost = make("eye", root, math::Vec3(0, 2, 0));
    // A copy and not a reference, since the comparison needs the state from before the steps.
    const math::Mat4 before = lost->getAbsoluteTransformation();
    step();
    step();
    EXPECT_EQ(static_cast<LookAtObject*>(lost)->getTarget(), nullptr);
    EXPECT_EQ(lost->getAbsoluteTransformation().getRow(2), before.getRow(2)) << "keeps its last transformation";
    // The object still offers the tick interface after its search has failed.
    EXPECT_NE(lost->queryInterface(kIdTickObject), nullptr);
}

TEST_F(LookAtTest, SavedLines)
{
    auto* t = templates->findTemplate("eye");
    // The name is saved as typed, in capitals, and not as the target's own name.
    EXPECT_NE(saved(t).find("ObjectTemplate.nameToLookAt TARGET\n"), std::string::npos);
    EXPECT_EQ(saved(t).find("offsetToLookAt"), std::string::npos) << "a zero offset is not saved";
    // Reverses both cases from above: the offset is now set and the name is emptied, so one line
    // appears in the text and the other goes.
    run("ObjectTemplate.active eye\nObjectTemplate.offsetToLookAt 0/0.5/0\nObjectTemplate.nameToLookAt \"\"\n");
    EXPECT_EQ(line("ObjectTemplate.offsetToLookAt"), "0/0.5/0");
    EXPECT_NE(saved(t).find("ObjectTemplate.offsetToLookAt 0/0.5/0\n"), std::string::npos);
    EXPECT_EQ(saved(t).find("nameToLookAt"), std::string::npos) << "an empty name is not saved";
    EXPECT_EQ(run("ObjectTemplate.active base\nObjectTemplate.nameToLookAt x\n"), "Unknown object or method!\n");
}

// Ik targets: rotations are kept as matrices and read back as the same three
// angles.
TEST_F(LookAtTest, IkComponentTargets)
{
    run("ObjectTemplate.create SimpleObject rifle\n");
    // The ik lines are refused until the component has been created on the active template.
    EXPECT_EQ(line("ObjectTemplate.ik.positionLeft"), "Unknown object or method!");
    line("ObjectTemplate.createComponent Ik");
    auto* ik = static_cast<IkComponent*>(templates->findTemplate("rifle")->getComponent(kFamilyIdIk));
    ASSERT_NE(ik, nullptr);
    std::ostringstream fresh;
    // Saving succeeds although nothing is written.
    ASSERT_TRUE(static_cast<IConsoleSaveable*>(ik->queryInterface(kIdConsoleSaveable))->save(fresh));
    EXPECT_EQ(fresh.str(), "") << "a new component saves no lines";

    // Single axes, combined angles and values of both signs. The angles go through a matrix on the
    // way, so they are compared with a tolerance and not as text.
    const math::Vec3 rotations[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, -60}, {10, 20, 30}, {-80, 10, 170}};
    for (const math::Vec3& r : rotations) {
        std::ostringstream set;
        set << "ObjectTemplate.ik.rotationLeft " << r.x << "/" << r.y << "/" << r.z;
        line(set.str());
        math::Vec3 back;
        ASSERT_TRUE(math::parseVec3(line("ObjectTemplate.ik.rotationLeft"), back));
        EXPECT_NEAR((back - r).length(), 0.0f, 1e-3f) << set.str();
    }
    // Also sets the left rotation back after the loop, so that no rotationLeft line appears in the
    // exact text expected below.
    line("ObjectTemplate.ik.rotationLeft 0/0/0");
    EXPECT_EQ(ik->getRotationLeftMatrix().getRow(0), math::Vec3(1, 0, 0)) << "0/0/0 is the identity";
    EXPECT_EQ(ik->getRotationLeftMatrix().getRow(2), math::Vec3(0, 0, 1));

    run("ObjectTemplate.ik.positionLeft 0.1/0.2/0.3\n"
        "ObjectTemplate.ik.poleVectorRight 0/1/0\n"
        "ObjectTemplate.ik.rotationRight 0/90/0\n");
    std::ostringstream text;
    ik->saveConsoleLines(text);
    // The lines come in a fixed order and not in the order of setting: the pole vector was set
    // before the right rotation but is written after it.
    EXPECT_EQ(text.str(), "ObjectTemplate.ik.positionLeft 0.1/0.2/0.3\n"
                          "ObjectTemplate.ik.rotationRight 0/90/0\n" // the getter negates a zero angle
                          "ObjectTemplate.ik.poleVectorRight 0/1/0\n");
    const std::string whole = saved(templates->findTemplate("rifle"));
    // The creating line has to stand before the ik lines, since they would be refused when the
    // text is run without the component.
    EXPECT_NE(whole.find("ObjectTemplate.createComponent Ik\nObjectTemplate.ik.positionLeft"), std::string::npos)
        << whole;
}

} // namespace
