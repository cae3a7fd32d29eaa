/*
 * Implements the in-place editors of the option rows and the shared pattern behind them. An item
 * with a control makes it at once in createEditor() or defers it to makeEditor(); either way
 * adoptEditor() takes it over, hides it and installs the filter that routes keys and focus losses
 * back to the item. beginEdit() places and shows the control, and endEdit() copies its text into
 * the stored value before the base class ends the edit. The tick box has no control and paints
 * itself, and the bundle delegates to child rows and joins their texts with slashes.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/Drawing.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/OptionTextForms.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemColor.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemCurve.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSlider.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperSpinner.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace VivarUzuzedid {

void registerOptionItemKinds()
{
    CSuperTree::registerKind(KindEdit, [] { return new SuperOptionTreeItemEdit(); });
    CSuperTree::registerKind(KindCombo, [] { return new SuperOptionTreeItemCombo(); });
    CSuperTree::registerKind(KindCheck, [] { return new SuperOptionTreeItemCheck(); });
    CSuperTree::registerKind(KindBundle, [] { return new SuperOptionTreeItemBundle(); });
    CSuperTree::registerKind(KindColor, [] { return new SuperOptionTreeItemColor(); });
    CSuperTree::registerKind(KindCurve, [] { return new SuperOptionTreeItemCurve(); });
    CSuperTree::registerKind(KindSlider, [] { return new SuperOptionTreeItemSlider(); });
    CSuperTree::registerKind(KindSpinner, [] { return new SuperOptionTreeItemSpinner(); });
    CSuperTree::registerKind(KindIP, [] { return new SuperOptionTreeItemIP(); });
}

// Offers the control's keys to the item while it edits (swallowing them
// otherwise) and reports focus losses once the focus has settled.
class OptionEditorFilter : public QObject {
public:
    OptionEditorFilter(SuperOptionEditorItem* item, QObject* parent) : QObject(parent), m_item(item) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            // Outside an edit the control must not react to keys, so presses and releases stop
            // here; shortcut overrides still pass.
            if (!m_item->isEditing())
                return event->type() != QEvent::ShortcutOverride;
            // Only presses are offered to the item. One it does not handle goes on to the control
            // as ordinary typing.
            if (event->type() == QEvent::KeyPress && m_item->handleEditKey(event))
                return true;
            return false;
        case QEvent::FocusOut: {
            // The check is queued because the new focus widget is not reliably known during
            // FocusOut. By the time it runs the filter may be gone or the edit over, so both are
            // tested again.
            QPointer<OptionEditorFilter> self = this;
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self && self->m_item->isEditing())
                        self->m_item->focusLost(QApplication::focusWidget());
                },
                Qt::QueuedConnection);
            return false;
        }
        default:
            return false;
        }
    }

private:
    // A plain pointer is enough: the filter is a child of the editor, and the item's destructor
    // deletes the editor.
    SuperOptionEditorItem* m_item;
};

// ---- common editor pattern

SuperOptionEditorItem::~SuperOptionEditorItem()
{
    // The row area is the control's parent and may have deleted it first; the QPointer is then
    // null and the delete does nothing.
    delete m_editor.data();
}

QWidget* SuperOptionEditorItem::rowArea() const
{
    return tree() ? tree()->list() : nullptr;
}

bool SuperOptionEditorItem::owns(QWidget* widget) const
{
    // A null widget is never owned, so losing the focus to nothing counts as leaving the editor.
    return widget && m_editor && (widget == m_editor || m_editor->isAncestorOf(widget));
}

void SuperOptionEditorItem::adoptEditor(QWidget* editor, int id)
{
    m_editor = editor;
    editor->setProperty("controlId", id);
    editor->setGeometry(valueRect());
    editor->hide();
    auto* filter = new OptionEditorFilter(this, editor);
    editor->installEventFilter(filter);
    // Only children that exist now get the filter, so an editor has to be fully built before it is
    // adopted.
    for (QWidget* child : editor->findChildren<QWidget*>())
        child->installEventFilter(filter);
    setControlCreated(true);
}

QWidget* SuperOptionEditorItem::getEditorWindow() const
{
    // Asking for the window builds a deferred control. Use madeEditorWindow() to look without
    // creating one.
    makePendingEditor();
    return m_editor;
}

void SuperOptionEditorItem::createEditor(unsigned flags)
{
    m_pending = true;
    m_pendingFlags = flags;
    // The flag is set although no widget exists yet, so isControlCreated() does not tell whether
    // the control has been built.
    setControlCreated(true);
}

void SuperOptionEditorItem::makePendingEditor() const
{
    if (!m_pending)
        return;
    auto* self = const_cast<SuperOptionEditorItem*>(this);
    // Cleared before makeEditor() runs: makeEditor() and the replayed calls come back through
    // getEditorWindow() and keep(), and with the flag still set they would recurse or be queued
    // again instead of reaching the control.
    self->m_pending = false;
    self->makeEditor(m_pendingFlags);
    const std::vector<std::pair<KeptCall, QString>> kept = std::move(self->m_kept);
    self->m_kept.clear();
    // The replay keeps the order of the calls. A range "0 10" followed by a value "7" reaches the
    // control as setRange() and then setValue().
    for (const auto& [call, text] : kept) {
        switch (call) {
        case KeptCall::Value:
            self->setValue(text);
            break;
        case KeptCall::Range:
            self->setRange(text);
            break;
        case KeptCall::Step:
            self->setStep(text);
            break;
        }
    }
}

bool SuperOptionEditorItem::keep(KeptCall call, const QString& text)
{
    // A false answer means the control has been made or was never deferred, and the caller must
    // apply the call itself.
    if (!m_pending)
        return false;
    m_kept.emplace_back(call, text);
    return true;
}

bool SuperOptionEditorItem::beginEdit(bool* handled)
{
    // Has to come before the edit starts: the spinner ignores setValue() while editing, so a later
    // replay would lose its kept value.
    makePendingEditor();
    if (!SuperOptionTreeItem::beginEdit(handled))
        return false;
    if (m_editor) {
        // The cell may have moved or changed size since the control was adopted, so the rectangle
        // is taken afresh for each edit.
        m_editor->setGeometry(valueRect());
        m_editor->show();
        m_editor->raise();
        m_editor->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void SuperOptionEditorItem::destroyEditor()
{
    delete m_editor.data();
}

void SuperOptionEditorItem::focusLost(QWidget* to)
{
    // Focus moving between parts of the editor keeps the edit open; leaving it commits.
    if (!owns(to))
        endEdit();
}

// ---- Edit

CSuperEdit* SuperOptionTreeItemEdit::edit() const
{
    // The cast relies on makeEditor() adopting nothing but a CSuperEdit. The call also builds the
    // control if it is still pending.
    return static_cast<CSuperEdit*>(getEditorWindow());
}

void SuperOptionTreeItemEdit::makeEditor(unsigned flags)
{
    SuperColors::instance(true);
    auto* e = new CSuperEdit(rowArea());
    e->forwardFocusLoss = false;
    Qt::Alignment align = Qt::AlignLeft;
    // Flag 0x1 centres the text and wins over 0x2, which aligns it right; with neither it stays
    // left.
    if (flags & 0x1)
        align = Qt::AlignHCenter;
    else if (flags & 0x2)
        align = Qt::AlignRight;
    e->setAlignment(align | Qt::AlignVCenter);
    e->setMaxLength(100);
    e->setTextMargins(5, 0, 2, 0);
    if (const QFont* font = SuperFonts::instance(false).font(1))
        e->setFont(*font);
    // setValue() stores its text even while the control is pending, so the field starts with the
    // current value.
    e->setText(valueText());
    adoptEditor(e, OptionEditorId);
}

bool SuperOptionTreeItemEdit::beginEdit(bool* handled)
{
    if (!SuperOptionEditorItem::beginEdit(handled))
        return false;
    if (CSuperEdit* e = edit()) {
        e->selectAll();
        e->end(true);
        e->selectAll();
    }
    return true;
}

bool SuperOptionTreeItemEdit::endEdit()
{
    if (CSuperEdit* e = edit())
        setValueText(e->text());
    return SuperOptionTreeItem::endEdit();
}

void SuperOptionTreeItemEdit::setValue(const QString& text)
{
    // Stored first, before the call may be kept, so that valueText() is right while no control
    // exists.
    SuperOptionTreeItem::setValue(text);
    if (keep(KeptCall::Value, text))
        return;
    if (CSuperEdit* e = edit())
        e->setText(text);
}

QString SuperOptionTreeItemEdit::getValue() const
{
    if (CSuperEdit* e = edit())
        return e->text();
    return valueText();
}

// ---- Combo

CSuperComboBox* SuperOptionTreeItemCombo::combo() const
{
    return static_cast<CSuperComboBox*>(getEditorWindow());
}

void SuperOptionTreeItemCombo::createEditor(unsigned flags)
{
    SuperColors::instance(true);
    // The box is built at once, not in makeEditor(), so nothing is ever pending for this kind and
    // combo() only returns it.
    auto* box = new CSuperComboBox(rowArea());
    box->setEditable(false);
    box->setProperty("sorted", (flags & OptionFlagSorted) != 0);
    if (const QFont* font = SuperFonts::instance(false).font(1))
        box->setFont(*font);
    adoptEditor(box, OptionEditorId);
    addFlags(OptionFlagLiveUpdate);
    // activated comes from a choice by the user, not from setCurrentIndex(), so selectChoice()
    // sends no notification through here.
    QObject::connect(box, &QComboBox::activated, box, [this](int) {
        if (getFlags() & OptionFlagLiveUpdate)
            notifyValueChanged();
    });
}

void SuperOptionTreeItemCombo::addChoice(const QString& text)
{
    CSuperComboBox* box = combo();
    if (!box)
        return;
    // An unsorted list appends. A sorted one inserts before the first greater text, ignoring case:
    // "b" added to "A", "C" lands at index 1, and an equal text goes after those already there.
    int at = box->count();
    if (box->property("sorted").toBool())
        for (int i = 0; i < box->count(); ++i)
            if (QString::compare(text, box->itemText(i), Qt::CaseInsensitive) < 0) {
                at = i;
                break;
            }
    box->insertItem(at, text);
    // Qt selects the first item added to an empty box by itself. While no value is set that
    // selection is taken back, so the row does not show a choice nobody made.
    if (box->currentIndex() >= 0 && valueText().isEmpty())
        box->setCurrentIndex(-1);
}

void SuperOptionTreeItemCombo::selectChoice(const QString& text)
{
    CSuperComboBox* box = combo();
    if (!box)
        return;
    // MatchFixedString ignores case. An unknown text gives index -1, which clears the selection
    // and makes the stored value empty.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
    SuperOptionTreeItem::setValue(box->currentText());
}

// Does nothing: the value of a drop-down list is set through selectChoice().
void SuperOptionTreeItemCombo::setValue(const QString&) {}

QString SuperOptionTreeItemCombo::getValue() const
{
    return combo() ? combo()->currentText() : valueText();
}

bool SuperOptionTreeItemCombo::beginEdit(bool* handled)
{
    if (!SuperOptionEditorItem::beginEdit(handled))
        return false;
    // The list drops below the cell as its own pop-up; the box keeps the
    // cell's size.
    if (CSuperComboBox* box = combo())
        box->setGeometry(valueRect());
    return true;
}

bool SuperOptionTreeItemCombo::endEdit()
{
    if (CSuperComboBox* box = combo()) {
        setValueText(box->currentText());
        box->hidePopup();
    }
    return SuperOptionTreeItem::endEdit();
}

void SuperOptionTreeItemCombo::focusLost(QWidget* to)
{
    CSuperComboBox* box = combo();
    if (!box)
        return;
    // The open list is a window of its own, outside the box's widget tree, so it has to be
    // recognised by its window.
    const bool inList = to && to->window() == box->view()->window();
    if (to && to != box && (box->isAncestorOf(to) || inList)) {
        // Focus on an inner part goes back to the box, while the list keeps it so that a choice
        // can be made. Both leave the edit open.
        if (!inList)
            box->setFocus();
    } else if (!owns(to)) {
        endEdit();
    }
}

// ---- Check

void SuperOptionTreeItemCheck::setValue(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    int value = 0;
    // Any number above zero ticks the box: "2" does, while "-1", "abc" and an empty text clear it.
    if (std::sscanf(bytes.constData(), "%d", &value) != 1)
        value = 0;
    m_ticked = value > 0;
    if (tree())
        tree()->repaintList();
}

QString SuperOptionTreeItemCheck::getValue() const
{
    return m_ticked ? QStringLiteral("1") : QStringLiteral("0");
}

bool SuperOptionTreeItemCheck::handleEditKey(QEvent* message)
{
    // On a read-only item the space key falls through to the base class and leaves the tick alone.
    if (message && message->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(message)->key() == Qt::Key_Space &&
        !isReadOnly()) {
        m_ticked = !m_ticked;
        notifyValueChanged();
        if (tree())
            tree()->repaintList();
        return true;
    }
    return SuperOptionTreeItem::handleEditKey(message);
}

void SuperOptionTreeItemCheck::handleClick(const QPoint& point)
{
    // A click in the cell is a complete edit: it flips the tick and goes straight to endEdit(). A
    // click elsewhere in the row only selects it.
    if (valueRect().contains(point) && !isReadOnly()) {
        m_ticked = !m_ticked;
        if (tree())
            tree()->repaintList();
        endEdit();
    }
    select(true, false, false);
}

void SuperOptionTreeItemCheck::drawValue(QPainter& painter, int left, int top, int right, int bottom)
{
    painter.fillRect(QRect(left, top, right - left, bottom - top),
                     toQColor(shadeColor(currentBackground(), ShadeLight)));
    const int boxLeft = left + 4;
    // Centres the 10 x 10 box: a cell from 0 to 20 puts its top at 5. The tick is an 8 x 8 fill
    // inside the outline.
    const int boxTop = top + (bottom - top) / 2 - 5;
    const QRect box(boxLeft, boxTop, 10, 10);
    const QColor frame = toQColor(SuperColors::getColor(isReadOnly() ? DisabledTextColor : DarkOutlineColor));
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (m_ticked)
        painter.fillRect(box.adjusted(1, 1, -1, -1), toQColor(SuperColors::getColor(ButtonColor, ShadeDark)));
}

// ---- Bundle

void SuperOptionTreeItemBundle::createEditor(unsigned flags)
{
    static const char* const Names[4] = {"X", "Y", "Z", "W"};
    int count = 0;
    bool random = false;
    // The first matching flag decides, so two wins over three, four and random. With none of them
    // the bundle gets no components.
    if (flags & BundleFlagTwo)
        count = 2;
    else if (flags & BundleFlagThree)
        count = 3;
    else if (flags & BundleFlagFour)
        count = 4;
    else if (flags & BundleFlagRandom) {
        count = 4;
        random = true;
    }
    m_layout = flags;
    for (int i = 0; i < count; ++i) {
        // In the random layout the first component is a drop-down list of distribution names and
        // the other three are line edits. Its children carry 0x8001, which contains
        // BundleFlagRandom, and getValue() finds the type component by that bit and the name "X".
        const bool type = random && i == 0;
        ISuperTreeItem* child = addChild(type ? KindCombo : KindEdit, QString::fromLatin1(Names[i]), type ? 4 : 3, 1,
                                         true, random ? 0x8001u : 0x1u);
        if (type && child)
            for (const char* name : {"CRD_NONE", "CRD_UNIFORM", "CRD_EXPONENTIAL", "CRD_NORMAL"})
                child->addChoice(QString::fromLatin1(name));
    }
    m_components = count;
    setControlCreated(true);
}

void SuperOptionTreeItemBundle::setValue(const QString& text)
{
    const QStringList tokens = text.split(QLatin1Char('/'));
    int i = 0;
    // Stops at the shortest of children, components and tokens. With three components "1/2" sets X
    // and Y and leaves Z as it was; surplus tokens are ignored.
    for (ISuperTreeItem* c = getFirstChild(); c && i < m_components && i < tokens.size();
         c = c->getNextSibling(), ++i) {
        // The type component takes its text here, since setValue() on a drop-down list has no
        // effect.
        if (i == 0 && (m_layout & BundleFlagRandom))
            c->selectChoice(tokens[i]);
        c->setValue(tokens[i]);
    }
    SuperOptionTreeItem::setValue(text);
}

QString SuperOptionTreeItemBundle::getValue() const
{
    QStringList texts;
    int i = 0;
    for (ISuperTreeItem* c = getFirstChild(); c && i < m_components; c = c->getNextSibling(), ++i) {
        const QString value = c->getValue();
        const bool type = (c->getFlags() & BundleFlagRandom) && c->getText() == QLatin1String("X");
        // Numbers go through zeroForm(); the distribution name is passed on unchanged.
        texts << (type ? value : zeroForm(value));
    }
    const QString joined = texts.join(QLatin1Char('/'));
    // Reading also refreshes the stored text from the children. setValueText() does not repaint,
    // so a read causes no redraw.
    const_cast<SuperOptionTreeItemBundle*>(this)->setValueText(joined);
    return joined;
}

// ---- Slider

CSuperSlider* SuperOptionTreeItemSlider::slider() const
{
    return static_cast<CSuperSlider*>(getEditorWindow());
}

void SuperOptionTreeItemSlider::createEditor(unsigned)
{
    SuperColors::instance(true);
    auto* s = new CSuperSlider(rowArea());
    s->create(valueRect(), rowArea(), OptionEditorId);
    if (const QFont* font = SuperFonts::instance(false).font(1))
        s->setFont(*font);
    s->setWindowTitle(valueText());
    adoptEditor(s, OptionEditorId);
}

void SuperOptionTreeItemSlider::setValue(const QString& text)
{
    if (CSuperSlider* s = slider()) {
        const QByteArray bytes = text.toUtf8();
        // Text that does not start with a number moves the slider to 0, though the stored text
        // stays as given.
        int position = 0;
        std::sscanf(bytes.constData(), "%d", &position);
        s->ctrl().setPos(position);
        s->updateLabel();
    }
    SuperOptionTreeItem::setValue(text);
}

QString SuperOptionTreeItemSlider::getValue() const
{
    if (CSuperSlider* s = slider())
        return QString::asprintf("%d", s->ctrl().pos());
    return valueText();
}

bool SuperOptionTreeItemSlider::endEdit()
{
    setValueText(getValue());
    return SuperOptionTreeItem::endEdit();
}

void SuperOptionTreeItemSlider::setRange(const QString& text)
{
    int low, high;
    // low and high are set only when readIntPair() succeeds; any other text leaves the range
    // unchanged.
    if (CSuperSlider* s = slider(); s && readIntPair(text, low, high)) {
        s->ctrl().setRange(low, high);
        s->updateLabel();
    }
}

// The slider takes no step; the call is accepted and ignored.
void SuperOptionTreeItemSlider::setStep(const QString&) {}

void SuperOptionTreeItemSlider::focusLost(QWidget* to)
{
    CSuperSlider* s = slider();
    // Focus on an inner part is handed back to the slider and the edit goes on.
    if (s && to && to != s && s->isAncestorOf(to))
        s->setFocus();
    else if (!owns(to))
        endEdit();
}

// ---- Spinner

CSuperSpinner* SuperOptionTreeItemSpinner::spinner() const
{
    return static_cast<CSuperSpinner*>(getEditorWindow());
}

void SuperOptionTreeItemSpinner::makeEditor(unsigned flags)
{
    SuperColors::instance(true);
    auto* s = new CSuperSpinner(rowArea());
    s->create(valueRect(), rowArea(), OptionEditorId);
    s->floatMode = (flags & SpinnerFlagFloat) != 0;
    adoptEditor(s, OptionEditorId);
    // Focus given to the spinner lands in its number field, which the shared beginEdit() and
    // focusLost() rely on.
    s->setFocusProxy(s->edit());
    // adoptEditor() has run, so setRange() finds the control. A range kept from earlier is
    // replayed after this one and replaces it.
    if (flags & SpinnerFlagWideRange)
        setRange(QStringLiteral("0 10000"));
    QObject::connect(s, &CSuperSpinner::notify, s, [this](int code, int) {
        // setValue() works only outside an edit, so the isEditing() test keeps values written by
        // the program from being reported as user changes.
        if (code == CSuperSpinner::ValueWritten && isEditing() && (getFlags() & OptionFlagLiveUpdate))
            notifyValueChanged();
    });
}

bool SuperOptionTreeItemSpinner::beginEdit(bool* handled)
{
    // Read before the base class moves the focus into the editor.
    QWidget* before = QApplication::focusWidget();
    if (!SuperOptionEditorItem::beginEdit(handled))
        return false;
    // A widget inside the editor is not remembered, because endEdit() would then return the focus
    // to the control being closed.
    m_previousFocus = owns(before) ? nullptr : before;
    if (CSuperSpinner* s = spinner()) {
        s->edit()->setFocus(Qt::OtherFocusReason);
        s->edit()->selectAll();
    }
    return true;
}

bool SuperOptionTreeItemSpinner::endEdit()
{
    // Makes a second call harmless. Giving the focus back below triggers a queued focus check,
    // which finds the edit already over.
    if (!isEditing())
        return true;
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    m_previousFocus = nullptr;
    setValueText(getValue());
    return SuperOptionTreeItem::endEdit();
}

void SuperOptionTreeItemSpinner::setValue(const QString& text)
{
    if (isEditing())
        return;
    // The text is stored as well as kept, so the row has its value before the control exists.
    if (keep(KeptCall::Value, text)) {
        SuperOptionTreeItem::setValue(text);
        return;
    }
    if (CSuperSpinner* s = spinner()) {
        const QByteArray bytes = text.toUtf8();
        if (s->floatMode) {
            float value = 0.0f;
            std::sscanf(bytes.constData(), "%f", &value);
            s->setFloat(value);
        } else {
            int value = 0;
            std::sscanf(bytes.constData(), "%d", &value);
            s->setInt(value);
        }
    }
    SuperOptionTreeItem::setValue(text);
}

QString SuperOptionTreeItemSpinner::getValue() const
{
    CSuperSpinner* s = spinner();
    if (!s)
        return valueText();
    // Float mode writes six decimals, so 1.5 reads back as "1.500000"; integer mode writes 7 as
    // "7".
    return s->floatMode ? QString::asprintf("%f", s->getFloat()) : QString::asprintf("%d", s->getInt());
}

void SuperOptionTreeItemSpinner::setRange(const QString& text)
{
    // Kept as raw text, because float or integer mode is known only once makeEditor() has set
    // floatMode.
    if (keep(KeptCall::Range, text))
        return;
    CSuperSpinner* s = spinner();
    if (!s)
        return;
    if (s->floatMode) {
        double low, high;
        if (readFloatPair(text, low, high)) {
            s->floatMin = low;
            s->floatMax = high;
        }
    } else {
        int low, high;
        if (readIntPair(text, low, high)) {
            s->intMin = low;
            s->intMax = high;
        }
    }
}

void SuperOptionTreeItemSpinner::setStep(const QString& text)
{
    if (keep(KeptCall::Step, text))
        return;
    CSuperSpinner* s = spinner();
    if (!s)
        return;
    const QByteArray bytes = text.toUtf8();
    if (s->floatMode) {
        float step;
        // A text without a number falls back to a step of 1, and so do "inf" and "nan", which
        // sscanf accepts as floats.
        s->floatStep = std::sscanf(bytes.constData(), "%f", &step) == 1 && std::isfinite(step) ? step : 1.0;
    } else {
        int step;
        s->intStep = std::sscanf(bytes.constData(), "%d", &step) == 1 ? step : 1;
    }
}

void SuperOptionTreeItemSpinner::focusLost(QWidget* to)
{
    CSuperSpinner* s = spinner();
    if (!s)
        return;
    if (to == s->edit())
        return;
    // A click on the button takes the focus, and setFocus() sends it back to the number field
    // through the focus proxy.
    if (to == s->button())
        s->setFocus();
    else if (!owns(to))
        endEdit();
}

// ---- IP

CSuperAddressEdit* SuperOptionTreeItemIP::address() const
{
    return static_cast<CSuperAddressEdit*>(getEditorWindow());
}

void SuperOptionTreeItemIP::makeEditor(unsigned)
{
    SuperColors::instance(true);
    auto* a = new CSuperAddressEdit(rowArea());
    a->setAddress(5, 5, 5, 5);
    adoptEditor(a, OptionAddressId);
}

bool SuperOptionTreeItemIP::beginEdit(bool* handled)
{
    makePendingEditor();
    // Goes past the shared beginEdit(), which would fit the editor to the cell. Here it grows by
    // GrowX and GrowY on each side, so a 120 x 20 cell gets a 320 x 120 editor.
    if (!SuperOptionTreeItem::beginEdit(handled))
        return false;
    if (CSuperAddressEdit* a = address()) {
        a->setGeometry(valueRect().adjusted(-GrowX, -GrowY, GrowX, GrowY));
        a->show();
        a->raise();
        a->setFocus(Qt::OtherFocusReason);
        a->setAddress(5, 5, 5, 5);
    }
    return true;
}

bool SuperOptionTreeItemIP::endEdit()
{
    if (CSuperAddressEdit* a = address())
        setValueText(a->text());
    return SuperOptionTreeItem::endEdit();
}

void SuperOptionTreeItemIP::setValue(const QString& text)
{
    SuperOptionTreeItem::setValue(text);
    if (keep(KeptCall::Value, text))
        return;
    if (CSuperAddressEdit* a = address())
        a->setText(text);
}

QString SuperOptionTreeItemIP::getValue() const
{
    return address() ? address()->text() : valueText();
}

// Unlike the other editors, this one stays open when it loses the focus, so the edit has to be
// ended by another call to endEdit().
void SuperOptionTreeItemIP::focusLost(QWidget*) {}

} // namespace VivarUzuzedid
