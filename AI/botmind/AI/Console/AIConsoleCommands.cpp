#include "AI/Console/AIConsoleCommands.h"

#include "IO/Console/ConsoleMethod.h"

namespace ai {

io::ConsoleMethodList& aiConsoleCommands()
{
    static io::ConsoleMethodList list;
    return list;
}

void buildAIConsoleCommands()
{
    io::ConsoleMethodList& list = aiConsoleCommands();
    if (list.size() != 0)
        return;
    // The groups join here in their fixed order as the library gains them.
}

} // namespace ai
