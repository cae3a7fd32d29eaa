// Command objects built by the binder: declared types, kinds and counts,
// argument parsing, ranges, optional arguments, targets, and the value
// readers and writers.

#include "Core/DebugMessage.h"
#include "Core/Math/Random.h"
#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleTypes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>

namespace io {
namespace {

// Builds console commands with ConsoleCommandBuilder, runs them through invoke with text
// arguments, and checks the answer text, the declared metadata and what reached the bound
// function. The bound functions leave their traces in namespace-level globals, so a test that
// relies on a count or a list clears it first. The target pointer and the warning handler are
// shared by the whole process as well, and the tests that set them put them back to null. The last
// three tests skip the commands and check the value readers and writers directly against text
// tables, the math library and std::from_chars.
int g_calls = 0;
std::string g_lastText;
int g_lastInt = -1;

void takeText(const std::string& text)
{
    ++g_calls;
    g_lastText = text;
}
// Doubling lets the answer show which value arrived after parsing and clamping: "128" means the
// body got 64.
int twice(int v)
{
    ++g_calls;
    g_lastInt = v;
    return 2 * v;
}
float getFloat() { return 0.5f; }
void setFloat(float) {}
// Bound only for its signature, five parameters of five different types; no test calls it.
std::string mix(int, float, bool, const math::Vec2&, const std::string&) { return {}; }

struct Target {
    int field = 3;
    int base = 10;
    int plus(int v) const { return base + v; }
};
// Not owned. It is null, or points at a local of the running test, so it must be cleared before
// that local goes away.
Target* g_target = nullptr;
Target* target() { return g_target; }

std::vector<std::string> g_warnings;
void collectWarning(const IConsoleMethod& method, int position, const std::string& text)
{
    g_warnings.push_back(consoleArgumentWarningText(method, position, text));
}

// An empty answer is ambiguous: either no body ran or the body answered with empty text. Tests
// that need to tell these apart also check hasResult(). An empty argument list passes a count of
// 0, which reads a property.
std::string call(IConsoleMethod& m, std::vector<std::string> args)
{
    std::string result;
    m.invoke(result, args.data(), static_cast<int>(args.size()));
    return result;
}

TEST(ConsoleBinding, DeclaredTypesKindsAndCounts)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    IConsoleMethod& m = *b.method("mix", &mix).get();
    IConsoleMethod& p = *b.property("value", &getFloat, &setFloat).get();
    IConsoleMethod& v = *b.method("take", &takeText).get();

    EXPECT_EQ(m.getKind(), CMKMethod);
    EXPECT_EQ(m.getMinArguments(), 5);
    EXPECT_EQ(m.getMaxArguments(), 5);
    const char* types[] = {"int", "float", "bool", "Vec2", "std::string"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(m.getArgumentType(i), types[i]);
    // One past the last parameter gives an empty string, not a null pointer.
    EXPECT_STREQ(m.getArgumentType(5), "");
    EXPECT_STREQ(m.getReturnType(), "std::string");
    EXPECT_TRUE(m.isDynamic());
    EXPECT_FALSE(m.isSetGet());

    EXPECT_EQ(p.getKind(), CMKProperty);
    // A property takes no argument to read and one to write, hence the range 0 to 1.
    EXPECT_EQ(p.getMinArguments(), 0);
    EXPECT_EQ(p.getMaxArguments(), 1);
    EXPECT_STREQ(p.getArgumentType(0), "float");
    EXPECT_STREQ(p.getReturnType(), "float");
    EXPECT_TRUE(p.isSetGet());
    EXPECT_TRUE(p.isDynamic());

    EXPECT_STREQ(v.getReturnType(), "void");
    EXPECT_FALSE(v.isDynamic());
    EXPECT_TRUE(v.isActive());
    EXPECT_EQ(v.getMethodObject(), nullptr);
    std::string delta;
    v.getDelta(delta);
    EXPECT_EQ(delta, "No Delta");
}

TEST(ConsoleBinding, TextArgumentsKeepEverythingOthersReadOneWord)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    IConsoleMethod& text = *b.method("take", &takeText).get();
    IConsoleMethod& number = *b.method("twice", &twice).get();

