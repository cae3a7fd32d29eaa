#pragma once
// The option item: a tree row with a value column right of the name column
// and in-place editing of the value, the base of every editing kind. Values
// cross this interface only as text.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeItem.h"

namespace VivarUzuzedid {

class SuperOptionTreeItem : public SuperTreeItem {
public:
    // The bitmap key drawn at the column edge of the selected option item.
    static constexpr int SelectedMarkBitmap = 28;

    bool endEdit() override;
    void setValue(const QString& text) override;
    QString getValue() const override;
    bool beginEdit(bool* handled) override;
    bool handleEditKey(QEvent* message) override;
    bool hasValueColumn() const override;
    bool isEditing() const override;
    void draw(QPainter& painter, const QRect& row) override;
    void drawValue(QPainter& painter, int left, int top, int right, int bottom) override;

    // The part of the row right of the name column at the last paint.
    const QRect& valueRect() const { return m_valueRect; }
    bool isControlCreated() const { return m_controlCreated; }

protected:
    // Sends the value-changed notification for the item, or for its parent
    // with the notify-parent flag; the owner's answer.
    long notifyValueChanged();
    void setControlCreated(bool on) { m_controlCreated = on; }
    const QString& valueText() const { return m_value; }
    // Stores the shown text without repainting.
    void setValueText(const QString& text) { m_value = text; }

private:
    bool m_editing = false;
    bool m_controlCreated = false;
    QString m_value;
    QRect m_valueRect;
};

} // namespace VivarUzuzedid
