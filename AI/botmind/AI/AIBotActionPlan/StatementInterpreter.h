#pragma once
// The interpreter of one statement type of an action plan for one vehicle
// kind. A vehicle kind's interpreter table holds one per statement type.

namespace ai {

// The number of statement types an interpreter table has room for.
constexpr int kStatementTypeCount = 44;

class StatementInterpreter {
public:
    virtual ~StatementInterpreter() = default;
    // The statement type this interpreter executes.
    virtual int getStatementType() const = 0;
};

} // namespace ai
