/*
 * Gives the AI library its view of one game player and chooses the items that an AI player's kit
 * carries. The player accessors go through current(), or gamePlayer() where the game's own class
 * is needed, so a player that the manager no longer files gives a neutral answer instead of being
 * dereferenced. setPlayer moves the object to another player and keeps the factory's registration
 * in step. Kit choice looks up templates through the replaceable world queries and draws from the
 * shared random generator, so the order and number of draws matter to a repeatable run. Whether
 * the level has aircraft is cached for all AI players until forgetLevel.
 */
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "Core/DebugMessage.h"
#include "Core/Math/Random.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/AISystem.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace ai {

namespace aiplayer {

int vehicleClass(world::IObject* vehicle)
{
    world::IObjectTemplate* t = vehicle ? vehicle->getTemplate() : nullptr;
    return t ? t->getClassId() : -1;
}

bool isLadderOrParachute(world::IObject* vehicle)
{
    const int c = vehicleClass(vehicle);
    return c == world::kClassIdLadderContainerTemplate || c == world::kClassIdParachuteTemplate;
}

// The AI object hangs on the world object as an extension; an object without one gives null.
IAIObject* aiObjectOf(world::IObject* object)
{
    return object ? static_cast<IAIObject*>(object->getExtension(kIdAIObject, kIdAIObject)) : nullptr;
}

// The player's view distance: the start-up setting GSViewDistance.
float playerViewDistance()
{
    if (!core::g_settingsRepository)
        return AIPlayer::kDefaultViewDistance;
    return static_cast<float>(
        core::g_settingsRepository->getInt("GSViewDistance", static_cast<int>(AIPlayer::kDefaultViewDistance)));
}

IAIPlayerFactory* factory()
{
    return AIInterfaceCache::get<IAIPlayerFactory>(AIInterfaceCache::IAIPlayerFactory);
}

// Whether the level has aircraft: unknown until the first kit choice of a
// level works it out.
enum class LevelAircraft { Unknown, No, Yes };
// Shared by all AI players and worked out once; forgetLevel must reset it, or the next level would
// use the last one's answer.
LevelAircraft g_levelAircraft = LevelAircraft::Unknown;

// One draw of the game's shared generator as a number in (0, 1].
double drawUnit()
{
    // Dropping the low 8 bits leaves 23 bits of a non-negative draw. A draw of 0 gives 2 /
    // 16777216, and the largest, 2147483647, gives 8388607, so (16777214 + 2) / 16777216 = 1.
    const std::int32_t r = math::sharedRandom().next();
    return (2.0 * static_cast<double>(r >> 8) + 2.0) * (1.0 / 16777216.0);
}

// Kit items in the order of their template ids, so a seeded run repeats
// (the name, then the address, part templates that share an id).
struct ByTemplateId {
    bool operator()(world::IObjectTemplate* a, world::IObjectTemplate* b) const
    {
        const int ia = a->getTemplateId();
        const int ib = b->getTemplateId();
        if (ia != ib)
            return ia < ib;
        const std::string& na = a->getName();
        const std::string& nb = b->getName();
        if (na != nb)
            return na < nb;
        // std::less gives pointers a total order, which a plain < does not promise for unrelated
        // objects. Without this last step, different templates with the same id and name would
        // count as one key and the map would drop the second.
        return std::less<world::IObjectTemplate*>()(a, b);
    }
};

struct KitItem {
    int kind;
    int number;
};

using KitItems = std::map<world::IObjectTemplate*, KitItem, ByTemplateId>;

const KitItem& itemAt(const KitItems& items, std::size_t position)
{
    // Map iterators step one at a time, so this walks from the start. The position must be below
    // items.size(), or the result would be past the end.
    auto it = items.begin();
    std::advance(it, static_cast<long>(position));
    return it->second;
}

// A position drawn in a collection of s items: floor(u x (s - 0.001)).
std::size_t drawnPosition(std::size_t s)
{
    // Taking off 0.001 keeps a draw of exactly 1 inside the collection: for s = 3, u = 1 gives
    // floor(2.999) = 2, the last position, and u = 0.5 gives floor(1.4995) = 1. Positions below
    // zero become 0.
    const double n = std::floor(drawUnit() * (static_cast<double>(s) - 0.001));
    return n < 0.0 ? 0 : static_cast<std::size_t>(n);
}

} // namespace aiplayer

