#include "Tools/QV7ServerLauncher/QV7ServerLauncher/BannerWindow.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace launcher {

CBannerWindow::CBannerWindow(QWidget* parent) : QWidget(parent) {}

bool CBannerWindow::create(const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect);
    setProperty("controlId", id);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QImage picture(QString::fromLatin1(kPictureFile));
    if (!picture.isNull()) {
        m_bitmap.setImage(picture);
        picture = QImage(); // the bitmap's copy alone: desaturated in place
        m_bitmap.desaturate(kDesaturation);
    }
    show();
    return true;
}

void CBannerWindow::paintEvent(QPaintEvent*)
{
    // Drawn off screen and copied in one step; the frame is the border.
    QPixmap buffer(size());
    buffer.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&buffer);
        if (m_bitmap.hasImage())
            m_bitmap.drawStretched(painter, 1, 1, width() - 2, height() - 2);
        painter.setPen(QColor(100, 100, 100));
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

} // namespace launcher
