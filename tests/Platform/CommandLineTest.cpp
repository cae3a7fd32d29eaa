/*
 * Checks that joinCommandLine drops the program name, parts the arguments with single spaces and
 * quotes an argument that is empty or holds white space.
 */
#include "Platform/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    std::vector<const char*> argv;
    const char* expected;
};

TEST(CommandLine, JoinsArgumentsQuotingWhiteSpace)
{
    const Case cases[] = {
        {{"prog"}, ""},
        {{"prog", "+dedicated", "1"}, "+dedicated 1"},
        {{"prog", "+playerName", "Big Boss"}, "+playerName \"Big Boss\""},
        {{"prog", "+password", ""}, "+password \"\""},
        {{"prog", "a\tb", "c"}, "\"a\tb\" c"},
        {{"prog", "+config", "x+useFpuExceptions"}, "+config x+useFpuExceptions"},
    };
    // The count comes from the vector, which has no null pointer at its end as main's argv has.
    for (const Case& c : cases)
        EXPECT_EQ(platform::joinCommandLine(static_cast<int>(c.argv.size()), c.argv.data()),
                  c.expected);
}

} // namespace
