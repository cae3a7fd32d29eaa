/*
 * Binds console command names to calls on AIMain, the strategy manager and the local player's
 * camera. Each registration pairs a body with a test of when the command is usable, and most
 * bodies rely on that test, because strategicMain() dereferences the singleton unchecked.
 * addSAIStrategy and the two angle queries need only the console to exist, so they test their own
 * targets and end quietly without them. Nothing is cached here: every body looks its singletons up
 * again when it runs, so the commands follow an AIMain that is deleted and made anew.
 */
#include "AI/Console/AIStrategicCommands.h"

#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "IO/Console/ConsoleBinding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ai {

namespace {

// The weaker of the two tests, for commands that either never touch AIMain or check for it
// themselves.
bool strategicConsoleExists()
{
    return AIConsole::instance() != nullptr;
}

// The console does not imply AIMain: AI::init makes the console, while AIMain comes later from the
// level's script and is deleted before the console in AI::shutdown. A body that uses
// strategicMain() therefore needs this test.
bool strategicBothExist()
{
    return AIConsole::instance() && AIMain::instance();
}

// Precondition: AIMain exists. Call it only from bodies registered with strategicBothExist.
AIMain& strategicMain()
{
    return *AIMain::instance();
}

// Looks up the side's SAI and the named strategy, and joins them only when both are found. The
// side is not tested here but left to getSAI.
void addSAIStrategy(int side, const std::string& name)
{
    AIMain* main = AIMain::instance();
    AIStrategyManager* strategies = AIStrategyManager::getInstance();
    SAI* sai = main ? main->getSAI(side) : nullptr;
    // A missing AIMain already made sai null, so this one test covers three cases: no AIMain, no
    // SAI for the side, no strategy manager.
    if (!sai || !strategies)
        return;
    // A name the manager does not find adds nothing, and the script gets no message from here.
    if (Strategy* strategy = strategies->findStrategy(name))
        sai->addStrategy(strategy);
}

// The local player's view direction; false without a local player.
bool localViewDirection(math::Vec3& forward)
{
    // The factory may be absent from the interface table, and it may have no local player; both
    // end in false, with forward left as the caller had it.
    auto* players = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* local = players ? players->getLocalAIPlayer() : nullptr;
    if (!local)
        return false;
    // The third row of the camera matrix serves as the view direction. Its length does not matter,
    // since angleBetween divides by it.
    const math::Mat4& view = local->getCameraTransform();
    forward = math::Vec3(view.r(2, 0), view.r(2, 1), view.r(2, 2));
    return true;
}

// Unsigned angle in degrees, from 0 to 180. For (0,0,1) and (1,0,0) the dot product is 0, acos
// gives half of pi, and the result is 90.
float angleBetween(math::Vec3 a, math::Vec3 b)
{
    const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    // Keeps the division below from a zero length. Written as a negated "greater than", the test
    // also catches NaN, which "<= 0" would let through.
    if (!(la > 0.0f) || !(lb > 0.0f))
        return 0.0f;
    const float dot = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    // Rounding can push the quotient slightly past 1 for parallel vectors, and acos would then
    // give NaN; the clamp prevents that. The factor turns radians into degrees.
    return std::acos(std::clamp(dot, -1.0f, 1.0f)) * 57.2957763671875f;
}

// Pitch: between the view and its horizontal part.
float currentPitchAngle()
{
    math::Vec3 forward;
    // angleBetween never answers below 0, so -1 is free to mean that there is no local player.
    if (!localViewDirection(forward))
        return -1.0f;
    return angleBetween(forward, math::Vec3(forward.x, 0.0f, forward.z));
}

// Yaw: between the horizontal view and the z axis.
float currentYawAngle()
{
    math::Vec3 forward;
    if (!localViewDirection(forward))
        return -1.0f;
    // Dropping y keeps the pitch out of the result: a view of (1,3,0) becomes (1,0,0), which is 90
    // degrees from the z axis.
    return angleBetween(math::Vec3(forward.x, 0.0f, forward.z), math::Vec3(0.0f, 0.0f, 1.0f));
}

ConsoleZumVec3 zeroVector()
{
    return ConsoleZumVec3{};
}

} // namespace

