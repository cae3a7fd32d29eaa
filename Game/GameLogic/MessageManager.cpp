/*
 * Registers voice messages and plays them as team radio or as sounds placed at a speaker.
 * Registration comes first: a message is added, then its variants, each taking one index shared by
 * the texts, the flags and the file lists of both teams. buildSoundBanks then turns the file lists
 * into banks in the same order, so a variant number also selects the sample. Playback picks a
 * variant by message and voice, checks it against the bank and returns its number, which getText
 * accepts. Positional playback shares two slots among all speakers.
 */
#include "Game/GameLogic/MessageManager.h"

#include "Core/SettingsRepository.h"
#include "IO/File/IFileSystem.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Sound/ISoundManager.h"
#include "Scene/Sound/SoundModule.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Bounds the filter repeats a variant can ask for.
constexpr int kMessageMaxFilterRepeats = 1000;

// Infinity and NaN both give 0, so a bad setting silences instead of playing at full volume.
float messageClampVolume(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// The team of the object or of the nearest controlled object above it.
int messageSpeakerTeam(world::IObject* object)
{
    // The walk starts with the object itself. A result of 0 means no control was found, and
    // playPositionalMessage rejects it.
    for (world::IObject* at = object; at; at = at->getParent()) {
        auto* controlled = static_cast<world::IPlayerControlObject*>(at->queryInterface(world::kIdPlayerControlObject));
        if (controlled)
            return controlled->getTeam();
    }
    return 0;
}

float messageDistance(world::IObject* object, const math::Vec3& listener)
{
    const math::Vec3 p = object->getAbsolutePosition();
    const float dx = p.x - listener.x;
    const float dy = p.y - listener.y;
    const float dz = p.z - listener.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The volume group of voice messages; a message plays only above the
// audible volume.
constexpr int kVoiceVolumeGroup = 3;
// The comparison is strict: a group volume of exactly 0.05 plays nothing.
constexpr float kAudibleGroupVolume = 0.05f;

sound::ISoundSystem* messageSoundSystem()
{
    sound::ISoundManager* manager = sound::getSoundManager();
    return manager ? manager->getSoundSystem() : nullptr;
}

// A bank: a sound data holding the files, one variant each.
sound::ISoundData* makeBank(const std::vector<std::string>& files, float volume, bool positional)
{
    sound::ISoundSystem* system = messageSoundSystem();
    sound::ISoundData* bank = system ? system->createSoundData() : nullptr;
    if (!bank)
        return nullptr;
    // The pointers borrow from files, which must stay unchanged until setFileNames returns. Empty
    // names are passed along too, so that each position still equals its variant number.
    std::vector<const char*> names;
    names.reserve(files.size());
    for (const std::string& file : files)
        names.push_back(file.c_str());
    bank->setFileNames(names.data(), static_cast<int>(names.size()));
    bank->setVolume(volume);
    if (positional) {
        bank->setIs3dSound(true);
        bank->setMinDistance(3.0f);
    }
    return bank;
}

// Guards selectSample: variant numbers come from registration, while the bank may be null or hold
// fewer files.
bool bankHasVariant(sound::ISoundData* bank, int v)
{
    int count = 0;
    if (!bank || v < 0)
        return false;
    bank->getFileNames(&count);
    return v < count;
}

bool messageValidIds(int messageId, int voice)
{
    return messageId >= 0 && messageId < MessageManager::kMaxMessages && voice >= 0 &&
           voice < MessageManager::kMaxVoices;
}

} // namespace

MessageManager::MessageManager(const std::string& team1Path, const std::string& team2Path,
                               const std::string& helpPath)
    : m_teamPaths{team1Path, team2Path}, m_helpPath(helpPath)
{
}

MessageManager::~MessageManager()
{
    releaseBanks();
}

// A language is accepted only if one known help file exists under its voice path; otherwise, or
// without a file manager, English is used.
std::string MessageManager::chooseLanguage()
{
    std::string language = "English";
    if (core::g_settingsRepository)
        language = core::g_settingsRepository->getString("GSLanguage", "English");
    const std::string probe = voicePath(language) + "Help_VO/HUD_HELP_DEMORECORDER_controlsQ.ogg";
    if (!io::g_fileManager || !io::g_fileManager->exists(probe))
        language = "English";
    return language;
}

std::string MessageManager::voicePath(const std::string& language)
{
    return "sound/vo/" + language + "/";
}

// The values are only stored here; makeBank applies them, so they must be set before
// buildSoundBanks to be heard.
void MessageManager::setVolumes(float voice, float radio)
{
    m_voiceVolume = messageClampVolume(voice);
    m_radioVolume = messageClampVolume(radio);
}

// The new message becomes the current one, to which addRadioVoice and addEmoteTrigger attach what
// follows. Ids stay below kMaxMessages because they index the variant table.
int MessageManager::addMessage(const std::string& name)
{
    const int count = static_cast<int>(m_messageIds.size());
    if (count >= kMaxMessages)
        return -1;
    // A name given again takes the present count as its id.
    m_messageIds[name] = count;
    m_lastMessage = count;
    return count;
}

// Adds one variant of the current message for a voice and returns its index, or -1 if it is
// refused. A voice name seen for the first time gets the next voice id.
int MessageManager::addRadioVoice(const std::string& voice, const std::string& radioFile, const std::string& text,
                                  const std::string& positionalFile, int flags)
{
    // 1.
    if (m_lastMessage < 0)
        return -1;
    auto found = m_voices.find(voice);
    if (found == m_voices.end()) {
        if (static_cast<int>(m_voices.size()) >= kMaxVoices)
            return -1;
        found = m_voices.emplace(voice, static_cast<int>(m_voices.size())).first;
    }
    // 2.
    const int v = static_cast<int>(m_texts.size());
    // Index 32767 is the last one accepted. The entry's negative range is needed as the mark for
    // no variants yet.
    if (v > 0x7FFF)
        return -1; // the table's 16-bit entries hold no more
    VariantEntry& entry = m_variants[variantIndex(m_lastMessage, found->second)];
    if (entry.first < 0) {
        entry.first = static_cast<std::int16_t>(v);
        entry.count = 0;
    } else {
        // An entry stores only a first index and a count, so its variants must be consecutive:
        // with first 4 and count 2, only index 6 can join. At low sound quality each message and
        // voice pair keeps just its first variant.
        sound::ISoundSystem* system = messageSoundSystem();
        const bool singleVariants = system && system->getQuality() == sound::SQLow;
        if (singleVariants || v != entry.first + entry.count)
            return -1;
    }
    // 3.
    const int positionalFlags = positionalFile.empty() ? 1 : flags;
    // Empty file names are stored as empty strings rather than skipped or prefixed, which keeps
    // every list in step with m_texts.
    for (int t = 0; t < 2; ++t) {
        m_radioFiles[t].push_back(radioFile.empty() ? std::string() : m_teamPaths[t] + radioFile);
        m_positionalFiles[t].emplace_back(positionalFile.empty() ? std::string() : m_teamPaths[t] + positionalFile,
                                          positionalFlags);
    }
    m_variantFlags.push_back(positionalFlags);
    // 4.
    m_texts.push_back(text);
    ++entry.count;
    return v;
}

void MessageManager::addEmoteTrigger(const std::string& name)
{
    if (m_lastMessage >= 0)
        m_emotes[m_lastMessage] = name;
}

// The returned index is also the sample number in the filter bank, so it can be passed to
// playTeamMessage as the filter. Unlike the other lists, these file names get no path prefix.
int MessageManager::addRadioFilter(const std::string& name, const std::string& file)
{
    const int index = static_cast<int>(m_filterFiles.size());
    m_filters[name] = index;
    m_filterFiles.push_back(file);
    return index;
}

int MessageManager::addHelpMessage(const std::string& name, const std::string& file)
{
    const int index = static_cast<int>(m_helpFiles.size());
    m_helpMessages[name] = index;
    m_helpFiles.push_back(file.empty() ? std::string() : m_helpPath + file);
    return index;
}

// Empty names are not errors: they leave -1 for message and voice and -2 for the filter. An
// unknown filter gives -1 instead, so the caller can tell the two apart, though playTeamMessage
// treats both as no filter. The result is false if any name given was unknown.
bool MessageManager::lookup(const std::string& message, const std::string& voice, const std::string& filter,
                            int& messageId, int& voiceId, int& filterId)
{
    bool known = true;
    messageId = -1;
    if (!message.empty()) {
        const auto it = m_messageIds.find(message);
        if (it != m_messageIds.end())
            messageId = it->second;
        else
            known = false;
    }
    voiceId = -1;
    if (!voice.empty()) {
        const auto it = m_voices.find(voice);
        if (it != m_voices.end())
            voiceId = it->second;
        else
            known = false;
    }
    filterId = -2;
    if (!filter.empty()) {
        const auto it = m_filters.find(filter);
        filterId = it != m_filters.end() ? it->second : -1;
        if (filterId < 0)
            known = false;
    }
    return known;
}

int MessageManager::pickVariant(int messageId, int voice)
{
    if (!messageValidIds(messageId, voice))
        return -1;
    const VariantEntry& e = m_variants[variantIndex(messageId, voice)];
    if (e.first < 0 || e.count <= 0)
        return -1;
    if (e.count == 1)
        return e.first;
    // The unsigned cast keeps the remainder from being negative. With first 4 and count 3 the
    // result is 4, 5 or 6.
    return e.first + static_cast<int>(static_cast<std::uint32_t>(m_random.next()) % static_cast<std::uint32_t>(e.count));
}

// The variant is returned even when no sound could be started, so its text can still be shown.
int MessageManager::playTeamMessage(int team, int messageId, int voice, int filter)
{
    if ((team != 1 && team != 2) || !messageValidIds(messageId, voice))
        return -1;
    const int v = pickVariant(messageId, voice);
    sound::ISoundData* bank = m_voiceBanks[team - 1];
    sound::ISound* played = v < 0 ? nullptr : playBank(bank, v, 1, nullptr);
    if (!played)
        return v;
    // Radio voices are not tracked, so the reference from playBank is given back at once; the
    // positional sounds are kept instead.
    played->release();
    if (filter < 0)
        return v;
    const float length = bank->getSampleLength(v);
    float start = 0.0f;
    float loop = 0.0f;
    if (!m_filterBank || length < 0.0f || !std::isfinite(length) ||
        !m_filterBank->getSampleLoop(filter, start, loop))
        return -1;
    int repeat = 1;
    // The filter has to last as long as the voice: its start plus enough loops. For length 5,
    // start 1 and loop 1.5, 4 / 1.5 truncates to 2, and one more gives 3. The limit is tested on
    // the float, before the cast, because converting a huge value to int is undefined.
    if (loop > 0.0f && std::isfinite(loop) && std::isfinite(start)) {
        const float whole = std::trunc((length - start) / loop);
        repeat = whole >= static_cast<float>(kMessageMaxFilterRepeats) ? kMessageMaxFilterRepeats
                                                                         : static_cast<int>(std::max(whole, 0.0f)) + 1;
    }
    if (sound::ISound* filtered = playBank(m_filterBank, filter, repeat, nullptr))
        filtered->release();
    return v;
}

// Returns a reference the caller must release, or null if nothing was started. The sample is
// selected before play, since the bank holds every variant.
sound::ISound* MessageManager::playBank(sound::ISoundData* bank, int v, int times, world::IObject* emitter)
{
    sound::ISoundManager* manager = sound::getSoundManager();
    if (!manager || !bankHasVariant(bank, v) || !(manager->getVolumeForGroup(kVoiceVolumeGroup) > kAudibleGroupVolume))
        return nullptr;
    bank->setLoopCount(times);
    sound::ISound* played = manager->createSound(bank, emitter);
    if (!played)
        return nullptr;
    played->selectSample(v);
    played->play();
    return played;
}

// Refusals come first, so a message that may not be heard never disturbs the slots. After that the
// speaker's own slot is freed, then silent ones, and only then may a farther speaker be displaced.
int MessageManager::playPositionalMessage(int team, int messageId, int voice, const math::Vec3& listener,
                                          world::IObject* speaker)
{
    if (!speaker || !messageValidIds(messageId, voice))
        return -1;
    const int speakerTeam = messageSpeakerTeam(speaker);
    if (speakerTeam != 1 && speakerTeam != 2)
        return -1;
    const int v = pickVariant(messageId, voice);
    if (v < 0 || !bankHasVariant(m_voiceBanks[speakerTeam - 1], v))
        return -1;
    const int flags = v < static_cast<int>(m_variantFlags.size()) ? m_variantFlags[static_cast<std::size_t>(v)] : 1;
    // Bit 1 lets the other team hear the variant, and bit 2 lifts the distance limit. The negated
    // comparison also rejects a distance that is NaN.
    if (!(flags & 1) && speakerTeam != team)
        return -1;
    const float speakerDistance = messageDistance(speaker, listener);
    if (!(flags & 2) && !(speakerDistance <= kHearingDistance))
        return -1;
    // The speaker's present voice stops.
    for (int s = 0; s < 2; ++s)
        if (m_slots[s].object.get() == speaker)
            stopSlot(s);
    // Slots whose banks fell silent are free.
    for (int s = 0; s < 2; ++s) {
        if (!m_slots[s].object.get())
            continue;
        // A slot has one sound for each team and may have served both, so it is free only when
        // neither is playing.
        const bool playing = (m_positionalSounds[0][s] && m_positionalSounds[0][s]->isPlaying()) ||
                             (m_positionalSounds[1][s] && m_positionalSounds[1][s]->isPlaying());
        if (!playing)
            m_slots[s].object = world::ObjectHandlePtr();
    }
    int slot = -1;
    for (int s = 0; s < 2 && slot < 0; ++s)
        if (!m_slots[s].object.get())
            slot = s;
    // With speakers at 10 and 30, a new one at 20 takes the slot of the one at 30. At equal
    // distance the present speaker keeps the slot.
    if (slot < 0) {
        float farthest = -1.0f;
        for (int s = 0; s < 2; ++s) {
            const float d = messageDistance(m_slots[s].object.get(), listener);
            if (d > farthest) {
                farthest = d;
                slot = s;
            }
        }
        if (!(farthest > speakerDistance))
            return -1;
    }
    // This must come before the new handle is stored, because stopSlot clears the slot's object.
    stopSlot(slot);
    m_slots[slot].object = world::ObjectHandlePtr(speaker->getHandle());
    // The old sound is released only once a new one exists; until then the stopped sound stays
    // referenced here.
    sound::ISound*& current = m_positionalSounds[speakerTeam - 1][slot];
    if (sound::ISound* played = playBank(m_positionalBanks[speakerTeam - 1][slot], v, 1, speaker)) {
        if (current)
            current->release();
        current = played;
    }
    return v;
}

// Stops the sounds but keeps their references, which are released on replacement or in
// releaseBanks.
void MessageManager::stopSlot(int slot)
{
    for (int t = 0; t < 2; ++t)
        if (m_positionalSounds[t][slot])
            m_positionalSounds[t][slot]->stop();
    m_slots[slot].object = world::ObjectHandlePtr();
}

std::string MessageManager::getEmoteTrigger(int messageId) const
{
    const auto it = m_emotes.find(messageId);
    return it != m_emotes.end() ? it->second : std::string();
}

std::string MessageManager::getMessageName(int messageId) const
{
    for (const auto& [name, id] : m_messageIds)
        if (id == messageId)
            return name;
    return std::string();
}

// Any index out of range gives an empty string, so the -1 of a refused message can be passed in
// directly.
std::string MessageManager::getText(int variant) const
{
    return variant >= 0 && variant < static_cast<int>(m_texts.size()) ? m_texts[static_cast<std::size_t>(variant)]
                                                                       : std::string();
}

// Call this after all registration, because the file lists are emptied at the end even if no sound
// system was present. Texts and flags remain, as playback still needs them.
void MessageManager::buildSoundBanks()
{
    releaseBanks();
    if (sound::ISoundSystem* system = messageSoundSystem()) {
        m_filterBank = makeBank(m_filterFiles, m_radioVolume, false);
        for (int t = 0; t < 2; ++t)
            m_voiceBanks[t] = makeBank(m_radioFiles[t], m_voiceVolume, false);
        // At low quality the positional banks stay null, and playBank then returns null for them.
        if (system->getQuality() != sound::SQLow) {
            for (int t = 0; t < 2; ++t) {
                std::vector<std::string> files;
                files.reserve(m_positionalFiles[t].size());
                for (const auto& entry : m_positionalFiles[t])
                    files.push_back(entry.first);
                // Each slot gets its own bank, so setting the loop count for one speaker does not
                // touch the bank of the other slot.
                for (int s = 0; s < 2; ++s)
                    m_positionalBanks[t][s] = makeBank(files, m_voiceVolume, true);
            }
        }
        m_helpBank = makeBank(m_helpFiles, m_voiceVolume, false);
    }
    for (int t = 0; t < 2; ++t) {
        // Swapping with an empty vector frees the memory, which clear would not have to do.
        std::vector<std::string>().swap(m_radioFiles[t]);
        std::vector<std::pair<std::string, int>>().swap(m_positionalFiles[t]);
    }
    std::vector<std::string>().swap(m_filterFiles);
    std::vector<std::string>().swap(m_helpFiles);
}

void MessageManager::releaseBanks()
{
    // Setting the pointer to null makes a repeated call harmless, as when the destructor runs
    // after buildSoundBanks has already released everything.
    auto drop = [](auto*& counted) {
        if (counted)
            counted->release();
        counted = nullptr;
    };
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) {
            // Sounds are stopped and released before the banks they were created from.
            if (m_positionalSounds[t][s])
                m_positionalSounds[t][s]->stop();
            drop(m_positionalSounds[t][s]);
            drop(m_positionalBanks[t][s]);
        }
    drop(m_filterBank);
    drop(m_helpBank);
    for (int t = 0; t < 2; ++t)
        drop(m_voiceBanks[t]);
}

} // namespace game
