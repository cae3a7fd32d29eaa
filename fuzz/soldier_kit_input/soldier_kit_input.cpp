// Feeds arbitrary input records and inventory actions to a soldier that a
// player controls, wearing a kit with three firearms (fire, alternative fire
// and flare inputs), a hand item and an unlock container whose carbine
// replaces the rifle. The player's unlock words, whether he may use a
// weapon, and every slot, list and index the actions name come from the
// input.
//
// Input: commands one after another, each a kind byte and its data:
//   kind % 8 == 0: one step with an input record {the 64 validity bits (8
//                  bytes), a count (byte, at most 16), that many {action
//                  (byte, modulo 64), raw float (4 bytes)}}
//   kind % 8 == 1: an object event to the soldier {event (byte), local
//                  (byte)}
//   kind % 8 == 2: select an item slot (byte, as a signed value)
//   kind % 8 == 3: select a weapon {which (byte: the three firearms, the
//                  hand item, the soldier, none), list (byte, signed)}
//   kind % 8 == 4: drop the kit, or put the kit back on when none is worn
//   kind % 8 == 5: the player's unlock words (four raw ints) and dogtags
//                  (byte), for the next fresh kit; a fresh kit is put on
//   kind % 8 == 6: enter a vehicle position (byte: the vehicle, the soldier
//                  itself, another soldier) or leave it
//   kind % 8 == 7: whether the player may use the rifle (byte), then the
//                  player leaves, abandons or enters (byte % 3)
//
// What must hold after every command: no item is lost or held twice (each
// is in one slot of the soldier, below the kit or in its recycle bin), the
// weapon lists hold only carried firearms, the active slot is -1 or an
// occupied slot, an active weapon is in its list, and without a kit every
// list is empty; the soldier's position and look stay finite.

#include "../../tests/Game/Objects/Game/FireArmAnswers.h"
#include "../../tests/Game/Objects/Game/SoldierWorld.h"
#include "../../tests/Scene/Object/NeutralPlayer.h"

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Game/Objects/Game/IKitItem.h"
#include "Game/Objects/Game/Item.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/SoldierPhysicsServices.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "../../tests/Scene/Object/WorldTestObjects.h"
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int kKitInputMaxCommands = 400;
constexpr int kKitInputFireArmClass = 99139;

class KitInputFireArmTemplate final : public game::ItemTemplate {
public:
    int getClassId() override { return kKitInputFireArmClass; }
    world::IObject* createObject() override;
    int input = 8;

private:
    ~KitInputFireArmTemplate() override = default;
};

class KitInputFireArm final : public game::Item, public kittest::FireArmAnswers, public game::IKitItem {
public:
    explicit KitInputFireArm(KitInputFireArmTemplate* t) : Item(t), m_template(t) {}
    int addRef() override { return Item::addRef(); }
    int getRefCount() override { return Item::getRefCount(); }
    int release() override { return Item::release(); }
    void* queryInterface(int id) override
    {
        if (id == game::kIdKitItem)
            return static_cast<game::IKitItem*>(this);
        if (id == game::kIdFireArm)
            return static_cast<game::IFireArm*>(this);
        return Item::queryInterface(id);
    }
    world::IObject* getKitItemObject() override { return this; }
    int getItemIndex() override { return m_slot >= 0 ? m_slot : Item::getItemIndex(); }
    void setItemIndex(int index) override { m_slot = index; }
    int getAltItemIndex() override { return 6; }
    int getPrimaryFireInput() override { return m_template->input; }
    bool isSelectable() override { return true; }

private:
    ~KitInputFireArm() override = default;
    KitInputFireArmTemplate* m_template;
    int m_slot = -1;
};

world::IObject* KitInputFireArmTemplate::createObject()
{
    return new KitInputFireArm(this);
}

class KitInputModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule || id == core::kIdModuleServer
                   ? static_cast<core::IModule*>(this)
                   : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({kKitInputFireArmClass, "fuzz.KitFireArm", &core::createInstance<KitInputFireArmTemplate>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

class KitInputRules final : public game::ISoldierRules {
public:
    bool isServer() override { return true; }
    void addPlayerControlObject(world::IObject*) override {}
    void removePlayerControlObject(world::IObject*) override {}
    void applyDamage(world::IObject*, float, world::IObject*, const math::Vec3&) override {}
    void postRadioMessage(int, const std::string&, world::IObject*) override {}
    void onManDown(world::IObject*, world::IPlayer*, world::IObject*) override {}
    bool usesColdBreath() override { return false; }
    // The test destroys its own objects.
    void destroyObject(world::IObject*) override {}
};

class KitInputPlayer final : public worldtest::NeutralPlayer {
public:
    KitInputPlayer() : NeutralPlayer("fuzz", 3) {}
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
    int getKitSlotValue(int, int, int slot) override { return slot >= 0 && slot < 4 ? words[slot] : 0; }
    int getTotalDogtagCount() override { return dogtags; }
    bool canSelectWeapon(world::IObject* object, bool) override { return object != refused; }
    int words[4] = {};
    int dogtags = 0;
    world::IObject* refused = nullptr;
};

struct KitInputProcess {
    KitInputProcess()
    {
        game::runWorldTemplateRegistrations();
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        templates = new world::ObjectTemplateManager();
        world::g_objectTemplateManager = templates;
        worldTemplates = new game::WorldTemplateModule();
        classes->registerServer(worldTemplates);
        fireArms = new KitInputModule();
        classes->registerServer(fireArms);
        game::registerSoldierPhysicsServices();
        game::setSoldierRules(&rules);

        soldierTemplate = static_cast<game::SoldierTemplate*>(
            templates->createTemplate(game::kClassIdSoldierTemplate, "fuzz_soldier"));
        soldierTemplate->setInventorySize(10);
        const struct {
            const char* name;
            int index;
            int input;
        } arms[] = {{"rifle", 3, 8}, {"launcher", 4, 31}, {"flare", 5, 47}, {"carbine", 3, 8}};
        for (const auto& a : arms) {
            auto* t = static_cast<KitInputFireArmTemplate*>(templates->createTemplate(kKitInputFireArmClass, a.name));
            t->setItemIndex(a.index);
            t->input = a.input;
        }
        static_cast<game::ItemTemplate*>(templates->createTemplate(game::kClassIdItemTemplate, "bandage"))
            ->setItemIndex(1);
        auto* unlock = static_cast<game::ItemContainerTemplate*>(
            templates->createTemplate(game::kClassIdItemContainerTemplate, "carbine_unlock"));
        unlock->m_unlockLevel = 2;
        unlock->m_unlockBranch = 1;
        unlock->addReplaceItem("rifle");
        unlock->addTemplate("carbine");
        auto* kit = static_cast<game::KitTemplate*>(templates->createTemplate(game::kClassIdKit, "fuzz_kit"));
        for (const char* child : {"rifle", "launcher", "flare", "bandage", "carbine_unlock"})
            kit->addTemplate(child);
        vehicleTemplate = new worldtest::TestTemplate("fuzz_jeep");
    }
    world::ObjectManager* objects = nullptr;
    core::ClassManager* classes = nullptr;
    world::ObjectTemplateManager* templates = nullptr;
    game::WorldTemplateModule* worldTemplates = nullptr;
    KitInputModule* fireArms = nullptr;
    KitInputRules rules;
    game::SoldierTemplate* soldierTemplate = nullptr;
    worldtest::TestTemplate* vehicleTemplate = nullptr;
};

KitInputProcess& kitInputProcess()
{
    static KitInputProcess* process = new KitInputProcess();
    return *process;
}

void kitInputCheck(game::Soldier& s, const std::vector<game::Kit*>& kits)
{
    const math::Vec3 p = s.getAbsolutePosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(s.getYaw()))
        fuzz::fail("a position or yaw that is not finite");
    const std::vector<world::IObject*>& slots = s.getItemSlots();
    const int active = s.getActiveItemIndex();
    if (active != -1 && (active < 1 || active >= static_cast<int>(slots.size()) || !slots[active]))
        fuzz::fail("the active slot is neither -1 nor an occupied slot");
    for (world::IObject* weapon : s.getAllWeapons())
        if (std::find(slots.begin(), slots.end(), weapon) == slots.end())
            fuzz::fail("a weapon in the lists that no slot holds");
    for (int list = 0; list < 3; ++list) {
        world::IObject* current = s.getWeapon(list);
        const std::vector<world::IObject*>& weapons = s.getWeapons(list);
        if (current && std::find(weapons.begin(), weapons.end(), current) == weapons.end())
            fuzz::fail("an active weapon outside its list");
        if (!s.getKit() && !weapons.empty())
            fuzz::fail("a weapon list without a kit");
    }
    for (game::Kit* kit : kits) {
        for (const game::Kit::ItemPair& pair : kit->getItemPairs()) {
            world::IObject* item = pair.item;
            int places = static_cast<int>(std::count(slots.begin(), slots.end(), item));
            world::IObject* parent = item->getParent();
            if (parent == kit || parent == kit->getRecycleBin())
                ++places;
            if (places != 1)
                fuzz::fail("an item of the kit is lost or held twice");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KitInputProcess& process = kitInputProcess();
    soldierworld::SoldierWorld world;
    soldierworld::WorldSoldier* w = world.add(process.soldierTemplate);
    soldierworld::WorldSoldier* other = world.add(process.soldierTemplate, 4.0f, 0.0f);
    if (!w || !other || !world.meshLoaded)
        fuzz::fail("the soldier world could not be made");
    game::Soldier& s = *w->soldier;
    KitInputPlayer player;
    auto* jeep = new worldtest::CountingObject(process.vehicleTemplate);
    std::vector<game::Kit*> kits;
    auto freshKit = [&]() {
        world::IObject* object = process.objects->createObject(process.templates->findTemplate("fuzz_kit"), 0, nullptr);
        game::Kit* kit = game::asKit(object);
        if (!kit)
            fuzz::fail("no kit was made");
        kits.push_back(kit);
        return kit;
    };
    s.enter(&player);
    game::Kit* kit = freshKit();
    s.setKit(&player, kit);
    kitInputCheck(s, kits);

    fuzz::InputReader in(data, size);
    for (int commands = 0; !in.empty() && commands < kKitInputMaxCommands; ++commands) {
        const std::uint8_t kind = in.byte();
        switch (kind % 8) {
        case 0: {
            const io::PlayerInputFrame record = fuzz::readInputRecord(in);
            world.step(*w, record);
            break;
        }
        case 1: {
            const int event = in.byte();
            s.handleEvent(event, 0, in.byte() & 1);
            break;
        }
        case 2:
            s.selectItemIndex(static_cast<std::int8_t>(in.byte()));
            break;
        case 3: {
            const std::uint8_t which = in.byte() % 7;
            world::IObject* target = which < 5 ? s.getItem(which + 1) : which == 5 ? static_cast<world::IObject*>(&s)
                                                                                     : nullptr;
            s.selectWeapon(target, static_cast<std::int8_t>(in.byte()));
            break;
        }
        case 4:
            if (s.getKit())
                s.dropKit();
            else
                s.setKit(&player, kit);
            break;
        case 5: {
            for (int& word : player.words)
                word = static_cast<int>(in.u32());
            player.dogtags = in.byte();
            kit = freshKit();
            s.setKit(&player, kit);
            break;
        }
        case 6: {
            const std::uint8_t which = in.byte() % 4;
            if (which == 3)
                s.exitVehicle();
            else
                s.enterVehicle(which == 0 ? static_cast<world::IObject*>(jeep)
                                          : which == 1 ? static_cast<world::IObject*>(&s) : other->soldier);
            break;
        }
        default: {
            player.refused = (in.byte() & 1) ? s.getItem(3) : nullptr;
            const std::uint8_t what = in.byte() % 3;
            if (what == 0)
                s.exit(&player);
            else if (what == 1)
                s.abandon();
            else
                s.enter(&player);
            break;
        }
        }
        kitInputCheck(s, kits);
    }

    if (s.getUsedVehicle())
        s.exitVehicle();
    if (s.getKit())
        s.dropKit();
    s.exit(&player);
    kitInputCheck(s, kits);
    for (game::Kit* k : kits)
        process.objects->deleteObject(k);
    jeep->destroy(true);
    world.clear();
    process.objects->processDestroyedObjects();
    return 0;
}