using namespace aiplayer;

AIPlayer::AIPlayer() : m_cameraTransform(math::Mat4::identity()) {}

// Unlike setPlayer, this does not register with the factory.
AIPlayer::AIPlayer(world::IPlayer* player) : m_cameraTransform(math::Mat4::identity())
{
    m_player = player;
    m_index = player ? player->getIndex() : -1;
    // Taken whether or not the manager files the player yet (the game
    // makes a player's AI player before it files it).
    if (m_player)
        m_viewDistance = playerViewDistance();
}

AIPlayer::~AIPlayer()
{
    // The factory's table never keeps an AI player that went.
    if (IAIPlayerFactory* f = factory())
        f->unregisterAIPlayer(this);
}

// Tests that the held pointer is still good: the manager is asked for the player at the remembered
// index, and the result is compared with m_player. The held pointer is compared but not
// dereferenced, so a player that has been deleted does no harm. Callers should ask again for each
// use instead of keeping the result.
world::IPlayer* AIPlayer::current() const
{
    if (!m_player || !world::g_playerManager)
        return nullptr;
    world::IPlayer* filed = world::g_playerManager->getPlayer(m_index);
    // An auto controller's player is filed in the manager's second list.
    if (!filed)
        if (auto* players = dynamic_cast<game::PlayerManager*>(world::g_playerManager))
            filed = players->getAutoControllerPlayer(m_index);
    return filed == m_player ? m_player : nullptr;
}

// Null also when the filed player is not a game::Player, so callers need no separate type test.
game::Player* AIPlayer::gamePlayer() const
{
    return dynamic_cast<game::Player*>(current());
}

void AIPlayer::forgetLevel()
{
    g_levelAircraft = LevelAircraft::Unknown;
}

// The first call fixes the answer. An aircraft that appears later does not change a No until
// forgetLevel runs.
bool AIPlayer::levelHasAircraft()
{
    if (g_levelAircraft == LevelAircraft::Unknown)
        g_levelAircraft = AIObject::anyHasInformationType(ITAir) ? LevelAircraft::Yes : LevelAircraft::No;
    return g_levelAircraft == LevelAircraft::Yes;
}

// The old registration is removed while the fields still describe the old player. The new player
// is registered only if the manager already files it under its index; otherwise this object stays
// unregistered until a later call. Null detaches the object. The view distance is read when it is
// still 0, so a distance already set survives a change of player.
void AIPlayer::setPlayer(world::IPlayer* player)
{
    // 1.
    if (m_player)
        if (IAIPlayerFactory* f = factory())
            f->unregisterAIPlayer(this);
    // 2.
    m_player = player;
    // Must be set before current() is called below, which looks the player up by this index.
    m_index = player ? player->getIndex() : -1;
    // 3.
    if (current())
        if (IAIPlayerFactory* f = factory())
            f->registerAIPlayer(this);
    // 4.
    if (m_player && m_viewDistance == 0.0f)
        m_viewDistance = playerViewDistance();
}

// An index outside the table, or a missing manager, becomes a null player, so the call detaches
// this object instead of leaving the old player in place.
void AIPlayer::setPlayerByIndex(int index)
{
    world::IPlayer* p = world::g_playerManager && index >= 0 && index < kAIPlayerTableSize
                            ? world::g_playerManager->getPlayer(index)
                            : nullptr;
    setPlayer(p);
}

std::string AIPlayer::getName()
{
    world::IPlayer* p = current();
    return p ? p->getName() : std::string();
}

int AIPlayer::getIndex()
{
    // m_index keeps its value after the player has gone, so it is handed out only while the player
    // is filed.
    return current() ? m_index : -1;
}

bool AIPlayer::isAlive()
{
    world::IPlayer* p = current();
    return p && p->isAlive();
}

void AIPlayer::setAlive(bool alive)
{
    if (world::IPlayer* p = current())
        p->setIsAlive(alive);
}

bool AIPlayer::isManDown()
{
    world::IPlayer* p = current();
    return p && p->isManDown();
}

bool AIPlayer::isOnLadder()
{
    world::IPlayer* p = current();
    return p && vehicleClass(p->getVehicle()) == world::kClassIdLadderContainerTemplate;
}

bool AIPlayer::isInParachute()
{
    world::IPlayer* p = current();
    return p && vehicleClass(p->getVehicle()) == world::kClassIdParachuteTemplate;
}

