#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"

#include <QApplication>
#include <QFocusEvent>

namespace VivarUzuzedid {

CSuperEdit::CSuperEdit(QWidget* parent) : QLineEdit(parent) {}

void CSuperEdit::focusOutEvent(QFocusEvent* event)
{
    // The line edit's own handling still runs so that its cursor stops.
    QLineEdit::focusOutEvent(event);
    if (!forwardFocusLoss)
        return;
    QPointer<QWidget> to = QApplication::focusWidget();
    QPointer<CSuperEdit> self = this;
    QMetaObject::invokeMethod(
        this,
        [self, to] {
            if (self)
                emit self->focusLost(to.data());
        },
        Qt::QueuedConnection);
}

} // namespace VivarUzuzedid