    call(text, {"  two  words "});
    EXPECT_EQ(g_lastText, "  two  words ");
    // The int reader skips the leading blank, takes 21 and ignores the words after it, so the
    // answer is 2 * 21.
    EXPECT_EQ(call(number, {" 21 and more"}), "42");
    EXPECT_TRUE(number.hasResult());
}

TEST(ConsoleBinding, UnhandledCountDoesNothingAndLeavesNoResult)
{
    ConsoleMethodList list;
    // The builder is a temporary that is gone after this statement, while the command is still
    // used below; list must stay alive for the whole test.
    IConsoleMethod& number = *ConsoleCommandBuilder(list).object("Obj", 2).method("twice", &twice).get();
    // A successful call comes first, so that the hasResult() check at the end shows that a refused
    // call also clears an earlier result.
    EXPECT_EQ(call(number, {"4"}), "8");
    g_calls = 0;
    EXPECT_EQ(call(number, {"1", "2"}), "");
    EXPECT_EQ(call(number, {}), "");
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(number.hasResult());
}

TEST(ConsoleBinding, RangedArgumentIsClampedBeforeTheBody)
{
    ConsoleMethodList list;
    IConsoleMethod& m =
        *ConsoleCommandBuilder(list).object("Obj", 2).method("twice", &twice).range(0, 64).delta("1").get();
    // 70 is cut to 64 before the body runs, giving 2 * 64 = 128; below, -3 is raised to 0, and 12
    // lies inside the range and passes unchanged.
    EXPECT_EQ(call(m, {"70"}), "128");
    EXPECT_EQ(g_lastInt, 64);
    EXPECT_EQ(call(m, {"-3"}), "0");
    EXPECT_EQ(call(m, {"12"}), "24");
    EXPECT_TRUE(m.hasRange());
    std::pair<std::string, std::string> range;
    m.getRange(range);
    EXPECT_EQ(range.first, "0");
    EXPECT_EQ(range.second, "64");
    std::pair<const void*, const void*> values;
    m.getRangeValues(values);
    ASSERT_NE(values.first, nullptr);
    // The range ends come back as untyped pointers, so the cast has to match the parameter's
    // declared type, here int.
    EXPECT_EQ(*static_cast<const int*>(values.second), 64);
    std::string delta;
    m.getDelta(delta);
    EXPECT_EQ(delta, "1");
}

TEST(ConsoleBinding, UnparsableArgumentStoresTheDefaultAndWarns)
{
    ConsoleMethodList list;
    IConsoleMethod& m = *ConsoleCommandBuilder(list).object("Obj", 2).method("twice", &twice).get();
    setConsoleArgumentWarningHandler(&collectWarning);
    g_warnings.clear();
    EXPECT_EQ(call(m, {"5"}), "10");
    // The cell is reset before each parse: the previous 5 does not survive.
    EXPECT_EQ(call(m, {"abc"}), "0");
    // The handler is global; left in place, it would go on collecting warnings from later tests.
    setConsoleArgumentWarningHandler(nullptr);
    ASSERT_EQ(g_warnings.size(), 1u);
    // The warning counts arguments from 1 and writes the object name in lower case, although it
    // was registered as "Obj". The valid "5" added no warning.
    EXPECT_EQ(g_warnings[0], "Warning: argument 1 of obj.twice is not a valid int: \"abc\"");
}

TEST(ConsoleBinding, OptionalArgumentsReadTheirDefaults)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    // The unary plus turns the lambda into a plain function pointer. The two defaults belong to
    // the last two parameters, n and c, which leaves one required argument.
    IConsoleMethod& m = *b.method("greet", +[](const std::string& a, int n, const std::string& c) {
                             return a + std::to_string(n) + c;
                         }).optional({"7", "!"}).get();
    EXPECT_EQ(m.getMinArguments(), 1);
    EXPECT_EQ(m.getMaxArguments(), 3);
    EXPECT_EQ(call(m, {"x"}), "x7!");
    EXPECT_EQ(call(m, {"x", "2"}), "x2!");
    EXPECT_EQ(call(m, {"x", "2", "?"}), "x2?");
}

