// The launcher's own pictures: the controls' bitmap pairs from the compiled-in
// resources, drawn through their masks, and the banner read from the working
// folder and shown with most of its colour taken out.

#include "LauncherTestSupport.h"

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/BannerWindow.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using VivarUzuzedid::SuperBitmaps;

namespace {

class LauncherPicturesTest : public ::testing::Test, public launchertest::LauncherFirst {};

TEST_F(LauncherPicturesTest, EveryKeyTheControlsUseHasAPictureAndAMask)
{
    launcher::registerLauncherBitmaps();
    // Key and the largest picture its place takes without stretching: the
    // 20 x 20 buttons (inside their 3-pixel face), the 14-pixel tree marks.
    const struct {
        int key;
        int width, height;
    } keys[] = {{8, 14, 14},  {9, 14, 14},  {10, 14, 14}, {11, 14, 14}, {15, 14, 14},
                {16, 14, 14}, {28, 14, 14}, {23, 16, 14}, {22, 16, 14}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        const VivarUzuzedid::CSuperBitmap* bitmap = SuperBitmaps::instance(false).bitmap(k.key);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_TRUE(bitmap->hasImage());
        ASSERT_TRUE(bitmap->hasMask());
        const QImage& image = bitmap->image();
        EXPECT_LE(image.width(), k.width);
        EXPECT_LE(image.height(), k.height);
        // Drawn on a white page through its mask: some of the picture shows
        // and the corners stay white.
        QImage page(image.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            EXPECT_EQ(bitmap->drawTransparent(painter, 0, 0), 1);
        }
        EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(image.width() - 1, 0), qRgb(255, 255, 255));
        int shown = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                shown += page.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(shown, image.width() * image.height() / 8);
    }
    EXPECT_FALSE(launcher::launcherIcon().isNull());
}

TEST_F(LauncherPicturesTest, TheAddButtonShowsItsPlusOnTheButtonFace)
{
    launcher::registerLauncherBitmaps();
    VivarUzuzedid::CSuperButton plain;
    VivarUzuzedid::CSuperButton add(QStringLiteral("Add"), nullptr);
    add.setBitmapKey(8);
    for (auto* button : {&plain, &add})
        button->resize(20, 20);
    const QImage face = plain.grab().toImage();
    const QImage shot = add.grab().toImage();
    // The plus crosses the middle; the picture's corners are masked out, so
    // the face shows there as on a button without a picture.
    const QColor middle = shot.pixelColor(10, 10);
    EXPECT_GT(middle.green(), middle.red() + 40);
    EXPECT_GT(middle.green(), middle.blue() + 40);
    EXPECT_EQ(shot.pixel(4, 4), face.pixel(4, 4));
    EXPECT_EQ(shot.pixel(15, 15), face.pixel(15, 15));
}

TEST_F(LauncherPicturesTest, TheBannerIsTheWorkingFoldersPictureWithAQuarterOfItsColour)
{
    const fs::path picture = launcher::CBannerWindow::kPictureFile;
    const QImage source(QString::fromStdString((fs::path(QV_SOURCE_ROOT) / picture).string()));
    ASSERT_FALSE(source.isNull());
    ASSERT_EQ(source.size(), QSize(788, 178));

    QWidget parent;
    {
        // None in the working folder: the banner stays empty.
        fs::remove(picture);
        launcher::CBannerWindow empty;
        empty.create(QRect(0, 0, 790, 180), &parent, 116);
        EXPECT_FALSE(empty.hasPicture());
    }

    fs::copy_file(fs::path(QV_SOURCE_ROOT) / picture, picture, fs::copy_options::overwrite_existing);
    launcher::CBannerWindow banner;
    banner.create(QRect(0, 0, 790, 180), &parent, 116);
    fs::remove(picture);
    ASSERT_TRUE(banner.hasPicture());
    const QImage shot = banner.grab().toImage();
    // Inside the one-pixel border the picture lies unscaled: each place keeps
    // its lightness and a quarter of its saturation.
    int coloured = 0;
    for (int y = 0; y < 178; y += 11) {
        for (int x = 0; x < 788; x += 37) {
            const QColor was = source.pixelColor(x, y);
            const QColor is = shot.pixelColor(x + 1, y + 1);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_NEAR(is.lightness(), was.lightness(), 3);
            EXPECT_NEAR(is.hslSaturation(), was.hslSaturation() / 4, 6);
            coloured += was.hslSaturation() > 60;
        }
    }
    EXPECT_GT(coloured, 20); // the check saw real colour taken out
}

} // namespace
