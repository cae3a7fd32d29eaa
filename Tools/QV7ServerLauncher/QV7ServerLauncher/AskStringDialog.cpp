/*
 * Asks for one string, either as free text or as an IPv4 address, and holds the helpers that
 * convert text and fill or read an address field. The mode given to the constructor decides which
 * input control initDialog creates, and onOk must branch the same way. Free text is accepted only
 * after checkAskString has passed it; an address skips that check and can fall back to the initial
 * value. The dialog closes with a result only through onOk, from the button or from Enter.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/DialogLayout.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringRules.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperAddressEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperButton.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperEdit.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace launcher {

// Yields one element per code point, while QString counts UTF-16 units. A character such as
// U+1F600 takes two units in a QString but one element here.
std::u32string toCodePoints(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::u32string(points.begin(), points.end());
}

QString fromCodePoints(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// All or nothing: with 192, 168, an empty field and 1, the whole fallback is returned as it
// stands, and the three filled fields are ignored.
QString addressOrFallback(const VivarUzuzedid::CSuperAddressEdit& address, const QString& fallback)
{
    for (int i = 0; i < 4; ++i) {
        if (address.field(i)->text().isEmpty())
            return fallback;
    }
    return address.text();
}

void putInitialAddress(VivarUzuzedid::CSuperAddressEdit& address, const QString& text)
{
    int parts[4];
    // parts has no values until readDottedAddress succeeds, so it is used only behind that test.
    // Empty or unreadable text leaves the control as it was.
    if (!text.isEmpty() && readDottedAddress(text.toStdString(), parts))
        address.setAddress(parts[0], parts[1], parts[2], parts[3]);
}

CAskStringDialog::CAskStringDialog(const QString& caption, const QString& prompt, const QString& initialValue,
                                   const QString& allowedCharacters, const QString& additionalIllegal,
                                   int maxLength, bool ipMode, QWidget* parent)
    : QDialog(parent), m_caption(caption), m_promptText(prompt), m_initialValue(initialValue),
      m_allowed(allowedCharacters), m_additionalIllegal(additionalIllegal), m_maxLength(maxLength),
      m_ipMode(ipMode)
{
    setModal(true);
    initDialog();
}

// Creates either m_address or m_edit, never both, at the same place above the buttons. The font
// must be set before the first call of place, which passes it on.
void CAskStringDialog::initDialog()
{
    m_font = VivarUzuzedid::makeFont(11, false);
    setUpFixedDialog(*this, m_caption, kWidth, kHeight);
    const int l = 5;
    const int r = kWidth - 5;
    const int b = kHeight - 5;
    auto place = [this](QWidget* w, int left, int top, int right, int bottom, int id) {
        placeControl(w, left, top, right, bottom, id, m_font);
    };
    m_ok = new VivarUzuzedid::CSuperButton(QStringLiteral("OK"), this);
    place(m_ok, r - 117, b - 24, r - 61, b, kIdOk);
    m_cancel = new VivarUzuzedid::CSuperButton(QStringLiteral("Cancel"), this);
    place(m_cancel, r - 56, b - 24, r, b, kIdCancel);
    m_prompt = new QLabel(m_promptText, this);
    place(m_prompt, l, b - 74, r, b - 54, kIdPrompt);
    if (m_ipMode) {
        m_address = new VivarUzuzedid::CSuperAddressEdit(this);
        place(m_address, l, b - 49, r, b - 29, kIdAddress);
        putInitialAddress(*m_address, m_initialValue);
    } else {
        m_edit = new VivarUzuzedid::CSuperEdit(this);
        place(m_edit, l, b - 49, r, b - 29, kIdEdit);
        if (!m_initialValue.isEmpty()) {
            m_edit->setText(m_initialValue);
            // With the initial text selected, the first typed character replaces it.
            m_edit->selectAll();
        }
        m_edit->setFocus();
    }
    connect(m_ok, &QAbstractButton::clicked, this, &CAskStringDialog::onOk);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CAskStringDialog::onOk()
{
    // The length and character limits are not consulted in this mode, and the dialog always
    // closes.
    if (m_ipMode) {
        m_value = addressOrFallback(*m_address, m_initialValue);
        accept();
        return;
    }
    const QString text = m_edit->text();
    const AskStringVerdict verdict = checkAskString(toCodePoints(text), m_maxLength, toCodePoints(m_allowed),
                                                    toCodePoints(m_additionalIllegal));
    // A refused text leaves the dialog open with the input untouched and m_value unchanged, so the
    // user can correct it after the message.
    if (!verdict.accepted) {
        launcherMessageBox(this, fromCodePoints(verdict.message), QStringLiteral("Error"), MB_OK | MB_ICONSTOP);
        m_edit->setFocus();
        return;
    }
    // Stores the text exactly as typed, the same string that was checked.
    m_value = text;
    accept();
}

} // namespace launcher

namespace launcher {

void CAskStringDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter takes the same path as the OK button, so it cannot bypass the check. Returning without
    // calling QDialog keeps one key press from being handled twice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace launcher
