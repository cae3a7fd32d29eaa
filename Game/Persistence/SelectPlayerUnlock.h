#pragma once
// A player's choice of an unlock, sent to the back-end ("selectunlock.aspx"):
// the result code is -1 while under way, 0 once accepted, the back-end's
// error code when refused, 1 when the request failed. Class
// "vosk.zum.SelectPlayerUnlock" (121082), interface 121081.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>

namespace game {

constexpr int kClassIdSelectPlayerUnlock = 121082;
constexpr int kIdSelectPlayerUnlock = 121081;
constexpr const char* kClassSelectPlayerUnlock = "vosk.zum.SelectPlayerUnlock";

class SelectPlayerUnlock : public WebQuery {
public:
    SelectPlayerUnlock() : WebQuery(kIdSelectPlayerUnlock) {}

    int getSuccessCount() const { return m_successes; }
    void resetSuccessCount() { m_successes = 0; }
    bool select(std::int32_t profileId, int unlockId, bool async);
    int getResult() const { return m_result; }

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string& error, bool lastAttempt) override;

private:
    int m_result = -1;
    int m_successes = 0;
};

} // namespace game
