#pragma once
// The base of every node of an action plan: a statement that one bot
// executes step by step, either by itself (combiners, control statements,
// wrappers) or through the interpreter its vehicle kind has for the
// statement's type. A statement knows the node that adopted it (its owner),
// the player inputs it drives (bit n for input n) and the tag its creator
// gave it.

#include <cstdint>
#include <ostream>
#include <string>

namespace ai {

class Bot;

class BAPStatement {
public:
    explicit BAPStatement(int tag) : m_tag(tag) {}
    BAPStatement(const BAPStatement&) = delete;
    BAPStatement& operator=(const BAPStatement&) = delete;

    // One execution step for the bot. The caller sets ok = true and
    // finished = false before the call; the statement writes both.
    virtual bool execute(Bot& bot, bool& ok, bool& finished) = 0;
    virtual ~BAPStatement() = default;
    virtual std::uint64_t getInputMask() const { return m_inputMask; }
    virtual int getType() const = 0;
    // True when execute does the statement's work; false when the
    // interpreter for its type must execute it.
    virtual bool executesItself() const = 0;
    // executesItself, asked of the statement once: the answer belongs to
    // its class and never changes.
    bool runsItself() const
    {
        if (m_runsItself < 0)
            m_runsItself = executesItself() ? 1 : 0;
        return m_runsItself != 0;
    }
    // A one-line description of the statement.
    virtual void printDebug(bool verbose, std::string& text) const;
    // The statement as text lines: the plan dump's indentation, then the
    // name of its type.
    virtual void printDebugLine(std::ostream& stream) const;

    // The node that adopted the statement (a combiner, a behaviour, a
    // pattern or the bot); null until adopted.
    void* getOwner() const { return m_owner; }
    void setOwner(void* owner) { m_owner = owner; }
    int getTag() const { return m_tag; }

protected:
    void setInputMask(std::uint64_t mask) { m_inputMask = mask; }

private:
    void* m_owner = nullptr;
    std::uint64_t m_inputMask = 0;
    int m_tag;
    mutable std::int8_t m_runsItself = -1;
};

// Prints the statement's text lines into the stream.
std::ostream& printStatement(std::ostream& stream, const BAPStatement& statement);

} // namespace ai
