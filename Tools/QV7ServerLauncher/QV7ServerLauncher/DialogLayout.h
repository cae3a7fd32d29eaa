#pragma once
// The launcher's small fixed-size dialogs: a dialog of one size, centred on
// the screen, whose controls stand at rectangles given by their edges (right
// and bottom exclusive), each carrying its control id and the dialog's font.

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace launcher {

inline void setUpFixedDialog(QDialog& dialog, const QString& caption, int width, int height)
{
    dialog.setWindowTitle(caption);
    dialog.setFixedSize(width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
}

inline void placeControl(QWidget* control, int left, int top, int right, int bottom, int id, const QFont& font)
{
    control->setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    control->setProperty("controlId", id);
    control->setFont(font);
    control->show();
}

} // namespace launcher
