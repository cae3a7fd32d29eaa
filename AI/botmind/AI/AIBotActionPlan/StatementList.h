#pragma once
// An ordered list of statements that owns them: the bot, the look
// controller and the behaviour patterns keep the statements they built in
// one. deleteAll deletes every statement (null entries skipped) and empties
// the list; so does the destructor.

#include <cstddef>
#include <vector>

namespace ai {

class BAPStatement;

class StatementList {
public:
    StatementList() = default;
    ~StatementList() { deleteAll(); }
    StatementList(const StatementList&) = delete;
    StatementList& operator=(const StatementList&) = delete;

    void add(BAPStatement* statement) { m_statements.push_back(statement); }
    void deleteAll();
    // Gives up the statements without deleting them (a combiner built from
    // the list adopts them).
    std::vector<BAPStatement*> release();

    std::size_t size() const { return m_statements.size(); }
    bool empty() const { return m_statements.empty(); }
    BAPStatement* operator[](std::size_t index) const { return m_statements[index]; }
    const std::vector<BAPStatement*>& items() const { return m_statements; }

private:
    std::vector<BAPStatement*> m_statements;
};

} // namespace ai
