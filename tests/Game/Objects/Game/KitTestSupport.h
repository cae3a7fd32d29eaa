/*
 * Lets tests put kits together from content lines without real weapons. A module ties two class
 * ids to template classes and gives them type names; a create line then yields a template, whose
 * createObject makes an item that records what is done to it. The fixture joins these steps:
 * set-up registers the module, the helpers write item templates and a kit that lists them, and
 * makeKit builds the object and notes it for tear-down. Firearms read their settings from the
 * template at each call, so a test can change those after the object exists.
 */
#pragma once
// Kits for tests: a template class whose items answer the kit-item
// interface (as firearms and kit parts do, so unlock containers hold them),
// registered under the type name "KitItem"; a player whose unlock words, kit
// flag and ability record the tests set and read; and a fixture with both
// and a helper that builds a kit from content lines.

#include "FireArmAnswers.h"
#include "SoldierTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/IModule.h"

#include "../../../Scene/Object/NeutralPlayer.h"
#include "Game/Objects/Game/Item.h"
#include "Game/Objects/Game/ItemTemplate.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/AbilityRecord.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kittest {

// Both ids are used in three places that must agree: the template's getClassId, the module's class
// list and the type name registered in init.
constexpr int kClassIdKitItemStandIn = 99038;
constexpr int kClassIdKitFireArmStandIn = 99039;

// Counts the calls it receives, so a test can compare the numbers around an action. It agrees to
// be selected until refusesSelection is set.
class KitItemStandIn final : public game::Item {
public:
    explicit KitItemStandIn(game::ItemTemplate* t) : Item(t) {}
    void* queryInterface(int id) override
    {
        return id == game::kIdKitItem ? static_cast<void*>(this) : Item::queryInterface(id);
    }
    int stopped = 0;
    int dropped = 0;
    int removedFromHolder = 0;
    bool refusesSelection = false;
    void stopUsing() override { ++stopped; }
    void onDrop() override { ++dropped; }
    void onRemovedFromHolder() override { ++removedFromHolder; }
    bool agreesToSelect() override { return !refusesSelection; }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; it ends through
    // its own release.
    ~KitItemStandIn() override = default;
};

class KitItemStandInTemplate final : public game::ItemTemplate {
public:
    int getClassId() override { return kClassIdKitItemStandIn; }
    world::IObject* createObject() override { return new KitItemStandIn(this); }

private:
    ~KitItemStandInTemplate() override = default;
};

// A carried weapon: a kit item that answers the firearm interface with the
// firing input, alternative slot and selectable flag of its template, and
// keeps the slot its holder gives it.
class KitFireArmTemplate final : public game::ItemTemplate {
public:
    int getClassId() override { return kClassIdKitFireArmStandIn; }
    // Defined after KitFireArm, because new needs that class to be complete.
    world::IObject* createObject() override;
    int input = 8;
    int altIndex = -1;
    bool selectable = true;

private:
    ~KitFireArmTemplate() override = default;
};

