/*
 * Lays its own frame and drop-down button over a Qt combo box and completes typed text from the
 * entries. A mouse move starts a 10 ms timer whose steps compare pointer, focus and button with
 * the last state and ask for a new one through requestDraw. The next paint uses such a request up;
 * a paint without one works the state out from pointer and focus. Completion is separate from this
 * and hangs on the line edit's textEdited signal.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/InputState.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace VivarUzuzedid {

CSuperComboBox::CSuperComboBox(QWidget* parent) : QComboBox(parent)
{
    // The system's scroll bar width.
    m_buttonWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Without tracking, moves arrive only while a button is held, and hovering would not start the
    // timer.
    setMouseTracking(true);
    m_timer.setInterval(HoverTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CSuperComboBox::timerStep);
}

void CSuperComboBox::setAutoComplete(bool on)
{
    m_autoComplete = on;
    // A box that is not editable has no line edit to connect, so it has to be made editable before
    // this call. The flag keeps a second call from connecting the slot twice.
    if (on && isEditable() && !m_completerConnected) {
        // The typed text is completed from the list, not by Qt's completer.
        setCompleter(nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, &CSuperComboBox::onEditUpdate);
        m_completerConnected = true;
    }
}

QString CSuperComboBox::getText(bool selection) const
{
    if (selection)
        return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    return isEditable() ? lineEdit()->text() : currentText();
}

bool CSuperComboBox::cursorOver() const
{
    return rect().contains(mapFromGlobal(InputState::current().cursorPos()));
}

void CSuperComboBox::requestDraw(int state)
{
    m_requestedState = state;
    update();
}

// The tests go in order: button down, pointer away without focus, then hover or focus. The first
// two stop the timer. The last keeps it running, because the pointer leaving is noticed only by
// polling. m_raised limits requests to changes, so the box is not redrawn every 10 ms.
void CSuperComboBox::timerStep()
{
    if (m_buttonDown) {
        m_timer.stop();
        if (m_raised) {
            requestDraw(Pressed);
            m_raised = false;
        }
        return;
    }
    if (!cursorOver() && !m_focus) {
        m_timer.stop();
        if (m_raised) {
            requestDraw(Normal);
            m_raised = false;
        }
        return;
    }
    if (!m_raised) {
        m_raised = true;
        requestDraw(Raised);
    }
}

void CSuperComboBox::mouseMoveEvent(QMouseEvent* event)
{
    m_timer.start();
    // One step runs at once, so the button rises without waiting for the first timeout.
    timerStep();
    QComboBox::mouseMoveEvent(event);
}

void CSuperComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_buttonDown = true;
    QComboBox::mousePressEvent(event);
}

void CSuperComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_buttonDown = false;
    update();
    QComboBox::mouseReleaseEvent(event);
}

void CSuperComboBox::focusInEvent(QFocusEvent* event)
{
    // While this is set, timerStep does not lower the button when the pointer leaves.
    m_focus = true;
    requestDraw(Raised);
    QComboBox::focusInEvent(event);
}

void CSuperComboBox::focusOutEvent(QFocusEvent* event)
{
    m_focus = false;
    requestDraw(Normal);
    QComboBox::focusOutEvent(event);
}

void CSuperComboBox::keyPressEvent(QKeyEvent* event)
{
    // Alt with a character key is swallowed (Alt with the arrows still opens
    // the list).
    if ((event->modifiers() & Qt::AltModifier) && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CSuperComboBox::onEditUpdate(const QString& typed)
{
    if (!m_autoComplete || !isEditable())
        return;
    QLineEdit* edit = lineEdit();
    // Read before setText below, which moves the cursor and drops the selection. Without a
    // selection both ends are the cursor position.
    const int selectionStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selectionEnd = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    // An empty prefix would match the first entry, so clearing the text must not search. The match
    // ignores case.
    const int found = typed.isEmpty() ? -1 : findText(typed, Qt::MatchStartsWith);
    if (found < 0) {
        edit->setText(typed);
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
        return;
    }
    // Only the line edit is silenced while its text is replaced; the combo box still reports a new
    // index.
    const QSignalBlocker blocker(edit);
    setCurrentIndex(found);
    edit->setText(itemText(found));
    // A cursor inside the typed part stays where it was. Otherwise the added tail is selected, so
    // the next key replaces it: ab completed to abcde selects 3 characters from position 2.
    if (selectionEnd < typed.size())
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
    else
        edit->setSelection(typed.size(), itemText(found).size() - typed.size());
}

void CSuperComboBox::paintEvent(QPaintEvent* event)
{
    // Our own frame is drawn over the platform's.
    QComboBox::paintEvent(event);
    SuperColors::instance(true);
    int state = m_requestedState;
    m_requestedState = 0;
    if (state == 0)
        state = cursorOver() || hasFocus() ? Raised : Normal;
    m_drawnState = state;

    QPainter p(this);
    QRect r = rect();
    clipToRoundedRect(p, r, 15);
    frameRect(p, r, SuperColors::getColor(DarkOutlineColor));
    r.adjust(1, 1, -1, -1);
    frameRect(p, r, SuperColors::getColor(WhiteColor));
    r.adjust(1, 1, -1, -1);
    frameRect(p, r, SuperColors::getColor(WhiteColor));
    r.adjust(1, 1, -1, -1);

    const int right = r.left() + r.width();
    // right is one past the last column. A box 100 wide leaves columns 3 to 96 inside the frames,
    // so right is 97, and a button width of 17 fills columns 81 to 96.
    const QRect button(right - m_buttonWidth + 1, r.top(), m_buttonWidth - 1, r.height());
    drawButtonFace(p, SuperColors::getColor(ButtonColor), button, state == Raised, state == Pressed);

    const int cx = button.left() + button.width() / 2;
    const int y0 = button.top() + button.height() / 2 + 1;
    const QColor black = toQColor(SuperColors::getColor(BlackColor));
    // Rows are drawn from the tip upwards, 1, 3, 5 and 7 pixels wide, which gives a down arrow.
    for (int k = 0; k < 4; ++k)
        p.fillRect(QRect(cx - k, y0 - k, 2 * k + 1, 1), black);
}

} // namespace VivarUzuzedid
