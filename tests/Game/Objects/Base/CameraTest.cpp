// Camera objects: view modes accepted or refused by the template switches
// and the server's view settings, the reset to the inside view, the chase
// distance; the free camera's flight speeds, team mates and watched objects;
// the overhead camera's panning; entry points and their owners.

#include "TemplateTestSupport.h"
#include "ViewTestSupport.h"

#include "Game/Objects/Base/Camera.h"
#include "Game/Objects/Base/CameraTemplate.h"
#include "Game/Objects/Base/EntryPoint.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "IO/Input/InputNames.h"

#include <cmath>

using namespace world;
using viewtest::record;

namespace {

constexpr float kCameraStep = 1.0f / 30.0f;

class CameraTest : public templatetest::TemplateFixture {
protected:
    // Runs after the test body has returned, when locals of that body are already gone. Tests that
    // hang a local player on the vehicle or on the player manager therefore clear that pointer
    // themselves at their end.
    void TearDown() override
    {
        // Only objects put into the list are destroyed here. A camera made as part of a vehicle is
        // not listed; the vehicle is.
        for (IObject* o : made)
            o->destroy(true);
        TemplateFixture::TearDown();
    }
    // A vehicle whose one part is the camera "cam" with the lines.
    Camera* vehicleCamera(const std::string& lines)
    {
        // The passed lines run while "cam" is the active template, because creating the bundle
        // makes "vehicle" the active one. Each passed line must end with a line break, or it would
        // run into the next command.
        run("ObjectTemplate.create Camera cam\n" + lines +
            "ObjectTemplate.create Bundle vehicle\nObjectTemplate.addTemplate cam\n");
        vehicle = new viewtest::StandInVehicle(
            static_cast<BundleTemplate*>(templates->findTemplate("vehicle", kClassIdBundleTemplate)));
        vehicle->initialize();
        made.push_back(vehicle);
        // The bundle has one part, so the first child is the camera. The cast is unchecked and
        // relies on that.
        return static_cast<Camera*>(vehicle->getFirstChild());
    }
    // T has to match the type string, since the result is cast without a check. The template gets
    // no lines beyond its creation, so the object starts with default values.
    template <class T>
    T* object(const std::string& type, const std::string& name)
    {
        IObjectTemplate* t = templates->createTemplate(type, name);
        IObject* o = t->createObject();
        o->initialize();
        made.push_back(o);
        return static_cast<T*>(o);
    }

