#pragma once
// The listeners a bot carries for its death and its spawn, and the pair
// that forwards both to the strategic AI of the bot's side: a death takes
// the bot out of its side's areas (it waits to respawn), a spawn places it
// again, puts it back into a squad, repeats its squad's last order and has
// its weapons sorted anew.
// The bot owns its listeners.

namespace ai {

class Bot;
class SAI;

class BotDeathListener {
public:
    explicit BotDeathListener(Bot& bot) : m_bot(bot) {}
    virtual ~BotDeathListener() = default;
    virtual void onDeath() = 0;

protected:
    Bot& m_bot;
};

class BotSpawnListener {
public:
    explicit BotSpawnListener(Bot& bot) : m_bot(bot) {}
    virtual ~BotSpawnListener() = default;
    virtual void onSpawn() = 0;

protected:
    Bot& m_bot;
};

class SAIDeathListener final : public BotDeathListener {
public:
    SAIDeathListener(Bot& bot, SAI& sai) : BotDeathListener(bot), m_sai(sai) {}
    void onDeath() override;
    SAI& getSAI() const { return m_sai; }

private:
    SAI& m_sai;
};

class SAISpawnListener final : public BotSpawnListener {
public:
    SAISpawnListener(Bot& bot, SAI& sai) : BotSpawnListener(bot), m_sai(sai) {}
    void onSpawn() override;
    SAI& getSAI() const { return m_sai; }

private:
    SAI& m_sai;
};

} // namespace ai
