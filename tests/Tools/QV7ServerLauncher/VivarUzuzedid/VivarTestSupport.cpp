/*
 * Gives widget tests one process-wide offscreen application, a per-process temporary folder and
 * pixel helpers. The first ensureApp call fills g_folder, from which schemeFile builds its path.
 * An image from grabImage can go to pixel or inkBox, and bandColor computes the gradient colour to
 * compare with.
 */
#include "VivarTestSupport.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vivartest {

namespace {
std::filesystem::path g_folder;
}

void ensureApp()
{
    if (QApplication::instance())
        return;
    g_folder = std::filesystem::temp_directory_path() / ("vivar-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_folder / "QV7Editor/Settings/VivarUzuzedid");
    std::filesystem::current_path(g_folder);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so they have to outlive this call.
    static int argc = 1;
    static char name[] = "test_vivar_uzuzedid";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = app->style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    app->setPalette(palette);
    std::atexit([] {
        std::error_code ignored;
        // The error_code overload reports failures without throwing; an exception leaving an exit
        // handler would terminate the process.
        std::filesystem::remove_all(g_folder, ignored);
    });
}

std::string schemeFile()
{
    return (g_folder / "QV7Editor/Settings/VivarUzuzedid/VivarUzuzedid.ini").string();
}

QImage grabImage(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

VivarUzuzedid::ColorRef pixel(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return VivarUzuzedid::makeColor(qRed(p), qGreen(p), qBlue(p));
}

QRect inkBox(const QImage& image, const QRect& area, int below)
{
    // Starts null; uniting it with the first dark pixel gives just that pixel, and an area without
    // any returns a null box.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < below)
                box |= QRect(x, y, 1, 1);
    return box;
}

VivarUzuzedid::ColorRef bandColor(VivarUzuzedid::ColorRef first, VivarUzuzedid::ColorRef second, int d)
{
    using namespace VivarUzuzedid;
    // Integer division truncates: from 0 to 255, d = 32 gives 127 and d = 63 gives 251, so the
    // last band stops short of second.
    return makeColor((redOf(first) * (64 - d) + redOf(second) * d) / 64,
                     (greenOf(first) * (64 - d) + greenOf(second) * d) / 64,
                     (blueOf(first) * (64 - d) + blueOf(second) * d) / 64);
}

} // namespace vivartest

// Under the leak checker: the font configuration library keeps caches for
// the life of the process, which it reports as leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
