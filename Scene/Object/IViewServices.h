#pragma once
// What the cameras ask of the game server, its settings and its game logic:
// the view permissions of the server settings (sv.allowFreeCam,
// sv.allowExternalViews, sv.allowNoseCam), the game status, the game
// object's free-flight switch, and the few calls cameras make into the game.
// The game server registers its implementation; while none is registered
// the settings read as their defaults (all allowed), the game status as 0
// (no game logic) and the calls are skipped.

namespace math {
struct Vec3;
}

namespace world {

class IObject;

class IViewServices {
public:
    virtual bool getAllowFreeCam() = 0;
    virtual bool getAllowExternalViews() = 0;
    virtual bool getAllowNoseCam() = 0;
    // 1 playing, 2 end game, 3 pre-game, 4 paused, 5 restart, 6 disconnected.
    virtual int getGameStatus() = 0;
    // The game object's switch that also allows free flight.
    virtual bool getFreeFlightSwitch() = 0;
    // The networked overhead camera's process-wide byte (initially 1).
    virtual bool getOverheadCameraNetworkedFlag() = 0;
    // Removes a controllable object from the game logic's list.
    virtual void removePlayerControlObject(IObject* object) = 0;
    // A client's request to place the overhead camera, posted to the game.
    virtual void postOverheadCameraPosition(const math::Vec3& position) = 0;

protected:
    ~IViewServices() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setViewServices(IViewServices* services);
IViewServices* getViewServices();

// The server settings as the cameras read them (true without services).
bool viewAllowsFreeCam();
bool viewAllowsExternalViews();
bool viewAllowsNoseCam();
// The game status (0 without services).
int viewGameStatus();

} // namespace world
