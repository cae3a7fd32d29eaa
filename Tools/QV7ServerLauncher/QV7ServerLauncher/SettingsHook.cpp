/*
 * Adapts single rows of the settings tree, picked by console command name and phase. settingsHook
 * is a chain of name tests; a branch acts on the phases it cares about and answers false for the
 * rest. What true means depends on the phase: on create the row is left out, on claim the kind was
 * chosen here, on write the tree's own write is dropped. Extra commands reach the console through
 * runLine, and dialogs open through runDialog, whose runner is one setting for the whole process.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsHook.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskIPDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringDialog.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleObjectTree.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleQuery.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MedalScripts.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeItem.h"

#include <QLineEdit>

using VivarUzuzedid::ISuperTreeItem;

namespace launcher {

namespace {

// Null means a dialog runs its own exec. The context is handed back to the runner untouched and is
// not owned here.
DialogRunner g_dialogRunner = nullptr;
void* g_dialogContext = nullptr;

constexpr int kCheckKind = 5;
constexpr int kComboKind = 4;
constexpr int kButtonKind = 2;
constexpr int kAutoRecordOn = 23;
constexpr int kNoBitmap = 35;

// The welcome message's and the addresses' dialog texts.
const QString kAllowed = QStringLiteral("\\: -!*.,/");
const QString kAdditionalIllegal = QStringLiteral("\"");

// Case is ignored because spellings differ: the hook tests "sv.NumPlayersNeededToStart" but sends
// "sv.numPlayersNeededToStart".
bool is(const std::string& name, const char* other)
{
    return core::equalsNoCase(name, other);
}

// Does nothing for a null item or a row outside a CConsoleObjectTree, since each failed cast
// yields null.
void refreshOf(ISuperTreeItem* item)
{
    auto* row = dynamic_cast<VivarUzuzedid::SuperTreeItem*>(item);
    if (auto* tree = row ? dynamic_cast<CConsoleObjectTree*>(row->tree()) : nullptr)
        tree->refreshAllValues();
}

// Callers pass the bare command; the line end is added here.
void runLine(const std::string& line)
{
    runConsoleText(line + "\n");
}

// "<name> 1" when the text reads as 1, else "<name> 0"; then a refresh.
bool writeSwitch(const char* name, const std::string& text, ISuperTreeItem* item)
{
    // Any number other than 1 counts as off, so "2" sends "<name> 0".
    runLine(std::string(name) + (readLeadingInt(text) == 1 ? " 1" : " 0"));
    refreshOf(item);
    return false;
}

// The result follows the write phase: true on cancel, with text untouched, so nothing is written;
// false on accept, with text replaced by the dialog's value for the tree to write.
bool askIP(const char* caption, bool detect, std::string& text)
{
    CAskIPDialog dialog(QString::fromLatin1(caption), QStringLiteral("Enter IP:"), QString::fromStdString(text),
                        detect);
    if (runDialog(dialog) != QDialog::Accepted)
        return true;
    text = dialog.getValue().toStdString();
    return false;
}

// Same result convention as askIP: true means cancelled and text is unchanged.
bool askString(const char* caption, const char* prompt, std::string& text)
{
    CAskStringDialog dialog(QString::fromLatin1(caption), QString::fromLatin1(prompt),
                            QString::fromStdString(text), kAllowed, kAdditionalIllegal, -1, false);
    if (runDialog(dialog) != QDialog::Accepted)
        return true;
    text = dialog.getValue().toStdString();
    return false;
}

// Null when there is no item, no open editor, or an editor of another type, so callers must test
// the result.
QLineEdit* editOf(ISuperTreeItem* item)
{
    return item ? qobject_cast<QLineEdit*>(item->getEditorWindow()) : nullptr;
}

// Turns the row into an action button. The flag is added to those already set, and the constant
// true lets a claim branch return this call directly.
bool claimButton(int& kind, unsigned& flags)
{
    kind = kButtonKind;
    flags |= TreeFlagAction;
    return true;
}

// Shown only with the medal scripts.
bool hideWithoutMedals()
{
    return !medalScriptsPresent();
}

} // namespace

int runDialog(QDialog& dialog)
{
    return g_dialogRunner ? g_dialogRunner(dialog, g_dialogContext) : dialog.exec();
}

void setDialogRunner(DialogRunner runner, void* context)
{
    g_dialogRunner = runner;
    g_dialogContext = context;
}

// kind and flags matter to the claim phase; text is read on show and may be replaced on write.
// item may be null, so the branches that use it test it first.
bool settingsHook(int phase, const std::string& name, int& kind, unsigned& flags, std::string& text,
                  ISuperTreeItem* item)
{
    // This row is never shown: its value follows sv.spawnTime, whose write branch below sends it.
    if (is(name, "sv.manDownTime"))
        return phase == PHASE_CREATE;
    if (is(name, "sv.autoRecord")) {
        if (phase == PHASE_CLAIM) {
            kind = kCheckKind;
            return true;
        }
        // The icon follows the value at each show; false leaves the normal display of the value to
        // the tree.
        if (phase == PHASE_SHOW && item)
            item->setBitmap(readLeadingInt(text) == 1 ? kAutoRecordOn : kNoBitmap);
        return false;
    }
    if (is(name, "sv.ranked")) {
        if (phase == PHASE_CREATE) {
            if (medalScriptsPresent())
                return false;
            // The row is about to be hidden, so ranked mode is switched off first; otherwise it
            // could stay on with no row to change it.
            runLine("sv.ranked 0");
            return true;
        }
        if (phase == PHASE_WRITE)
            return writeSwitch("sv.ranked", text, item);
        return false;
    }
    if (is(name, "sv.useglobalrank")) {
        if (phase == PHASE_CREATE)
            return medalScriptsPresent();
        if (phase == PHASE_WRITE)
            return writeSwitch("sv.useglobalrank", text, item);
        return false;
    }
    // bandwidthChoke is not registered in the launcher: its row never comes.
    if (is(name, "sv.bandwidthChoke"))
        return false;
    if (is(name, "sv.VoipServerRemoteIP") || is(name, "sv.serverIP") || is(name, "sv.interfaceIP")) {
        if (phase == PHASE_CLAIM)
            return claimButton(kind, flags);
        // The dialog opens on write, not on claim: the claim only makes the row a button.
        if (phase != PHASE_WRITE)
            return false;
        if (is(name, "sv.VoipServerRemoteIP"))
            return askIP("VoipServerRemoteIP", false, text);
        // Detection is requested for the server's own two addresses, but not for the remote voice
        // server above.
        return askIP(is(name, "sv.serverIP") ? "ServerIP" : "InterfaceIP", true, text);
    }
    if (is(name, "sv.ServerName")) {
        if (phase == PHASE_SHOW) {
            // The limit sits on the edit widget, so it needs an open line editor and does not
            // shorten a name set by other means.
            if (QLineEdit* edit = editOf(item))
                edit->setMaxLength(kMaxServerNameLength);
        }
        return false;
    }
    struct Asked {
        const char* name;
        const char* caption;
        const char* prompt;
    };
    // Settings that differ only in their dialog texts. A further one needs just a row here, as the
    // loop below handles claim and write alike for all of them.
    static const Asked asked[] = {
        {"sv.WelcomeMessage", "Welcome Message", "Enter welcome message:"},
        {"sv.DemoDownloadURL", "Demo Download URL", "Enter URL:"},
        {"sv.SponsorLogoURL", "Sponsor Logo URL", "Enter URL:"},
        {"sv.CommunityLogoURL", "Community Logo URL", "Enter URL:"},
    };
    for (const Asked& a : asked) {
        if (!is(name, a.name))
            continue;
        if (phase == PHASE_CLAIM)
            return claimButton(kind, flags);
        if (phase == PHASE_WRITE)
            return askString(a.caption, a.prompt, text);
        // A matched name ends the search in every phase, so the tests below the loop see only
        // names outside the table.
        return false;
    }
    if (is(name, "sv.internet")) {
        if (phase == PHASE_WRITE)
            return writeSwitch("sv.internet", text, item);
        return false;
    }
    if (is(name, "sv.maxPlayers")) {
        if (phase != PHASE_WRITE)
            return false;
        runLine("sv.maxPlayers " + text);
        // The typed value is sent first, then the value the settings hold afterwards is read back
        // and sent again, so the console ends on the number the settings accepted. Without
        // settings only the typed value goes out.
        if (game::g_serverSettings)
            runLine("sv.maxPlayers " + std::to_string(game::g_serverSettings->getMaxPlayers()));
        refreshOf(item);
        // The commands above have already done the write, so the tree must not send the raw text
        // again.
        return true;
    }
    if (is(name, "sv.NumPlayersNeededToStart")) {
        if (phase != PHASE_WRITE)
            return false;
        runLine("sv.numPlayersNeededToStart " + text);
        if (game::g_serverSettings)
            runLine("sv.numPlayersNeededToStart " +
                    std::to_string(game::g_serverSettings->getNumPlayersNeededToStart()));
        return true;
    }
    if (is(name, "sv.spawnTime")) {
        // Keeps the hidden sv.manDownTime equal to the spawn time. The false result lets the tree
        // write sv.spawnTime itself as usual.
        if (phase == PHASE_WRITE)
            runLine("sv.manDownTime " + std::to_string(readLeadingInt(text)));
        return false;
    }
    if (is(name, "sv.exe")) {
        if (phase == PHASE_CLAIM) {
            kind = kComboKind;
            return true;
        }
        if (phase == PHASE_CONFIGURE && item) {
            // The claim phase made this row a combo; its entries are added here, once the item
            // exists.
            for (const std::string& choice : serverProgramChoices())
                item->addChoice(QString::fromStdString(choice));
            return true;
        }
        return false;
    }
    if (is(name, "sv.type")) {
        if (phase == PHASE_CREATE)
            return hideWithoutMedals();
        if (phase == PHASE_CLAIM) {
            kind = kComboKind;
            return true;
        }
        if (phase == PHASE_CONFIGURE && item) {
            // The empty entry lets the combo show a setting that has no value, beside "0" and "1".
            item->addChoice(QString());
            item->addChoice(QStringLiteral("0"));
            item->addChoice(QStringLiteral("1"));
            return true;
        }
        // The combo's set-value keeps its selection; the equal entry is
        // selected instead (none for a text outside the list).
        if (phase == PHASE_SHOW && item) {
            item->selectChoice(QString::fromStdString(text));
            return true;
        }
        return false;
    }
    if (is(name, "sv.provider") || is(name, "sv.region") || is(name, "sv.maxRank"))
        return phase == PHASE_CREATE && hideWithoutMedals();
    if (is(name, "sv.minUnlockLevel") || is(name, "sv.maxUnlockLevel")) {
        // Sends the leading number only, under the spelling given here, and still leaves the
        // ordinary write to the tree.
        if (phase == PHASE_WRITE)
            runLine((is(name, "sv.minUnlockLevel") ? "sv.minUnlockLevel " : "sv.maxUnlockLevel ") +
                    std::to_string(readLeadingInt(text)));
        return false;
    }
    // The passwords: the console shows "***" for a set one; the edit is
    // masked, and the shown "***" left as it was is not sent back.
    if (is(name, "sv.password") || is(name, "sv.voipSharedPassword")) {
        if (phase == PHASE_SHOW) {
            if (QLineEdit* edit = editOf(item))
                edit->setEchoMode(QLineEdit::Password);
            return false;
        }
        // Masking any non-empty word gives the text shown for a set password. An equal text means
        // the user changed nothing, and writing it would replace the real password with the mask.
        if (phase == PHASE_WRITE)
            return text == game::ServerSettings::masked("x");
        return false;
    }
    // Settings not named above keep the tree's default behaviour in every phase.
    return false;
}

} // namespace launcher
