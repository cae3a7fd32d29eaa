#pragma once
// The inert name-tag manager of the dedicated server: no name tags are shown
// here, so every notice is ignored and every question gets a fixed answer.
// The application makes one at start-up when no named "NametagManager"
// exists and keeps it for the rest of the run.

#include "Game/GameLogic/INametagManager.h"

namespace game {

class NametagManager : public INametagManager {
public:
    NametagManager() = default;
    ~NametagManager() override;

    // Not counted: the three counting operations answer 1.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }

    bool isAvailable() override { return true; }
    void addPlayer(world::IPlayer*) override {}
    void removePlayer(world::IPlayer*) override {}
    bool removeGroupedObject(world::IObject*) override { return false; }
    bool query9() override { return false; }
    bool query10() override { return false; }
    bool query11() override { return false; }
    bool query12() override { return false; }
    bool query13() override { return false; }
    bool query14() override { return false; }
    int value15() override { return 0; }
    int value16() override { return 0; }
    int value17() override { return 0; }
    void playerChanged(world::IPlayer*) override {}
    void rankChanged(world::IPlayer*) override {}
    void playerRenamed(world::IPlayer*) override {}
    void setTeamNames(const std::string&, const std::string&) override {}
    void setTargetOrder(int, int, world::IObject*) override {}
    void setOrderPosition(int, int, const math::Vec3&) override {}
    EntrySet& getEntries() override { return m_entries; }
    bool query25() override { return false; }
    void clearOrder(int) override {}
    void dropObject(world::IObject*) override {}
    int value28() override { return 0; }
    int value29() override { return 0; }
    int value30() override { return 0; }
    bool query31() override { return false; }
    bool query33() override { return false; }
    bool query34() override { return false; }
    int value35() override { return 0; }
    int value36() override { return 0; }
    bool query37() override { return false; }

private:
    EntrySet m_entries;
};

// Step 12 of the application's start-up: keeps the named "NametagManager"
// when one is registered, otherwise makes the inert manager once. Returns
// the manager in g_nametagManager.
INametagManager* ensureNametagManager();

} // namespace game
