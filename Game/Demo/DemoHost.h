#pragma once
// What the demo code needs of the game it records or plays. The game server
// and a client game implement these; until one is wired, the demo code
// skips what it would have asked of it.

#include <string>

namespace io {
struct PlayerInputFrame;
}
namespace math {
struct Mat4;
}

namespace game {

class Demo;

// The source of the packets a recording holds: the game server with its
// demo-recording connection (player id 129).
class IDemoRecordingSource {
public:
    virtual ~IDemoRecordingSource() = default;

    // Keeps the demo as the recording target, creates the demo connection
    // and writes the initial game state through it (Demo::writePacket, the
    // first parts with tick -1), then the marker (Demo::writeMarker(0)).
    // From then on the send step writes every packet of that connection.
    virtual void startDemoRecording(Demo& demo) = 0;
    // Drops the demo connection and forgets the demo: nothing is written to
    // it afterwards. The demo controller calls it before it closes a
    // recording, whoever stops it; a source that goes away while it records
    // has the controller stop the recording first.
    virtual void stopDemoRecording() = 0;

    // What the demo header records.
    virtual std::string getServerName() = 0; // sv.serverName
    virtual std::string getMapName() = 0;
    virtual std::string getGameModeName() = 0;
    // A player at this machine (a listen server); never on the dedicated
    // server. With one, a recording also writes a camera file.
    virtual bool hasLocalPlayer() = 0;
};

// The client game that plays demos back (interface IGameClient). The
// dedicated server has none.
class IDemoPlaybackClient {
public:
    virtual ~IDemoPlaybackClient() = default;
    // Takes the opened demo; its answer is the answer of the playback start.
    virtual bool startPlayback(Demo& demo) = 0;
    virtual void restartDemo() = 0;
    virtual void togglePlayerDemo(bool on) = 0;
    virtual void toggleCameraDemo() = 0;
    virtual void toggleDemoPauseOrPlay() = 0;
    // The game's time scale in percent.
    virtual void setTimeScale(int percent) = 0;
};

// The world as the demo camera sees it: players, the objects they control
// and the free camera object.
class IDemoCameraScene {
public:
    virtual ~IDemoCameraScene() = default;

    enum class LocalView {
        None,     // no local player, or not a listen server
        NoObject, // the local player is in no object
        NoCamera, // the object has no camera
        Camera,   // view holds the camera's view transform for the seat
    };
    virtual LocalView getLocalPlayerView(int seat, math::Mat4& view) = 0;

    // Whether the player with that index exists.
    virtual bool playerExists(int playerIndex) = 0;
    // Whether the player has a controlled object with a camera (may be
    // followed).
    virtual bool canFollowPlayer(int playerIndex) = 0;
    // The world transform of the followed player's object.
    virtual bool getPlayerObjectTransform(int playerIndex, math::Mat4& world) = 0;

    // The free camera object (template "MultiPlayerFreeCamera"): created
    // when missing; false when it cannot be.
    virtual bool ensureFreeCamera() = 0;
    virtual void setFreeCameraTransform(const math::Mat4& transform) = 0;
    virtual void updateFreeCamera(const io::PlayerInputFrame& frame, float step) = 0;
    virtual bool getFreeCameraView(int seat, math::Mat4& view) = 0;
    virtual void releaseFreeCamera() = 0;

    // The game's time scale in percent.
    virtual void setTimeScale(int percent) = 0;
};

} // namespace game
