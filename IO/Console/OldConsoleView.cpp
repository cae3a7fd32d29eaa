// The interactive side of the console: output lines, the input line, the
// command history, paging and Tab completion.

#include "IO/Console/OldConsole.h"

#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"

#include <algorithm>
#include <cstring>

namespace io {

// --- output -------------------------------------------------------------------------

void OldConsole::storeOutputLine(const std::string& line)
{
    // With a capacity of zero or less nothing is kept, and the line isn't counted as new either.
    if (m_outputCapacity <= 0)
        return;
    // Room is made before the push, so the buffer never grows past its capacity and the oldest
    // lines go first.
    while (static_cast<int>(m_outputLines.size()) >= m_outputCapacity)
        m_outputLines.pop_front();
    m_outputLines.push_back(line);
    // Counts lines stored since handleChar last handed them out. It can exceed the buffer size
    // when old lines were dropped, so handleChar caps it.
    ++m_newLineCount;
}

void OldConsole::print(const std::string& text)
{
    // Lines are cut after m_lineWidth + 1 characters; the rest goes on in a
    // line that starts with one blank.
    std::string line;
    bool continued = false;
    for (char c : text) {
        if (c == '\n') {
            // Empty lines are dropped: "a\n\nb" stores two lines. A line end right after a cut
            // likewise adds nothing and cancels the pending blank.
            if (!line.empty())
                storeOutputLine(line);
            line.clear();
            continued = false;
            continue;
        }
        if (continued) {
            line = " ";
            continued = false;
        }
        line += c;
        // The leading blank counts towards the length. With a width of 4, "abcdefghij" is stored
        // as "abcde", " fghi" and " j".
        if (static_cast<int>(line.size()) > m_lineWidth) {
            storeOutputLine(line);
            line.clear();
            continued = true;
        }
    }
    // Text without a final line end is stored as a line of its own; no partial line is carried
    // over to the next print.
    if (!line.empty())
        storeOutputLine(line);
}

// The upper bound also protects the input line: handleKey types up to m_lineWidth characters and
// then writes a zero, which must stay inside the kInputCapacity bytes of m_inputLine.
void OldConsole::setLineWidth(int width) { m_lineWidth = std::clamp(width, 1, kMaxLineWidth); }

void OldConsole::setOutputBufferSize(int lines)
{
    // A negative size counts as zero, which empties the buffer and makes storeOutputLine discard
    // what follows.
    m_outputCapacity = std::max(lines, 0);
    while (static_cast<int>(m_outputLines.size()) > m_outputCapacity)
        m_outputLines.pop_front();
}

void OldConsole::setHistorySize(int entries)
{
    m_historyCapacity = std::max(entries, 0);
    while (static_cast<int>(m_history.size()) > m_historyCapacity)
        m_history.pop_front();
}

void OldConsole::getVisibleLines(int count, std::vector<std::string>& lines)
{
    lines.clear();
    if (count < 1)
        return;
    const int total = static_cast<int>(m_outputLines.size());
    // One row is set aside for the input line, and a second one for the row of plus signs while
    // the view is paged back.
    int rows = count - 1;
    if (m_page != 0)
        --rows;
    int begin = 0;
    int end = total;
    if (total >= count - 1) {
        // The shown part ends m_page pages before the newest line and never
        // starts before the oldest.
        end = total - m_page * m_pageSize;
        begin = end - rows;
        if (begin < 0) {
            begin = 0;
            end = std::min(total, rows);
        }
    } else if (end - begin > rows) {
        begin = end - rows;
    }
    for (int i = std::max(begin, 0); i < end; ++i)
        lines.push_back(m_outputLines[static_cast<std::size_t>(i)]);
    if (m_page != 0)
        lines.push_back(std::string(60, '+'));
    lines.push_back(m_prompt + getInputLine());
}

// --- input ---------------------------------------------------------------------------

void OldConsole::setInputLine(const std::string& text)
{
    // Longer text is cut to 131 characters, which leaves room for the closing zero.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kInputCapacity - 1));
    std::memcpy(m_inputLine, text.data(), n);
    m_inputLine[n] = 0;
    m_inputLength = static_cast<int>(n);
}

void OldConsole::addToHistory(const std::string& line)
{
    // Only a repeat of the newest entry is skipped; the same line further back stays and is added
    // again.
    if (line.empty() || (!m_history.empty() && m_history.back() == line) || m_historyCapacity <= 0)
        return;
    while (static_cast<int>(m_history.size()) >= m_historyCapacity)
        m_history.pop_front();
    m_history.push_back(line);
}

bool OldConsole::setFunctionKeyCommand(int number, const std::string& text)
{
    if (number < 1 || number > kFunctionKeys)
        return false;
    m_functionKeyCommands[number - 1] = text;
    return true;
}

std::string OldConsole::getFunctionKeyCommand(int number) const
{
    if (number < 1 || number > kFunctionKeys)
        return {};
    return m_functionKeyCommands[number - 1];
}

// Applies one key to the input line, the history position or the page. The result is true only for
// the two paging keys.
bool OldConsole::handleKey(int key)
{
    switch (key) {
    case CKNone:
        break;
    case CKPageUp:
    case CKPageDown: {
        // Only full pages count: 20 lines give 2 pages, so m_page runs from 0 to 1. With no full
        // page the clamp must be skipped, as its upper bound would be below its lower one.
        const int pages = static_cast<int>(m_outputLines.size()) / m_pageSize;
        if (pages != 0)
            m_page = std::clamp(m_page + (key == CKPageUp ? 1 : -1), 0, pages - 1);
        break;
    }
    case CKBackspace:
        if (m_inputLength > 0)
            m_inputLine[--m_inputLength] = 0;
        break;
    case CKTab: {
        ConsoleAccessScope scope(1, this);
        autoCompletion();
        break;
    }
    case CKEnter: {
        std::string text = getInputLine();
        text += '\n';
        // A typed line runs under its own mask. The old mask is put back afterwards, so a change
        // the line makes through setAccessMask doesn't outlast it.
        const int saved = m_accessMask;
        m_accessMask = m_typedLineMask;
        std::string output;
        execute(text, output, true, true, true, false, false);
        setInputLine(std::string());
        m_accessMask = saved;
        break;
    }
    case CKHistoryDown:
    case CKHistoryUp:
        if (!m_history.empty()) {
            const int size = static_cast<int>(m_history.size());
            // The index rests at 0, so the first step up wraps to the newest entry. With 3
            // entries, repeated steps up give 2, 1, 0 and then 2 again.
            m_historyIndex += key == CKHistoryDown ? 1 : -1;
            if (m_historyIndex < 0)
                m_historyIndex = size - 1;
            if (m_historyIndex >= size)
                m_historyIndex = 0;
            const std::string& entry = m_history[static_cast<std::size_t>(m_historyIndex)];
            setInputLine(entry.substr(0, static_cast<std::size_t>(m_lineWidth)));
        }
        break;
    case CKDeleteLine:
        setInputLine(std::string());
        break;
    default:
        // Any other key code is stored as a character. Once the line has reached m_lineWidth,
        // further ones are ignored.
        if (m_inputLength < m_lineWidth) {
            m_inputLine[m_inputLength++] = static_cast<char>(key);
            m_inputLine[m_inputLength] = 0;
        }
        break;
    }
    // Any key but the history keys restarts browsing at the newest entry, and any key but the
    // paging keys returns the view to the newest output.
    if (key != CKHistoryDown && key != CKHistoryUp)
        m_historyIndex = 0;
    if (key != CKPageUp && key != CKPageDown)
        m_page = 0;
    return key == CKPageUp || key == CKPageDown;
}

void OldConsole::handleChar(int character, std::string& inputText, std::vector<std::string>& lines)
{
    // Reduces a sign-extended character to its byte: -32 becomes 0xE0, which the prefix test below
    // relies on.
    int c = character & 0xFF;
    if (m_extendedKeyPending) {
        m_extendedKeyPending = false;
        if (c == 'H')
            c = CKHistoryUp;
        else if (c == 'P')
            c = CKHistoryDown;
    } else if (c == 0xE0) {
        // The arrow keys arrive as two codes, so the prefix is only remembered. inputText and
        // lines stay untouched, and new output waits for the next call.
        m_extendedKeyPending = true;
        return;
    }
    handleKey(c);
    inputText = getInputLine();
    const int total = static_cast<int>(m_outputLines.size());
    // If more lines were printed than the buffer holds, only those still stored can be handed out.
    // They are appended; lines isn't cleared first.
    const int fresh = std::min(m_newLineCount, total);
    for (int i = total - fresh; i < total; ++i)
        lines.push_back(m_outputLines[static_cast<std::size_t>(i)]);
    m_newLineCount = 0;
}

void OldConsole::handleInput(const GameInputFrame& frame)
{
    ConsoleAccessScope scope(1, this);
    static const int kActions[][2] = {
        {GIUp, CKHistoryUp}, {GIDown, CKHistoryDown}, {GIPageUp, CKPageUp}, {GIPageDown, CKPageDown}};
    for (const auto& action : kActions) {
        const int slot = action[0];
        // A slot counts only if its valid bit is set and its value is above one half. The first
        // match in table order wins, so one frame causes at most one key.
        if ((frame.validMask & (std::uint64_t{1} << slot)) && frame.values[slot] > 0.5f) {
            handleKey(action[1]);
            return;
        }
    }
}

// --- completion ------------------------------------------------------------------------

namespace {

// The command with its argument and result types, as Tab lists it.
std::string signatureOf(const IConsoleMethod& method, const ConsoleObjects& objects)
{
    std::string out = method.getObjectName();
    out += '.';
    out += method.getName();
    const int minimum = method.getMinArguments();
    const int maximum = method.getMaxArguments();
    for (int i = 0; i < maximum; ++i) {
        // Optional arguments share one pair of brackets: a minimum of 1 and a maximum of 3 give "
        // A [B C]".
        out += (i == minimum && minimum != maximum) ? " [" : " ";
        out += objects.resolveTypeAlias(method.getArgumentType(i));
    }
    if (minimum != maximum)
        out += ']';
    out += " -> ";
    out += objects.resolveTypeAlias(method.getReturnType());
    if (method.hasRange()) {
        std::pair<std::string, std::string> range;
        method.getRange(range);
        out += " (" + range.first + ", " + range.second + ")";
    }
    return out;
}

} // namespace

void OldConsole::autoCompletion()
{
    ConsoleObjects* objects = m_objects ? m_objects : g_consoleObjects;
    const std::string input = getInputLine();
    // A Tab counts as repeated when the input is as long as the last completion left it; only the
    // length is compared. Both lengths start at 0, so a first Tab on an empty line already counts
    // as press 1 and lists the objects.
    if (m_inputLength == m_completionLength)
        ++m_completionPresses;
    else
        m_completionPresses = 0;

    const std::size_t wordEnd = input.find_first_of(" \t");
    const std::string word = input.substr(0, wordEnd);
    const bool secondWord = wordEnd != std::string::npos && input.find_first_not_of(" \t", wordEnd) != std::string::npos;
    const std::size_t dot = word.find('.');
    m_completingObjects = dot == std::string::npos;

    // Printed before the search so that the input appears above its candidates. Objects are listed
    // on press 1, commands with their signatures on press 2.
    if (m_completionPresses == 1 || (m_completionPresses == 2 && !m_completingObjects))
        print(m_prompt + input);
    // Arguments aren't completed. The length is still recorded so that the next Tab is counted
    // correctly.
    if (secondWord || !objects) {
        m_completionLength = m_inputLength;
        return;
    }

    std::vector<std::string> candidates;
    const std::string_view objectName = std::string_view(word).substr(0, dot);
    for (IConsoleMethod* method : objects->getMethodList()) {
        if (!method->isActive())
            continue;
        // Commands with bit 2 in their mask are offered only while the console's own mask has that
        // bit.
        if ((method->getAccessMask() & 2) && !(m_accessMask & 2))
            continue;
        if (m_completingObjects) {
            std::string candidate = method->getObjectName();
            if (!startsWithNoCase(candidate, word))
                continue;
            candidate += '.';
            // An object appears once for each of its commands in the method list, so its name must
            // be kept from being offered repeatedly.
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [&](const std::string& c) { return equalsNoCase(c, candidate); });
            if (seen)
                continue;
            if (m_completionPresses == 1)
                print(candidate);
            candidates.push_back(std::move(candidate));
        } else {
            if (!equalsNoCase(objectName, method->getObjectName()))
                continue;
            std::string candidate = method->getObjectName();
            candidate += '.';
            candidate += method->getName();
            // The blank ends the name, so a sole match is ready for its arguments.
            candidate += ' ';
            if (!startsWithNoCase(candidate, word))
                continue;
            if (m_completionPresses == 2)
                print(signatureOf(*method, *objects));
            candidates.push_back(std::move(candidate));
        }
    }

    if (!candidates.empty()) {
        // The longest beginning all candidates share, spelt as the first one.
        std::size_t common = candidates[0].size();
        // Shortens the common part candidate by candidate, ignoring case: "A.getName " and
        // "A.getNumber " leave "A.getN".
        for (std::size_t k = 1; k < candidates.size(); ++k) {
            const std::string& c = candidates[k];
            std::size_t n = 0;
            while (n < common && n < c.size() && foldConsoleChar(c[n]) == foldConsoleChar(candidates[0][n]))
                ++n;
            common = n;
        }
        common = std::max(common, word.size());
        std::string completed = candidates[0].substr(0, common);
        if (completed.size() < word.size())
            completed = word;
        // Replaces the whole input, so the typed letters take on the spelling of the first
        // candidate. With no candidates the input stays as it was.
        setInputLine(completed.substr(0, static_cast<std::size_t>(m_lineWidth)));
    }
    // Must follow setInputLine: it is the completed length that the next Tab compares with.
    m_completionLength = m_inputLength;
}

} // namespace io
