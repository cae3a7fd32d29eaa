#include "Game/GameLogic/GameLogicTemplateComponentRules.h"

#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

int componentRulesControlTeam(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getTeam() : 0;
}

// The first remote-controlled child of the object's root, or null.
world::IObject* componentRulesRemoteControlledChild(world::IObject* object)
{
    world::IObject* root = world::getRoot(object);
    for (world::IObject* child = root ? root->getFirstChild() : nullptr; child; child = child->getNextSibling()) {
        world::IObjectTemplate* objectTemplate = child->getTemplate();
        if (objectTemplate &&
            objectTemplate->getClassId() == GameLogicTemplateComponentRules::kRemoteControlledClassId)
            return child;
    }
    return nullptr;
}

// The player in the driver's seat of the object's player-controlled
// object, or null.
world::IPlayer* componentRulesDriver(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getOccupingPlayer() : nullptr;
}

} // namespace

bool GameLogicTemplateComponentRules::isServer()
{
    return m_logic.isServer();
}

int GameLogicTemplateComponentRules::objectTeam(world::IObject* object)
{
    if (!object)
        return 0;
    // A remote-controlled part speaks for the whole tree; a dedicated server
    // has no local player whose team would come last.
    if (world::IObject* remote = componentRulesRemoteControlledChild(object))
        if (const int team = componentRulesControlTeam(remote))
            return team;
    return componentRulesControlTeam(object);
}

int GameLogicTemplateComponentRules::attackerTeam(world::IObject* attacker)
{
    return attacker ? componentRulesControlTeam(attacker) : 0;
}

bool GameLogicTemplateComponentRules::changeObjectTeam(world::IObject* object, world::IObject*, int team)
{
    world::IPlayerControlObject* control = nullptr;
    world::IObject* owner = world::findPlayerControlAncestor(object, &control);
    if (!owner || !control || !m_logic.isServer())
        return false;
    control->setTeam(team);
    // The clients learn the new owner of the object by its network id.
    if (IGameServerServices* server = getGameServerServices()) {
        NetworkableBase* networkable = networkableOf(owner);
        auto* event = new ChangePcoTeamEvent(networkable ? networkable->id : 0, team);
        server->sendEventToAll(event);
        event->release();
    }
    return true;
}

void GameLogicTemplateComponentRules::postRadioMessage(int team, const std::string& message, world::IObject*)
{
    if (IGameServer* server = findGameServer())
        server->postRadioMessage(kTeamRadioChannel, message, team, 0);
}

bool GameLogicTemplateComponentRules::driverTakesMessages(world::IObject* object)
{
    // The server has no local player: only an AI driver takes its messages
    // here (a human driver's own client sends them).
    world::IPlayer* driver = componentRulesDriver(object);
    return driver && m_logic.isServer() && driver->isAIPlayer();
}

void GameLogicTemplateComponentRules::sendDriverRadioMessage(world::IObject* object, const std::string& message,
                                                             bool automatic)
{
    world::IPlayer* driver = componentRulesDriver(object);
    IGameServer* server = findGameServer();
    if (driver && server && !message.empty())
        server->sendRadioMessage(kDriverRadioChannel, message, driver->getIndex(), 1, automatic);
}

} // namespace game
