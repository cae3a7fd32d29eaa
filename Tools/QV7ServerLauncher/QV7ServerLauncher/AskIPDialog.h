/*
 * Declares the dialog's interface: construct it, run it, and read getValue() once it has been
 * accepted. The accessors expose the controls to outside code, and onOk and onDetectedSelected can
 * be called directly as well as by signals.
 */
#pragma once
// A small modal dialog that asks for one IPv4 address, optionally offering
// the addresses of the machine's own network interfaces in a list.

#include <QDialog>
#include <QFont>
#include <QString>

class QLabel;

namespace VivarUzuzedid {
class CSuperAddressEdit;
class CSuperButton;
class CSuperComboBox;
} // namespace VivarUzuzedid

namespace launcher {

class CAskIPDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 150;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdPrompt = 65535;
    static constexpr int kIdAddress = 102;
    static constexpr int kIdDetected = 103;
    // Shown as entry 0 of the list and read as Latin-1, so the text must stay within that set.
    static constexpr const char* kChooseEntry = "Choose from detected IP addresses";

    CAskIPDialog(const QString& caption, const QString& prompt, const QString& initialValue, bool detect,
                 QWidget* parent = nullptr);

    // Empty until onOk has run, and so also after Cancel.
    QString getValue() const { return m_value; }
    void onOk();
    // The list's selection changed.
    void onDetectedSelected(int index);

    // The controls are children of the dialog, which deletes them. Callers must not delete them or
    // keep the pointers longer than the dialog.
    VivarUzuzedid::CSuperAddressEdit* address() const { return m_address; }
    VivarUzuzedid::CSuperComboBox* detectedList() const { return m_list; }
    VivarUzuzedid::CSuperButton* okButton() const { return m_ok; }
    QLabel* prompt() const { return m_prompt; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initDialog();
    void fillDetected();

    QString m_caption;
    QString m_promptText;
    // Serves twice: as the address shown at the start and as the result when a field is left
    // empty.
    QString m_initialValue;
    bool m_detect;
    QString m_value;
    QFont m_font;
    VivarUzuzedid::CSuperButton* m_ok = nullptr;
    VivarUzuzedid::CSuperButton* m_cancel = nullptr;
    QLabel* m_prompt = nullptr;
    VivarUzuzedid::CSuperAddressEdit* m_address = nullptr;
    VivarUzuzedid::CSuperComboBox* m_list = nullptr;
};

} // namespace launcher
