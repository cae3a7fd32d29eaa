#pragma once
// The sensing agents' world as the library knows it: the game's timer, the
// information records of the bot's side (side, size, soldier or vehicle,
// the Mobile part's sound sphere as the range it is heard at, the Unit
// part's cull distance as the range it is seen at, its player), where the
// object itself stands and its own health (a record of another side keeps
// what it held at its last refresh), the side's information grids for the
// objects in a view cone, and the object environment's line test for one
// ray (a ray counts as clear when it meets nothing before the target). The
// viewer looks through the player's camera, or, for a player without one
// (every player on a server), from the soldier's eyes or the seat's view.
//
// A bot's agent that sees a target marks the side's record of it attacked
// while the target stays in its sight: the record reads the object live
// for as long as any agent of the side holds that mark, and keeps where it
// was last seen once the last one lets go.
//
// Not known here yet: the game's own visibility threshold (the line test
// has none).

#include "AI/Main/SensingWorld.h"
#include <vector>

namespace ai {

class IAIObject;
class ObjectInformation;

class LibrarySensingWorld final : public SensingWorld {
public:
    // The height of a soldier's eye when the player has no camera.
    static constexpr float kEyeHeight = 1.6f;

    double getGameTime() override;
    double getRealTime() override;
    bool getViewer(const Bot& bot, SensingViewer& viewer) override;
    bool getTarget(int handle, int side, SensingTarget& target) override;
    void findInCone(const SensingCone& cone, const TargetFilter& filter, std::vector<int>& out) override;
    bool isRayClear(const math::Vec3& from, const math::Vec3& to, const std::vector<int>& ignore, float threshold,
                    bool& direct) override;
    math::Vec3 samplePoint(int handle, int side, int ray) override;
    bool noteNoticed(int handle, int side, double now, float weight) override;
    // attacked: the record goes live (counted per mark); false ends one mark.
    void setAttacked(int handle, int side, bool attacked) override;
    float random() override;
    float getPlayerSensingRange() override;
    // The agents of the bots of the vehicle's controlling player and of its
    // other occupants (the bot manager's bots of their players), each once.
    void getSharingAgents(const Bot& bot, std::vector<SensingAgent*>& out) override;

private:
    static ObjectInformation* recordOf(int handle);

    std::vector<int> m_found;
    std::vector<IAIObject*> m_nearObjects;
};

} // namespace ai
