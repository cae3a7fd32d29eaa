#pragma once
// The game's side of the AI's auto controllers: a player-controllable
// object whose template names an auto-controller template is handed to the
// AI library's auto controllers manager ("IAIAutoControllersManager") as an
// AutoControllerLink when it initialises on the server, together with each
// of its positions whose template names one. The manager keeps the links
// for the level; a link whose object is destroyed stays, answering as a
// controller that runs on its own and changing nothing, until the level's
// AI has shut down and the links are cleared.

#include "AI/Interface/IAIControllerObject.h"

namespace game {

class PlayerControlObject;

class AutoControllerLink final : public ai::IAIControllerObject {
public:
    explicit AutoControllerLink(PlayerControlObject* object) : m_object(object) {}

    // Occupied by a player (the AI's own once attached).
    bool isRunning() override;
    int getTeam() override;
    // The object's default team.
    int getFallbackTeam() override;
    // The player who owns it (deployed it); -1 for none.
    int getDeployerValue() override;
    void setTeam(int team) override;

    // Null once the object has gone.
    PlayerControlObject* object() const { return m_object; }
    void forgetObject() { m_object = nullptr; }
    // The AI is setting the object's team through this link just now.
    bool isSettingTeam() const { return m_settingTeam; }

private:
    PlayerControlObject* m_object;
    bool m_settingTeam = false;
};

// Hands the root and each of its positions whose template names an
// auto-controller template to the AI's manager; nothing without one.
void handToAIAutoControllers(PlayerControlObject* root);
// The object goes: its link (when it has one) forgets it.
void forgetAutoControllerLink(PlayerControlObject* object);
// Deletes every link; only once the AI that held them has shut down.
void clearAutoControllerLinks();
// The number of links kept now.
int countAutoControllerLinks();
// The object's team changed in the game: the AI's controller follows it
// (not when the AI itself set the team through the link).
void tellAIAutoControllerTeam(PlayerControlObject* object, int team);
// The game logic's step: starts the AI's controllers when its manager
// reports that they are not started.
void startAIAutoControllers();

} // namespace game
