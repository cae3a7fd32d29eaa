// Bytes as the game's radio traffic for three bots: the kinds the game
// knows with their lifetimes and cooldowns (not finite values included),
// messages and commander requests delivered to the bots (any kind, sender,
// value, muting), the bots' own sends with any delay and recipient,
// call-outs, spotted reports, takes, health changes and time steps, over
// up to 1,000 steps. What a user would see must hold: no crash, an inbox
// holds at most one message per sender, inboxes stay bounded by players x
// kinds, a kind the game does not know is never broadcast, and the
// outgoing queue never holds more than the sends made and the calls for
// help.

#include "AI/Main/BotMessaging.h"
#include "AI/Main/TeamRadioHandler.h"
#include "BotFixtures.h"
#include "SensingFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    int integer()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<int>(bits);
    }
    // Mostly small values, now and then any bit pattern.
    float number()
    {
        const std::uint8_t kind = byte();
        if (kind < 220)
            return (static_cast<float>(kind) - 20.0f) * 0.1f;
        const std::uint32_t bits = static_cast<std::uint32_t>(integer());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A kind: mostly 0 to 22, sometimes any int.
    int kind()
    {
        const std::uint8_t b = byte();
        return b < 240 ? b % 23 : integer();
    }
    // A player: mostly 0 to 15, sometimes any int.
    int player()
    {
        const std::uint8_t b = byte();
        return b < 240 ? b % 16 : integer();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

#define require(condition) fuzz::requireAt((condition), "ai_radio", __LINE__)

constexpr int kBots = 3;
constexpr int kMaxSteps = 1000;

struct Rig {
    Rig() : radio(world)
    {
        for (int i = 0; i < kBots; ++i) {
            bots.push_back(std::make_unique<ai::Bot>(&players[i], i, nullptr, 1.0f, 1, nullptr,
                                                     std::make_unique<ai::UrgencyState>(), nullptr, 1 + i % 2,
                                                     f.selector.get(), f.slots.data(), false));
            players[i].index = i;
            world.bots[i] = bots.back().get();
        }
    }
    ai::test::BotWorldFixture f;
    ai::test::ScriptedRadioWorld world;
    ai::TeamRadioHandler radio;
    ai::test::TestPlayer players[kBots];
    std::vector<std::unique_ptr<ai::Bot>> bots;
};

Rig& rig()
{
    static Rig* r = new Rig();
    return *r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& r = rig();
    Reader in(data, size);
    ai::test::ScriptedRadioWorld& world = r.world;
    world.gameTime = 100.0;
    world.broadcasts.clear();
    world.reports.clear();
    world.kinds.clear();
    world.aiPlayers = {0, 1, 2};
    world.views.clear();
    world.vehicle = ai::RadioVehicleState();
    const std::uint32_t known = static_cast<std::uint32_t>(in.integer());
    std::set<int> knownCodes;
    for (int kind = 0; kind < 22; ++kind) {
        if (!(known & (1u << kind)))
            continue;
        ai::RadioKindData data{1000 + kind, in.number(), in.number(), 0.0f};
        world.kinds[kind] = data;
        knownCodes.insert(data.code);
    }
    world.strategic = {math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(in.number(), 0.0f, in.number())};
    world.spotted.clear();
    world.spotted[5] = {true, true, in.byte() % 8, math::Vec3(in.number(), 0.0f, in.number())};
    r.radio.reset();
    std::vector<ai::BotMessaging*> radios;
    for (auto& bot : r.bots) {
        bot->setMessaging(std::make_unique<ai::BotMessaging>(*bot, world));
        radios.push_back(bot->getMessaging());
    }
    std::size_t sends[kBots] = {};

    for (int step = 0; step < kMaxSteps && !in.done(); ++step) {
        const int target = in.byte() % kBots;
        ai::Bot& bot = *r.bots[target];
        ai::BotMessaging& radio = *radios[target];
        switch (in.byte() % 10) {
        case 0:
        case 1: {
            const int kind = in.kind();
            const int value = in.integer();
            const int sender = in.player();
            const bool muted = in.byte() & 1;
            r.radio.deliver(kind, value, sender, bot, muted);
            break;
        }
        case 2: {
            const int kind = in.kind();
            const int a = in.integer();
            const int b = in.integer();
            const double delay = in.number();
            const int recipient = in.player();
            radio.send(kind, a, b, delay, recipient);
            ++sends[target];
            break;
        }
        case 3:
            radio.sendNow(in.kind(), in.integer(), in.integer(), in.player());
            break;
        case 4: {
            const int kind = in.kind();
            radio.takeAll(kind);
            radio.takeFrom(kind, in.player());
            if (const auto* box = radio.getInbox(kind))
                if (!box->empty())
                    radio.take(box->front());
            break;
        }
        case 5: {
            const double step_ = in.number();
            if (std::isfinite(step_))
                world.gameTime += step_;
            break;
        }
        case 6:
            radio.callOut(in.player());
            break;
        case 7: {
            ai::RadioBroadcast message;
            message.kind = in.kind();
            message.speaker = in.player();
            message.subject = in.player();
            message.messageInt = in.integer();
            message.side = in.byte() % 4;
            message.flag = in.byte();
            r.radio.broadcast(message);
            break;
        }
        case 8:
            world.vehicle.exists = true;
            world.vehicle.health = in.number();
            world.vehicle.armourType = in.byte() % 3;
            world.vehicle.hasHorn = in.byte() & 1;
            r.radio.reportSpotted(in.player(), 5, in.byte() % 4);
            break;
        default:
            world.views[in.player()] = {math::Vec3(in.number(), 0.0f, in.number()),
                                        math::Vec3(in.number(), 0.0f, in.number())};
            break;
        }
        for (ai::BotMessaging* each : radios)
            each->update();
        // Each update may add the bot's own call for help.
        const std::size_t updates = static_cast<std::size_t>(step) + 1;

        std::size_t held = 0;
        for (int i = 0; i < kBots; ++i) {
            require(radios[i]->getOutgoingCount() <= sends[i] + updates);
            for (int kind = 0; kind < ai::BotMessaging::kKinds; ++kind) {
                const auto* box = radios[i]->getInbox(kind);
                require(box != nullptr);
                std::set<int> senders;
                for (const ai::BotMessage& message : *box) {
                    require(senders.insert(message.sender).second);
                    require(message.sender >= 0 && message.sender < 512);
                    require(message.kind == kind);
                }
                held += box->size();
            }
        }
        require(held <= static_cast<std::size_t>(kBots) * 512 * 22);
        for (const auto& broadcast : world.broadcasts)
            require(knownCodes.count(broadcast.code) != 0);
    }
    return 0;
}
