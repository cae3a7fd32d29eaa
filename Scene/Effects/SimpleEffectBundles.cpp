/*
 * Implements three effect templates that share one pattern: report a class id, answer casts
 * through castOwn, create no object and save their values as text. Each save runs the simple
 * object's lines first and stops if they fail, then collects its own lines in a string and writes
 * them together. The wheel and air draft bundles put the effect properties section before their
 * own values; the ground bundle has none.
 */
#include "Scene/Effects/SimpleEffectBundles.h"

#include "Scene/Effects/EffectSaveText.h"

namespace world {

namespace {

// Matches the bundle's own id or one of its two base ids. A ground bundle answers itself for
// 38022, but null for the air draft's 38021. The caller's this is converted to IObjectTemplate on
// the way in, so the pointer returned needs no further adjustment.
IObjectTemplate* castOwn(IObjectTemplate* self, int ownId, int classId)
{
    if (classId == ownId || classId == kClassIdSimpleObjectTemplate || classId == kClassIdObjectTemplate)
        return self;
    return nullptr;
}

} // namespace

// --- wheel ------------------------------------------------------------------------------

WheelEffectBundle::WheelEffectBundle() = default;
WheelEffectBundle::~WheelEffectBundle() = default;

int WheelEffectBundle::getClassId()
{
    return kClassIdWheelEffectBundle;
}

IObjectTemplate* WheelEffectBundle::castToClass(int classId)
{
    return castOwn(this, kClassIdWheelEffectBundle, classId);
}

IObject* WheelEffectBundle::createObject()
{
    // Callers must expect null, since this template yields no object.
    return nullptr;
}

bool WheelEffectBundle::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Appended before the bundle's own line, which fixes the order in the saved text.
    appendSaveSection(text);
    effectsave::boolLine(text, "emitDirectionZFromSpeedDof", m_emitDirectionZFromSpeedDof);
    return writeConsoleText(stream, text);
}

// --- air draft --------------------------------------------------------------------------

AirDraftEffectBundle::AirDraftEffectBundle() = default;
AirDraftEffectBundle::~AirDraftEffectBundle() = default;

int AirDraftEffectBundle::getClassId()
{
    return kClassIdAirDraftEffectBundle;
}

IObjectTemplate* AirDraftEffectBundle::castToClass(int classId)
{
    return castOwn(this, kClassIdAirDraftEffectBundle, classId);
}

IObject* AirDraftEffectBundle::createObject()
{
    return nullptr;
}

bool AirDraftEffectBundle::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    appendSaveSection(text);
    // The saved order differs from the order in which the fields are declared.
    floatLine(text, "maxDistance", m_maxDistance);
    floatLine(text, "startDistance", m_startDistance);
    floatLine(text, "engineInfluence", m_engineInfluence);
    boolLine(text, "alignEffectTransformation", m_alignEffectTransformation);
    textLine(text, "engineName", m_engineName);
    return writeConsoleText(stream, text);
}

// --- ground -----------------------------------------------------------------------------

GroundEffectBundle::GroundEffectBundle() = default;

int GroundEffectBundle::getClassId()
{
    return kClassIdGroundEffectBundle;
}

IObjectTemplate* GroundEffectBundle::castToClass(int classId)
{
    return castOwn(this, kClassIdGroundEffectBundle, classId);
}

IObject* GroundEffectBundle::createObject()
{
    return nullptr;
}

bool GroundEffectBundle::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Passed on without comparison to the default of 3.0, so an unchanged distance is handled like
    // a changed one.
    effectsave::floatLine(text, "maxTriggerDistance", m_maxTriggerDistance);
    return writeConsoleText(stream, text);
}

} // namespace world
