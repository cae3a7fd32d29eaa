#pragma once
// A small modal dialog that asks for one text (or, in IP mode, one IPv4
// address) while the settings page is edited, and checks the text's
// characters and length before it takes it.

#include <QDialog>
#include <QFont>
#include <QString>

class QLabel;

namespace VivarUzuzedid {
class CSuperAddressEdit;
class CSuperButton;
class CSuperEdit;
} // namespace VivarUzuzedid

namespace launcher {

class CAskStringDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 120;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdPrompt = 65535;
    static constexpr int kIdEdit = 101;
    static constexpr int kIdAddress = 102;

    // maxLength -1: no limit.
    CAskStringDialog(const QString& caption, const QString& prompt, const QString& initialValue,
                     const QString& allowedCharacters, const QString& additionalIllegal, int maxLength, bool ipMode,
                     QWidget* parent = nullptr);

    QString getValue() const { return m_value; }

    // The OK handler: checks and, when the text passes, ends with OK.
    void onOk();

    VivarUzuzedid::CSuperEdit* edit() const { return m_edit; }
    VivarUzuzedid::CSuperAddressEdit* address() const { return m_address; }
    VivarUzuzedid::CSuperButton* okButton() const { return m_ok; }
    VivarUzuzedid::CSuperButton* cancelButton() const { return m_cancel; }
    QLabel* prompt() const { return m_prompt; }

protected:
    // Enter is OK, as in any dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initDialog();

    QString m_caption;
    QString m_promptText;
    QString m_initialValue;
    QString m_allowed;
    QString m_additionalIllegal;
    int m_maxLength;
    bool m_ipMode;
    QString m_value;
    QFont m_font;
    VivarUzuzedid::CSuperButton* m_ok = nullptr;
    VivarUzuzedid::CSuperButton* m_cancel = nullptr;
    QLabel* m_prompt = nullptr;
    VivarUzuzedid::CSuperEdit* m_edit = nullptr;
    VivarUzuzedid::CSuperAddressEdit* m_address = nullptr;
};

// Code points of a text, for the character checks.
std::u32string toCodePoints(const QString& text);
QString fromCodePoints(const std::u32string& text);

// The four fields' address "a.b.c.d" when every field is filled, else the
// fallback.
QString addressOrFallback(const VivarUzuzedid::CSuperAddressEdit& address, const QString& fallback);
// A dotted initial value put into an address field.
void putInitialAddress(VivarUzuzedid::CSuperAddressEdit& address, const QString& text);

} // namespace launcher
