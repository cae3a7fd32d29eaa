#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherBitmaps.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <QString>

// The pictures live in a static library: their resource is made known by
// hand, since nothing else would pull it into the program.
static void initLauncherBitmapResource()
{
    Q_INIT_RESOURCE(launcher_bitmaps);
}

namespace launcher {

namespace {

void loadResource()
{
    static const bool loaded = (initLauncherBitmapResource(), true);
    (void)loaded;
}

} // namespace

void registerLauncherBitmaps()
{
    loadResource();
    VivarUzuzedid::SuperColors::instance(true);
    VivarUzuzedid::SuperBitmaps& bitmaps = VivarUzuzedid::SuperBitmaps::instance(false);
    static constexpr int kPairs[][3] = {{8, 131, 132},  {9, 133, 130},  {10, 139, 140},
                                        {11, 137, 138}, {15, 141, 134}, {16, 135, 136},
                                        {28, 145, 144}, {23, 150, 149}, {22, 147, 148}};
    for (const auto& pair : kPairs)
        bitmaps.registerBitmap(pair[0], pair[1], pair[2], 0, 0);
}

QIcon launcherIcon()
{
    loadResource();
    return QIcon(QStringLiteral(":/bitmaps/128"));
}

} // namespace launcher
