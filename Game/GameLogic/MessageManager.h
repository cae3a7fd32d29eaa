#pragma once
// The game logic's voice-message tables: messages by name (ids 0 to 255),
// up to eight voices, the recorded variants of each message and voice for
// both teams, radio filters, help messages and emote triggers, filled at
// level load by the messages.* commands of "Sound/VoiceMessages.con"; and
// the playing of team and positional messages through sound banks made by
// the sound manager. A message plays only while the voice volume group is
// above 0.05, so nothing plays on the dedicated server, whose inert manager
// answers 0 for every group.

#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace world {
class IObject;
}

namespace sound {
class ISound;
class ISoundData;
} // namespace sound

namespace game {

class MessageManager final : public IMessageManager {
public:
    static constexpr int kMaxMessages = 256;
    static constexpr int kMaxVoices = 8;
    static constexpr float kHearingDistance = 15.0f;

    // Each path ends in "/".
    MessageManager(const std::string& team1Path, const std::string& team2Path, const std::string& helpPath);
    ~MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // The language whose voices exist: the setting GSLanguage ("English"
    // when missing) when its help sample exists, else "English".
    static std::string chooseLanguage();
    // "sound/vo/<language>/".
    static std::string voicePath(const std::string& language);

    // IMessageManager.
    void setVolumes(float voice, float radio) override;
    int addMessage(const std::string& name) override;
    int addRadioVoice(const std::string& voice, const std::string& radioFile, const std::string& text,
                      const std::string& positionalFile, int flags) override;
    void addEmoteTrigger(const std::string& name) override;
    int addRadioFilter(const std::string& name, const std::string& file) override;
    int addHelpMessage(const std::string& name, const std::string& file) override;
    bool lookup(const std::string& message, const std::string& voice, const std::string& filter, int& messageId,
                int& voiceId, int& filterId) override;

    // A variant of the message for the voice (a random one of several), or
    // -1.
    int pickVariant(int messageId, int voice);
    // Plays a variant on the team's radio (team 1 or 2), then the filter
    // over its length; the variant, or -1.
    int playTeamMessage(int team, int messageId, int voice, int filter);
    // A variant spoken in the world by the object, when the variant's flags
    // let the listener hear it; the variant, or -1.
    int playPositionalMessage(int team, int messageId, int voice, const math::Vec3& listener,
                              world::IObject* speaker);
    std::string getEmoteTrigger(int messageId) const;
    std::string getMessageName(int messageId) const;
    std::string getText(int variant) const;
    // -2 without radio filters, else 0.
    int defaultFilter() const { return m_filters.empty() ? -2 : 0; }

    // Builds the banks from the file lists (which are then freed); none
    // without a sound manager.
    void buildSoundBanks();

    float getVoiceVolume() const { return m_voiceVolume; }
    float getRadioVolume() const { return m_radioVolume; }
    const std::string& getTeamPath(int team) const { return m_teamPaths[team == 2 ? 1 : 0]; }
    const std::string& getHelpPath() const { return m_helpPath; }
    const std::vector<std::string>& getTeamRadioFiles(int team) const { return m_radioFiles[team == 2 ? 1 : 0]; }
    const std::vector<std::pair<std::string, int>>& getTeamPositionalFiles(int team) const
    {
        return m_positionalFiles[team == 2 ? 1 : 0];
    }
    const std::vector<std::string>& getHelpFiles() const { return m_helpFiles; }
    int getMessageCount() const { return static_cast<int>(m_messageIds.size()); }
    int getVoiceCount() const { return static_cast<int>(m_voices.size()); }
    // Seeds the variant choice.
    void setRandomState(std::int32_t state) { m_random.setState(state); }

private:
    struct VariantEntry {
        std::int16_t first = -1;
        std::int16_t count = 0;
    };
    struct EmitterSlot {
        world::ObjectHandlePtr object;
    };

    static int variantIndex(int messageId, int voice) { return voice | (messageId * 8); }
    // The sound of variant v of the bank played times over (from the
    // emitter for a positional bank), or null when nothing plays. The caller
    // releases it.
    static sound::ISound* playBank(sound::ISoundData* bank, int v, int times, world::IObject* emitter);
    void stopSlot(int slot);
    void releaseBanks();

    std::string m_teamPaths[2];
    std::string m_helpPath;
    float m_voiceVolume = 1.0f;
    float m_radioVolume = 1.0f;
    std::map<std::string, int> m_messageIds;
    int m_lastMessage = -1;
    std::map<std::string, int> m_voices;
    std::map<std::string, int> m_filters;
    std::vector<std::string> m_filterFiles;
    std::map<std::string, int> m_helpMessages;
    std::vector<std::string> m_helpFiles;
    std::map<int, std::string> m_emotes;
    VariantEntry m_variants[kMaxMessages * kMaxVoices];
    std::vector<std::string> m_radioFiles[2];
    std::vector<std::pair<std::string, int>> m_positionalFiles[2];
    // The positional flags of each variant (kept when the file lists go).
    std::vector<int> m_variantFlags;
    std::vector<std::string> m_texts;
    // Banks (a sound data with the bank's file names, one variant per
    // file): null when not built. Each holds one reference.
    sound::ISoundData* m_filterBank = nullptr;
    sound::ISoundData* m_voiceBanks[2] = {};
    // Per team, per emitter slot, and the sound each of them last played.
    sound::ISoundData* m_positionalBanks[2][2] = {};
    sound::ISound* m_positionalSounds[2][2] = {};
    sound::ISoundData* m_helpBank = nullptr;
    EmitterSlot m_slots[2];
    math::RandomGenerator m_random{12345};
};

} // namespace game
