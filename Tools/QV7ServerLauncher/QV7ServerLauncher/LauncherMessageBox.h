#pragma once
// The launcher's message boxes: real modal boxes with the caption, text,
// icon and buttons the caller names, each text also written to standard
// error. Tests install an answerer in place of the person.

#include <QString>

class QWidget;

namespace launcher {

enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxAnswerer = int (*)(const QString& text, const QString& caption, unsigned style, void* context);
// Null: the real box.
void setMessageBoxAnswerer(MessageBoxAnswerer answerer, void* context);

int launcherMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style);

} // namespace launcher
