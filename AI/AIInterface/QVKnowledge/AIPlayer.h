#pragma once
// The AI player of one game player (see IAIPlayer): forwards to the player
// while the player manager still holds it at its index, finds the AI objects
// of its soldier and vehicle, and keeps the bot's view distance.

#include "AI/Interface/IAIPlayer.h"

namespace ai {

class AIPlayer final : public IAIPlayer {
public:
    AIPlayer();
    // Takes the player's view distance; the factory stores the object.
    explicit AIPlayer(world::IPlayer* player);
    ~AIPlayer() override;

    world::IPlayer* getPlayer() override { return current(); }
    void setPlayer(world::IPlayer* player) override;
    void setPlayerByIndex(int index) override;
    std::string getName() override;
    int getIndex() override;
    bool isAlive() override;
    void setAlive(bool alive) override;
    bool isManDown() override;
    bool isOnLadder() override;
    bool isInParachute() override;
    void setKitIndex(int kit) override;
    int getSpawnGroup() override;
    int getKitIndex() override;
    IAIObject* getDefaultVehicleAIObject() override;
    IAIObject* getDefaultAIObject() override;
    IAIObject* getVehicleAIObject() override;
    float getFieldOfView() override;
    float getZoomFactor() override;
    float getDefaultFieldOfView() override { return 1.2f; }
    float getViewDistance() override { return m_viewDistance; }
    void setViewDistance(float distance) override { m_viewDistance = distance; }
    int getTeam() override;
    void setTeam(int team) override;
    void setName(const std::string& name) override;
    bool isAI() override;
    const math::Mat4& getCameraTransform() override;
    math::Vec3 getPosition() override;

    // The distance a bot sees when its player gives none.
    static constexpr float kDefaultViewDistance = 500.0f;

private:
    // The player while the player manager holds it at its index.
    world::IPlayer* current() const;
    world::IPlayer* m_player = nullptr;
    int m_index = -1;
    float m_viewDistance = 0.0f;
    math::Mat4 m_cameraTransform;
};

} // namespace ai
