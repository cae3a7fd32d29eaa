#pragma once
// The common part of the reports the server sends the back-end about a
// player: a report is taken only for a connected player whose profile has
// no report of its kind under way, the profile stays pending until the
// outcome is told (or the report goes), and the outcome is told once: the
// reply's success, or the failure of the last attempt.

#include "Game/Persistence/WebQuery.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace game {

class WebReport : public WebQuery {
protected:
    WebReport(int interfaceId, std::set<std::uint32_t>& pending) : WebQuery(interfaceId), m_pending(pending) {}
    ~WebReport() override;

    // The account token of the profile's player; false when the profile
    // has a report under way or no player.
    bool admit(std::uint32_t profileId, std::string& accountToken);
    // Makes the profile pending and sends the page with the parameters
    // (the server's account token and GUID follow them); false, and
    // nothing pending, when the request is not accepted.
    bool start(std::uint32_t profileId, const std::array<int, 3>& values, const std::string& page,
               const std::string& parameters, const std::string& accountToken);
    // The outcome: whether the back-end accepted, and the text it answered
    // (or the failure's text).
    virtual void answered(bool ok, std::uint32_t profileId, const std::string& text) = 0;

    void onReply(const std::string& body) final;
    void onFailure(const std::string& error, bool lastAttempt) final;

    std::array<int, 3> m_values{};

private:
    void finish();

    std::set<std::uint32_t>& m_pending;
    std::uint32_t m_profileId = 0;
};

} // namespace game
