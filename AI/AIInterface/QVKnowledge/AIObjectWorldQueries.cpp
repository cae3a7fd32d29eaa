/*
 * Answers the AI's questions about soldiers, kits, projectiles and object ids by casting world
 * objects to the game's own types. An object of the wrong type, or a missing link on the way,
 * gives a neutral answer such as -1, 0, null or an empty list instead of a failure. Callers reach
 * the answers through aiObjectWorldQueries(), which returns whatever object g_queries points at,
 * so a replacement takes effect for later calls.
 */
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "Game/Common/NetworkManager.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"

namespace ai {

namespace {

AIObjectWorldQueries g_gameQueries;
// Starts at the game's object and is put back to it on null, so aiObjectWorldQueries() can
// dereference it without a test.
AIObjectWorldQueries* g_queries = &g_gameQueries;

game::ISoldier* soldierOf(world::IObject* object)
{
    if (!object)
        return nullptr;
    // queryInterface yields an untyped pointer, so it must first be cast to the exact interface
    // asked for; the dynamic cast then steps to the game's soldier interface, or to null.
    auto* soldier = static_cast<world::ISoldier*>(object->queryInterface(world::kIdSoldier));
    return soldier ? dynamic_cast<game::ISoldier*>(soldier) : nullptr;
}

game::Soldier* gameSoldierOf(world::IObject* object)
{
    // A null from soldierOf passes through the dynamic cast as null, so callers test once.
    return dynamic_cast<game::Soldier*>(soldierOf(object));
}

game::KitTemplate* gameKitOf(world::IObjectTemplate* kit)
{
    return kit ? dynamic_cast<game::KitTemplate*>(kit->castToClass(game::kClassIdKit)) : nullptr;
}

} // namespace

int AIObjectWorldQueries::soldierPose(world::IObject* object)
{
    game::ISoldier* soldier = soldierOf(object);
    return soldier ? soldier->getPose() : -1;
}

math::Vec3 AIObjectWorldQueries::poseCameraPosition(world::IObject* object, int gamePose)
{
    game::Soldier* soldier = gameSoldierOf(object);
    return soldier ? soldier->getPoseCameraPosition(gamePose) : math::Vec3();
}

int AIObjectWorldQueries::kitType(world::IObject* object)
{
    game::Soldier* soldier = gameSoldierOf(object);
    world::IObject* kit = soldier ? soldier->getKit() : nullptr;
    world::IObjectTemplate* kitTemplate = kit ? kit->getTemplate() : nullptr;
    // The template must pass as a kit template before its access interface is asked for; any
    // failed step ends in kNoKit.
    if (!kitTemplate || !kitTemplate->castToClass(game::kClassIdKitTemplate))
        return kNoKit;
    auto* access = static_cast<game::IKitTemplateAccess*>(kitTemplate->queryInterface(game::kIdKitTemplateAccess));
    return access ? access->getKitType() : kNoKit;
}

std::string AIObjectWorldQueries::kitTemplateName(world::IObject* object)
{
    game::Soldier* soldier = gameSoldierOf(object);
    world::IObject* kit = soldier ? soldier->getKit() : nullptr;
    world::IObjectTemplate* kitTemplate = kit ? kit->getTemplate() : nullptr;
    return kitTemplate ? kitTemplate->getName() : std::string();
}

// The default answer ignores its argument; a derived class can override it with a real index.
int AIObjectWorldQueries::controllerIndex(world::IPlayerControlObject*)
{
    return -1;
}

bool AIObjectWorldQueries::controllerFlag(world::IPlayerControlObject*)
{
    return false;
}

world::IObject* AIObjectWorldQueries::findObjectById(std::uint32_t id)
{
    return world::g_objectManager ? world::g_objectManager->getObjectById(id) : nullptr;
}

bool AIObjectWorldQueries::isProjectile(world::IObject* object)
{
    return object && object->queryInterface(game::kIdProjectile);
}

int AIObjectWorldQueries::projectileTeam(world::IObject* object)
{
    // A projectile without an owning player gives 0, the same answer as an object that is no
    // projectile; isProjectile tells the two apart.
    auto* projectile = object ? static_cast<game::IProjectile*>(object->queryInterface(game::kIdProjectile)) : nullptr;
    world::IPlayer* owner = projectile ? projectile->getOwningPlayer() : nullptr;
    return owner ? owner->getTeam() : 0;
}

AIObjectWorldQueries& aiObjectWorldQueries()
{
    return *g_queries;
}

// The pointer is kept, not copied or owned: the caller must keep the object alive until another
// one, or null, is set.
void setAIObjectWorldQueries(AIObjectWorldQueries* queries)
{
    g_queries = queries ? queries : &g_gameQueries;
}

world::IObjectTemplate* AIObjectWorldQueries::kitTemplate(int team, int kit)
{
    game::GameLogic* logic = game::getGameLogic();
    return logic ? logic->getKitTemplate(team, kit) : nullptr;
}

std::vector<world::IObjectTemplate*> AIObjectWorldQueries::kitItems(world::IObjectTemplate* kit, int kind, int number)
{
    game::KitTemplate* gameKit = gameKitOf(kit);
    // A negative number is turned away before it reaches the kit. The kit's call takes number
    // before kind, the reverse of this method's order.
    if (!gameKit || number < 0)
        return {};
    return gameKit->getUnlockItemTemplates(number, kind, false);
}

int AIObjectWorldQueries::kitSlot(world::IObjectTemplate* kit)
{
    game::KitTemplate* gameKit = gameKitOf(kit);
    // The slot is the first of the three values; the other two are not used here.
    return gameKit ? gameKit->m_unnamedTriple[0] : -1;
}

} // namespace ai
