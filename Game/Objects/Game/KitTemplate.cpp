/*
 * Creates kits from their template, writes the template's settings as console lines and answers
 * which items its unlock containers hold. The unlock queries keep no links to the children:
 * childTemplates looks them up by name in the template manager on each call, and a class cast then
 * tells containers from plain items. Without a manager they therefore find nothing. The item list
 * is built in a member that the next query reuses.
 */
#include "Game/Objects/Game/KitTemplate.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

KitTemplate::KitTemplate() = default;

int KitTemplate::getClassId()
{
    return kClassIdKit;
}

void* KitTemplate::queryInterface(int interfaceId)
{
    // The access interface is a second base, so the pointer has to be adjusted by this cast before
    // it becomes void*.
    if (interfaceId == kIdKitTemplateAccess)
        return static_cast<IKitTemplateAccess*>(this);
    return ItemTemplate::queryInterface(interfaceId);
}

world::IObjectTemplate* KitTemplate::castToClass(int classId)
{
    if (classId == kClassIdKit)
        return this;
    return ItemTemplate::castToClass(classId);
}

world::IObject* KitTemplate::createObject()
{
    // A refused tree gives null instead of a kit, so callers have to check the result.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Kit(this);
}

bool KitTemplate::saveConsoleLines(std::ostream& stream)
{
    // The item lines go to the stream first; the kit's own are gathered in one string and written
    // together at the end.
    if (!ItemTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    auto floatLine = [&text](const char* name, float value) {
        text += std::string("ObjectTemplate.") + name + " ";
        io::appendConsoleFloat(text, value);
        text += '\n';
    };
    auto intLine = [&text](const char* name, int value) {
        text += std::string("ObjectTemplate.") + name + " " + std::to_string(value) + "\n";
    };
    auto textLine = [&text](const char* name, const std::string& value) {
        text += std::string("ObjectTemplate.") + name + " " + value + "\n";
    };
    // The literals in these tests repeat the member initialisers of the class. Change both
    // together, or a changed value equal to the old default is left out and reads back as the new
    // one.
    if (m_timeToLiveAfterDeath != 30.0f)
        floatLine("timeToLiveAfterDeath", m_timeToLiveAfterDeath);
    // A type without a name would read back as another one.
    const std::string kitType = templateEnumerationText(TemplateEnumeration::KitType, m_kitType);
    if (m_kitType != 14 && !kitType.empty())
        textLine("kitType", kitType);
    if (m_unlockIndex != -1)
        intLine("unlockIndex", m_unlockIndex);
    if (m_sprintStaminaDissipationFactor != 1.0f)
        floatLine("sprintStaminaDissipationFactor", m_sprintStaminaDissipationFactor);
    if (m_geometryKit != 0)
        intLine("geometry.kit", m_geometryKit);
    if (m_dropGeometry != 1)
        intLine("geometry.dropGeom", m_dropGeometry);
    if (m_abilityRestoreRate != -1.0f)
        floatLine("abilityRestoreRate", m_abilityRestoreRate);
    if (!m_dropHeadwear.empty())
        textLine("dropHeadwear", m_dropHeadwear);
    if (m_abilityInVehicleRadius != 0.0f)
        floatLine("abilityInVehicleRadius", m_abilityInVehicleRadius);
    if (m_abilityInVehicleStrength != 0.0f)
        floatLine("abilityInVehicleStrength", m_abilityInVehicleStrength);
    if (m_abilityInVehicleMaterial != 0)
        intLine("abilityInVehicleMaterial", m_abilityInVehicleMaterial);
    // The command keeps one name: the one the getter answers.
    if (!m_kitCustomPics.empty())
        textLine("kitCustomPic", m_kitCustomPics.front());
    if (!m_dogTagRewardTemplate.empty())
        textLine("dogTagRewardTemplate", m_dogTagRewardTemplate);
    if (!m_dogTagExchangeTemplate.empty())
        textLine("dogTagExchangeTemplate", m_dogTagExchangeTemplate);
    if (m_disableBreathEffect)
        intLine("disableBreathEffect", 1);
    // With all values at their defaults there is nothing to write, which counts as success.
    return text.empty() || world::writeConsoleText(stream, text);
}

void KitTemplate::setAbilityRestoreRate(float rate)
{
    // The negated test also reports NaN, which a plain rate >= 0.2f would let through; 0.2f itself
    // is reported too.
    if (!(rate < 0.2f))
        core::DebugMessage(core::DLLog, "Game/Objects/Game/kit", 0, "value < 0.2f").stream()
            << "Ability restore rate > 0.2 might break projectile pool size guess. Check "
               "ReplenishingAmmoComp::getMaxProjectilePoolSize().";
    m_abilityRestoreRate = rate;
    // Thirty steps add up to the full rate: 0.15 gives 0.005 a step. A rate of -1 gives a negative
    // share, but restoredAbility tests the rate first and leaves the charge unchanged.
    m_abilityRestorePerStep = rate / 30.0f;
}

std::string KitTemplate::getKitCustomPic(int index)
{
    if (m_kitCustomPics.empty())
        return {};
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= m_kitCustomPics.size())
        return m_kitCustomPics.front();
    return m_kitCustomPics[static_cast<std::size_t>(index)];
}

