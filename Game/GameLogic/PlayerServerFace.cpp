// The game server's face of the player (IServerPlayer): what the game
// server reads and sets on a player of the game's class when a client joins,
// plays and leaves. It answers through the player and is counted with it.

#include "Game/GameLogic/Player.h"

#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/GameLogic/IGamePlayerManager.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

class Player::ServerFace final : public IServerPlayer {
public:
    explicit ServerFace(Player& player) : m_player(player) {}

    int getIndex() override { return m_player.getIndex(); }
    const std::string& getName() override { return m_player.getName(); }
    bool setName(const std::string& name) override
    {
        IGamePlayerManager* manager = findGamePlayerManager();
        world::IPlayer* holder = manager ? manager->getPlayerByName(name) : nullptr;
        if (holder && holder != &m_player)
            return false;
        m_player.setName(name);
        return m_player.getName() == name || holder == &m_player;
    }
    bool isRemote() override { return m_player.isRemote(); }
    void setRemote(bool remote) override
    {
        m_player.setIsRemote(remote);
        m_player.changeFlags(remote ? world::PlayerFlagMasks{world::PFIsNetwork, 0}
                                    : world::PlayerFlagMasks{0, world::PFIsNetwork});
    }
    bool isAI() override { return m_player.isAI(); }
    void setAI(bool ai) override
    {
        m_player.setIsAI(ai);
        m_player.changeFlags(ai ? world::PlayerFlagMasks{world::PFIsAi, 0} : world::PlayerFlagMasks{0, world::PFIsAi});
    }
    int getProfileId() override { return m_player.getProfileId(); }
    void setProfileId(int id) override { m_player.setProfileId(id); }
    void setAuthText(const std::string& text) override { m_player.setAuthText(text); }
    bool getVoiceOn() override { return m_player.getVoipOn(); }
    void setVoiceOn(bool on) override { m_player.setVoipOn(on); }
    void setConnected(bool connected) override { m_player.setIsConnected(connected); }

    int getTeam() override { return m_player.getTeam(); }
    bool isAlive() override { return m_player.isAlive(); }
    bool isManDown() override { return m_player.isManDown(); }
    // The server reads -1 for a player outside any squad.
    int getSquadId() override { return m_player.getSquadId() == 0 ? -1 : m_player.getSquadId(); }
    bool isSquadLeader() override { return m_player.isSquadLeader(); }
    bool isCommander() override { return m_player.isCommander(); }
    bool getPosition(math::Vec3& position) override
    {
        world::IObject* vehicle = m_player.getVehicle();
        if (!vehicle)
            return false;
        position = vehicle->getAbsolutePosition();
        return true;
    }
    world::IObject* getRootVehicle() override { return world::getRoot(m_player.getVehicle()); }
    // The vehicle component's kind is asked of vehicles once they answer;
    // a player reports none.
    int getVehicleKind() override { return -1; }
    bool hasMarkedKit() override { return false; }
    // The radio counts the server keeps while it sends; whether the radio is
    // blocked is the player's own spam count against the server's limit.
    RadioSpamState& getRadioSpamState() override { return m_radio; }
    bool isRadioBlocked() override { return m_player.isRadioBlocked(); }

    game::IPlayer* getNetworkPlayer() override { return &m_player; }
    NetworkableBase* getStateNetworkable() override
    {
        return static_cast<NetworkableBase*>(m_player.queryInterface(kIdNetworkablePart));
    }
    PlayerInputHistory* getInputHistory() override { return m_player.getInputHistory(); }
    void resetFrameCounter() override { m_player.resetFrameCounter(); }
    world::IObject* getFreeCamera() override { return m_player.getFreeCamera(); }
    void flipFreeCameraView() override { m_player.flipFreeCameraView(); }
    // The step's record becomes the player's input, which the player then
    // routes to the object it controls (its soldier, a seat, a ladder or
    // its free camera).
    void applyInput(const PlayerInput& input, float stepLength) override
    {
        PlayerInput* record = m_player.getInput();
        if (!record)
            record = m_player.getAIInput();
        if (!record)
            return;
        *record = input;
        m_player.handleInput(*record, stepLength, 0);
    }

    const PlayerInput* getAIInput() override { return m_player.getAIInput(); }

private:
    Player& m_player;
    RadioSpamState m_radio;
};

IServerPlayer* Player::makeServerFace(Player& player)
{
    return new ServerFace(player);
}

void Player::deleteServerFace(IServerPlayer* face)
{
    delete static_cast<ServerFace*>(face);
}

} // namespace game
