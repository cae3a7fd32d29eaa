#pragma once
// A one-line text field that tells its owner, after the focus has moved,
// that it lost the focus and to which widget.

#include <QLineEdit>
#include <QPointer>

namespace VivarUzuzedid {

// Up-down attachment fields an edit carries; nothing attaches an up-down
// control, so they have no behaviour.
struct SuperEdgeController {
    QPointer<QWidget> upDown;
    bool attached = false;
    int lower = 0;
    int upper = 0;
    bool integerMode = false;
    int shiftMultiplier = 0;
    bool forwardFocusLoss = true;
};

class CSuperEdit : public QLineEdit, public SuperEdgeController {
    Q_OBJECT
public:
    explicit CSuperEdit(QWidget* parent = nullptr);

    void setText(const QString& text) { QLineEdit::setText(text); }

signals:
    // Delivered once the focus change is complete; to is null when no
    // widget has the focus.
    void focusLost(QWidget* to);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace VivarUzuzedid