std::vector<world::IObjectTemplate*> KitTemplate::childTemplates()
{
    std::vector<world::IObjectTemplate*> out;
    if (!world::g_objectTemplateManager)
        return out;
    // Names that resolve to no template are skipped, so a position in the result need not match
    // the child entry's index.
    for (int i = 0; i < getTemplateCount(); ++i)
        if (world::IObjectTemplate* t = world::g_objectTemplateManager->findTemplate(getTemplateName(i)))
            out.push_back(t);
    return out;
}

namespace {

ItemContainerTemplate* kitTemplateAsContainer(world::IObjectTemplate* t)
{
    return t ? static_cast<ItemContainerTemplate*>(t->castToClass(kClassIdItemContainerTemplate)) : nullptr;
}

// The item templates of a container's child entries, in entry order.
void kitTemplateContainerItems(ItemContainerTemplate* container, std::vector<world::IObjectTemplate*>& out)
{
    if (!world::g_objectTemplateManager)
        return;
    for (int i = 0; i < container->getTemplateCount(); ++i)
        if (world::IObjectTemplate* t = world::g_objectTemplateManager->findTemplate(container->getTemplateName(i)))
            out.push_back(t);
}

} // namespace

const std::vector<world::IObjectTemplate*>& KitTemplate::getUnlockItemTemplates(int level, int branch,
                                                                                bool cumulative)
{
    // The returned reference is to this member, so the next call overwrites an earlier result;
    // copy the list to keep it.
    m_unlockItemTemplates.clear();
    const std::vector<world::IObjectTemplate*> children = childTemplates();
    if (level < 0) {
        for (world::IObjectTemplate* t : children) {
            // A default item must answer the item interface, not be a container, and have an index
            // of 0 or more.
            auto* item = static_cast<IItemTemplate*>(t->queryInterface(kIdItemTemplate));
            if (item && !kitTemplateAsContainer(t) && item->getItemIndex() >= 0)
                m_unlockItemTemplates.push_back(t);
        }
        return m_unlockItemTemplates;
    }
    // Levels are walked upwards and the first gap ends the walk. With containers at levels 0 and
    // 2, a cumulative query for level 2 returns the items of level 0, finds no match at level 1
    // and stops before level 2.
    for (int l = cumulative ? 0 : level; l <= level; ++l) {
        bool matched = false;
        for (world::IObjectTemplate* t : children) {
            ItemContainerTemplate* c = kitTemplateAsContainer(t);
            if (!c || c->m_unlockLevel != l || (branch != -1 && c->m_unlockBranch != branch))
                continue;
            matched = true;
            const std::size_t before = m_unlockItemTemplates.size();
            kitTemplateContainerItems(c, m_unlockItemTemplates);
            // A container that added nothing ends the whole query, even when branch is -1 and more
            // containers of this level follow. Items gathered so far are kept.
            if (m_unlockItemTemplates.size() == before)
                return m_unlockItemTemplates;
            // For a given branch the first container in entry order wins; with -1 the loop goes on
            // to collect the others of this level.
            if (branch != -1)
                break;
        }
        if (!matched)
            break;
    }
    return m_unlockItemTemplates;
}

int KitTemplate::getMaxUnlockLevel(int branch)
{
    // Starting at -1 means a container with a negative level leaves the result as if the branch
    // had none.
    int best = -1;
    for (world::IObjectTemplate* t : childTemplates())
        if (ItemContainerTemplate* c = kitTemplateAsContainer(t))
            if (c->m_unlockBranch == branch && c->m_unlockLevel > best)
                best = c->m_unlockLevel;
    return best;
}

ItemContainerTemplate* KitTemplate::findContainerOf(world::IObjectTemplate* item, int* branch, int* level)
{
    // Both outputs are reset before the search, so they read -1 when the item is not found.
    if (branch)
        *branch = -1;
    if (level)
        *level = -1;
    for (world::IObjectTemplate* t : childTemplates()) {
        ItemContainerTemplate* c = kitTemplateAsContainer(t);
        if (!c)
            continue;
        std::vector<world::IObjectTemplate*> items;
        kitTemplateContainerItems(c, items);
        for (world::IObjectTemplate* i : items) {
            // Templates are compared by address. If several containers list the item, the first in
            // entry order is returned, and a null item matches nothing because unresolved names
            // are not collected.
            if (i == item) {
                if (branch)
                    *branch = c->m_unlockBranch;
                if (level)
                    *level = c->m_unlockLevel;
                return c;
            }
        }
    }
    return nullptr;
}

KitTemplate* kitTemplateOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    // The class cast decides whether this is a kit template; the static_cast relies on castToClass
    // answering kClassIdKit with a KitTemplate.
    return t ? static_cast<KitTemplate*>(t->castToClass(kClassIdKit)) : nullptr;
}

} // namespace game
