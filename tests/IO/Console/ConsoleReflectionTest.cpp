// The commands of the console object "Console" and the reflection registry.

#include "ConsoleTestSupport.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ReflectionRegistry.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

namespace io::test {
namespace {

// Queries registered commands through the "Console" object and checks the type alias registry on
// its own. Most questions go through this helper, which runs one line and returns its result text.
// It expects CRExecuted even where the answer is an error text, because a failed lookup is an
// ordinary result of a query command. Setting g_testObject makes the "Obj" commands active, which
// changes what the queries can find.
std::string ask(ConsoleHarness& h, const std::string& line)
{
    std::string result;
    EXPECT_EQ(h.line(line, result), CRExecuted) << line << ": " << result;
    return result;
}

TEST(ConsoleReflection, DescribesCommands)
{
    ConsoleHarness h;
    TestObject object;
    // Without an object the "Obj" commands are inactive, and the category query for "Obj mass"
    // would not find its command.
    g_testObject = &object;
    struct Case {
        const char* line;
        const char* answer;
    };
    // Answers are compared to the letter, and the text for an unknown command is not the same for
    // every query. A missing range gives a single space, the separator between two empty limits.
    // "getRanged" reaches the property "ranged" through its get prefix.
    const Case cases[] = {
        {"Console.getArgumentTypes Test concat", "std::string std::string"},
        {"Console.getArgumentTypes Console getEnumName", "std::string std::string int"},
        {"Console.getArgumentTypes User ping", ""},
        {"Console.getArgumentTypes Test readOnly", ""},
        {"Console.getReturnType Test add", "int"},
        {"Console.getReturnType Test say", "void"},
        {"Console.getRange Test ranged", "0 64"},
        {"Console.getRange Test getRanged", "0 64"},
        {"Console.getRange Test value", " "},
        {"Console.getDelta Test ranged", "1"},
        {"Console.getDelta Test value", "No Delta"},
        {"Console.hasRange Test ranged", "1"},
        {"Console.hasRange Test value", "0"},
        {"Console.isSetGet Test value", "1"},
        {"Console.isSetGet Test add", "0"},
        {"Console.isSetGet Test readOnly", "0"},
        {"Console.isDynamic Test value", "1"},
        {"Console.isDynamic Test say", "0"},
        {"Console.hasBundledType Test value", "0"},
        {"Console.getTypeDescription Test value", ""},
        {"Console.getCategory Obj mass", "Animation"},
        {"Console.getCategory Test value", "Default"},
        {"Console.hasRange Nothing here", "ERROR: Objectname or/and functionname are invalid"},
        {"Console.getCategory Nothing here", "ERROR: Objectname or/and functionname are invalid"},
        {"Console.isSetGet Nothing here", "ERROR: Objectname or/and functionname are invalide"},
        {"Console.getReturnType Nothing here", "ERROR: Objectname or/and functionname are invalide"},
        {"Console.getEnumName Nothing here 2", "ERROR: Objectname or/and functionname are invalide"},
        // A command that is not active is not found.
        {"Console.isSetGet Test inactive", "ERROR: Objectname or/and functionname are invalide"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(h, c.line), c.answer) << c.line;
    // A category number with no name yields "Undefined" rather than a null pointer, so the result
    // can be printed directly.
    EXPECT_STREQ(consoleCategoryName(40), "Undefined");
    EXPECT_STREQ(consoleCategoryName(32), "LodSettings");
}

TEST(ConsoleReflection, GetEnumNameShowsTheNameAndRestoresTheValue)
{
    ConsoleHarness h;
    // Starts from a value other than the ones asked about, so a query that left 8 or 99 behind
    // would be noticed.
    testState().input = PIReload;
    EXPECT_EQ(ask(h, "Console.getEnumName Test input 8"), "PIFire");
    EXPECT_EQ(testState().input, PIReload);
    // The get form of the name works as well. 99 has no name of its own and shows as PINone, and
    // the stored value survives that case too.
    EXPECT_EQ(ask(h, "Console.getEnumName Test getInput 99"), "PINone");
    EXPECT_EQ(testState().input, PIReload);
}

TEST(ConsoleReflection, ActiveMethodsOfAnObject)
{
    ConsoleHarness h;
    EXPECT_EQ(ask(h, "Console.getActiveMethods User"), "ping\nforward\ngreet\nlevel\n");
    EXPECT_EQ(ask(h, "Console.getActiveMethods user"), "ping\nforward\ngreet\nlevel\n");
    // The part after the dot narrows the list to matching commands and ignores case.
    EXPECT_EQ(ask(h, "Console.getActiveMethods Test.VALUE"), "value\n");
    // No object is set yet, so none of the "Obj" commands is active and the list is empty. The
    // same question gives three names once g_testObject is set.
    EXPECT_EQ(ask(h, "Console.getActiveMethods Obj"), "");
    TestObject object;
    g_testObject = &object;
    EXPECT_EQ(ask(h, "Console.getActiveMethods Obj"), "mass\narmor\ndescribe\n");
    // Names with dots are filtered by their part before the first dot.
    ConsoleMethodList dotted;
    ConsoleCommandBuilder b(dotted);
    b.object("Weapon", 2);
    b.method("fire.rate", +[] {});
    b.method("fire.spread", +[] {});
    b.method("firework", +[] {});
    h.objects.registerMethods(dotted);
    // "firework" starts with "fire" too, but the part before the dot is compared as a whole, so it
    // stays out of the list.
    EXPECT_EQ(ask(h, "Console.getActiveMethods Weapon.fire"), "fire.rate\nfire.spread\n");
    // The local list is destroyed before the harness, so its commands have to leave the registry
    // first.
    h.objects.unregisterMethods(dotted);
}

TEST(ConsoleReflection, ConsolePropertiesActOnTheConsoleRunningTheLine)
{
    ConsoleHarness h;
    EXPECT_EQ(ask(h, "Console.useRelativePaths"), "0");
    // The answer is not needed, but the helper still checks that the line was executed. The next
    // check reads the console directly to see that the command changed it.
    ask(h, "Console.useRelativePaths 1");
    EXPECT_TRUE(h.console.getUseRelativePaths());
    EXPECT_EQ(ask(h, "Console.getUseRelativePaths"), "1");
    EXPECT_EQ(ask(h, "Console.allowMultipleFileLoad"), "1");
    ask(h, "Console.setAllowMultipleFileLoad 0");
    EXPECT_FALSE(h.console.getAllowMultipleFileLoad());
    // Typed at the console (caller mask 1) the line is refused.
    h.type("Console.useRelativePaths 0");
    EXPECT_EQ(h.transcript.back(), "Error: Unauthorised method!");
    // The refusal comes before the command runs, so the setting keeps the 1 given earlier.
    EXPECT_TRUE(h.console.getUseRelativePaths());
}

TEST(ConsoleReflection, RegistryOfTypeAliases)
{
    ReflectionRegistry registry;
    const char* names[] = {"Vec2", "Vec2&", "const Vec2&", "Vec3", "Vec3&", "const Vec3&", "Vec4", "Vec4&",
                           "const Vec4&"};
    // Plain, reference and const reference spellings are separate keys, so each needs its own
    // entry even though three of them share one alias.
    const char* aliases[] = {"vec2", "vec2", "vec2", "vec3", "vec3", "vec3", "vec4", "vec4", "vec4"};
    for (int i = 0; i < 9; ++i)
        registry.registerTypeAlias(names[i], aliases[i]);
    EXPECT_STREQ(registry.lookupTypeAlias("CONST VEC3&"), "vec3");
    EXPECT_STREQ(registry.lookupTypeAlias("vec4&"), "vec4");
    // An unknown name and a null name both give a null pointer, so callers have to test the answer
    // before using it as text.
    EXPECT_EQ(registry.lookupTypeAlias("Vec5"), nullptr);
    EXPECT_EQ(registry.lookupTypeAlias(nullptr), nullptr);
    // A repeated name replaces the earlier alias, and the lookup in lower case then returns the
    // new one.
    registry.registerTypeAlias("Vec2", "v2");
    EXPECT_STREQ(registry.lookupTypeAlias("vec2"), "v2");
}

} // namespace
} // namespace io::test
