#pragma once
// A player's progress over time from the back-end
// ("getplayerprogress.aspx"): one list of values per column, running by
// ascending date. Class "vosk.zum.PlayerProgress" (121084), interface
// 121083.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

constexpr int kClassIdPlayerProgress = 121084;
constexpr int kIdPlayerProgress = 121083;
constexpr const char* kClassPlayerProgress = "vosk.zum.PlayerProgress";

// "point" ... "sup" for 0 to 10, and "game" ... "month" for 0 to 3; null
// outside.
const char* progressModeName(int index);
const char* progressScaleName(int index);

class PlayerProgress : public WebQuery {
public:
    // Status: never requested.
    PlayerProgress() : WebQuery(kIdPlayerProgress) {}

    // Always asynchronous; false for a mode above 10 or a scale above 3 (or
    // below 0).
    bool request(std::int32_t profileId, int modeIndex, int scaleIndex);
    std::size_t getColumnCount() const { return m_columns.size(); }
    // False unless the last reply was read and has the column.
    bool getColumnTexts(const std::string& name, std::vector<std::string>& out) const;
    bool getColumnInts(const std::string& name, std::vector<int>& out) const;
    // A value that is no finite number reads as 0.
    bool getColumnFloats(const std::string& name, std::vector<double>& out) const;
    int getModeIndex() const { return m_mode; }
    int getScaleIndex() const { return m_scale; }
    // -2 never requested, -1 under way, 0 done, 1 failed.
    int getStatus() const { return m_status; }

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string& error, bool lastAttempt) override;

private:
    void buildColumns();
    const std::vector<std::string>* column(const std::string& name) const;

    std::int32_t m_profileId = 0;
    int m_mode = 0;
    int m_scale = 0;
    int m_status = -2;
    std::map<std::string, std::vector<std::string>> m_columns;
};

} // namespace game
