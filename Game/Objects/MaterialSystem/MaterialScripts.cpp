// The material and cell scripts the material manager writes: the console
// lines that rebuild its materials and cells.

#include "Game/Objects/MaterialSystem/MaterialManager.h"

#include "Scene/Object/IObjectTemplate.h"

#include <locale>
#include <ostream>
#include <sstream>

namespace game {

namespace {

std::ostringstream makeStream()
{
    std::ostringstream out;
    // A new stream takes the global locale, which could write 0.5 as 0,5 or group the digits of an
    // id. The classic locale keeps the numbers in the plain form whatever that setting is.
    out.imbue(std::locale::classic());
    return out;
}

bool hand(std::ostream& stream, const std::string& text)
{
    // An unformatted write, so the caller's locale and format flags do not alter the text. The
    // result is also false if the stream had already failed before.
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(stream);
}

// The command text must end in a space, since the key follows it directly. Null entries are
// skipped because their name could not be read.
void templateLines(std::ostream& out, const char* command, const std::map<unsigned, world::IObjectTemplate*>& map)
{
    for (const auto& [key, t] : map)
        if (t)
            out << command << key << ' ' << t->getName() << '\n';
}

} // namespace

bool MaterialManager::writeMaterials(std::ostream& stream)
{
    std::ostringstream out = makeStream();
    for (const auto& [id, m] : m_materials) {
        const std::string name = m->getName();
        // A material without a name is left out of the script completely.
        if (name.empty())
            continue;
        // Has to come first: it selects the material, creating it if needed, that the lines after
        // it change.
        out << "Material.active " << id << '\n';
        out << "Material.name \"" << name << "\"\n";
        out << "Material.type " << m->getType() << '\n';
        out << "Material.friction " << m->getFriction() << '\n';
        out << "Material.elasticity " << m->getElasticity() << '\n';
        out << "Material.resistance " << m->getResistance() << '\n';
        if (m->getMultiplyFriction())
            out << "Material.multiplyFriction 1\n";
        // From here on a line is written only when the value differs from the constant tested. The
        // script rebuilds an omitted value only if a new Material starts with that constant, so
        // keep both in step.
        if (m->getProjectileCollisionHardness() != 0.0f)
            out << "Material.projectileCollisionHardness " << m->getProjectileCollisionHardness() << '\n';
        // A loss of -1 drops the minimum and maximum lines as well, even if those two differ from
        // their constants.
        if (m->getDamageLoss() != -1.0f) {
            out << "Material.damageLoss " << m->getDamageLoss() << '\n';
            if (m->getMinDamageLoss() != 0.0f)
                out << "Material.minDamageLoss " << m->getMinDamageLoss() << '\n';
            if (m->getMaxDamageLoss() != 100000.0f)
                out << "Material.maxDamageLoss " << m->getMaxDamageLoss() << '\n';
        }
        if (m->getPenetrationDeviation() != 0.1f)
            out << "Material.penetrationDeviation " << m->getPenetrationDeviation() << '\n';
        if (m->getOverrideNeverPenetrate())
            out << "Material.overrideNeverPenetrate 1\n";
        if (m->getHasWaterPhysics())
            out << "Material.hasWaterPhysics 1\n";
        if (m->getIsBarbwire())
            out << "Material.isBarbwire 1\n";
        if (m->getTriggerRadio())
            out << "Material.triggerRadio 1\n";
        if (m->getIsOneSided())
            out << "Material.isOneSided 1\n";
        if (m->getIsSeeThrough())
            out << "Material.isSeeThrough 1\n";
        if (m->getPythonEvent() != 61)
            out << "Material.pythonEvent " << m->getPythonEvent() << '\n';
        out << '\n';
    }
    return hand(stream, out.str());
}

bool MaterialManager::writeCells(std::ostream& stream)
{
    std::ostringstream out = makeStream();
    // Walks all ordered pairs of material ids, so 3 materials mean 9 lookups. The ordered map
    // gives the script a stable order, which the unordered m_cells would not, and cells whose ids
    // have no material are skipped.
    for (const auto& first : m_materials) {
        for (const auto& second : m_materials) {
            const MaterialCell* cell = getCell(first.first, second.first);
            if (!cell)
                continue;
            // Makes the pair active, so it must precede the lines that fill the cell.
            out << "MaterialManager.createCell " << first.first << ' ' << second.first << '\n';
            // A modifier of 0 is written, while the unset value -1 is not, so a rebuilt cell still
            // passes the question on in getDamageMod.
            if (cell->getDamageMod() >= 0.0f)
                out << "MaterialManager.damageMod " << cell->getDamageMod() << '\n';
            templateLines(out, "MaterialManager.setEffectTemplate ", cell->effectTemplates());
            templateLines(out, "MaterialManager.setDecalTemplate ", cell->decalTemplates());
            for (const auto& [key, entry] : cell->soundTemplates())
                if (entry.soundTemplate)
                    out << "MaterialManager.setSoundTemplate " << key << ' ' << entry.soundTemplate->getName() << '\n';
            for (const auto& [key, entry] : cell->radioMessages())
                if (!entry.text.empty())
                    out << "MaterialManager.setRadioMessage " << key << ' ' << entry.text << ' ' << entry.interval
                        << '\n';
        }
    }
    return hand(stream, out.str());
}

} // namespace game