void AIPlayer::setKitIndex(int kit)
{
    if (world::IPlayer* p = current())
        p->setKitIndex(kit);
}

int AIPlayer::getSpawnGroup()
{
    world::IPlayer* p = current();
    return p ? p->getSpawnGroup() : 0;
}

int AIPlayer::getKitIndex()
{
    world::IPlayer* p = current();
    return p ? p->getKitIndex() : 0;
}

// A filed player without a soldier object is reported to the log with its state, and the result is
// null. getDefaultAIObject does the same lookup without the report.
IAIObject* AIPlayer::getDefaultVehicleAIObject()
{
    world::IPlayer* p = current();
    if (!p)
        return nullptr;
    if (world::IObject* soldier = p->getDefaultVehicle())
        return aiObjectOf(soldier);
    // Content and clients reach this: reported, never stopping the server.
    world::IObject* vehicle = p->getVehicle();
    // The vehicle and its template can both be missing here; the report then says NONE.
    world::IObjectTemplate* t = vehicle ? vehicle->getTemplate() : nullptr;
    QV_LOG << p->getName() << " has no default vehicle. \n"
           << "Is alive " << (p->isAlive() ? "YES" : "NO") << "\n"
           << "Is man down " << (p->isManDown() ? "YES" : "NO") << "\n"
           << "Is in vehicle " << (t ? t->getName() : std::string("NONE"));
    return nullptr;
}

IAIObject* AIPlayer::getDefaultAIObject()
{
    world::IPlayer* p = current();
    return p ? aiObjectOf(p->getDefaultVehicle()) : nullptr;
}

IAIObject* AIPlayer::getVehicleAIObject()
{
    world::IPlayer* p = current();
    world::IObject* vehicle = p ? p->getVehicle() : nullptr;
    if (!vehicle)
        return nullptr;
    // An ordinary vehicle answers for itself, even when it has no AI object. For a ladder or
    // parachute the search climbs the parents and takes the nearest one that has an AI object.
    if (!isLadderOrParachute(vehicle))
        return aiObjectOf(vehicle);
    // A ladder or parachute: the object it hangs from.
    for (world::IObject* o = vehicle->getParent(); o; o = o->getParent())
        if (IAIObject* found = aiObjectOf(o))
            return found;
    return nullptr;
}

float AIPlayer::getFieldOfView()
{
    world::IPlayer* p = current();
    return p ? p->getFieldOfView() : getDefaultFieldOfView();
}

float AIPlayer::getZoomFactor()
{
    world::IPlayer* p = current();
    if (!p || !p->getCamera())
        return 1.0f;
    static const double t = 1.0 / (std::cos(0.6) / std::sin(0.6));
    const double f = p->getFieldOfView();
    const double s = std::sin(f / 2.0);
    // A field of view of 0 would divide by zero, and an infinite or NaN one would spread into the
    // result; both count as no zoom.
    if (s == 0.0 || !std::isfinite(f))
        return 1.0f;
    return static_cast<float>(std::cos(f / 2.0) / s * t);
}

int AIPlayer::getTeam()
{
    world::IPlayer* p = current();
    return p ? p->getTeam() : -1;
}

void AIPlayer::setTeam(int team)
{
    if (world::IPlayer* p = current())
        p->setTeam(team);
}

void AIPlayer::setName(const std::string& name)
{
    if (world::IPlayer* p = current())
        p->setName(name);
}

bool AIPlayer::isAI()
{
    world::IPlayer* p = current();
    return p && p->isAiPlayer();
}

const math::Mat4& AIPlayer::getCameraTransform()
{
    world::IPlayer* p = current();
    world::IObject* camera = p ? p->getCamera() : nullptr;
    // The result is copied into a member so that a reference can be returned. The next call
    // overwrites it, so a caller that needs the old transform must copy it.
    m_cameraTransform = camera ? camera->getAbsoluteTransformation() : math::Mat4::identity();
    return m_cameraTransform;
}

math::Vec3 AIPlayer::getPosition()
{
    world::IPlayer* p = current();
    world::IObject* vehicle = p ? p->getVehicle() : nullptr;
    return vehicle ? vehicle->getPosition() : math::Vec3();
}

int AIPlayer::getSeat()
{
    game::Player* p = gamePlayer();
    return p ? p->getVehiclePosition() : 0;
}

