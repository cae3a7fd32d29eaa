// The voice-message tables: adding messages, voices and variants, lookups,
// variant choice, team and positional playing over a stand-in sound manager,
// the bank building and the language probe.

#include "Core/SettingsRepository.h"
#include "Game/GameLogic/MessageManager.h"
#include "../../Scene/Sound/RecordingSound.h"
#include "ServerTestSupport.h"

#include "../../Scene/Object/NeutralControlObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using game::MessageManager;

using soundtest::PublishedSound;
using StandInSound = soundtest::RecordingSound;

// A speaker of a team at a place.
class Speaker final : public worldtest::NeutralControlObject {
public:
    // The place varies along x alone, so for a listener at the origin x is the speaker's distance.
    Speaker(world::IObjectTemplate* t, int speakerTeam, float x) : worldtest::NeutralControlObject(t)
    {
        team = speakerTeam;
        setAbsolutePosition(math::Vec3{x, 0.0f, 0.0f});
    }
};

// All three folders are the same, so these managers suit tests of ids, counts and plays. A test
// that must tell the teams' files apart builds its own manager with distinct folders, in the order
// team 1, team 2, help.
std::unique_ptr<MessageManager> newMessages()
{
    return std::make_unique<MessageManager>("sound/vo/English/", "sound/vo/English/", "sound/vo/English/");
}

// Ids are table indices handed out from 0, and a refusal answers -1 and leaves the count as it
// was. Three managers keep the message limit, the voice limit and the ordering rule for variants
// apart from each other.
TEST(MessageManagerTest, TablesRefuseWhatTheyCannotHold)
{
    auto m = newMessages();
    EXPECT_EQ(m->addRadioVoice("v", "r.ogg", "t", "", 1), -1) << "no message yet";
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(m->addMessage("m" + std::to_string(i)), i);
    EXPECT_EQ(m->addMessage("one_too_many"), -1);
    EXPECT_EQ(m->getMessageCount(), 256);

    auto v = newMessages();
    v->addMessage("hello");
    // The answer is the index of the variant, not of the voice. The two agree here only because
    // each voice gets one variant; further down, voice "a" alone is answered 0, 1 and 2.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v->addRadioVoice("voice" + std::to_string(i), "r.ogg", "t", "", 1), i);
    EXPECT_EQ(v->addRadioVoice("ninth", "r.ogg", "t", "", 1), -1);
    EXPECT_EQ(v->getVoiceCount(), 8);
    // A known voice still takes variants.
    EXPECT_EQ(v->addRadioVoice("voice0", "r2.ogg", "t2", "", 1), -1) << "interleaved after voice7's variant";

    // Variants of one message and voice follow each other.
    auto w = newMessages();
    w->addMessage("first");
    EXPECT_EQ(w->addRadioVoice("a", "1.ogg", "one", "", 1), 0);
    EXPECT_EQ(w->addRadioVoice("a", "2.ogg", "two", "", 1), 1);
    w->addMessage("second");
    EXPECT_EQ(w->addRadioVoice("a", "3.ogg", "three", "", 1), 2);
    w->addMessage("first"); // given again: the present count, 2
    int message = -1, voice = -1, filter = -1;
    // Empty voice and filter names ask for nothing and so do not fail the lookup. The name now
    // leads to id 2, so variants added under id 0 are no longer found through it.
    ASSERT_TRUE(w->lookup("first", "", "", message, voice, filter));
    EXPECT_EQ(message, 2);
    // Variants go to the message added last. Index 3 starts a new run for id 2 and voice "a",
    // although "a" already has variants under ids 0 and 1.
    EXPECT_EQ(w->addRadioVoice("a", "4.ogg", "four", "", 1), 3) << "id 2 has no variants yet";
    EXPECT_EQ(w->addRadioVoice("a", "5.ogg", "five", "", 1), 4);
    EXPECT_EQ(w->addRadioVoice("b", "6.ogg", "six", "", 1), 5);
    // Voice "a" holds 3 and 4 for this message and "b" holds 5, so another variant of "a" would
    // land at 6, cut off from its run.
    EXPECT_EQ(w->addRadioVoice("a", "7.ogg", "seven", "", 1), -1) << "voice b's variant came between";
}

