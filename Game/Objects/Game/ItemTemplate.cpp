/*
 * Answers interface and class queries for item templates and creates their items.
 */
#include "Game/Objects/Game/ItemTemplate.h"
#include "Game/Objects/Game/Item.h"

#include "Scene/Object/ObjectUtils.h"

namespace game {

void* queryItemTemplateInterface(world::BundleTemplate* self, IItemTemplate* item, int interfaceId)
{
    if (interfaceId == kIdItemTemplate)
        return item;
    // The qualified call skips the virtual override. A plain call would enter the override, which
    // calls this function again without end.
    return self->world::BundleTemplate::queryInterface(interfaceId);
}

ItemTemplate::ItemTemplate() = default;

void* ItemTemplate::queryInterface(int interfaceId)
{
    return queryItemTemplateInterface(this, this, interfaceId);
}

int ItemTemplate::getClassId()
{
    return kClassIdItemTemplate;
}

world::IObjectTemplate* ItemTemplate::castToClass(int classId)
{
    if (classId == kClassIdItemTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* ItemTemplate::createObject()
{
    // A refused tree yields null before materials are prepared or an item is made, so callers must
    // expect null.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Item(this);
}

ItemTemplate* activeItemTemplate()
{
    return static_cast<ItemTemplate*>(world::getActiveTemplate(kClassIdItemTemplate));
}

} // namespace game