void AIPlayer::setSpawnGroup(int group)
{
    if (world::IPlayer* p = current())
        p->setSgr(group);
}

int AIPlayer::getVehicleControlValue()
{
    world::IPlayer* p = current();
    world::IObject* vehicle = p ? p->getVehicle() : nullptr;
    if (!vehicle)
        return 0;
    // A ladder or parachute is driven through the object it belongs to.
    world::IObject* from = isLadderOrParachute(vehicle) ? vehicle->getParent() : vehicle;
    world::IPlayerControlObject* control = nullptr;
    // Starts at the object itself or the ladder's parent and looks for a player control object.
    // control begins as null and is tested afterwards, so a chain without one gives 0.
    world::findPlayerControlAncestor(from, &control);
    return control ? control->getControlValue() : 0;
}

void AIPlayer::killPlayer()
{
    // Kills nobody while the AI library is still initializing. Without a library the kill goes
    // ahead.
    ai::IAI* library = game::getAIObject();
    if (library && library->isInitializing())
        return;
    world::IPlayer* p = current();
    if (p && p->isAlive() && game::g_gameLogic)
        game::g_gameLogic->killPlayer(p, true, false);
}

int AIPlayer::getScore()
{
    game::Player* p = gamePlayer();
    game::PlayerScore* score = p ? p->getScore() : nullptr;
    return score ? score->score : 0;
}

void AIPlayer::setIsAI(bool isAI)
{
    if (game::Player* p = gamePlayer())
        p->setIsAI(isAI);
}

game::PlayerInput* AIPlayer::getAIInput()
{
    game::Player* p = gamePlayer();
    return p ? p->getAIInput() : nullptr;
}

bool AIPlayer::isCamouflaged()
{
    world::IPlayer* p = current();
    if (!p)
        return false;
    // The camouflage makes the player's visibility 0 while it hides him.
    const float camouflage = 1.0f - p->getVisibilityValue();
    // Camouflage above 0.4 means a visibility below 0.6: a visibility of 0.5 hides the player,
    // while 0.7 leaves 0.3 and the armour decides.
    if (camouflage > 0.4f)
        return true;
    // The protection level of the armour up the vehicle's chain.
    world::IArmorComponent* armor = world::findArmorComponent(p->getVehicle());
    return armor && armor->getEmpLevel() >= 1;
}

int AIPlayer::getKitItemSelection(int kit, int team, int kind)
{
    game::Player* p = gamePlayer();
    return p ? p->getFieldUnlockWord(kit, team, kind) : 0;
}

// Finds the AI-usable item at one kind and number of a kit, and reports through the two flags
// whether it belongs to the kit's slot and whether it is an anti-air weapon. Null means that the
// choice should skip this number. Both flags are cleared on entry, so a caller can reuse the same
// variables in a loop.
world::IObjectTemplate* AIPlayer::getKitItemTemplate(int kit, int team, int kind, int number, bool& matchesKitSlot,
                                                     bool& isAntiAir)
{
    // 1.
    matchesKitSlot = false;
    isAntiAir = false;
    // 2.
    AIObjectWorldQueries& queries = aiObjectWorldQueries();
    world::IObjectTemplate* kitTemplate = queries.kitTemplate(team, kit);
    if (!kitTemplate)
        return nullptr;
    const std::vector<world::IObjectTemplate*> items = queries.kitItems(kitTemplate, kind, number);
    // Only the first template of the list is looked at, for the interface, the slot and the AI
    // weapon.
    if (items.empty() || !items.front())
        return nullptr;
    // 3.
    world::IObjectTemplate* item = items.front();
    auto* itemTemplate = static_cast<game::IItemTemplate*>(item->queryInterface(game::kIdItemTemplate));
    if (!itemTemplate)
        return nullptr;
    // 4.
    matchesKitSlot = itemTemplate->getItemIndex() == queries.kitSlot(kitTemplate);
    // 5.
    auto* simple = dynamic_cast<world::SimpleObjectTemplate*>(item->castToClass(world::kClassIdSimpleObjectTemplate));
    // An item that names no AI template is dropped. matchesKitSlot may already be true by then, so
    // the flags count only with a non-null result.
    if (!simple || simple->m_aiTemplate.empty())
        return nullptr;
    // 6.
    WeaponTemplateManager* weapons = WeaponTemplateManager::get();
    // An item whose AI template is not found among the weapons is still returned, with isAntiAir
    // left false.
    WeaponTemplate* weapon = weapons ? weapons->findTemplate(simple->m_aiTemplate) : nullptr;
    if (weapon && weapon->isAntiAirWeapon)
        isAntiAir = true;
    // 7.
    return simple;
}

