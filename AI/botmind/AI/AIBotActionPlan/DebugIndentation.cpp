/*
 * Puts the shared depth on a stream as tabs.
 */
#include "AI/AIBotActionPlan/DebugIndentation.h"

namespace ai {

void DebugIndentation::write(std::ostream& stream)
{
    for (int i = 0; i < s_depth; ++i)
        stream << '\t';
}

} // namespace ai
