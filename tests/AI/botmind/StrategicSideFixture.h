#pragma once
// The strategic side of a fire test's world: the strategic AI of side 1
// keeps the home areas the test gives its bots (-22 for a bot it keeps no
// record of), and the level's strategic areas; both become the library's
// instances while the fixture lives.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/AIMain.h"
#include "SAIFixtures.h"

#include <map>
#include <string>

namespace ai::test {

class HomeAreaSAI final : public SAI {
public:
    using SAI::SAI;
    int getHomeArea(int playerId) const override
    {
        auto it = homes.find(playerId);
        return it == homes.end() ? -22 : it->second;
    }
    std::map<int, int> homes;
};

class HomeAreaMain final : public AIMain {
public:
    SAI* getSAI(int side) const override { return side == 1 ? sai : nullptr; }
    SAI* sai = nullptr;
};

struct StrategicSide {
    StrategicSide() { main.sai = &sai; }
    // The library's instances are these.
    bool ready() const
    {
        return AIMain::instance() == &main && AIStrategicObjectManager::getInstance() == &objects;
    }
    // A square area of half width 10 round the point of the ground plane.
    AIStrategicObject* area(const std::string& name, float x, float z)
    {
        if (!objects.createArea(name, math::Vec2(x - 10.0f, z - 10.0f), math::Vec2(x, z), 0.0f, 1.0f, ""))
            return nullptr;
        return objects.findArea(name);
    }

    HomeAreaMain main;
    FakeSAIWorld saiWorld;
    HomeAreaSAI sai{saiWorld, 1};
    AIStrategicObjectManager objects;
};

} // namespace ai::test
