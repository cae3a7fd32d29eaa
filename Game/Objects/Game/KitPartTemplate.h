#pragma once
// KitPartTemplate ("KitPart") and KitPart: the parts of a kit that are not
// items (equipment pieces). The template is a bundle template with a part
// name kept as an id of the program's string-id table; the object is a
// bundle that answers the kit-item interface, so the kit tells it from
// other children of an unlock container.

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/IKitItem.h"

#include <cstdint>
#include <set>
#include <string>

namespace game {

constexpr int kClassIdKitPartTemplate = 38051;

class KitPartTemplate : public world::BundleTemplate {
public:
    KitPartTemplate();

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

    // The part name, kept as its string-id table id.
    void setPartName(const std::string& name);
    std::string getPartName() const;
    std::uint16_t getPartNameId() const { return m_partNameId; }

    // Carried for the kit; nothing here reads them.
    std::set<int>& getPartValues() { return m_partValues; }
    int getPartValueA() const { return m_partValueA; }
    int getPartValueB() const { return m_partValueB; }

protected:
    ~KitPartTemplate() override;

private:
    std::uint16_t m_partNameId;
    std::set<int> m_partValues;
    int m_partValueA = -1;
    int m_partValueB = 1;
};

class KitPart : public world::Bundle, public IKitItem {
public:
    explicit KitPart(KitPartTemplate* objectTemplate);

    // 50355 gives the kit-item interface; the rest as for a bundle.
    void* queryInterface(int interfaceId) override;
    world::IObject* getKitItemObject() override { return this; }
};

} // namespace game
