/*
 * Answers identity questions for the unlock record's template: its class id, casts to that class,
 * and the item-template interface through the helper shared with ItemTemplate.
 */
#include "Game/Objects/Game/ItemContainerTemplate.h"

#include "Scene/Object/ObjectUtils.h"

namespace game {

ItemContainerTemplate::ItemContainerTemplate() = default;

void* ItemContainerTemplate::queryInterface(int interfaceId)
{
    return queryItemTemplateInterface(this, this, interfaceId);
}

int ItemContainerTemplate::getClassId()
{
    return kClassIdItemContainerTemplate;
}

world::IObjectTemplate* ItemContainerTemplate::castToClass(int classId)
{
    if (classId == kClassIdItemContainerTemplate)
        return this;
    // Other ids go to the base, so the template still passes as a bundle template.
    return BundleTemplate::castToClass(classId);
}

ItemContainerTemplate* activeItemContainerTemplate()
{
    return static_cast<ItemContainerTemplate*>(world::getActiveTemplate(kClassIdItemContainerTemplate));
}

} // namespace game
