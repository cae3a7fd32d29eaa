/*
 * Shows a modal message box from a Windows-style flag word and returns a Windows-style answer.
 * Each message goes to standard error first; then an installed answerer replies, or a real Qt box
 * is built and run.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherMessageBox.h"

#include <QMessageBox>

#include <cstdio>

namespace launcher {

namespace {

MessageBoxAnswerer g_answerer = nullptr;
void* g_context = nullptr;

} // namespace

void setMessageBoxAnswerer(MessageBoxAnswerer answerer, void* context)
{
    g_answerer = answerer;
    g_context = context;
}

int launcherMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style)
{
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    // Asked before any widget is created, so an installed answerer means no window opens and
    // nothing waits for a person.
    if (g_answerer)
        return g_answerer(text, caption, style, g_context);

    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    // The high four bits of the low byte choose the icon and the low four the buttons. Style 0x24
    // gives 0x20, the question icon, and 0x4, Yes and No.
    switch (style & 0xF0) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (style & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Any result other than Ok, Yes or No counts as cancel.
    default:
        return IDCANCEL;
    }
}

} // namespace launcher