// Clears the old selection and picks anew: one item of kind 3 for a squad leader, up to two
// general items of kinds 0 and 1, and then perhaps one anti-air or slot item. The counts say how
// many numbers of each kind to try, from 0 up; the one for kind 2 is not read.
void AIPlayer::chooseKitItems(int kit, int count0, int count1, int /*count2*/, int count3)
{
    game::Player* p = gamePlayer();
    if (!p)
        return;
    const int team = getTeam();
    // A chosen item is marked both as selected and as in the field. Number 0 of kind 2, below,
    // gets the field mark alone and needs no draw.
    auto select = [&](const KitItem& item) {
        p->setSelectedUnlockBit(kit, team, item.kind, item.number, true);
        p->setFieldUnlockBit(kit, team, item.kind, item.number);
    };
    // 1.
    const bool aircraft = levelHasAircraft();
    // 2.
    p->clearSelectedUnlocks(kit, team);
    bool slotMatch = false;
    bool antiAir = false;
    // 3.
    if (p->isSquadLeader() && count3 > 0) {
        KitItems leader;
        // The flags are ignored here: any usable item of kind 3 takes part in the draw.
        for (int n = 0; n < count3; ++n)
            if (world::IObjectTemplate* t = getKitItemTemplate(kit, team, 3, n, slotMatch, antiAir))
                leader.emplace(t, KitItem{3, n});
        if (!leader.empty()) {
            const std::size_t s = leader.size();
            // A single item is taken without a draw, so the shared generator does not advance in
            // that case.
            select(itemAt(leader, s < 2 ? 0 : drawnPosition(s)));
        }
    }
    // 4.
    p->setFieldUnlockBit(kit, team, 2, 0);
    // 5.
    KitItems main;
    KitItems slotItems;
    bool hasCandidate = false;
    KitItem candidate{0, 0};
    for (int kind = 0; kind < 2; ++kind) {
        const int count = kind == 0 ? count0 : count1;
        for (int n = 0; n < count; ++n) {
            world::IObjectTemplate* t = getKitItemTemplate(kit, team, kind, n, slotMatch, antiAir);
            if (!t)
                continue;
            // Each usable item lands in one group, and anti-air goes before the slot match. Of
            // several anti-air items the last one found stays the candidate, with kind 1 tried
            // after kind 0.
            if (antiAir) {
                hasCandidate = true;
                candidate = KitItem{kind, n};
            } else if (slotMatch) {
                slotItems.emplace(t, KitItem{kind, n});
            } else {
                main.emplace(t, KitItem{kind, n});
            }
        }
    }
    // 6.
    for (int picks = 0; picks < 2 && !main.empty(); ++picks) {
        auto it = main.begin();
        // Two independent picks: the taken item is erased and the next draw uses the smaller size,
        // so the same item cannot come up twice. With one item in main the loop ends after one
        // pick.
        std::advance(it, static_cast<long>(drawnPosition(main.size())));
        select(it->second);
        main.erase(it);
    }
    // 7.
    if (hasCandidate && aircraft && drawUnit() > 0.5) {
        select(candidate);
    } else if (!slotItems.empty()) {
        const std::size_t s = slotItems.size();
        // Adding 0.999 makes room for one extra outcome, which means no slot item. With s = 2 the
        // product reaches up to 2.999, so positions 0, 1 and "none" each come up about a third of
        // the time; with s = 1 the item is taken about half the time.
        const double n = std::floor(drawUnit() * (static_cast<double>(s) + 0.999));
        if (n < static_cast<double>(s))
            select(itemAt(slotItems, static_cast<std::size_t>(n)));
    }
}

std::string AIPlayer::getKitName()
{
    // getTeam() would give -1 for a player that is no longer filed, so the query is not asked at
    // all then.
    if (!current())
        return std::string();
    world::IObjectTemplate* kitTemplate = aiObjectWorldQueries().kitTemplate(getTeam(), getKitIndex());
    return kitTemplate ? kitTemplate->getName() : std::string();
}

void AIPlayer::fireAutoController()
{
    if (game::Player* p = gamePlayer())
        p->sendAutoControllerFire();
}

} // namespace ai
