#pragma once
// The picture above the main dialog's pages: the working folder's banner
// bitmap, desaturated, stretched over the whole window with a border.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmap.h"

#include <QWidget>

namespace launcher {

class CBannerWindow : public QWidget {
public:
    static constexpr const char* kPictureFile = "QV7300ServerLauncherBG.bmp";
    static constexpr int kDesaturation = 75;

    explicit CBannerWindow(QWidget* parent = nullptr);
    // A missing picture leaves the banner empty.
    bool create(const QRect& rect, QWidget* parent, int id);
    bool hasPicture() const { return m_bitmap.hasImage(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VivarUzuzedid::CSuperBitmap m_bitmap;
};

} // namespace launcher
