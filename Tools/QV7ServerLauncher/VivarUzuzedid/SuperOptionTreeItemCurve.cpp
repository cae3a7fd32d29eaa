/*
 * Edits an envelope text with a curve control inside a floating pop-up. The text is loaded into
 * the curve when the control is made, when a value is set and when an edit begins, and it is
 * written back from the curve when the value is read. The pop-up is made at once in
 * createEditor(), without the deferred creation of the base class.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemCurve.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperCurve.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include <QFrame>

namespace VivarUzuzedid {

void SuperOptionTreeItemCurve::createEditor(unsigned)
{
    SuperColors::instance(true);
    // A framed pop-up owned by the row area; the curve fills its client area.
    auto* popup = new QFrame(rowArea(), Qt::Tool | Qt::FramelessWindowHint);
    popup->setObjectName(QStringLiteral("CurvePopup"));
    popup->setWindowTitle(QStringLiteral("CurvePopup"));
    popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    popup->setLineWidth(1);
    popup->setAutoFillBackground(true);
    m_curve = new CSuperCurve(popup);
    popup->setGeometry(QRect(valueRect().topLeft(), QSize(PopupSize, PopupSize)));
    m_curve->setGeometry(1, 1, PopupSize - 2, PopupSize - 2);
    QObject::connect(m_curve, &CSuperCurve::notify, m_curve, [this](int code, int) {
        if (code == CSuperCurve::PointDragged && (getFlags() & OptionFlagLiveUpdate))
            notifyValueChanged();
    });
    // The curve is already a child here, so the key and focus filter that adoptEditor() installs
    // covers it too.
    adoptEditor(popup, OptionEditorId);
    setValueText(QStringLiteral("..."));
    loadEnvelope();
}

bool SuperOptionTreeItemCurve::beginEdit(bool* handled)
{
    // Goes past SuperOptionEditorItem, whose beginEdit() would shrink the pop-up to the value
    // cell.
    if (!SuperOptionTreeItem::beginEdit(handled))
        return false;
    QWidget* popup = getEditorWindow();
    if (popup) {
        // The pop-up is a top-level window and needs screen coordinates, while valueRect() is
        // relative to the row area.
        QPoint at = valueRect().topLeft();
        if (QWidget* area = rowArea())
            at = area->mapToGlobal(at);
        popup->setGeometry(QRect(at, QSize(PopupSize, PopupSize)));
        popup->show();
        popup->raise();
        m_curve->setFocus(Qt::OtherFocusReason);
    }
    loadEnvelope();
    return true;
}

bool SuperOptionTreeItemCurve::endEdit()
{
    const bool result = SuperOptionTreeItem::endEdit();
    if (QWidget* area = rowArea())
        area->setFocus(Qt::OtherFocusReason);
    return result;
}

void SuperOptionTreeItemCurve::setValue(const QString& text)
{
    // Loading a text now would replace the curve the user is working on.
    if (isEditing())
        return;
    m_envelope = text;
    loadEnvelope();
}

QString SuperOptionTreeItemCurve::getValue() const
{
    saveEnvelope();
    return m_envelope;
}

void SuperOptionTreeItemCurve::loadEnvelope()
{
    if (m_curve)
        VivarUzuzedid::loadEnvelope(*m_curve, m_envelope);
}

void SuperOptionTreeItemCurve::saveEnvelope() const
{
    if (m_curve)
        VivarUzuzedid::saveEnvelope(*m_curve, m_envelope);
}

} // namespace VivarUzuzedid
