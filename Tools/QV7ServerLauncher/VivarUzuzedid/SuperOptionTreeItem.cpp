/*
 * Runs a tree row with a name column and an editable value column. beginEdit creates the editor on
 * first use and marks the row as editing; endEdit hides it and reports the change to the tree,
 * whose answer decides whether Enter moves on. Keys reach this cycle through handleEditKey. While
 * an editor window is open, drawValue leaves the value cell alone.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItem.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperBitmaps.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace VivarUzuzedid {

long SuperOptionTreeItem::notifyValueChanged()
{
    // A row outside a tree answers 0, which endEdit turns into false.
    if (!tree())
        return 0;
    // With ItemFlagNotifyParent the notification names the parent row, if there is one, in place
    // of this one.
    ISuperTreeItem* named = (getFlags() & ItemFlagNotifyParent) && parentItem() ? parentItem()
                                                                                  : static_cast<ISuperTreeItem*>(this);
    return tree()->sendNotify(STN_VALUECHANGED, named);
}

bool SuperOptionTreeItem::endEdit()
{
    if (!m_editing)
        return true;
    // Cleared before hiding and notifying, so a nested endEdit call returns at once and the change
    // is reported only once.
    m_editing = false;
    if (QWidget* editor = getEditorWindow())
        editor->hide();
    return notifyValueChanged() != 0;
}

void SuperOptionTreeItem::setValue(const QString& text)
{
    // Stores and repaints only; no value notification is sent from here.
    m_value = text;
    if (tree())
        tree()->repaintList();
}

QString SuperOptionTreeItem::getValue() const
{
    return m_value;
}

bool SuperOptionTreeItem::beginEdit(bool* handled)
{
    if (isReadOnly())
        return false;
    // An action row never enters edit mode: it only notifies, and handled becomes true when the
    // answer is 0. On the other paths handled is left untouched.
    if (getFlags() & ItemFlagAction) {
        select(true, false, false);
        const long answer = notifyValueChanged();
        if (handled)
            *handled = answer == 0;
        return false;
    }
    if (m_editing)
        return false;
    select(true, false, false);
    // The editor is created once per row and reused by later edits.
    if (!m_controlCreated) {
        SuperColors::instance(true);
        createEditor(0);
        m_controlCreated = true;
    }
    if (tree())
        tree()->sendNotify(STN_SELCHANGED, this);
    m_editing = true;
    return true;
}

bool SuperOptionTreeItem::handleEditKey(QEvent* message)
{
    if (!m_editing || !message || message->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(message);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        SuperTreeItem* sibling = back ? prevSiblingItem() : nextSiblingItem();
        // Without a sibling the key is still consumed and editing goes on. Otherwise the move
        // happens whatever endEdit returns.
        if (sibling) {
            endEdit();
            sibling->endEdit();
            sibling->beginEdit(nullptr);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & Qt::ControlModifier)
            return false;
        // The selection moves down only when the tree answered the change with a nonzero value.
        if (endEdit())
            if (SuperTreeItem* next = nextItem(true))
                next->select(true, false, false);
        return true;
    case Qt::Key_Escape:
        if (getEditorWindow())
            setValue(m_value);
        endEdit();
        return true;
    default:
        return false;
    }
}

bool SuperOptionTreeItem::hasValueColumn() const
{
    return true;
}

bool SuperOptionTreeItem::isEditing() const
{
    return m_editing;
}

void SuperOptionTreeItem::draw(QPainter& painter, const QRect& row)
{
    SuperColors::instance(true);
    const int column = tree() ? tree()->getColumnWidth() : 150;
    const int edge = row.left() + column;
    QRect name = row;
    // QRect's right edge is inclusive. With a row starting at 0 and a column of 150, the name
    // covers 0 to 149, the divider is at 150 and the value starts at 151.
    name.setRight(edge - 1);
    SuperTreeItem::draw(painter, name);
    painter.fillRect(QRect(edge, row.top(), 1, row.height()), toQColor(SuperColors::getColor(DarkOutlineColor)));
    const int mid = row.top() + row.height() / 2;
    if (isSelected(false))
        if (const CSuperBitmap* mark = SuperBitmaps::instance(false).bitmap(SelectedMarkBitmap))
            mark->drawTransparent(painter, edge - 14, mid - 7);
    m_valueRect = row;
    m_valueRect.setLeft(edge + 1);
    // Right and bottom are passed as exclusive edges, since drawValue subtracts to get the size
    // back: a value cell from 151 to 299 is passed as 151 and 300.
    drawValue(painter, m_valueRect.left(), m_valueRect.top(), m_valueRect.left() + m_valueRect.width(),
              m_valueRect.top() + m_valueRect.height());
}

void SuperOptionTreeItem::drawValue(QPainter& painter, int left, int top, int right, int bottom)
{
    if (m_editing && getEditorWindow())
        return;
    const QRect area(left, top, right - left, bottom - top);
    painter.fillRect(area, toQColor(shadeColor(currentBackground(), ShadeLight)));
    QRect text = area;
    text.setLeft(left + 4);
    // No change check is needed here, as draw has already run it for this row.
    SuperFonts& fonts = SuperFonts::instance(false);
    fonts.pushStyle(painter, fonts.font(1), isReadOnly() ? DisabledTextColor : BlackTextColor);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_value);
    fonts.popStyle(painter);
}

} // namespace VivarUzuzedid
