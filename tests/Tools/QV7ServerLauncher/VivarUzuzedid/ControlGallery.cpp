// A window showing every control of the library at fixed places, for the
// window checks under a virtual X server (gallery_check.py). Prints the
// places the check probes, then runs until closed.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSlider.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSpinner.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTabCtrl.h"

#include "GallerySupport.h"

#include <QApplication>

#include <cstdio>

using namespace VivarUzuzedid;

namespace {

// Lays out the library's controls at fixed coordinates, in several states side by side, so that a
// script can compare pixels at known places. A small drawn picture and its mask are registered
// first, and the bitmap buttons then refer to them by key. After the window is shown, the program
// prints the few positions that depend on layout or are probed, and hands over to the event loop.
// The pattern made here is a board of 4-pixel squares: blue at (0, 0), red at (4, 0).
QImage patternImage()
{
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(200, 40, 40) : qRgb(40, 40, 200));
    return image;
}

// Black marks a disc around (8, 8) and the rest is white. The comparison is strict: (8, 14) gives
// 36 and is black, while (8, 15) gives 49 and is white.
QImage patternMask()
{
    QImage mask(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            mask.setPixel(x, y, (x - 8) * (x - 8) + (y - 8) * (y - 8) < 49 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return mask;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vivartest::setGalleryLook(app);
    // Key 5 ties this picture to the buttons below that call setBitmapKey(5).
    SuperBitmaps::instance().registerBitmap(5, patternImage(), patternMask());

    QWidget window;
    window.setWindowTitle(QStringLiteral("VivarUzuzedid gallery"));
    window.setFixedSize(640, 340);
    window.move(0, 0);

    auto* tabs = new CSuperTabCtrl(&window);
    tabs->setGeometry(0, 0, 640, 150);
    auto* serverPage = new QWidget(tabs);
    auto* info = new CSuperStatic;
    // The label was made without a parent; create() is what puts it on the server page.
    info->create(QStringLiteral("Information line of the option tree"), 0, QRect(10, 10, 300, 40), serverPage, 1);
    info->customColor = SuperColors::getColor(ItemColor);
    // The colour is a plain field with a separate flag beside it, so both are set here.
    info->customColorSet = true;
    info->marginX = 5;
    info->marginY = 3;
    auto* edit = new CSuperEdit(serverPage);
    edit->setGeometry(10, 60, 200, 22);
    edit->setText(QStringLiteral("server name"));
    tabs->addPage(serverPage, QStringLiteral("Server"));
    // The two empty pages are there for their tabs only, giving the row some tabs that are not
    // selected.
    tabs->addPage(new QWidget(tabs), QStringLiteral("Maps"));
    tabs->addPage(new QWidget(tabs), QStringLiteral("Options"));

    auto* face = new CSuperButton(QStringLiteral("Face"), &window);
    face->setGeometry(10, 160, 100, 64);
    auto* hover = new CSuperButton(QStringLiteral("Hover"), &window);
    hover->setGeometry(120, 160, 100, 64);
    auto* toggled = new CSuperButton(QStringLiteral("Toggled"), &window);
    toggled->setGeometry(230, 160, 100, 64);
    toggled->setToggleMode(true);
    // Sets the pressed look from code, so the picture needs no click first.
    toggled->setToggled(true);
    auto* disabled = new CSuperButton(QStringLiteral("Disabled"), &window);
    disabled->setGeometry(340, 160, 90, 30);
    disabled->setEnabled(false);
    auto* disabledBitmap = new CSuperButton(&window);
    disabledBitmap->setGeometry(340, 194, 90, 30);
    // The same picture as on the enabled button next to it, so the disabled drawing can be
    // compared with the normal one.
    disabledBitmap->setBitmapKey(5);
    disabledBitmap->setEnabled(false);
    auto* withBitmap = new CSuperButton(&window);
    withBitmap->setGeometry(440, 194, 60, 30);
    withBitmap->setBitmapKey(5);
    auto* down = new CSuperButton(&window);
    down->setGeometry(440, 160, 30, 30);
    down->setArrowKind(1);
    auto* up = new CSuperButton(&window);
    up->setGeometry(475, 160, 30, 30);
    up->setArrowKind(2);
    auto* coloured = new CSuperButton(QStringLiteral("Colour"), &window);
    coloured->setGeometry(510, 160, 110, 30);
    coloured->setCustomColor(makeColor(120, 160, 230));
    coloured->setFontIndex(3);

    auto* combo = new CSuperComboBox(&window);
    combo->setGeometry(10, 240, 150, 22);
    combo->addItems({QStringLiteral("Conquest"), QStringLiteral("Capture the flag"), QStringLiteral("Co-op")});
    auto* editable = new CSuperComboBox(&window);
    editable->setGeometry(170, 240, 150, 22);
    editable->setEditable(true);
    editable->addItems({QStringLiteral("Alpha"), QStringLiteral("Bravo")});
    editable->setAutoComplete(true);

    auto* slider = new CSuperSlider(&window);
    slider->create(QRect(10, 280, 200, 20), &window, 2);
    slider->ctrl().setRange(0, 10);
    // The range is set before the position, so that 6 already lies within 0 to 10 when it arrives.
    slider->ctrl().setPos(6);
    // The inner control was changed directly, so the label is brought up to date by hand.
    slider->updateLabel();
    auto* spinner = new CSuperSpinner(&window);
    spinner->create(QRect(230, 280, 80, 22), &window, 3);
    spinner->setInt(42);
    auto* label = new CSuperStatic;
    label->create(QStringLiteral("Static text"), CSuperStatic::StyleCenter, QRect(330, 280, 200, 20), &window, 4);
    auto* white = new CSuperStatic;
    white->create(QStringLiteral("White"), CSuperStatic::StyleRight, QRect(540, 280, 90, 15), &window, 5);
    white->white = true;

    // Nothing takes the keyboard focus at start, so the picture is the same
    // every run.
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    // Asked for after show(), so that the window itself holds the focus and no edit field shows a
    // blinking cursor.
    window.setFocus();

    const QRect tab = tabs->tabRect(tabs->currentTab());
    // Top plus height gives the first row of pixels below the tab; QRect's own bottom() would be
    // one less. The tab control sits at (0, 0), so its coordinates are also the window's.
    std::printf("tabRowBottom %d\n", tab.top() + tab.height());
    std::printf("face %d %d %d %d\n", face->x(), face->y(), face->width(), face->height());
    std::printf("hover %d %d %d %d\n", hover->x(), hover->y(), hover->width(), hover->height());
    // Flushed before the event loop starts, since exec() does not return until the window is
    // closed and the script needs the positions before that.
    std::fflush(stdout);
    return app.exec();
}
