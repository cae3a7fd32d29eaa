#pragma once
// The AI player of one game player (see IAIPlayer): forwards to the player
// while the player manager still holds it at its index, finds the AI objects
// of its soldier and vehicle, keeps the bot's view distance, and chooses the
// items of its kit with the game's shared random generator.

#include "AI/Interface/IAIPlayer.h"

namespace game {
class Player;
}

namespace ai {

class AIPlayer final : public IAIPlayer {
public:
    AIPlayer();
    // Takes the player's view distance; the factory stores the object.
    explicit AIPlayer(world::IPlayer* player);
    ~AIPlayer() override;

    world::IPlayer* getPlayer() override { return current(); }
    // Whether this AI player was made for (or last set to) that very player
    // object, filed or not.
    bool wraps(const world::IPlayer* player) const { return player && m_player == player; }
    void setPlayer(world::IPlayer* player) override;
    void setPlayerByIndex(int index) override;
    std::string getName() override;
    int getIndex() override;
    int getSeat() override;
    bool isAlive() override;
    void setAlive(bool alive) override;
    bool isManDown() override;
    bool isOnLadder() override;
    bool isInParachute() override;
    void setSpawnGroup(int group) override;
    void setKitIndex(int kit) override;
    int getSpawnGroup() override;
    int getKitIndex() override;
    int getVehicleControlValue() override;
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
    void killPlayer() override;
    void setName(const std::string& name) override;
    int getScore() override;
    void setIsAI(bool isAI) override;
    bool isAI() override;
    const math::Mat4& getCameraTransform() override;
    game::PlayerInput* getAIInput() override;
    bool isCamouflaged() override;
    math::Vec3 getPosition() override;
    int getKitItemSelection(int kit, int team, int kind) override;
    world::IObjectTemplate* getKitItemTemplate(int kit, int team, int kind, int number, bool& matchesKitSlot,
                                               bool& isAntiAir) override;
    void chooseKitItems(int kit, int count0, int count1, int count2, int count3) override;
    std::string getKitName() override;
    void fireAutoController() override;

    // The distance a bot sees when its player gives none.
    static constexpr float kDefaultViewDistance = 500.0f;
    // A new level: whether it has aircraft is worked out again at the next
    // choice of kit items.
    static void forgetLevel();
    // The level has aircraft: some AI object has the air information type.
    static bool levelHasAircraft();

private:
    // The player while the player manager holds it at its index.
    world::IPlayer* current() const;
    // The same player as the game's player class, or null.
    game::Player* gamePlayer() const;
    world::IPlayer* m_player = nullptr;
    int m_index = -1;
    float m_viewDistance = 0.0f;
    math::Mat4 m_cameraTransform;
};

} // namespace ai