TEST(MessageManagerTest, OneVariantPerMessageAndVoiceInMode2)
{
    PublishedSound published;
    // The mode is in place before the manager is made and filled, because the second variant is
    // refused on adding and not at the bank build. Outside this mode the same two calls answer 0
    // and 1.
    published.sound.quality = 2;
    auto m = newMessages();
    m->addMessage("hello");
    EXPECT_EQ(m->addRadioVoice("a", "1.ogg", "one", "p.ogg", 1), 0);
    EXPECT_EQ(m->addRadioVoice("a", "2.ogg", "two", "", 1), -1);
    m->buildSoundBanks();
    // Filter bank, two voice banks and the help bank: no positional banks.
    EXPECT_EQ(published.sound.banks.size(), 4u);
    // The variant did name a positional file, p.ogg, so it is the mode and not an empty list that
    // keeps 3D banks away.
    for (const auto& b : published.sound.banks)
        EXPECT_FALSE(b->is3d);
}

TEST(MessageManagerTest, FilesTakeTheirPathsAndBanksAreBuiltFromThem)
{
    auto m = std::make_unique<MessageManager>("vo/one/", "vo/two/", "vo/help/");
    // Both volumes are held to 0..1: 2.0 becomes 1 and, below, -1 becomes 0. The last pair set,
    // 0.75 and 0.5, is what the voice and filter banks must carry once built.
    m->setVolumes(2.0f, 0.25f);
    EXPECT_EQ(m->getVoiceVolume(), 1.0f);
    EXPECT_EQ(m->getRadioVolume(), 0.25f);
    m->setVolumes(-1.0f, 0.5f);
    EXPECT_EQ(m->getVoiceVolume(), 0.0f);
    m->setVolumes(0.75f, 0.5f);
    EXPECT_EQ(m->addRadioFilter("static", "fx/static.ogg"), 0);
    EXPECT_EQ(m->addHelpMessage("spawn", "spawn.ogg"), 0);
    // An entry without a file still takes its id, which keeps ids and bank file positions in step.
    EXPECT_EQ(m->addHelpMessage("none", ""), 1);
    m->addMessage("medic");
    m->addEmoteTrigger("wave");
    m->addRadioVoice("a", "r.ogg", "Medic!", "w.ogg", 2);
    m->addRadioVoice("a", "", "Silent", "", 0);
    // One added name serves both teams, each under its own folder. An empty name stays empty and
    // does not turn into the bare folder, so variant 1 keeps its place in the list.
    EXPECT_EQ(m->getTeamRadioFiles(1), (std::vector<std::string>{"vo/one/r.ogg", ""}));
    EXPECT_EQ(m->getTeamRadioFiles(2), (std::vector<std::string>{"vo/two/r.ogg", ""}));
    using Positional = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(m->getTeamPositionalFiles(2), (Positional{{"vo/two/w.ogg", 2}, {"", 1}}));
    EXPECT_EQ(m->getHelpFiles(), (std::vector<std::string>{"vo/help/spawn.ogg", ""}));
    EXPECT_EQ(m->getText(1), "Silent");
    EXPECT_EQ(m->getText(2), "");
    EXPECT_EQ(m->getEmoteTrigger(0), "wave");
    EXPECT_EQ(m->getEmoteTrigger(1), "");
    EXPECT_EQ(m->getMessageName(0), "medic");
    EXPECT_EQ(m->defaultFilter(), 0);
    // Without filters the default is -2, distinct from the -1 that lookup gives for a filter name
    // it does not know.
    EXPECT_EQ(newMessages()->defaultFilter(), -2);

    {
        PublishedSound published;
        m->buildSoundBanks();
        const auto& banks = published.sound.banks;
        // Filter, two team voice banks, 2 x 2 positional banks, help.
        ASSERT_EQ(banks.size(), 8u);
        EXPECT_EQ(banks[0]->files, (std::vector<std::string>{"fx/static.ogg"}));
        EXPECT_EQ(banks[0]->volume, 0.5f);
        EXPECT_EQ(banks[2]->files, (std::vector<std::string>{"vo/two/r.ogg", ""}));
        EXPECT_EQ(banks[1]->volume, 0.75f);
        for (int b = 3; b < 7; ++b) {
            EXPECT_TRUE(banks[static_cast<std::size_t>(b)]->is3d);
            EXPECT_EQ(banks[static_cast<std::size_t>(b)]->minDistance, 3.0f);
        }
        EXPECT_EQ(banks[7]->files, (std::vector<std::string>{"vo/help/spawn.ogg", ""}));
        // The lists are freed; the tables stay.
        EXPECT_TRUE(m->getTeamRadioFiles(1).empty());
        EXPECT_EQ(m->defaultFilter(), 0);
        m.reset();
        EXPECT_EQ(published.sound.released.size(), 8u);
    }
}

