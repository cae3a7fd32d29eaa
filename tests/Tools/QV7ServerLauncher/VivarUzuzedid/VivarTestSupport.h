#pragma once
// What the control tests share: one application on the offscreen platform
// in the Fusion style, run in a fresh working folder that holds the colour
// scheme's folder (no scheme file: the defaults), and pixel helpers.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/InputState.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

namespace vivartest {

// Makes the application once (QT_QPA_PLATFORM=offscreen) and enters the
// test working folder; call first in every test that touches Qt or the
// scheme.
void ensureApp();
// The working folder's scheme file path.
std::string schemeFile();

// The widget's picture.
QImage grabImage(QWidget& widget);
// The colour at a point as a colour value.
VivarUzuzedid::ColorRef pixel(const QImage& image, int x, int y);
// Bounding box of the pixels darker than a grey level.
QRect inkBox(const QImage& image, const QRect& area, int below = 100);

// A base that makes the application before the fixture's own widgets.
struct AppFirst {
    AppFirst() { ensureApp(); }
};

// Key, button and pointer state set by the test, installed while it lives.
class FakeInput : public VivarUzuzedid::InputState {
public:
    FakeInput() { install(this); }
    ~FakeInput() override { install(nullptr); }
    bool shiftHeld() const override { return shift; }
    bool altHeld() const override { return alt; }
    bool leftButtonHeld() const override { return left; }
    QPoint cursorPos() const override { return cursor; }

    bool shift = false;
    bool alt = false;
    bool left = false;
    QPoint cursor{-10000, -10000};
};

// The colour of band d of a 64-band gradient from first to second.
VivarUzuzedid::ColorRef bandColor(VivarUzuzedid::ColorRef first, VivarUzuzedid::ColorRef second, int d);

} // namespace vivartest
