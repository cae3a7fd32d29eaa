#pragma once
// ParachuteTemplate ("Parachute"): a one-seat player-controlled object
// template that carries a soldier down to the ground; a pod is a parachute
// that entering does not level. Everything else is the player-controlled
// object template's.

#include "Game/Objects/Game/IParachuteTemplate.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"

namespace game {

class ParachuteTemplate : public PlayerControlObjectTemplate, public IParachuteTemplate {
public:
    ParachuteTemplate();
    // The class factory.
    static void* createInstance(int interfaceId, core::IRefCounted* outer);

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    // The player-controlled object's lines, then isPod when set.
    bool saveConsoleLines(std::ostream& stream) override;

    bool getIsPod() override { return m_isPod; }
    void setIsPod(bool value) override { m_isPod = value; }

protected:
    ~ParachuteTemplate() override = default;

private:
    bool m_isPod = false;
};

} // namespace game
