/*
 * Shows a colour as a swatch in the value cell and edits it in a modal dialog held as a member, so
 * no control is placed in the row. beginEdit() runs the whole edit in one call: it remembers the
 * colour, runs the dialog, settles the result and closes the edit through finish(). With live
 * update the dialog's hook feeds takeFromFields() during the run; without it the colour is read
 * once, after acceptance. Text goes through readColorText() and writeColorText(), with the flags
 * choosing the form and the dialog holding the intensity.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemColor.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/OptionTextForms.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include <QPainter>

namespace VivarUzuzedid {

namespace {
// Full open, hook enabled, any colour.
constexpr unsigned DialogFlags = 0x112;
} // namespace

SuperOptionTreeItemColor::SuperOptionTreeItemColor()
    : m_dialog(makeColor(255, 255, 255), DialogFlags, nullptr, false, 1.0f)
{
}

void SuperOptionTreeItemColor::createEditor(unsigned flags)
{
    if (flags & ColorFormIntensity)
        m_dialog.setShowIntensity(true);
    setControlCreated(true);
}

QWidget* SuperOptionTreeItemColor::getEditorWindow() const
{
    return const_cast<CSuperColorDialog*>(&m_dialog);
}

void SuperOptionTreeItemColor::takeFromFields()
{
    if (!m_dialog.isRunning() || !(getFlags() & OptionFlagLiveUpdate))
        return;
    int r, g, b;
    // Fields that give no readable colour leave the last one in place and send no notification.
    if (!m_dialog.readColor(r, g, b))
        return;
    m_color = makeColor(r, g, b);
    if ((getFlags() & ColorFormIntensity) && m_hookReady)
        m_dialog.setIntensity(m_dialog.readIntensity());
    notifyValueChanged();
}

bool SuperOptionTreeItemColor::beginEdit(bool* handled)
{
    if (!SuperOptionTreeItem::beginEdit(handled))
        return false;
    m_saved = m_color;
    m_dialog.setInitialColor(m_color);
    m_hookReady = false;
    if (getFlags() & OptionFlagLiveUpdate)
        m_dialog.hook = [this] {
            m_hookReady = m_hookReady || m_dialog.isRunning();
            takeFromFields();
        };
    if (onDialogOpen)
        onDialogOpen(m_dialog);
    const bool accepted = m_dialog.exec() == QDialog::Accepted;
    // The hook refers to this item: it never outlives the run.
    m_dialog.hook = nullptr;
    // Live update may already have overwritten m_color, so a cancelled run puts the saved colour
    // back.
    if (!accepted)
        m_color = m_saved;
    else if (getFlags() & OptionFlagLiveUpdate)
        m_color = m_dialog.color();
    finish(accepted);
    if (handled)
        *handled = true;
    return true;
}

void SuperOptionTreeItemColor::finish(bool accepted)
{
    // With live update the accepted colour was already taken in beginEdit(), so only the other
    // mode reads it here.
    if (accepted && !(getFlags() & OptionFlagLiveUpdate))
        m_color = m_dialog.color();
    if (SuperOptionTreeItem::endEdit() && tree() && tree()->list()) {
        tree()->list()->setFocus(Qt::OtherFocusReason);
        tree()->list()->update();
    }
}

void SuperOptionTreeItemColor::setValue(const QString& text)
{
    float intensity = m_dialog.intensity();
    if (readColorText(getFlags(), text, m_color, intensity))
        m_dialog.setIntensity(intensity);
    if (tree())
        tree()->repaintList();
}

QString SuperOptionTreeItemColor::getValue() const
{
    return writeColorText(getFlags(), m_color, m_dialog.intensity());
}

void SuperOptionTreeItemColor::drawValue(QPainter& painter, int left, int top, int right, int bottom)
{
    painter.fillRect(QRect(left, top, right - left, bottom - top),
                     toQColor(shadeColor(currentBackground(), ShadeLight)));
    // A 14 x 14 square centred in the height: a cell from 0 to 20 puts it at 3 to 17, a one-pixel
    // outline around a 12 x 12 fill.
    const QRect swatch(left + 4, top + (bottom - top) / 2 - 7, 14, 14);
    painter.setPen(toQColor(SuperColors::getColor(DarkOutlineColor)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.fillRect(swatch.adjusted(1, 1, -1, -1), toQColor(m_color));
}

} // namespace VivarUzuzedid
