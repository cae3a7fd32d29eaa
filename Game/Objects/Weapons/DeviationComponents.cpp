/*
 * Keeps the deviation settings of firearm templates, creates the runtime object for each variant
 * and writes the settings out as console lines. Saving runs down the class chain: a variant lets
 * the base write the shared lines first, then adds its own. Lines for single values are skipped at
 * their default, so the default given here has to match the member's initial value in the header,
 * or a setting would be lost between saving and loading.
 */
#include "Game/Objects/Weapons/DeviationComponents.h"

#include "Game/Objects/Weapons/AimComponents/DeviationCompRuntime.h"

#include "IO/Console/ConsoleTypes.h"

namespace game {

// Blanks go only between values, so three values give two blanks and none at the end. A count of 0
// gives an empty text.
void appendWeaponFloatsLine(WeaponSaveText& text, const char* name, const float* values, int count)
{
    std::string joined;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            joined += ' ';
        io::appendConsoleFloat(joined, values[k]);
    }
    text.raw(name, joined);
}

DeviationComp::DeviationComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    // The variant's own id goes to the base constructor. Adding the general id here lets a lookup
    // for the general class find any variant.
    answersClass(kClassIdDeviationComp);
}

void DeviationComp::setFireDev(float a, float b, float c)
{
    m_fireDev[0] = a;
    m_fireDev[1] = b;
    m_fireDev[2] = c;
}

void DeviationComp::appendSaveLines(WeaponSaveText& text)
{
    // One non-zero value is enough to write all three, as the setter takes them together: 0, 0.5,
    // 0 is saved in full, while three zeros write nothing.
    if (m_fireDev[0] != 0.0f || m_fireDev[1] != 0.0f || m_fireDev[2] != 0.0f)
        appendWeaponFloatsLine(text, "deviation.setFireDev", m_fireDev, 3);
    text.valueUnless("deviation.minDev", m_minDev, 0.0f);
    text.valueUnless("deviation.subProjectileDev", m_subProjectileDev, 0.0f);
}

SoldierDeviationComp::SoldierDeviationComp() : DeviationComp(kClassId) {}

core::IRefCounted* SoldierDeviationComp::createRuntimeComponent()
{
    // The cast settles through which base the new object is turned into the returned pointer.
    return static_cast<world::IObjectExtension*>(new SoldierDeviationCompRuntime(this));
}

void SoldierDeviationComp::setTurnDev(float a, float b, float c, float d)
{
    m_turnDev[0] = a;
    m_turnDev[1] = b;
    m_turnDev[2] = c;
    m_turnDev[3] = d;
}

void SoldierDeviationComp::setSpeedDev(float a, float b, float c, float d)
{
    m_speedDev[0] = a;
    m_speedDev[1] = b;
    m_speedDev[2] = c;
    m_speedDev[3] = d;
}

void SoldierDeviationComp::setMiscDev(float a, float b, float c)
{
    m_miscDev[0] = a;
    m_miscDev[1] = b;
    m_miscDev[2] = c;
}

void SoldierDeviationComp::appendSaveLines(WeaponSaveText& text)
{
    DeviationComp::appendSaveLines(text);
    // The three groups are written whatever they hold.
    appendWeaponFloatsLine(text, "deviation.setTurnDev", m_turnDev, 4);
    appendWeaponFloatsLine(text, "deviation.setSpeedDev", m_speedDev, 4);
    appendWeaponFloatsLine(text, "deviation.setMiscDev", m_miscDev, 3);
    // The modifiers start at 1, not 0, so an explicit 0 is written and survives a reload.
    text.valueUnless("deviation.devModStand", m_devModStand, 1.0f);
    text.valueUnless("deviation.devModCrouch", m_devModCrouch, 1.0f);
    text.valueUnless("deviation.devModLie", m_devModLie, 1.0f);
    text.valueUnless("deviation.devModZoom", m_devModZoom, 1.0f);
    text.valueUnless("deviation.minDevModZoom", m_minDevModZoom, 1.0f);
}

SimpleDeviationComp::SimpleDeviationComp() : DeviationComp(kClassId) {}

core::IRefCounted* SimpleDeviationComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new SimpleDeviationCompRuntime(this));
}

void SimpleDeviationComp::appendSaveLines(WeaponSaveText& text)
{
    // The shared lines come first, as in the other variants, which keeps the order of the saved
    // text stable.
    DeviationComp::appendSaveLines(text);
    text.valueUnless("deviation.devModZoom", m_devModZoom, 1.0f);
    text.valueUnless("deviation.minDevModZoom", m_minDevModZoom, 1.0f);
}

TargetDeviationComp::TargetDeviationComp() : DeviationComp(kClassId) {}

core::IRefCounted* TargetDeviationComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new TargetDeviationCompRuntime(this));
}

void TargetDeviationComp::appendSaveLines(WeaponSaveText& text)
{
    DeviationComp::appendSaveLines(text);
    // A radius of 0 is the initial value and leaves no line.
    text.valueUnless("deviation.radius", m_radius, 0.0f);
}

} // namespace game
