/*
 * Answers key, button and pointer queries from Qt's application-wide state through virtual
 * methods. Callers go through current(), which hands out the installed source or, with none
 * installed, the built-in one.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/InputState.h"

#include <QCursor>
#include <QGuiApplication>

namespace VivarUzuzedid {

namespace {
const InputState g_applicationState;
const InputState* g_installed = nullptr;
} // namespace

bool InputState::shiftHeld() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool InputState::altHeld() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

bool InputState::leftButtonHeld() const
{
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

QPoint InputState::cursorPos() const
{
    return QCursor::pos();
}

const InputState& InputState::current()
{
    return g_installed ? *g_installed : g_applicationState;
}

void InputState::install(const InputState* source)
{
    // Only the pointer is kept, so a source must stay alive until another one or null is
    // installed.
    g_installed = source;
}

} // namespace VivarUzuzedid
