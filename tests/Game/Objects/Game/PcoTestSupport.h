#pragma once
// A fixture for the vehicle tests: the soldier fixture's templates and
// modules with recording game rules, vehicles made from a template by name
// and their positions by id, and stand-in players that take the position
// they are handed and answer a given soldier as their own.

#include "SoldierTestSupport.h"
#include "SoldierWorld.h"

#include "Game/Objects/Game/PlayerControlObject.h"
#include "Scene/Object/ObjectManager.h"
#include "../../../Scene/Object/NeutralPlayer.h"

#include <deque>
#include <string>

namespace pcotest {

class SeatPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return accept;
    }
    world::IObject* getDefaultVehicle() override { return soldier; }
    bool accept = true;
    world::IObject* soldier = nullptr;
};

class PcoFixture : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        game::setSoldierRules(&rules);
    }
    void TearDown() override
    {
        game::setSoldierRules(nullptr);
        SoldierFixture::TearDown();
    }
    game::PlayerControlObject* make(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return game::asPlayerControlObject(t ? objects->createObject(t, 0, nullptr) : nullptr);
    }
    static game::PlayerControlObject* position(game::PlayerControlObject* root, int id)
    {
        auto it = root->getPositions().find(id);
        return it == root->getPositions().end() ? nullptr : game::asPlayerControlObject(it->second);
    }

    // A stand-in player kept by the fixture: a soldier a player went back
    // to holds him until the world stops, after the test's body.
    SeatPlayer& seatPlayer(const char* name, int index, int team)
    {
        return seatPlayers.emplace_back(name, index, team);
    }

    soldierworld::RecordingRules rules;
    std::deque<SeatPlayer> seatPlayers;
};

} // namespace pcotest