TEST(ConsoleBinding, AShortFormRunsForTheLineWithoutTheLastArguments)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    IConsoleMethod& m = *b.method(
                             "pick", +[](int a, int b, int c) { return "full " + std::to_string(a + b + c); },
                             +[](int a) { return "short " + std::to_string(a); })
                             .get();
    // The minimum comes from the one-argument form, the maximum and the argument types from the
    // full form.
    EXPECT_EQ(m.getMinArguments(), 1);
    EXPECT_EQ(m.getMaxArguments(), 3);
    EXPECT_STREQ(m.getArgumentType(2), "int");
    EXPECT_EQ(call(m, {"4"}), "short 4");
    EXPECT_EQ(call(m, {"4", "5", "6"}), "full 15");
    // A count between the two forms has no body: nothing runs.
    EXPECT_EQ(call(m, {"4", "5"}), "");
    EXPECT_FALSE(m.hasResult());
}

std::string g_written;
std::string readWritten() { return g_written; }
// Any text but "x" stores and returns an empty string, which gives the test a setter whose answer
// is empty.
std::string writeUpper(const std::string& text)
{
    g_written = text == "x" ? "X" : "";
    return g_written;
}

TEST(ConsoleBinding, APropertyWhoseSetterAnswersAnswersItsWrites)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    IConsoleMethod& answers = *b.property("answers", &readWritten, &writeUpper).writeAnswers().get();
    IConsoleMethod& silent = *b.property("silent", &readWritten, &writeUpper).get();
    EXPECT_EQ(call(answers, {"x"}), "X");
    EXPECT_TRUE(answers.hasResult());
    // An empty answer still counts as a result; only hasResult() sets it apart from a write that
    // answers nothing.
    EXPECT_EQ(call(answers, {"y"}), "");
    EXPECT_TRUE(answers.hasResult());
    EXPECT_EQ(call(silent, {"x"}), "");
    EXPECT_FALSE(silent.hasResult());
    // The write of "y" had emptied g_written, so this "X" proves that the silent write did run its
    // setter and dropped only the answer.
    EXPECT_EQ(call(silent, {}), "X");
}

TEST(ConsoleBinding, TargetCommandsAreActiveWhileTheTargetExists)
{
    ConsoleMethodList list;
    // The builder gets the function, not the pointer it returns, so the commands follow g_target
    // as it changes after they are built.
    auto t = ConsoleCommandBuilder(list).object("Obj", 2).on(&target);
    IConsoleMethod& field = *t.field("field", &Target::field).get();
    IConsoleMethod& plus = *t.method("plus", &Target::plus).get();

    g_target = nullptr;
    EXPECT_FALSE(field.isActive());
    EXPECT_EQ(call(plus, {"1"}), ""); // no target: nothing runs
    Target object;
    g_target = &object;
    EXPECT_TRUE(field.isActive());
    EXPECT_EQ(call(field, {}), "3");
    call(field, {"9"});
    EXPECT_EQ(object.field, 9);
    EXPECT_EQ(call(plus, {"5"}), "15");
    // object is about to leave scope, and the pointer must not outlive it.
    g_target = nullptr;
}

