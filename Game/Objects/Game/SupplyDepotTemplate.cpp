/*
 * Holds the settings of a supply depot and builds its objects. Property commands and code calls
 * fill the radius, healing values and type lists, and the add and set methods check their numbers
 * before storing them. Each stored rate or amount is kept beside its inverse, so the two must be
 * written together. saveConsoleLines turns the same state back into command lines, leaving the
 * inverses out because they are derived again on loading.
 */
#include "Game/Objects/Game/SupplyDepotTemplate.h"
#include "Game/Objects/Game/SupplyDepot.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cmath>
#include <ostream>

namespace game {

namespace {

// Zero maps to 0 instead of infinity; a rate of 0.5 gives 2, the pair the healing defaults also
// hold.
float supplyDepotInverse(float value)
{
    return value != 0.0f ? 1.0f / value : 0.0f;
}

// Puts a space before each number and ends the line, so the caller's command text must not end in
// a space itself.
void supplyDepotNumbers(std::string& text, std::initializer_list<float> values)
{
    for (float value : values) {
        text += ' ';
        io::appendConsoleFloat(text, value);
    }
    text += '\n';
}

bool supplyDepotAllFinite(std::initializer_list<float> values)
{
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace

SupplyDepotTemplate::SupplyDepotTemplate() = default;
SupplyDepotTemplate::~SupplyDepotTemplate() = default;

void* SupplyDepotTemplate::queryInterface(int interfaceId)
{
    // The cast matters: the class has two bases, and a void pointer made from plain this could
    // address the wrong one for a caller expecting the interface.
    if (interfaceId == kIdSupplyDepotTemplateAccess)
        return static_cast<ISupplyDepotTemplateAccess*>(this);
    return SimpleObjectTemplate::queryInterface(interfaceId);
}

int SupplyDepotTemplate::getClassId()
{
    return kClassIdSupplyDepotTemplate;
}

world::IObjectTemplate* SupplyDepotTemplate::castToClass(int classId)
{
    if (classId == kClassIdSupplyDepotTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

world::IObject* SupplyDepotTemplate::createObject()
{
    prepareMaterials();
    return new SupplyDepot(this);
}

void SupplyDepotTemplate::setRadius(float value)
{
    storeFiniteTemplateValue(m_radius, value, "radius", m_name);
}

void SupplyDepotTemplate::addVehicleType(const std::string& name, int stock, float amount, float refill)
{
    // One bad number refuses the whole entry, so the list never holds a half-filled type.
    if (!supplyDepotAllFinite({amount, refill})) {
        QV_LOG << "Error: ObjectTemplate.addVehicleType: " << m_name << ": " << name
               << " refused, its amount and refill must be finite numbers";
        return;
    }
    SupplyDepotVehicleType type;
    type.name = name;
    // The float may round: 16777217 becomes 16777216, which is why the integer is kept as well.
    type.stock = type.maxStock = static_cast<float>(stock);
    type.givenStock = stock;
    type.amount = amount;
    type.interval = supplyDepotInverse(amount);
    type.refill = refill;
    m_vehicleTypes.push_back(type);
}

void SupplyDepotTemplate::addAmmoType(int id, float stock, float rate, float refill)
{
    if (!supplyDepotAllFinite({stock, rate, refill})) {
        QV_LOG << "Error: supply depot " << m_name << ": ammunition type " << id
               << " refused, its stock, rate and refill must be finite numbers";
        return;
    }
    SupplyDepotAmmoType type;
    type.id = id;
    type.stock = type.maxStock = stock;
    type.rate = rate;
    type.interval = supplyDepotInverse(rate);
    type.refill = refill;
    m_ammoTypes.push_back(type);
}

void SupplyDepotTemplate::setHealth(float stock, float rate, float refill)
{
    if (!supplyDepotAllFinite({stock, rate, refill})) {
        QV_LOG << "Error: ObjectTemplate.setHealth: " << m_name
               << ": refused, the stock, rate and refill must be finite numbers";
        return;
    }
    // Reached only when all three numbers are finite, so a refused call leaves the previous set
    // whole.
    m_healStock = stock;
    m_healRate = rate;
    m_healInterval = supplyDepotInverse(rate);
    m_healRefill = refill;
}

bool SupplyDepotTemplate::saveConsoleLines(std::ostream& stream)
{
    // The base class writes first; if it fails, nothing of the depot's own is written.
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Values equal to the member defaults are left out, so the defaults tested here and in the
    // header must change together.
    if (m_radius != 2.0f) {
        text += "ObjectTemplate.radius";
        supplyDepotNumbers(text, {m_radius});
    }
    if (m_team != 0)
        text += "ObjectTemplate.team " + std::to_string(m_team) + "\n";
    if (!m_workOnSoldiers)
        text += "ObjectTemplate.workOnSoldiers 0\n";
    if (m_workOnVehicles)
        text += "ObjectTemplate.workOnVehicles 1\n";
    for (const SupplyDepotAmmoType& type : m_ammoTypes) {
        text += "ObjectTemplate.addAmmoType " + std::to_string(type.id);
        supplyDepotNumbers(text, {type.maxStock, type.rate, type.refill});
    }
    for (const SupplyDepotVehicleType& type : m_vehicleTypes) {
        // The stock came in as a whole number and goes out as one.
        text += "ObjectTemplate.addVehicleType " + type.name + " " + std::to_string(type.givenStock);
        supplyDepotNumbers(text, {type.amount, type.refill});
    }
    // Written even when unchanged; an untouched template gives its defaults of -1, 0.5 and 0.25.
    text += "ObjectTemplate.setHealth";
    supplyDepotNumbers(text, {m_healStock, m_healRate, m_healRefill});
    return world::writeConsoleText(stream, text);
}

} // namespace game
