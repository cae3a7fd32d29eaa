#pragma once
// The sound of a vehicle's wheel, made with the wheel's template and object
// and advanced every step. A dedicated server plays nothing: the controller
// only keeps the time it was advanced by.

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

namespace sound {

class WheelSoundController {
public:
    WheelSoundController(world::IObjectTemplate* wheelTemplate, world::IObject* wheel);

    // A step of dt seconds (a negative or non-finite step is ignored).
    void update(float dt);

    world::IObjectTemplate* getTemplate() const { return m_template; }
    world::IObject* getWheel() const { return m_wheel; }
    // The seconds of all steps so far.
    double getElapsed() const { return m_elapsed; }

private:
    world::IObjectTemplate* m_template;
    world::IObject* m_wheel;
    double m_elapsed = 0.0;
};

} // namespace sound