TEST(ConsoleBinding, ValueTypesPrintAndReadTheirTextForms)
{
    // ok is what the reader returns; printed is what the cell holds afterwards, which is checked
    // for failed reads too.
    struct Case {
        const char* type;
        const char* text;
        const char* printed;
        bool ok;
    };
    // A failed read still leaves a defined value: an int too large stops at 2147483647, bool "2"
    // becomes 1, and a Vec3 with too few parts stays 0/0/0 with no partial result. Some odd texts
    // are accepted: "-1" wraps to 4294967295 as U32, and an unknown distribution name reads as
    // CRD_NONE. Floats print with six significant digits, so 1234567 comes out as 1.23457e+06.
    const Case cases[] = {
        {"int", "+42x", "42", true},
        {"int", "-7", "-7", true},
        {"int", "abc", "0", false},
        {"int", "99999999999", "2147483647", false},
        {"U32", "-1", "4294967295", true},
        {"U32", "4000000000", "4000000000", true},
        {"float", "0.1", "0.1", true},
        {"float", "1e-5", "1e-05", true},
        {"float", "1234567", "1.23457e+06", true},
        {"float", ".5", "0.5", true},
        {"float", "x", "0", false},
        {"bool", "1", "1", true},
        {"bool", "0", "0", true},
        {"bool", "2", "1", false},
        {"bool", "true", "0", false},
        {"Vec2", "1/2", "1/2", true},
        {"Vec3", "1.5/-2/3e2", "1.5/-2/300", true},
        {"Vec3", "1,2;3", "1/2/3", true},
        {"Vec3", "1 2 3", "0/0/0", false},
        {"Vec3", "1/2", "0/0/0", false},
        {"Vec4", "1/2/3/4", "1/2/3/4", true},
        {"RandomDistribution", "CRD_UNIFORM/1/2.5/0", "CRD_UNIFORM/1/2.5/0", true},
        {"RandomDistribution", "CRD_FOO/1/2/1", "CRD_NONE/1/2/1", true},
    };
    for (const Case& c : cases) {
        const ConsoleType* type = findConsoleType(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // A fresh zeroed cell for each row keeps one row's value from showing up in the next.
        alignas(8) unsigned char cell[kConsoleCellSize] = {};
        EXPECT_EQ(type->read(*type, c.text, cell), c.ok) << c.type << " " << c.text;
        std::string printed;
        type->write(*type, cell, printed);
        EXPECT_EQ(printed, c.printed) << c.type << " " << c.text;
    }
    EXPECT_EQ(findConsoleType("double"), nullptr);
    const ConsoleType* text = findConsoleType("std::string");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->size, 0u);
}

TEST(ConsoleBinding, VectorTextsMatchTheMathLibrary)
{
    // The console's own fast readers and writers agree with the math
    // library's stream forms.
    const char* texts[] = {"1/2/3", "1.5/-2/3e2", " 4 / 5 / 6", "1e/2/3", "+1/.5/-.25", "1;2", "a/b/c", "1/2/3/4",
                           "1e39/0/0", "7/8/9x"};
    for (const char* text : texts) {
        math::Vec3 expected;
        const bool expectedOk = math::parseVec3(text, expected);
        float values[3] = {};
        // Both readers must agree on rejecting a text as well as on accepting it. The numbers are
        // compared only after success, so what a failed read leaves in values is not fixed here.
        EXPECT_EQ(readConsoleFloats(text, values, 3), expectedOk) << text;
        if (expectedOk) {
            EXPECT_EQ(values[0], expected.x) << text;
            EXPECT_EQ(values[1], expected.y) << text;
            EXPECT_EQ(values[2], expected.z) << text;
        }
    }
    // Covers negative zero and magnitudes that need an exponent, where two formatters most easily
    // differ.
    const math::Vec3 written[] = {{1, 2.5f, -3}, {0.1f, 1e-7f, 123456789.0f}, {-0.0f, 1e20f, 3.14159265f}};
    for (const math::Vec3& v : written) {
        std::string text;
        const float values[] = {v.x, v.y, v.z};
        appendConsoleFloats(text, values, 3);
        EXPECT_EQ(text, math::toString(v));
    }
}

TEST(ConsoleBinding, DecimalNumbersReadExactlyAsTheLibraryReadsThem)
{
    // Plain decimals take a shortcut; it must give the same float as parsing
    // to double and narrowing.
    std::uint32_t state = 12345;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 200000 texts
    // on each run, so a failure can be repeated.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text = std::to_string(next() % 1000000);
        const int point = static_cast<int>(next() % 12);
        // Puts the point that many digits from the end, or in front when the number is too short:
        // "123456" with 2 becomes "1234.56", "42" with 5 becomes ".42". A draw of 0 leaves a whole
        // number.
        if (point > 0)
            text.insert(text.size() > static_cast<std::size_t>(point) ? text.size() - point : 0, ".");
        // Appends up to five more digits to some texts, so that the reader also meets more digits
        // than a float can hold.
        if (next() % 4 == 0)
            text += std::to_string(next() % 100000);
        double d = 0;
        std::from_chars(text.data(), text.data() + text.size(), d);
        // The texts have no sign, so a reader that reported success without storing anything would
        // leave -1 and fail the comparison.
        float f = -1;
        ASSERT_TRUE(readConsoleFloat(text, f)) << text;
        ASSERT_EQ(f, static_cast<float>(d)) << text;
    }
}

} // namespace
} // namespace io