TEST(MessageManagerTest, LookupsAndPlaysRefuseWhatIsNotThere)
{
    PublishedSound published;
    auto m = newMessages();
    m->addRadioFilter("static", "s.ogg");
    m->addMessage("medic");
    m->addRadioVoice("a", "r.ogg", "Medic!", "", 1);
    m->buildSoundBanks();
    struct Case {
        const char* message;
        const char* voice;
        const char* filter;
        bool known;
        int ids[3];
    };
    // An empty name passes and yields -1 for a message or voice and -2 for a filter; an unknown
    // name yields -1 and makes the answer false. The remaining ids are still filled in: "hiss"
    // fails the lookup yet message and voice come out as 0 and 0.
    const Case cases[] = {
        {"medic", "a", "static", true, {0, 0, 0}},
        {"medic", "", "", true, {0, -1, -2}},
        {"", "a", "", true, {-1, 0, -2}},
        {"ammo", "a", "", false, {-1, 0, -2}},
        {"medic", "b", "", false, {0, -1, -2}},
        {"medic", "a", "hiss", false, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        // No lookup here yields 9, so an output left unwritten would show.
        int ids[3] = {9, 9, 9};
        EXPECT_EQ(m->lookup(c.message, c.voice, c.filter, ids[0], ids[1], ids[2]), c.known) << c.message << c.voice;
        EXPECT_EQ(std::vector<int>(ids, ids + 3), std::vector<int>(c.ids, c.ids + 3)) << c.message << c.voice;
    }
    // Ids a client can name that the tables do not hold.
    const int bad[][2] = {{-1, 0}, {256, 0}, {100000, 0}, {0, -1}, {0, 8}, {0, 1 << 20}, {1, 0}};
    // The pairs cover both sides of each limit: 256 is one past the last possible message id and 8
    // one past the last voice id. Message 1 is within the limits but was never added.
    for (const auto& b : bad) {
        SCOPED_TRACE(std::to_string(b[0]) + "/" + std::to_string(b[1]));
        EXPECT_EQ(m->pickVariant(b[0], b[1]), -1);
        EXPECT_EQ(m->playTeamMessage(1, b[0], b[1], 0), -1);
        EXPECT_EQ(m->playPositionalMessage(1, b[0], b[1], math::Vec3{}, nullptr), -1);
    }
    // Only teams 1 and 2 have voice banks. The ids are good here, so the team alone causes the
    // refusal.
    EXPECT_EQ(m->playTeamMessage(3, 0, 0, 0), -1);
    EXPECT_EQ(m->playTeamMessage(0, 0, 0, 0), -1);
    EXPECT_TRUE(published.sound.plays.empty());
}

TEST(MessageManagerTest, SeveralVariantsAreChosenAtRandom)
{
    auto m = newMessages();
    m->addMessage("medic");
    for (int i = 0; i < 3; ++i)
        m->addRadioVoice("a", "r.ogg", "t", "", 1);
    m->addRadioVoice("b", "r.ogg", "only", "", 1);
    std::set<int> seen;
    // With even draws, the chance that 200 picks miss one of three variants is about 3 x
    // (2/3)^200, far too small to make the test flicker.
    for (int i = 0; i < 200; ++i) {
        const int v = m->pickVariant(0, 0);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    // A lone variant is answered by its index in the whole table, 3, and not by its place within
    // its voice.
    EXPECT_EQ(m->pickVariant(0, 1), 3);
}

TEST(MessageManagerTest, TeamMessagesRepeatTheFilterOverTheirLength)
{
    PublishedSound published;
    StandInSound& sound = published.sound;
    auto m = newMessages();
    m->addRadioFilter("static", "s.ogg");
    m->addMessage("medic");
    m->addRadioVoice("a", "r.ogg", "Medic!", "", 1);
    m->buildSoundBanks();
    struct Case {
        float length, start, loop;
        int filter;
        int answer;
        int filterTimes; // 0: the filter does not play
    };
    // The filter count is the whole part of (length - start) / loop, plus 1. A loop length of 0
    // must not be divided by, and a tiny one is capped at 1000.
    const Case cases[] = {
        {3.0f, 0.0f, 0.0f, 0, 0, 1},    // loop length 0: once
        {5.0f, 0.5f, 1.5f, 0, 0, 4},    // (5 - 0.5) / 1.5 = 3, plus 1
        {5.0f, 0.0f, 1e-30f, 0, 0, 1000}, // bounded
        {3.0f, 0.0f, 1.0f, -1, 0, 0},   // no filter asked
        {-1.0f, 0.0f, 1.0f, 0, -1, 0},  // the variant's length is unknown
    };
    for (const Case& c : cases) {
        sound.plays.clear();
        sound.length = c.length;
        sound.filterStart = c.start;
        sound.filterLoop = c.loop;
        EXPECT_EQ(m->playTeamMessage(2, 0, 0, c.filter), c.answer) << c.length << " " << c.loop;
        // This holds for the case answered -1 too: the voice is already started when its length
        // proves unknown, and only the filter is left out.
        ASSERT_FALSE(sound.plays.empty());
        EXPECT_EQ(sound.plays[0].bank, 2) << "team 2's voice bank";
        EXPECT_EQ(sound.plays[0].times, 1);
        if (c.filterTimes == 0) {
            EXPECT_EQ(sound.plays.size(), 1u);
        } else {
            ASSERT_EQ(sound.plays.size(), 2u);
            EXPECT_EQ(sound.plays[1].bank, 0);
            EXPECT_EQ(sound.plays[1].times, c.filterTimes) << c.length << " " << c.loop;
        }
    }
    // A voice group at or below 0.05 (every group on the dedicated server)
    // plays nothing; the variant is still answered.
    sound.plays.clear();
    sound.groupVolume = 0.05f;
    EXPECT_EQ(m->playTeamMessage(1, 0, 0, 0), 0);
    EXPECT_TRUE(sound.plays.empty());
    // The silence came from asking for the group's volume, not from an earlier refusal.
    EXPECT_FALSE(sound.groupsAsked.empty());
    // Without a sound manager nothing plays either.
    sound::replaceSoundManager(nullptr);
    EXPECT_EQ(m->playTeamMessage(1, 0, 0, 0), 0);
    EXPECT_TRUE(sound.plays.empty());
}

// The first argument is the listener's team, while the bank follows the speaker's team and the
// slot taken. Bit 0 of the flags lets the other team hear the message, and bit 1 lets it carry
// far. The steps build on each other's slots, so their order matters.
TEST(MessageManagerTest, PositionalMessagesFollowTheFlagsAndTheEmitterSlots)
{
    PublishedSound published;
    StandInSound& sound = published.sound;
    auto m = newMessages();
    m->addMessage("near_only");
    m->addRadioVoice("a", "r.ogg", "t", "p.ogg", 1);
    m->addMessage("far_too");
    m->addRadioVoice("a", "r.ogg", "t", "p.ogg", 3);
    m->addMessage("own_team");
    m->addRadioVoice("a", "r.ogg", "t", "p.ogg", 2);
    m->buildSoundBanks();
    // Banks: 0 filter, 1-2 voices, 3-4 team 1 slots, 5-6 team 2 slots.
    auto* t = new worldtest::TestTemplate("speaker");
    std::vector<Speaker*> speakers;
    auto speaker = [&](int team, float x) {
        speakers.push_back(new Speaker(t, team, x));
        return speakers.back();
    };
    const math::Vec3 listener{0.0f, 0.0f, 0.0f};
    Speaker* far = speaker(1, 15.5f);
    EXPECT_EQ(m->playPositionalMessage(1, 0, 0, listener, far), -1) << "bit 1 clear, 15.5 away";
    // The listener is of team 2 and the speaker of team 1: bank 3 is team 1's first slot.
    EXPECT_EQ(m->playPositionalMessage(2, 1, 0, listener, far), 1) << "bits 0 and 1 set";
    EXPECT_EQ(sound.plays.back().bank, 3);
    EXPECT_EQ(sound.plays.back().emitter, far);
    Speaker* enemy = speaker(2, 1.0f);
    EXPECT_EQ(m->playPositionalMessage(1, 2, 0, listener, enemy), -1) << "bit 0 clear, another team";
    EXPECT_EQ(m->playPositionalMessage(2, 2, 0, listener, enemy), 2);
    EXPECT_EQ(sound.plays.back().bank, 6) << "team 2's bank of the second slot";
    // Both slots busy: a nearer speaker takes the farther one's slot...
    Speaker* close = speaker(1, 2.0f);
    sound.stops.clear();
    // The slots hold speakers at 15.5 and 1.0. The new one at 2.0 is nearer than the first, so it
    // takes that slot and leaves the other alone.
    EXPECT_EQ(m->playPositionalMessage(1, 1, 0, listener, close), 1);
    EXPECT_EQ(sound.plays.back().bank, 3);
    EXPECT_EQ(sound.stops, (std::vector<int>{3})) << "the slot's playing sound stops";
    // ... but a speaker farther than both is not heard.
    Speaker* farther = speaker(2, 14.0f);
    // The slots now hold 2.0 and 1.0, so 14.0 displaces neither.
    EXPECT_EQ(m->playPositionalMessage(2, 1, 0, listener, farther), -1);
    // A slot whose banks fell silent is free again.
    sound.silence(6);
    EXPECT_EQ(m->playPositionalMessage(2, 1, 0, listener, farther), 1);
    EXPECT_EQ(sound.plays.back().bank, 6);
    // A speaker that talks again stops its own voice first.
    sound.stops.clear();
    EXPECT_EQ(m->playPositionalMessage(1, 1, 0, listener, close), 1);
    EXPECT_EQ(sound.stops.front(), 3);
    // The manager goes before the speakers, since its slots compare new speakers with those they
    // hold; the template goes last, after the objects made from it.
    m.reset();
    for (Speaker* s : speakers)
        s->release();
    t->release();
}

TEST(MessageManagerTest, TheVoiceLanguageIsOneWhoseHelpSampleExists)
{
    auto env = std::make_unique<game::test::ServerEnvironment>([](io::ConsoleMethodList&) {});
    EXPECT_EQ(MessageManager::chooseLanguage(), "English");
    env->repository->setString("GSLanguage", "German");
    // The setting alone is not enough: with no German sample on disk the choice falls back to
    // English.
    EXPECT_EQ(MessageManager::chooseLanguage(), "English");
    // One byte will do, as the probe asks whether the file exists and not whether it plays.
    env->write("sound/vo/German/Help_VO/HUD_HELP_DEMORECORDER_controlsQ.ogg", "x");
    EXPECT_EQ(MessageManager::chooseLanguage(), "German");
    EXPECT_EQ(MessageManager::voicePath("German"), "sound/vo/German/");
}

} // namespace
