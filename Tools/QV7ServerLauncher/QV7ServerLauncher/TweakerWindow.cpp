/*
 * Hosts the settings tree: create attaches and shows the page, and each resize or move event fits
 * the first child widget into it.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/TweakerWindow.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <QPainter>

namespace launcher {

CTweakerWindow::CTweakerWindow(QWidget* parent) : QWidget(parent)
{
    // Painting fills the whole client area; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CTweakerWindow::create(const QRect& rect, QWidget* parent, int id)
{
    // Reparenting hides a widget and moves it to the parent's origin, so geometry and show must
    // follow.
    setParent(parent);
    setWindowTitle(QString());
    setProperty("controlId", id);
    setGeometry(rect);
    show();
    return true;
}

void CTweakerWindow::paintEvent(QPaintEvent*)
{
    VivarUzuzedid::SuperColors::instance(true);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
}

void CTweakerWindow::placeFirstChild()
{
    // Non-widgets and separate windows such as dialogs are skipped. A child added later is placed
    // at the next resize or move.
    for (QObject* child : children()) {
        if (auto* window = qobject_cast<QWidget*>(child); window && !window->isWindow()) {
            window->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
            return;
        }
    }
}

void CTweakerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFirstChild();
}

void CTweakerWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeFirstChild();
}

} // namespace launcher
