/*
 * Owns the links between player-controllable objects and the AI's auto controllers. A live
 * object's link sits in a map keyed by the object, while the AI manager holds a plain pointer to
 * the same link. When the object goes, its link moves to the orphan list instead of being deleted,
 * so the manager's pointer stays valid. Team changes travel both ways through the link, with a
 * flag that stops them from echoing.
 */
#include "Game/Objects/Game/AutoControllerLink.h"

#include "AI/Interface/IAIAutoControllersManager.h"
#include "Core/ClassManager.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

namespace {

const std::string kManagerName = "IAIAutoControllersManager";

std::map<PlayerControlObject*, std::unique_ptr<AutoControllerLink>>& links()
{
    static std::map<PlayerControlObject*, std::unique_ptr<AutoControllerLink>> kept;
    return kept;
}

// Links of objects that have gone, kept until the AI has shut down.
std::vector<std::unique_ptr<AutoControllerLink>>& orphans()
{
    static std::vector<std::unique_ptr<AutoControllerLink>> kept;
    return kept;
}

// Looked up on each call; null while there is no class manager, which callers must check.
ai::IAIAutoControllersManager* manager()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<ai::IAIAutoControllersManager*>(classes->getSimpleSingleton(kManagerName)) : nullptr;
}

std::string templateNameOf(PlayerControlObject* object)
{
    PlayerControlObjectTemplate* t = object ? object->pcoTemplate() : nullptr;
    return t ? t->getAutoControllerTemplateName() : std::string();
}

} // namespace

bool AutoControllerLink::isRunning()
{
    // With the object gone this answers true, as the other getters fall back to team 0 and owner
    // -1.
    return !m_object || m_object->getOccupingPlayer() != nullptr;
}

int AutoControllerLink::getTeam()
{
    return m_object ? m_object->getTeam() : 0;
}

int AutoControllerLink::getFallbackTeam()
{
    return m_object ? m_object->getDefaultTeam() : 0;
}

int AutoControllerLink::getDeployerValue()
{
    return m_object ? m_object->getOwnerId() : -1;
}

void AutoControllerLink::setTeam(int team)
{
    if (!m_object)
        return;
    // Raised around the call so that a team change reported back through tellAIAutoControllerTeam
    // is not sent to the AI that made it.
    m_settingTeam = true;
    m_object->setTeam(team);
    m_settingTeam = false;
}

void handToAIAutoControllers(PlayerControlObject* root)
{
    ai::IAIAutoControllersManager* controllers = manager();
    if (!controllers || !root)
        return;
    // Walks the whole tree below the root with an explicit stack, the root itself included.
    std::vector<world::IObject*> pending{root};
    while (!pending.empty()) {
        world::IObject* o = pending.back();
        pending.pop_back();
        for (world::IObject* c = o->getFirstChild(); c; c = c->getNextSibling())
            pending.push_back(c);
        PlayerControlObject* position = asPlayerControlObject(o);
        const std::string name = templateNameOf(position);
        // An object that is no player control object yields an empty name and is skipped; one
        // already linked is not handed over twice.
        if (name.empty() || links().count(position))
            continue;
        auto link = std::make_unique<AutoControllerLink>(position);
        AutoControllerLink* handed = link.get();
        // Stored before the hand-over, so the link already has its owner when the manager receives
        // the pointer.
        links().emplace(position, std::move(link));
        controllers->addController(handed, name);
    }
}

void forgetAutoControllerLink(PlayerControlObject* object)
{
    auto it = links().find(object);
    if (it == links().end())
        return;
    it->second->forgetObject();
    // Moving the unique_ptr keeps the link's address; only then may the emptied map entry be
    // erased.
    orphans().push_back(std::move(it->second));
    links().erase(it);
}

void clearAutoControllerLinks()
{
    links().clear();
    orphans().clear();
}

int countAutoControllerLinks()
{
    return static_cast<int>(links().size() + orphans().size());
}

void tellAIAutoControllerTeam(PlayerControlObject* object, int team)
{
    auto it = links().find(object);
    if (it == links().end() || it->second->isSettingTeam())
        return;
    if (ai::IAIAutoControllersManager* controllers = manager())
        controllers->setTeam(it->second.get(), team);
}

void startAIAutoControllers()
{
    ai::IAIAutoControllersManager* controllers = manager();
    if (controllers && !controllers->isStarted())
        controllers->startControllers();
}

} // namespace game
