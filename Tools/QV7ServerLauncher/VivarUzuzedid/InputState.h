#pragma once
// Key, button and pointer state read while no event carries it (a timer
// step, a move that may have missed the release). The controls ask the
// current source; tests install their own.

#include <QPoint>

namespace VivarUzuzedid {

class InputState {
public:
    virtual ~InputState() = default;
    virtual bool shiftHeld() const;
    virtual bool altHeld() const;
    virtual bool leftButtonHeld() const;
    // The pointer in screen coordinates.
    virtual QPoint cursorPos() const;

    // The source in use (the application's state unless one is installed).
    static const InputState& current();
    // Installs a source (null: back to the application's state).
    static void install(const InputState* source);
};

} // namespace VivarUzuzedid
