#pragma once
// What the gallery programs share: the application's fixed look (Fusion,
// button face 240/240/240), so their pictures are the same on every desktop.

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace vivartest {

inline void setGalleryLook(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    app.setPalette(palette);
}

} // namespace vivartest
