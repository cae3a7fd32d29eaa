#pragma once
// A vehicle part that takes the occupant's input record beside the rotating
// parts: force objects and walking legs. The vehicle hands each record to
// every input part that implements it.

namespace io {
struct PlayerInputFrame;
}

namespace world {

class IPlayer;

class IInputPart {
public:
    virtual void handlePlayerInput(IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags) = 0;

protected:
    ~IInputPart() = default;
};

} // namespace world
