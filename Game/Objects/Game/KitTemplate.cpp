#include "Game/Objects/Game/KitTemplate.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/Kit.h"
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
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Kit(this);
}

bool KitTemplate::saveConsoleLines(std::ostream&)
{
    return false;
}

void KitTemplate::setAbilityRestoreRate(float rate)
{
    if (!(rate < 0.2f))
        core::DebugMessage(core::DLLog, "Game/Objects/Game/kit", 0, "value < 0.2f").stream()
            << "Ability restore rate > 0.2 might break projectile pool size guess. Check "
               "ReplenishingAmmoComp::getMaxProjectilePoolSize().";
    m_abilityRestoreRate = rate;
    m_abilityRestorePerStep = rate / 30.0f;
}

std::string KitTemplate::getKitCustomPic(int index)
{
    if (m_kitCustomPics.empty())
        return {};
    if (index < 0 || static_cast<std::size_t>(index) >= m_kitCustomPics.size())
        return m_kitCustomPics.front();
    return m_kitCustomPics[static_cast<std::size_t>(index)];
}

std::vector<world::IObjectTemplate*> KitTemplate::childTemplates()
{
    std::vector<world::IObjectTemplate*> out;
    if (!world::g_objectTemplateManager)
        return out;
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
    m_unlockItemTemplates.clear();
    const std::vector<world::IObjectTemplate*> children = childTemplates();
    if (level < 0) {
        for (world::IObjectTemplate* t : children) {
            auto* item = static_cast<IItemTemplate*>(t->queryInterface(kIdItemTemplate));
            if (item && !kitTemplateAsContainer(t) && item->getItemIndex() >= 0)
                m_unlockItemTemplates.push_back(t);
        }
        return m_unlockItemTemplates;
    }
    for (int l = cumulative ? 0 : level; l <= level; ++l) {
        bool matched = false;
        for (world::IObjectTemplate* t : children) {
            ItemContainerTemplate* c = kitTemplateAsContainer(t);
            if (!c || c->m_unlockLevel != l || (branch != -1 && c->m_unlockBranch != branch))
                continue;
            matched = true;
            const std::size_t before = m_unlockItemTemplates.size();
            kitTemplateContainerItems(c, m_unlockItemTemplates);
            if (m_unlockItemTemplates.size() == before)
                return m_unlockItemTemplates;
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
    int best = -1;
    for (world::IObjectTemplate* t : childTemplates())
        if (ItemContainerTemplate* c = kitTemplateAsContainer(t))
            if (c->m_unlockBranch == branch && c->m_unlockLevel > best)
                best = c->m_unlockLevel;
    return best;
}

ItemContainerTemplate* KitTemplate::findContainerOf(world::IObjectTemplate* item, int* branch, int* level)
{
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
    return t ? static_cast<KitTemplate*>(t->castToClass(kClassIdKit)) : nullptr;
}

} // namespace game
