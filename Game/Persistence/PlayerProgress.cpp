/*
 * Requests a player's progress over time and turns the reply's rows into named columns of text. A
 * status guards the columns: -1 while an answer is awaited, 0 once they are built, 1 after a
 * failure. The getters go through one lookup that yields nothing unless the status is 0, then copy
 * the texts or convert them to numbers.
 */
#include "Game/Persistence/PlayerProgress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace game {

namespace {

const char* const kProgressModes[] = {"point", "score", "ttp", "kills", "spm", "role",
                                      "flag",  "waccu", "wl",  "twsc",  "sup"};
const char* const kProgressScales[] = {"game", "day", "week", "month"};

// The numeric prefix of the text (blanks and a leading "+" skipped) in the
// "C" locale's characters; 0 when there is none or it is not finite.
double progressNumber(const std::string& text)
{
    const char* at = text.c_str();
    const char* end = at + text.size();
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r'))
        ++at;
    // The standard conversion rejects a leading plus sign, so it is stepped over here.
    if (at < end && *at == '+')
        ++at;
    double value = 0.0;
    const auto result = std::from_chars(at, end, value);
    // Out-of-range numbers give an error and texts such as "inf" parse as non-finite; both become
    // 0. Trailing text is ignored, so "12.5x" gives 12.5.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

} // namespace

const char* progressModeName(int index)
{
    return index >= 0 && index <= 10 ? kProgressModes[index] : nullptr;
}

const char* progressScaleName(int index)
{
    return index >= 0 && index <= 3 ? kProgressScales[index] : nullptr;
}

bool PlayerProgress::request(std::int32_t profileId, int modeIndex, int scaleIndex)
{
    // Both indexes are checked before any state changes, so a bad one leaves the previous columns
    // and status intact.
    const char* mode = progressModeName(modeIndex);
    const char* scale = progressScaleName(scaleIndex);
    if (!mode || !scale)
        return false;
    m_columns.clear();
    m_profileId = profileId;
    m_mode = modeIndex;
    m_scale = scaleIndex;
    m_status = -1;
    begin();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "getplayerprogress.aspx?" +
                            authParameter(profileId, false) + "&mode=" + mode + "&scale=" + scale +
                            accountParameter(static_cast<std::uint32_t>(profileId), false);
    if (sendGet(url, true))
        return true;
    // A request that is not accepted gets no reply, so the status must leave -1 here.
    m_status = 1;
    return false;
}

// The first row's names decide which columns exist, and every column gets one value per row.
// Without a first row none are built, yet the status still becomes 0 and lookups simply find no
// name.
void PlayerProgress::buildColumns()
{
    const WebResponseRow* names = m_table.row(0);
    if (!names)
        return;
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (const WebResponsePair& pair : *names) {
        std::vector<std::string> values;
        values.reserve(m_table.rowCount());
        for (std::size_t row = 0; row < m_table.rowCount(); ++row)
            values.push_back(m_table.value(row, pair.first));
        lists.emplace_back(pair.first, std::move(values));
    }
    for (const auto& [name, values] : lists) {
        if (name != "date" || values.size() < 2)
            continue;
        // Only the first and last dates are compared, so the rows are taken to be in date order
        // already. Dates 30, 20, 10 give 10 < 30, and every column is reversed together so that
        // one index still means the same row in all of them.
        if (std::atoi(values.back().c_str()) < std::atoi(values.front().c_str()))
            for (auto& entry : lists)
                std::reverse(entry.second.begin(), entry.second.end());
        break;
    }
    for (auto& [name, values] : lists)
        m_columns.emplace(name, std::move(values));
}

// The returned pointer refers to stored data, which the next accepted set of indexes clears, so
// the getters copy from it at once.
const std::vector<std::string>* PlayerProgress::column(const std::string& name) const
{
    if (m_status != 0)
        return nullptr;
    const auto found = m_columns.find(name);
    return found == m_columns.end() ? nullptr : &found->second;
}

bool PlayerProgress::getColumnTexts(const std::string& name, std::vector<std::string>& out) const
{
    const std::vector<std::string>* values = column(name);
    if (!values)
        return false;
    out = *values;
    return true;
}

// On false the output is left untouched; on success it is replaced, and a text without a leading
// number becomes 0.
bool PlayerProgress::getColumnInts(const std::string& name, std::vector<int>& out) const
{
    const std::vector<std::string>* values = column(name);
    if (!values)
        return false;
    out.clear();
    for (const std::string& value : *values)
        out.push_back(std::atoi(value.c_str()));
    return true;
}

bool PlayerProgress::getColumnFloats(const std::string& name, std::vector<double>& out) const
{
    const std::vector<std::string>* values = column(name);
    if (!values)
        return false;
    out.clear();
    for (const std::string& value : *values)
        out.push_back(progressNumber(value));
    return true;
}

void PlayerProgress::onReply(const std::string& body)
{
    if (!parseWebResponse(m_table, body, 6)) {
        m_status = 1;
        return;
    }
    buildColumns();
    // Set only after the columns are built, since this value opens them to the getters.
    m_status = 0;
}

void PlayerProgress::onFailure(const std::string&, bool lastAttempt)
{
    // An earlier failed attempt leaves the status at -1, still awaiting an answer.
    if (lastAttempt)
        m_status = 1;
}

} // namespace game
