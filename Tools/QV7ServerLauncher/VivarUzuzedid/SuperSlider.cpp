/*
 * Turns mouse positions along a bar into a whole-number position within a range, and shows the
 * scaled value in an optional label. Press, move and release in CSuperSliderCtrl each go through
 * positionFromPoint, and a change leaves through scrolled. CSuperSlider makes both children in
 * create and connects scrolled, so the label is refreshed before the owner gets Scrolled with the
 * control id. create reads the flags, so they have to be set before it, and updateLabel needs the
 * bar that create makes.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSlider.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/InputState.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/MemDC.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperStatic.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace VivarUzuzedid {

CSuperSliderCtrl::CSuperSliderCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CSuperSliderCtrl::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // A reversed range collapses to one value: setRange(10, 5) leaves 10 to 10. The old position
    // is then pulled into the new limits.
    m_max = maximum < minimum ? minimum : maximum;
    setPos(m_pos);
}

// Emits no signal, so after a call from code the label stays as it was until updateLabel runs.
void CSuperSliderCtrl::setPos(int position)
{
    const int limited = position < m_min ? m_min : (position > m_max ? m_max : position);
    if (limited != m_pos) {
        m_pos = limited;
        update();
    }
}

QRect CSuperSliderCtrl::channelRect() const
{
    return rect().adjusted(3, 3, -3, -3);
}

bool CSuperSliderCtrl::positionFromPoint(const QPoint& point)
{
    const QRect channel = channelRect();
    const double left = channel.left(), right = channel.left() + channel.width();
    if (right == left)
        return false;
    const double p = m_vertical ? point.y() : point.x();
    const double d = (p - left) / (right - left);
    // The terms add up to m_min + d * (m_max - m_min) + 0.5, so dropping the fraction rounds to
    // the nearest position. With a range of 0 to 100 and d = 0.25 this is 0.375 - 0.125 + 25.25 =
    // 25.5, which gives 25.
    const double value = (1.0 - d) * 0.5 - d * 0.5 + d * (m_max - m_min + 1) + m_min;
    const int position = truncateWhole(value);
    if (position == m_pos)
        return false;
    // A point past either end gives a value outside the range, which setPos limits. Comparing
    // afterwards keeps a drag beyond the end from reporting changes: at 100 of 100, a computed 104
    // returns false.
    const int before = m_pos;
    setPos(position);
    return m_pos != before;
}

void CSuperSliderCtrl::notifyParent(int scrollCode)
{
    emit scrolled(scrollCode, m_pos);
}

void CSuperSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) {
        emit notify(EndMessage, 1);
        return;
    }
    m_dragging = true;
    // Cleared for each drag and set by a change, so the release sends ThumbPosition just when the
    // value moved. The grab keeps moves coming after the cursor leaves the bar.
    m_changed = false;
    grabMouse();
    setFocus(Qt::MouseFocusReason);
    if (positionFromPoint(at)) {
        m_changed = true;
        notifyParent(ThumbTrack);
    }
}

void CSuperSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // When the button is up although no release arrived, the drag ends here: the position stays
    // and no ThumbPosition is sent.
    if (!InputState::current().leftButtonHeld()) {
        m_dragging = false;
        releaseMouse();
        return;
    }
    if (positionFromPoint(event->position().toPoint())) {
        m_changed = true;
        notifyParent(ThumbTrack);
    }
}

void CSuperSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    releaseMouse();
    // The release point counts too, so a last change goes out as ThumbTrack before the closing
    // ThumbPosition.
    if (positionFromPoint(event->position().toPoint())) {
        notifyParent(ThumbTrack);
        m_changed = true;
    }
    if (m_changed) {
        notifyParent(ThumbPosition);
        m_changed = false;
    }
}

void CSuperSliderCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit notify(EndMessage, 1);
        return;
    case Qt::Key_Escape:
        emit notify(EndMessage, 2);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CSuperSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    CMemDC mem(target, rect(), true);
    QPainter& p = mem.painter();
    const QRect r = rect();
    SuperColors::instance(true);
    clipToRoundedRect(p, r, m_cornerMask);
    p.fillRect(r, toQColor(SuperColors::getColor(ButtonColor)));
    frameRect(p, r, SuperColors::getColor(DarkOutlineColor));

    const QRect t = r.adjusted(3, 3, -3, -3);
    // Two of every three columns are in the clip region; the third keeps the background. Both
    // fills below share it, so the filled part lines up with the stripes.
    QRegion stripes;
    for (int x = t.left(); x < t.left() + t.width(); x += 3)
        stripes += QRect(x, t.top(), 2, t.height());
    p.setClipRegion(stripes);
    p.fillRect(t, toQColor(SuperColors::getColor(ButtonColor, ShadeDark)));
    // An empty range shows nothing filled.
    if (m_max > m_min) {
        // Position 25 of 0 to 100 in a channel 200 pixels wide fills 0.25 * 200 = 50 pixels.
        // Integer division would give 0 for every position below the maximum.
        const int filled = truncateWhole(double(m_pos - m_min) / double(m_max - m_min) * t.width());
        p.fillRect(QRect(t.left(), t.top(), filled, t.height()), toQColor(SuperColors::getColor(WhiteColor)));
    }
}

CSuperSlider::CSuperSlider(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
}

void CSuperSlider::create(const QRect& rect, QWidget* parent, int id)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    m_controlId = id;
    const QRect c(0, 0, rect.width(), rect.height());
    m_ctrl = new CSuperSliderCtrl(this);
    m_ctrl->setCornerMask(15);
    const int left = (flags & FlagLeftMargin) ? c.left() + 41 : c.left();
    const int right = (flags & FlagNoLabel) ? c.right() + 1 - 1 : c.right() + 1 - 31;
    m_ctrl->setGeometry(QRect(left, c.top(), right - left, c.height()));
    m_ctrl->show();
    connect(m_ctrl, &CSuperSliderCtrl::scrolled, this, [this](int, int) {
        updateLabel();
        emit notify(Scrolled, m_controlId);
    });
    if (!(flags & FlagNoLabel)) {
        m_label = new CSuperStatic(this);
        m_label->create(QString(), CSuperStatic::StyleCenter, QRect(c.right() + 1 - 30, c.top(), 30, c.height()),
                        this, ChildId);
        m_label->show();
        m_label->setText(QString::number(m_ctrl->pos()));
    }
    setGeometry(rect);
    // Qt holds back move and resize events while a widget is hidden, so the children are also laid
    // out directly.
    layoutChildren();
}

void CSuperSlider::layoutChildren()
{
    if (!m_ctrl)
        return;
    const int w = width(), h = height();
    if (flags & FlagNoLabel) {
        m_ctrl->setGeometry(0, 0, w, h);
    } else {
        m_ctrl->setGeometry(0, 0, w - 30, h);
        if (m_label)
            m_label->setGeometry(w - 30, 0, 30, h);
    }
    m_ctrl->update();
    if (m_label)
        m_label->update();
}

void CSuperSlider::moveEvent(QMoveEvent* event)
{
    layoutChildren();
    QWidget::moveEvent(event);
}

void CSuperSlider::resizeEvent(QResizeEvent* event)
{
    layoutChildren();
    QWidget::resizeEvent(event);
}

void CSuperSlider::updateLabel()
{
    if (!(flags & FlagNoLabel) && m_label) {
        // Position 150 with multiplier 1 reads 1.50 with FlagHundredths and 150 without.
        const int position = m_ctrl->pos();
        const QString text = (flags & FlagHundredths) ? QString::asprintf("%.2f", position * multiplier * 0.01)
                                                       : QString::asprintf("%d", position * multiplier);
        m_label->setText(text);
        m_label->update();
    }
    m_ctrl->update();
}

} // namespace VivarUzuzedid
