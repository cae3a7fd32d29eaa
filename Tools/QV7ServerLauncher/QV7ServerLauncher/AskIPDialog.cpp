/*
 * Builds the address dialog and turns the user's input into its result. The constructor lays out
 * the controls and puts the initial address into the address field; when detection is asked for,
 * it also fills the drop-down list. Picking a detected address only copies it into the field,
 * where it can still be edited. OK and Enter both go through onOk, which stores the value before
 * it accepts the dialog. Cancel rejects it and leaves the value empty.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskIPDialog.h"

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/DialogLayout.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringRules.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LocalAddresses.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperComboBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace launcher {

CAskIPDialog::CAskIPDialog(const QString& caption, const QString& prompt, const QString& initialValue, bool detect,
                           QWidget* parent)
    : QDialog(parent), m_caption(caption), m_promptText(prompt), m_initialValue(initialValue), m_detect(detect)
{
    setModal(true);
    initDialog();
}

void CAskIPDialog::initDialog()
{
    // The font comes first, because place hands it to every control.
    m_font = VivarUzuzedid::makeFont(11, false);
    setUpFixedDialog(*this, m_caption, kWidth, kHeight);
    const int l = 5;
    const int r = kWidth - 5;
    const int b = kHeight - 5;
    auto place = [this](QWidget* w, int left, int top, int right, int bottom, int id) {
        placeControl(w, left, top, right, bottom, id, m_font);
    };
    m_ok = new VivarUzuzedid::CSuperButton(QStringLiteral("OK"), this);
    // Positions are counted back from the lower right corner. With r = 345 and b = 145 the button
    // spans 228 to 284 across and 121 to 145 down, and Cancel starts 5 further right.
    place(m_ok, r - 117, b - 24, r - 61, b, kIdOk);
    m_cancel = new VivarUzuzedid::CSuperButton(QStringLiteral("Cancel"), this);
    place(m_cancel, r - 56, b - 24, r, b, kIdCancel);
    m_prompt = new QLabel(m_promptText, this);
    place(m_prompt, l, b - 99, r, b - 79, kIdPrompt);
    m_address = new VivarUzuzedid::CSuperAddressEdit(this);
    place(m_address, l, b - 74, r, b - 54, kIdAddress);
    putInitialAddress(*m_address, m_initialValue);
    // A drop-down list: its rectangle's height is the open list's.
    m_list = new VivarUzuzedid::CSuperComboBox(this);
    place(m_list, l, b - 49, r, b - 29, kIdDetected);
    m_list->setMaxVisibleItems(6);
    if (m_detect)
        fillDetected();
    else
        m_list->setEnabled(false);
    connect(m_ok, &QAbstractButton::clicked, this, &CAskIPDialog::onOk);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_list, &QComboBox::currentIndexChanged, this, &CAskIPDialog::onDetectedSelected);
}

// Entry 0 is a line of instruction and the addresses start at index 1, which onDetectedSelected
// relies on. Signals are blocked so that filling the list does not count as a choice.
void CAskIPDialog::fillDetected()
{
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    m_list->addItem(QString::fromLatin1(kChooseEntry));
    m_list->setCurrentIndex(0);
    for (const std::string& address : detectedAddresses())
        m_list->addItem(QString::fromStdString(address));
}

void CAskIPDialog::onDetectedSelected(int index)
{
    // 0 is the instruction line and -1 is Qt's index for no selection.
    if (index <= 0)
        return;
    putInitialAddress(*m_address, m_list->itemText(index));
    // Going back to the instruction line lets the same address be picked again, since the signal
    // comes only when the index changes. The blocker keeps this reset from calling the slot once
    // more.
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentIndex(0);
}

void CAskIPDialog::onOk()
{
    // A field left empty gives the initial value instead, so OK closes the dialog in every case.
    m_value = addressOrFallback(*m_address, m_initialValue);
    accept();
}

void CAskIPDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter ends here and does not reach QDialog, whose own handling could press a default button
    // as well. Other keys, such as Escape, keep their usual effect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace launcher
