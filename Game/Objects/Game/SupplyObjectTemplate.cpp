/*
 * Keeps the settings shared by the supply objects of one template and creates those objects. The
 * float setters all pass through one finite check, which leaves the old value in place on a
 * refusal. createObject admits the tree and prepares the materials before it builds an object that
 * points back to this template. saveConsoleLines turns the settings into console lines again,
 * writing only those that differ from the member initializers in the header, so the two sets of
 * defaults must stay equal.
 */
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/SupplyObject.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace game {

namespace {

void supplyObjectTemplateLine(std::string& text, const char* name, const std::string& value)
{
    world::appendTemplateLine(text, name, value);
}

std::string supplyObjectTemplateFloat(float value)
{
    return world::templateFloatText(value);
}

} // namespace

// Only infinities and NaN are refused; zero and negative numbers pass, which lets kUnlimited (-1)
// reach the storage sizes. With a radius of 2.0, an infinite value logs the error and leaves 2.0.
// It has external linkage because the target template uses it as well.
void storeFiniteTemplateValue(float& field, float value, const char* command, const std::string& templateName)
{
    if (std::isfinite(value)) {
        field = value;
        return;
    }
    QV_LOG << "Error: ObjectTemplate." << command << ": " << templateName
           << ": a value that is not a finite number is refused; the template keeps " << field;
}

SupplyObjectTemplate::SupplyObjectTemplate()
{
    // Inside a constructor the virtual call resolves to this class's getDefaultFlags, even while a
    // derived template is being built. The OR keeps the bits that the base constructor has set.
    m_flags |= getDefaultFlags();
}

SupplyObjectTemplate::~SupplyObjectTemplate() = default;

void* SupplyObjectTemplate::queryInterface(int interfaceId)
{
    // The cast matters because the access interface is a second base with its own address inside
    // the object. The caller gets a void pointer and must cast it back to exactly this interface
    // type.
    if (interfaceId == kIdSupplyObjectTemplateAccess)
        return static_cast<ISupplyObjectTemplateAccess*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int SupplyObjectTemplate::getClassId()
{
    return kClassIdSupplyObjectTemplate;
}

world::IObjectTemplate* SupplyObjectTemplate::castToClass(int classId)
{
    // Other ids climb the base chain, so a template can also be cast to the classes its base
    // answers for.
    if (classId == kClassIdSupplyObjectTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* SupplyObjectTemplate::createObject()
{
    // A refused tree yields null, so callers must be ready to get no object. The materials are
    // prepared only after admission and before the constructor runs.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new SupplyObject(this);
}

void SupplyObjectTemplate::setRadius(float value)
{
    storeFiniteTemplateValue(m_radius, value, "radius", m_name);
}

void SupplyObjectTemplate::setHealSpeed(float value)
{
    storeFiniteTemplateValue(m_healSpeed, value, "healSpeed", m_name);
}

void SupplyObjectTemplate::setDamageSpeed(float value)
{
    storeFiniteTemplateValue(m_damageSpeed, value, "damageSpeed", m_name);
}

void SupplyObjectTemplate::setRefillAmmoSpeed(float value)
{
    storeFiniteTemplateValue(m_refillAmmoSpeed, value, "refillAmmoSpeed", m_name);
}

void SupplyObjectTemplate::setRestoreSpeed(float value)
{
    storeFiniteTemplateValue(m_restoreSpeed, value, "restoreSpeed", m_name);
}

void SupplyObjectTemplate::setHealStorageSize(float value)
{
    storeFiniteTemplateValue(m_healStorageSize, value, "healStorageSize", m_name);
}

void SupplyObjectTemplate::setAmmoStorageSize(float value)
{
    storeFiniteTemplateValue(m_ammoStorageSize, value, "ammoStorageSize", m_name);
}

void SupplyObjectTemplate::setSharedStorageSize(float value)
{
    storeFiniteTemplateValue(m_sharedStorageSize, value, "sharedStorageSize", m_name);
}

bool SupplyObjectTemplate::allowsVehicleCategory(int category) const
{
    // The order of the list does not matter and duplicates change nothing: a list of 2 and 5
    // admits 5 and refuses 3.
    return m_vehicleCategories.empty() ||
           std::find(m_vehicleCategories.begin(), m_vehicleCategories.end(), category) != m_vehicleCategories.end();
}

bool SupplyObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    // The base lines go to the stream first, and a failure there stops before any line of this
    // class is added.
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (m_team != 0)
        supplyObjectTemplateLine(text, "team", std::to_string(m_team));
    // The literal repeats the initializer of m_radius. If only one of them changed, a radius equal
    // to the literal would be skipped here and come back as the new default.
    if (m_radius != 2.0f)
        supplyObjectTemplateLine(text, "radius", supplyObjectTemplateFloat(m_radius));
    // This flag starts true, so only its false state needs a line; workOnVehicles starts false and
    // is the other way round.
    if (!m_workOnSoldiers)
        supplyObjectTemplateLine(text, "workOnSoldiers", "0");
    if (m_workOnVehicles)
        supplyObjectTemplateLine(text, "workOnVehicles", "1");
    // Each row pairs a value with its initializer from the header. A heal storage of 0 is
    // therefore written, since its default is kUnlimited, while a shared storage of 0 is not.
    const struct {
        const char* name;
        float value;
        float initial;
    } floats[] = {
        {"healSpeed", m_healSpeed, 0.0f},
        {"damageSpeed", m_damageSpeed, 0.0f},
        {"refillAmmoSpeed", m_refillAmmoSpeed, 0.0f},
        {"restoreSpeed", m_restoreSpeed, 0.0f},
        {"healStorageSize", m_healStorageSize, kUnlimited},
        {"ammoStorageSize", m_ammoStorageSize, kUnlimited},
        {"sharedStorageSize", m_sharedStorageSize, 0.0f},
    };
    // Exact float comparison is enough, because a value that was never set still holds the very
    // constant it is compared with.
    for (const auto& f : floats)
        if (f.value != f.initial)
            supplyObjectTemplateLine(text, f.name, supplyObjectTemplateFloat(f.value));
    if (m_destroyWhenEmptyStorage)
        supplyObjectTemplateLine(text, "destroyWhenEmptyStorage", "1");
    if (m_teamFromClosestCP)
        supplyObjectTemplateLine(text, "teamFromClosestCP", "1");
    if (m_visibleOn3dMap)
        supplyObjectTemplateLine(text, "visibleOn3dMap", "1");
    if (m_3dMapIcon != -1)
        supplyObjectTemplateLine(text, "3dMapIcon", std::to_string(m_3dMapIcon));
    if (m_barIcon != -1)
        supplyObjectTemplateLine(text, "barIcon", std::to_string(m_barIcon));
    // Categories are written one line each in the order they were added, repeats included. An
    // empty list writes nothing and so reads back as "every category".
    for (int category : m_vehicleCategories)
        supplyObjectTemplateLine(text, "addVehicleType",
                                 templateEnumerationText(TemplateEnumeration::VehicleCategory, category));
    return world::writeConsoleText(stream, text);
}

} // namespace game