void buildAIStrategicCommands(const io::ConsoleBuilder<void>& builder)
{
    // The test is a required parameter, so a command registered this way cannot be left without
    // one.
    const auto method = [&builder](const char* name, bool (*active)(), auto function) {
        return builder.method(name, function).activeWhen(active);
    };
    // The test is fixed here because every getter and setter passed in goes through
    // strategicMain().
    const auto drawSwitch = [&builder](const char* name, auto getter, auto setter) {
        builder.property(name, getter, setter).activeWhen(&strategicBothExist);
    };

    // Strategic AI.
    method("createSAI", &strategicBothExist, [] { strategicMain().createSAIs(); });
    builder
        .property(
            "saiEnable", [] { return strategicMain().isSAIEnabled(); },
            [](bool on) { strategicMain().setSAIEnabled(on); })
        .activeWhen(&strategicBothExist);
    // The number goes on as typed, so any limit on a map dimension has to be kept by AIMain.
    builder
        .property(
            "saiMapXDimension", [] { return strategicMain().getSAIMapXDimension(); },
            [](int value) { strategicMain().setSAIMapXDimension(value); })
        .activeWhen(&strategicBothExist);
    builder
        .property(
            "saiMapYDimension", [] { return strategicMain().getSAIMapYDimension(); },
            [](int value) { strategicMain().setSAIMapYDimension(value); })
        .activeWhen(&strategicBothExist);
    // The console test is enough here: without AIMain the command is accepted and does nothing.
    method("addSAIStrategy", &strategicConsoleExists, &addSAIStrategy);
    builder
        .property(
            "validateDataStructuresEnabled", [] { return strategicMain().getValidateDataStructures(); },
            [](bool on) { strategicMain().setValidateDataStructures(on); })
        .activeWhen(&strategicBothExist);

    // Debug drawing and plan execution.
    drawSwitch(
        "drawBotPlan", [] { return strategicMain().getDebugSwitch(AIMain::DrawBotPlan); },
        [](bool on) { strategicMain().setDebugSwitch(AIMain::DrawBotPlan, on); });
    // Getter and setter must name the same switch; a mismatch would compile and read back a
    // different one than was set.
    drawSwitch(
        "drawStrategicAreas", [] { return strategicMain().getDebugSwitch(AIMain::DrawStrategicAreas); },
        [](bool on) { strategicMain().setDebugSwitch(AIMain::DrawStrategicAreas, on); });
    drawSwitch(
        "drawPathfinding", [] { return strategicMain().getDebugSwitch(AIMain::DrawPathfinding); },
        [](bool on) { strategicMain().setDebugSwitch(AIMain::DrawPathfinding, on); });
    drawSwitch(
        "drawMovement", [] { return strategicMain().getDebugSwitch(AIMain::DrawMovement); },
        [](bool on) { strategicMain().setDebugSwitch(AIMain::DrawMovement, on); });
    drawSwitch(
        "drawAiming", [] { return strategicMain().getDebugSwitch(AIMain::DrawAiming); },
        [](bool on) { strategicMain().setDebugSwitch(AIMain::DrawAiming, on); });
    // Plan execution has its own accessors in AIMain instead of a debug switch, but needs the same
    // test.
    drawSwitch(
        "executePlan", [] { return strategicMain().getExecutePlan(); },
        [](bool on) { strategicMain().setExecutePlan(on); });
    drawSwitch(
        "drawChangeUrgency", [] { return strategicMain().getDebugSwitch(AIMain::DrawChangeUrgency); },
        [](bool on) { strategicMain().setDebugSwitch(AIMain::DrawChangeUrgency, on); });
    method("showAll", &strategicBothExist, [](bool on) { strategicMain().showAll(on); });

    // Per-bot debug selection.
    method("drawOnlyClosestBot", &strategicBothExist, [] { strategicMain().drawOnlyClosestBot(); });
    method("drawAddClosestBot", &strategicBothExist, [] { strategicMain().drawAddClosestBot(); });
    method("drawRemoveAllBots", &strategicBothExist, [] { strategicMain().drawRemoveAllBots(); });
    method("drawAddAllBots", &strategicBothExist, [] { strategicMain().drawAddAllBots(); });
    method("drawAddBot", &strategicBothExist,
           [](const std::string& name) { strategicMain().drawAddBot(name, true); });
    method("drawRemoveBot", &strategicBothExist, [](const std::string& name) { strategicMain().drawRemoveBot(name); });
    method("drawAddClosestSecondaryBot", &strategicBothExist,
           [] { strategicMain().drawAddClosestSecondaryBot(); });
    // The flag goes to the bot's debug-draw operation.
    method("pauseBot", &strategicBothExist,
           [](const std::string& name, bool flag) { strategicMain().drawAddBot(name, flag); });

    // Run switches.
    method("pauseAllBots", &strategicBothExist, [] { strategicMain().pauseAllBots(); });
    method("unpauseAllBots", &strategicBothExist, [] { strategicMain().unpauseAllBots(); });
    method("pauseAllButClosestPrimaryBot", &strategicBothExist,
           [] { strategicMain().pauseAllButClosestPrimaryBot(); });
    method("pauseAllButClosestSecondaryBot", &strategicBothExist,
           [] { strategicMain().pauseAllButClosestSecondaryBot(); });

    // Camera queries.
    method("getRendCameraPosition", &strategicConsoleExists, &zeroVector);
    method("getRendCameraRotation", &strategicConsoleExists, &zeroVector);
    // The angle queries read the local player's camera and not AIMain, so they work before a level
    // has made one.
    method("getCurrentPitchAngle", &strategicConsoleExists, &currentPitchAngle);
    method("getCurrentYawAngle", &strategicConsoleExists, &currentYawAngle);
}

} // namespace ai