    viewtest::StandInPlayerManager players;
    // The fixture is built anew for each test, so settings changed here do not reach the next
    // test.
    viewtest::StandInViewServices services;
    // The vehicle made last. When a test makes several, the earlier ones are reachable only
    // through the list below.
    viewtest::StandInVehicle* vehicle = nullptr;
    std::vector<IObject*> made;
};

TEST_F(CameraTest, ViewModesFollowTheSwitchesAndTheServerSettings)
{
    // One request to a new camera. A refused request leaves the mode the camera started in, which
    // is why every refused row expects the inside view.
    struct Case {
        const char* lines;  // template switches
        bool localAlive;    // a local player who is alive
        bool external;      // sv.allowExternalViews
        bool nose;          // sv.allowNoseCam
        int mode;
        bool accepted;
        int result;
    };
    // Rows in pairs show one condition changing. Chase with external views off is accepted without
    // a living local player and refused with one. The nose view needs both its template switch and
    // the server setting. The extern trace row is refused although its switch is on, because no
    // external transformation was given. The values 8 and -1 stand for numbers outside the
    // accepted modes.
    const Case cases[] = {
        {"", false, true, true, CVMFirstPerson, true, CVMInside}, // a request for the inside view
        {"ObjectTemplate.CVMInside 0\n", false, true, true, CVMFirstPerson, false, CVMInside},
        {"ObjectTemplate.CVMNose 1\n", false, true, false, CVMNose, false, CVMInside},
        {"ObjectTemplate.CVMNose 1\n", false, true, true, CVMNose, true, CVMNose},
        {"", false, true, true, CVMNose, false, CVMInside},
        {"", false, false, true, CVMChase, true, CVMChase},
        {"", false, false, true, CVMFlyBy, true, CVMFlyBy},
        {"", true, false, true, CVMChase, false, CVMInside},
        {"", true, false, true, CVMFrontChase, false, CVMInside},
        {"", true, true, true, CVMFrontChase, true, CVMFrontChase},
        {"ObjectTemplate.CVMChase 0\n", false, true, true, CVMChase, false, CVMInside},
        {"", false, true, true, CVMTrace, false, CVMInside},
        {"ObjectTemplate.CVMTrace 1\n", false, true, true, CVMTrace, true, CVMTrace},
        {"ObjectTemplate.CVMExternTrace 1\n", false, true, true, CVMExternTrace, false, CVMInside},
        {"", false, true, true, 8, false, CVMInside},
        {"", false, true, true, -1, false, CVMInside},
    };
    viewtest::StandInPlayer local(5);
    int row = 0;
    for (const Case& c : cases) {
        // Every row creates "cam" and "vehicle" again, so the templates of the row before are
        // removed first. The vehicles built from them stay in the list until the teardown.
        templates->deleteTemplates(false);
        Camera* camera = vehicleCamera(c.lines);
        services.allowExternalViews = c.external;
        services.allowNoseCam = c.nose;
        // A null local player stands for the rows without a living local player; the player object
        // itself is the same in all the others.
        players.local = c.localAlive ? &local : nullptr;
        EXPECT_EQ(camera->setViewMode(c.mode, 0, false), c.accepted) << "row " << row;
        // The mode is checked as well as the answer: with CVMInside switched off the request is
        // refused, yet the camera still reports the inside view it began with.
        EXPECT_EQ(camera->getViewMode(), c.result) << "row " << row;
        ++row;
    }
    // The local player lives on this function's stack and must not be reachable once the body
    // returns.
    players.local = nullptr;
}

TEST_F(CameraTest, ExternalTraceNeedsAnExternalTransformation)
{
    Camera* camera = vehicleCamera("ObjectTemplate.CVMExternTrace 1\n");
    // The switch alone is not enough. The same request succeeds below once a transformation has
    // been handed over, with nothing else changed.
    EXPECT_FALSE(camera->setViewMode(CVMExternTrace, 0, false));
    math::Mat4 external;
    external.setTranslation(math::Vec3(0.0f, 10.0f, 0.0f));
    camera->setExternalTransformation(external);
    EXPECT_TRUE(camera->setViewMode(CVMExternTrace, 0, false));
    EXPECT_EQ(camera->getPreviousViewMode(), CVMInside);
    // Goes back to the inside view, which the accepted switch had recorded as the previous mode.
    camera->restorePreviousViewMode();
    EXPECT_EQ(camera->getViewMode(), CVMInside);
}

TEST_F(CameraTest, SameModeIsAcceptedWithoutSideEffectsUnlessForced)
{
    Camera* camera = vehicleCamera("");
    // The player is owned by the manager's list; the vehicle gets a plain pointer to it.
    vehicle->occupant = &players.owned.emplace_back(std::make_unique<viewtest::StandInPlayer>(0)).operator*();
    auto* occupant = static_cast<viewtest::StandInPlayer*>(vehicle->occupant);
    ASSERT_TRUE(camera->setViewMode(CVMChase, 0, false));
    // A switch that is carried out resets the occupant's field of view once, so this counter tells
    // whether a call did any work or returned early.
    EXPECT_EQ(occupant->fieldOfViewResets, 1);
    EXPECT_TRUE(camera->setViewMode(CVMChase, 0, false));
    EXPECT_EQ(occupant->fieldOfViewResets, 1);
    // The repeated request did not record a previous mode. Had it done so, chase would stand here
    // instead of inside.
    EXPECT_EQ(camera->getPreviousViewMode(), CVMInside);
    // Forcing carries out the whole switch from chase to chase: a second field of view reset, and
    // chase becomes its own previous mode.
    EXPECT_TRUE(camera->setViewMode(CVMChase, 0, true));
    EXPECT_EQ(occupant->fieldOfViewResets, 2);
    EXPECT_EQ(camera->getPreviousViewMode(), CVMChase);
    vehicle->occupant = nullptr;
}

TEST_F(CameraTest, ResetToInsideCyclesOnceOverTheModes)
{
    Camera* camera = vehicleCamera("ObjectTemplate.CVMInside 0\n");
    // The starting mode matters, since the reset walks forwards from the current mode when the
    // inside view is refused.
    ASSERT_TRUE(camera->setViewMode(CVMFlyBy, 0, false));
    camera->resetToInside(false);
    // From fly-by forwards: trace and extern trace are off, 0 and 1 need the
    // inside view; the chase view is the first one accepted.
    EXPECT_EQ(camera->getViewMode(), CVMChase);
    // The previous mode is inside and not fly-by, although fly-by was the view in use when the
    // reset was called.
    EXPECT_EQ(camera->getPreviousViewMode(), CVMInside);

    templates->deleteTemplates(false);
    // Nose, trace and extern trace are off by default, so these four lines leave no mode that
    // could be accepted.
    Camera* none = vehicleCamera("ObjectTemplate.CVMInside 0\nObjectTemplate.CVMChase 0\n"
                                 "ObjectTemplate.CVMFrontChase 0\nObjectTemplate.CVMFlyBy 0\n");
    none->resetToInside(true);
    // The search ends after one round and leaves the inside view in place even though its own
    // switch is off. Cycling in either direction then answers false.
    EXPECT_EQ(none->getViewMode(), CVMInside);
    EXPECT_FALSE(cycleViewMode(none, true));
    EXPECT_FALSE(cycleViewMode(none, false));
}

TEST_F(CameraTest, ChaseDistanceFromTheRootSize)
{
    // Radius, distance: the radius is raised to 2, then doubled.
    const std::pair<float, float> rows[] = {{1.0f, 4.0f}, {2.0f, 4.0f}, {3.5f, 7.0f}};
    // For a radius of 1 the value is raised to 2 and doubled to 4, the same as for 2. A radius of
    // 3.5 is above the minimum and gives 7.
    for (const auto& [radius, distance] : rows) {
        templates->deleteTemplates(false);
        Camera* camera = vehicleCamera("");
        vehicle->radius = radius;
        ASSERT_TRUE(camera->setViewMode(CVMChase, 0, false));
        // The distance is read after five computed views, not straight after the switch.
        for (int i = 0; i < 5; ++i)
            camera->getViewTransformation(kCameraStep);
        EXPECT_FLOAT_EQ(camera->getChaseDistance(), distance) << radius;
    }
    // A set distance is used as given.
    templates->deleteTemplates(false);
    Camera* camera = vehicleCamera("ObjectTemplate.chaseDistance 12\n");
    camera->setViewMode(CVMChase, 0, false);
    // The very first view already lies 12 from the vehicle, so a set distance applies at once. The
    // position is measured against the vehicle's origin.
    const math::Mat4 view = camera->getViewTransformation(kCameraStep);
    EXPECT_NEAR(math::distance(view.getTranslation(), vehicle->getAbsolutePosition()), 12.0f, 1e-3f);
}

TEST_F(CameraTest, CameraValuesComeFromTheTemplateAndTheOwner)
{
    Camera* camera = vehicleCamera("ObjectTemplate.insideFOV 0.8\nObjectTemplate.worldFOV 1.3\n"
                                   "ObjectTemplate.allowInsideStaticSun 1\nObjectTemplate.cameraShakeSensitivity 0\n");
    // The inside view takes insideFOV, while the chase view further down takes worldFOV.
    EXPECT_FLOAT_EQ(camera->getFOV(), 0.8f);
    // With allowInsideStaticSun set, the world sun is off in the inside view and on again in the
    // chase view.
    EXPECT_FALSE(camera->useWorldSun());
    camera->setViewMode(CVMChase, 0, false);
    EXPECT_FLOAT_EQ(camera->getFOV(), 1.3f);
    EXPECT_TRUE(camera->useWorldSun());
    EXPECT_EQ(camera->getPcoId(), 17);
    // A parented camera is updated by its vehicle, not by the manager.
    EXPECT_FALSE(camera->getFlags() & OFHasUpdate);
    EXPECT_TRUE(camera->isContinuous());
    // A sensitivity of 0 removes the shake completely, so the strongest shake stays exactly 0.
    camera->shake(2.0f);
    EXPECT_EQ(camera->getStrongestShake(), 0.0f);
    // The camera pointer is converted to the interface type before comparing, because an object
    // with several bases may have a different address for each of them.
    EXPECT_EQ(static_cast<ICamera*>(camera), camera->queryInterface(kIdCamera));
}

TEST_F(CameraTest, OccupantFlyByFlagSwitchesAndRestores)
{
    Camera* camera = vehicleCamera("");
    viewtest::StandInPlayer occupant(0);
    vehicle->occupant = &occupant;
    camera->setViewMode(CVMChase, 0, false);
    // The flag alone does nothing; the camera reads it in update. It then switches to fly-by and
    // keeps the chase mode to return to.
    occupant.flyBy = true;
    camera->update(kCameraStep, 0);
    EXPECT_EQ(camera->getViewMode(), CVMFlyBy);
    EXPECT_EQ(camera->getRememberedViewMode(), CVMChase);
    occupant.flyBy = false;
    camera->update(kCameraStep, 0);
    EXPECT_EQ(camera->getViewMode(), CVMChase);
    // The remembered mode is emptied after the return. A leftover value would look as if the
    // occupant's fly-by were still running.
    EXPECT_EQ(camera->getRememberedViewMode(), kNoCameraViewMode);
    vehicle->occupant = nullptr;
}

TEST_F(CameraTest, ParentlessCameraComputesEveryView)
{
    // Trace is off by default and has to be switched on for the last mode in the list.
    run("ObjectTemplate.create Camera loose\nObjectTemplate.CVMTrace 1\n");
    IObject* o = templates->findTemplate("loose")->createObject();
    o->initialize();
    made.push_back(o);
    auto* camera = static_cast<Camera*>(o);
    for (int mode : {CVMInside, CVMNose, CVMChase, CVMFrontChase, CVMFlyBy, CVMTrace}) {
        // Forced, so that the inside view is also set up in full although the camera already
        // starts in it.
        camera->setViewMode(mode, 0, true);
        const math::Mat4 view = camera->getViewTransformation(kCameraStep);
        // Without a parent there is no vehicle size or position to work from. A division by zero
        // or the normalising of a null vector would show up here as a non-finite element.
        for (float f : view.m)
            EXPECT_TRUE(std::isfinite(f)) << mode;
    }
    camera->update(kCameraStep, 0);
}

// --- free camera ---------------------------------------------------------------------

TEST_F(CameraTest, FreeFlightSpeeds)
{
    auto* camera = object<FreeCamera>("FreeCamera", "free");
    viewtest::StandInPlayer* player = players.add(1);
    // Entering makes the camera the player's vehicle and turns its updates on; exit at the end
    // takes both back.
    camera->enter(player);
    EXPECT_EQ(player->vehicle, camera);
    EXPECT_TRUE(camera->getFlags() & OFHasUpdate);
    // Held actions, speed factor chosen.
    struct Row {
        std::initializer_list<std::pair<int, float>> input;
        float speed;
    };
    // The rows run in order on one camera. The third keeps the factor 10 gained in the second
    // without the alternate sprint key, and the fourth drops it because throttle is negative. With
    // both sprint keys held the slow factor 0.1 applies.
    const Row rows[] = {
        {{{io::PISprint, 1.0f}, {io::PIAltSprint, 1.0f}}, 0.1f},
        {{{io::PIAltSprint, 1.0f}, {io::PIThrottle, 1.0f}}, 10.0f},
        {{{io::PIThrottle, 1.0f}}, 10.0f}, // stays fast while throttle is positive
        {{{io::PIThrottle, -1.0f}}, 1.0f},
        {{}, 1.0f},
    };
    for (const Row& row : rows) {
        camera->handlePlayerInput(player, record(row.input), kCameraStep, 0);
        EXPECT_FLOAT_EQ(camera->getCurrentSpeed(), row.speed);
    }
    // Forward flight moves along the forward axis.
    const math::Vec3 before = camera->getAbsolutePosition();
    camera->handlePlayerInput(player, record({{io::PIThrottle, 1.0f}}), kCameraStep, 0);
    EXPECT_GT(math::distance(before, camera->getAbsolutePosition()), 0.0f);
    // Not allowed: neither the setting, the switch nor a spectator.
    services.allowFreeCam = false;
    // The position is taken after the setting is turned off. The next input must leave it exactly
    // unchanged, and the one after that must move away from it because the player is now a
    // spectator.
    const math::Vec3 stopped = camera->getAbsolutePosition();
    camera->handlePlayerInput(player, record({{io::PIThrottle, 1.0f}}), kCameraStep, 0);
    EXPECT_EQ(math::distance(stopped, camera->getAbsolutePosition()), 0.0f);
    player->spectator = true;
    camera->handlePlayerInput(player, record({{io::PIThrottle, 1.0f}}), kCameraStep, 0);
    EXPECT_GT(math::distance(stopped, camera->getAbsolutePosition()), 0.0f);
    camera->exit();
    EXPECT_EQ(player->vehicle, nullptr);
    EXPECT_FALSE(camera->getFlags() & OFHasUpdate);
}

TEST_F(CameraTest, TeamMatesAreChosenInTurnAndWrap)
{
    auto* camera = object<FreeCamera>("FreeCamera", "free");
    viewtest::StandInPlayer* owner = players.add(1);
    // Indices follow the order of adding, so the owner is 0 and this player is 1.
    players.add(2);                              // other team
    viewtest::StandInPlayer* a = players.add(1); // 2
    players.add(1)->alive = false;               // 3, dead
    viewtest::StandInPlayer* b = players.add(1); // 4
    camera->enter(owner);
    // From the owner the search passes player 1 of the other team and takes 2, then skips the dead
    // 3 and takes 4, then wraps past 0 and 1 back to 2.
    const int expected[] = {a->getIndex(), b->getIndex(), a->getIndex()};
    for (int index : expected) {
        ASSERT_TRUE(camera->chooseTeamMate());
        EXPECT_EQ(camera->getSpectatedPlayerIndex(), index);
    }
    camera->exit();
    // Without candidates nothing changes.
    viewtest::StandInPlayer* lonely = players.add(3);
    camera->enter(lonely);
    EXPECT_FALSE(camera->chooseTeamMate());
    // The index chosen for the earlier owner is still there. Neither exit nor entering with
    // another player clears it, and a failed search leaves it alone.
    EXPECT_EQ(camera->getSpectatedPlayerIndex(), a->getIndex());
    camera->exit();
}

TEST_F(CameraTest, WatchedObjectSetsTheDeathViewDistance)
{
    auto* camera = object<FreeCamera>("FreeCamera", "free");
    run("ObjectTemplate.create Bundle wreck\n");
    auto* wreck =
        new viewtest::StandInVehicle(static_cast<BundleTemplate*>(templates->findTemplate("wreck", kClassIdBundleTemplate)));
    wreck->initialize();
    made.push_back(wreck);
    // Radius, target distance.
    const std::pair<float, float> rows[] = {{0.5f, 3.0f}, {2.0f, 6.0f}};
    // A radius of 2 gives 6, three times the radius. A radius of 0.5 gives 3 and not 1.5, so small
    // objects are still seen from a minimum distance.
    for (const auto& [radius, distance] : rows) {
        wreck->radius = radius;
        ASSERT_TRUE(camera->switchViewMode(CVMTrace, wreck));
        EXPECT_EQ(camera->getViewMode(), CVMTrace);
        EXPECT_FLOAT_EQ(camera->getTargetDistance(), distance);
        // Several views are computed in a row, since a later one may start from values the one
        // before has left.
        for (int i = 0; i < 3; ++i)
            for (float f : camera->getViewTransformation(kCameraStep).m)
                EXPECT_TRUE(std::isfinite(f));
    }
    camera->switchViewMode(CVMInside, nullptr);
    EXPECT_EQ(camera->getViewMode(), CVMInside);
    // Without a watched object or a team mate the mode falls back to 1.
    camera->exitAndForgetWatched();
    // The call answers true even though the requested mode was not taken. Code that needs to know
    // the actual view has to read the mode.
    EXPECT_TRUE(camera->setViewMode(CVMTrace, 0, false));
    EXPECT_EQ(camera->getViewMode(), CVMInside);
}

// --- overhead camera -----------------------------------------------------------------

TEST_F(CameraTest, OverheadCameraDeceleratesAnIdleAxisToZero)
{
    auto* camera = object<OverheadCamera>("OverheadCamera", "commander");
    // Row 2 is the forward axis; a y of -1 means the camera looks straight down.
    EXPECT_EQ(camera->getAbsoluteTransformation().getRow(2).y, -1.0f);
    // Yaw drives the x axis and throttle the z axis. The player may be null here.
    for (int i = 0; i < 3; ++i)
        camera->handlePlayerInput(nullptr, record({{io::PIYaw, 1.0f}, {io::PIThrottle, 1.0f}}), kCameraStep, 0);
    EXPECT_GT(camera->getVelocity().z, 0.0f);
    int steps = 0;
    // Only yaw stays held, so z must brake to exactly zero and not swing around it. The limit of
    // 100 steps ends the loop if it never does.
    while (camera->getVelocity().z != 0.0f && steps < 100) {
        camera->handlePlayerInput(nullptr, record({{io::PIYaw, 1.0f}}), kCameraStep, 0);
        ++steps;
    }
    EXPECT_EQ(camera->getVelocity().z, 0.0f);
    // The other axis keeps the cap: speed x zoom.
    EXPECT_FLOAT_EQ(camera->getVelocity().x, 10.0f);
    EXPECT_GT(camera->getAbsolutePosition().x, 0.0f);
    // While the networked flag is clear it moves only in game status 4.
    services.networkedFlag = false;
    const math::Vec3 before = camera->getAbsolutePosition();
    camera->handlePlayerInput(nullptr, record({{io::PIYaw, 1.0f}}), kCameraStep, 0);
    // The comparison is exact: held input must not move the camera at all in this state.
    EXPECT_EQ(camera->getAbsolutePosition().x, before.x);
    services.gameStatus = 4;
    camera->handlePlayerInput(nullptr, record({{io::PIYaw, 1.0f}}), kCameraStep, 0);
    EXPECT_GT(camera->getAbsolutePosition().x, before.x);
    EXPECT_FLOAT_EQ(camera->getFOV(), 2.3f);
    EXPECT_TRUE(camera->setViewMode(CVMTrace, 0, false));
    // A trace request is accepted but ends in the chase mode, so the answer alone does not tell
    // the resulting view.
    EXPECT_EQ(camera->getViewMode(), CVMChase);
}

// --- entry point ---------------------------------------------------------------------

TEST_F(CameraTest, EntryPointsAskTheirOwner)
{
    auto* loose = object<EntryPoint>("EntryPoint", "door");
    EXPECT_EQ(loose->getOwner(), nullptr);
    // An entry point without an owner has nobody to ask and counts as usable.
    EXPECT_TRUE(loose->isUsable());
    // Uses the "door" template that the object above was created from, now as the only part of a
    // bundle.
    run("ObjectTemplate.create Bundle car\nObjectTemplate.addTemplate door\n");
    vehicle =
        new viewtest::StandInVehicle(static_cast<BundleTemplate*>(templates->findTemplate("car", kClassIdBundleTemplate)));
    vehicle->initialize();
    made.push_back(vehicle);
    auto* entry = static_cast<IEntryPoint*>(vehicle->getFirstChild()->queryInterface(kIdEntryPoint));
    ASSERT_NE(entry, nullptr);
    // The owner is compared as the interface type, since the vehicle's own address may differ from
    // that of its base.
    EXPECT_EQ(entry->getOwner(), static_cast<IPlayerControlObject*>(vehicle));
    EXPECT_TRUE(entry->isUsable());
    viewtest::StandInPlayer driver(0);
    vehicle->occupant = &driver;
    // An occupant makes the entry point unusable, and clearing it makes it usable again. The
    // driver is a local, so the pointer has to be cleared before the end in any case.
    EXPECT_FALSE(entry->isUsable());
    vehicle->occupant = nullptr;
    vehicle->positionOccupied = true; // entry points ask without positions
    EXPECT_TRUE(entry->isUsable());
}

} // namespace