class KitFireArm final : public game::Item, public FireArmAnswers {
public:
    explicit KitFireArm(KitFireArmTemplate* t) : Item(t), m_template(t) {}
    // Counting is sent to Item by name, so the object keeps one count and one lifetime whichever
    // interface it is held through.
    int addRef() override { return Item::addRef(); }
    int getRefCount() override { return Item::getRefCount(); }
    int release() override { return Item::release(); }
    void* queryInterface(int id) override
    {
        // With two base classes the pointers can differ, so the cast to the base asked for must
        // happen before the result turns into void*. The caller has to cast back to that same
        // type.
        if (id == game::kIdKitItem)
            return static_cast<game::Item*>(this);
        if (id == game::kIdFireArm)
            return static_cast<game::IFireArm*>(this);
        return Item::queryInterface(id);
    }
    // A negative slot means none was given and Item's own index is reported. After setItemIndex(3)
    // the answer is 3; setting -1 brings Item's answer back.
    int getItemIndex() override { return slot >= 0 ? slot : Item::getItemIndex(); }
    void setItemIndex(int index) override { slot = index; }
    int getAltItemIndex() override { return m_template->altIndex; }
    int getPrimaryFireInput() override { return m_template->input; }
    bool isSelectable() override { return m_template->selectable; }
    bool isReady() override { return ready; }
    bool isItemReady() override { return ready; }
    int getZoomLevel() override { return zoomLevel; }
    float getRecoilFloat71() override { return recoilUp; }
    float getRecoilFloat72() override { return recoilSideways; }
    float getZoomFactor() override { return zoomFactor; }
    void receivePlayerInput(const io::PlayerInputFrame&, bool jumpOrLie) override
    {
        ++records;
        lastJumpOrLie = jumpOrLie;
    }
    world::IObjectTemplate* getProjectileTemplate() override { return projectile; }
    // Takes whole units up to room (only tried when b is not 0).
    float getAmmoValue33(float a, float b, float, float) override
    {
        // Returns the part that does not fit. With room 3 and a 5, it takes 3 and returns 2; room
        // drops to 0 if b is 0 and stays 3 otherwise, so a trial call changes nothing.
        const float taken = std::fmin(a, room);
        if (b == 0.0f)
            room -= taken;
        return a - taken;
    }
    int getFireValue5() override { return fireValue; }
    void setFireValue21(int value) override { fireValue = value; }
    unsigned getFireModeBits() override { return modeBits; }
    void setFireModeBits(unsigned bits) override { modeBits = bits; }
    world::IObjectTemplate* projectile = nullptr;
    float room = 0.0f;
    int fireValue = 0;
    unsigned modeBits = 0;
    int slot = -1;
    int records = 0;
    bool lastJumpOrLie = false;
    bool ready = true;
    int zoomLevel = 0;
    float zoomFactor = 1.0f;
    float recoilUp = 0.0f;
    float recoilSideways = 0.0f;

private:
    ~KitFireArm() override = default;
    KitFireArmTemplate* m_template;
};

inline world::IObject* KitFireArmTemplate::createObject()
{
    return new KitFireArm(this);
}

class KitItemModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule || id == core::kIdModuleServer
                   ? static_cast<core::IModule*>(this)
                   : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        // Binds the ids to factories of templates, not of items; the items come later from
        // createObject.
        classes.push_back({kClassIdKitItemStandIn, "test.KitItem", &core::createInstance<KitItemStandInTemplate>});
        classes.push_back({kClassIdKitFireArmStandIn, "test.KitFireArm", &core::createInstance<KitFireArmTemplate>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override
    {
        // These are the names that content lines use after ObjectTemplate.create, separate from
        // the "test." class names above. The global template manager must already exist when this
        // runs.
        world::g_objectTemplateManager->registerTemplateType(kClassIdKitItemStandIn, "KitItem");
        world::g_objectTemplateManager->registerTemplateType(kClassIdKitFireArmStandIn, "KitFireArm");
        return true;
    }
    bool deinit() override { return true; }

private:
    ~KitItemModule() override = default;
};

// A player with unlock words per branch for any kit and team.
class UnlockPlayer : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    // Kit and team are ignored. Slots 0 to 3 read words, and a slot outside that range gives 0
    // instead of reading past the array.
    int getKitSlotValue(int, int, int slot) override { return slot >= 0 && slot < 4 ? words[slot] : 0; }
    int getTotalDogtagCount() override { return dogtags; }
    bool setVehicle(world::IObject* object, int, bool) override
    {
        // A refusal leaves the earlier vehicle in place, so a test can check that nothing changed.
        if (refusesVehicle)
            return false;
        vehicle = object;
        return true;
    }
    void setIsManDown(bool on) override { manDown = on; }
    void resetAbilityRecord() override
    {
        ability = world::AbilityRecord();
        ++abilityResets;
    }
    // The world:: prefix is needed: inside the class the plain name finds this method and hides
    // the free function.
    void mergeAbilityRecord(const world::AbilityRecord& r) override { world::mergeAbilityRecord(ability, r); }
    void setKitFlag(bool on) override { kitFlag = on; }
    // While refusedWeapon is null, a null object is the one thing refused.
    bool canSelectWeapon(world::IObject* object, bool) override { return object != refusedWeapon; }

    std::array<int, 4> words{};
    int dogtags = 0;
    world::AbilityRecord ability;
    int abilityResets = 0;
    bool kitFlag = true;
    world::IObject* refusedWeapon = nullptr;
    bool refusesVehicle = false;
    bool manDown = true;
};

