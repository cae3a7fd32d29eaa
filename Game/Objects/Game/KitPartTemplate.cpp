/*
 * Builds kit parts from their template and lets callers find them by interface id. The template
 * keeps its part name as a string-table id, converting on set and on get, and createObject makes a
 * KitPart once the tree is admitted.
 */
#include "Game/Objects/Game/KitPartTemplate.h"

#include "Core/StringIdTable.h"

namespace game {

KitPartTemplate::KitPartTemplate() : m_partNameId(core::StringIdTable::getId(std::string())) {}

KitPartTemplate::~KitPartTemplate() = default;

int KitPartTemplate::getClassId()
{
    return kClassIdKitPartTemplate;
}

world::IObjectTemplate* KitPartTemplate::castToClass(int classId)
{
    if (classId == kClassIdKitPartTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* KitPartTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new KitPart(this);
}

void KitPartTemplate::setPartName(const std::string& name)
{
    m_partNameId = core::StringIdTable::getId(name);
}

std::string KitPartTemplate::getPartName() const
{
    return core::StringIdTable::getName(m_partNameId);
}

KitPart::KitPart(KitPartTemplate* objectTemplate) : world::Bundle(objectTemplate) {}

void* KitPart::queryInterface(int interfaceId)
{
    // The cast must come before the conversion to void*, since IKitItem is a second base with its
    // own address inside the object.
    if (interfaceId == kIdKitItem)
        return static_cast<IKitItem*>(this);
    return world::Bundle::queryInterface(interfaceId);
}

} // namespace game
