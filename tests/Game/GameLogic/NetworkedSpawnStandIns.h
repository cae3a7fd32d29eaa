#pragma once
// What a spawn needs of the world for the game server to make a soldier and
// tell the clients of it: a soldier template whose soldiers are networked
// (each with a value networkable of its own), a template manager that
// knows only that template, and one spawn group of team 1 with one point,
// published while it lives.

#include "../Common/GhostTestSupport.h"

#include "Game/Common/ISpawnManager.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/ObjectFlags.h"

#include "../../Scene/Object/NeutralControlObject.h"
#include "../../Scene/Object/NeutralTemplateManager.h"
#include "../../Scene/Object/WorldTestObjects.h"

#include <string>
#include <vector>

namespace ghosttest {

// A soldier of the soldier template's class.
class NetworkedSoldier final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;

private:
    ~NetworkedSoldier() override = default;
};

class NetworkedSoldierTemplate final : public worldtest::TestTemplate {
public:
    NetworkedSoldierTemplate() : TestTemplate("red_heavy_soldier", world::kClassIdSoldierTemplate, 11) {}
    world::IObject* createObject() override
    {
        auto* soldier = new NetworkedSoldier(this);
        auto* info = new net::NetworkableInfo();
        m_infos.push_back(info);
        auto* networkable = new ValueNetworkable();
        networkable->setInfo(info);
        networkable->attach(soldier);
        soldier->setExtension(world::kExtNetworkable, networkable);
        networkable->release();
        return soldier;
    }

private:
    ~NetworkedSoldierTemplate() override
    {
        for (auto* info : m_infos)
            info->release();
    }
    std::vector<net::NetworkableInfo*> m_infos;
};

// The template manager's one answer a spawn needs.
class SoldierOnlyTemplates final : public worldtest::NeutralTemplateManager {
public:
    explicit SoldierOnlyTemplates(world::IObjectTemplate* soldier) : m_soldier(soldier) {}
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        return name == m_soldier->getName() ? m_soldier : nullptr;
    }

private:
    world::IObjectTemplate* m_soldier;
};

class OnePointSpawnGroup final : public game::ISpawnGroup,
                                 public game::ISpawnManager,
                                 public game::ISpawnPoint {
public:
    OnePointSpawnGroup() { game::g_spawnManager = this; }
    ~OnePointSpawnGroup() { game::g_spawnManager = nullptr; }
    int getId() override { return 1; }
    int getTeam() override { return 1; }
    int getSquadId() override { return -1; }
    bool acceptsPlayerKind(bool) override { return true; }
    game::ISpawnPoint* getFreeSpawnPoint(bool) override { return this; }
    game::ISpawnGroup* findSpawnGroup(int id) override { return id == 1 ? this : nullptr; }
    math::Vec3 getPosition(bool) override { return {1.0f, 2.0f, 3.0f}; }
    math::Vec3 getRotation() override { return {}; }
    bool getEnterOnSpawn() override { return false; }
    bool getEnterOnSpawnAiOnly() override { return false; }
    bool getSetsPose() override { return false; }
    std::string getVehicleTemplate() override { return {}; }
    world::IObject* getRootObject() override { return nullptr; }
};

} // namespace ghosttest