// Ground at height 0 that rays hit.
class RayGround final : public physics::HeightmapCluster {
public:
    bool rayTest(const math::Vec3& start, const math::Vec3& end, math::Vec3& hit, float& distance,
                 math::Vec3& normal, std::uint8_t& material, bool) override
    {
        // The ray must start on or above the ground and end on or below it, so rays going up miss.
        // A level ray lying in the ground is turned away too, as it would divide by zero below.
        if (!(start.y >= 0.0f && end.y <= 0.0f) || start.y == end.y)
            return false;
        // The fraction of the ray above ground, which is also what distance receives, not a
        // length. From (0, 3, 0) to (4, -1, 0) t is 3 / 4 = 0.75 and the hit is (3, 0, 0).
        const float t = start.y / (start.y - end.y);
        hit = math::Vec3(start.x + (end.x - start.x) * t, 0.0f, start.z + (end.z - start.z) * t);
        distance = t;
        normal = math::Vec3(0.0f, 1.0f, 0.0f);
        material = 0;
        return true;
    }
};

class KitFixture : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it provides the class manager and template manager
        // that the next steps use.
        SoldierFixture::SetUp();
        kitItems = new KitItemModule();
        classes->registerServer(kitItems);
        kitItems->init();
    }
    void TearDown() override
    {
        // Objects go first and the destroy queue is run while the module is still registered; the
        // module and then the base world follow. An object from makeKit must therefore not be
        // deleted by the test itself.
        for (world::IObject* object : made)
            objects->deleteObject(object);
        objects->processDestroyedObjects();
        classes->unregisterServer(kitItems);
        kitItems->release();
        SoldierFixture::TearDown();
    }

    // A kit of the given item templates.
    void kit(const std::string& name, const std::vector<std::string>& items)
    {
        // For "k" with items "a" and "b" this gives a create line for k and two addTemplate lines,
        // run as one script. An empty list gives a kit without items.
        std::string lines = "ObjectTemplate.create Kit " + name;
        for (const std::string& item : items)
            lines += "\nObjectTemplate.addTemplate " + item;
        run(lines);
    }
    // A kit item template with its slot index.
    void kitItem(const std::string& name, int itemIndex)
    {
        run("ObjectTemplate.create KitItem " + name);
        static_cast<game::ItemTemplate*>(templates->findTemplate(name)->castToClass(game::kClassIdItemTemplate))
            ->setItemIndex(itemIndex);
    }
    // A firearm template with its slot index and firing input.
    KitFireArmTemplate* kitFireArm(const std::string& name, int itemIndex, int input = 8)
    {
        run("ObjectTemplate.create KitFireArm " + name);
        // The plain downcast relies on the name having just been created with the KitFireArm type.
        // The template is returned so that a test can also set altIndex or selectable.
        auto* t = static_cast<KitFireArmTemplate*>(templates->findTemplate(name));
        t->setItemIndex(itemIndex);
        t->input = input;
        return t;
    }
    game::KitTemplate* kitTemplate(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<game::KitTemplate*>(t->castToClass(game::kClassIdKit)) : nullptr;
    }
    game::Kit* makeKit(const std::string& name)
    {
        world::IObject* object = objects->createObject(templates->findTemplate(name), 0, nullptr);
        // Noted before the conversion to a kit, so an object that turns out not to be one is still
        // deleted at tear-down.
        if (object)
            made.push_back(object);
        return game::asKit(object);
    }
    static std::vector<std::string> childNames(world::IObject* object)
    {
        std::vector<std::string> names;
        // Follows the sibling chain, so names come in child order; a null object gives an empty
        // list.
        for (world::IObject* c = object ? object->getFirstChild() : nullptr; c; c = c->getNextSibling())
            names.push_back(c->getTemplate()->getName());
        return names;
    }

    KitItemModule* kitItems = nullptr;
    std::vector<world::IObject*> made;
};

} // namespace kittest
