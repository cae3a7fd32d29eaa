// The command registry: keys, repeated keys, active commands, the get/set
// prefixes, module lists and type aliases.

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"

#include <gtest/gtest.h>

#include <cctype>

namespace io {
namespace {

// Builds command lists with ConsoleCommandBuilder, registers them with ConsoleObjects and checks
// which command a lookup returns. Lookups join object and command name into one key that ignores
// ASCII case, and among equal keys the first active command answers. Each list is declared before
// the registry that uses it and so outlives it. This flag is shared state behind firstActive, so a
// test that changes it must set it back to true.
bool g_firstActive = true;
bool firstActive() { return g_firstActive; }
int one() { return 1; }
int two() { return 2; }
int getter() { return 0; }
void setter(int) {}

TEST(ConsoleRegistry, RepeatedKeyAnswersFirstActiveCommand)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    // All three names form the same key, since "cmd" and "CMD" differ only in case. Only the first
    // has a condition, so switching the flag decides between first and second.
    IConsoleMethod* first = b.method("cmd", &one).activeWhen(&firstActive).get();
    IConsoleMethod* second = b.method("cmd", &two).get();
    IConsoleMethod* third = b.method("CMD", &two).get();
    ConsoleObjects objects;
    objects.registerMethods(list);

    g_firstActive = true;
    EXPECT_EQ(objects.findMethod("obj", "Cmd"), first);
    // Activity is asked at lookup time: the same registry gives another answer without any new
    // registration.
    g_firstActive = false;
    EXPECT_EQ(objects.findMethod("OBJ", "cmd"), second);
    // The list keeps every command in order of registration.
    ASSERT_EQ(objects.getMethodList().size(), 3u);
    EXPECT_EQ(objects.getMethodList()[2], third);

    // Taking the second and third out leaves none active under the key.
    ConsoleMethodList none;
    ConsoleCommandBuilder(none).object("Obj", 2).method("cmd", &one).activeWhen(+[] { return false; });
    ConsoleObjects onlyInactive;
    onlyInactive.registerMethods(none);
    EXPECT_EQ(onlyInactive.findMethod("Obj", "cmd"), nullptr);
    EXPECT_EQ(onlyInactive.findActive("objcmd"), nullptr);
    // Restores the shared flag for tests that run later in the same process.
    g_firstActive = true;
}

TEST(ConsoleRegistry, KeyIsObjectAndCommandWithoutSeparator)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("ab", 2);
    IConsoleMethod* m = b.method("c", &one).get();
    ConsoleObjects objects;
    objects.registerMethods(list);
    // "ab" + "c", "a" + "bc" and "" + "ABC" all become the key "abc". Two objects can therefore
    // collide on one key even when their own names differ.
    EXPECT_EQ(objects.findMethod("a", "bc"), m);
    EXPECT_EQ(objects.findMethod("", "ABC"), m);
    EXPECT_EQ(objects.findActive("abc"), m);
    EXPECT_EQ(objects.findMethod("ab", "cd"), nullptr);
}

TEST(ConsoleRegistry, GetAndSetPrefixesReachPropertiesByKind)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    b.object("Obj", 2);
    IConsoleMethod* prop = b.property("prop", &getter, &setter).get();
    IConsoleMethod* ro = b.readOnlyProperty("ro", &getter).get();
    IConsoleMethod* wo = b.writeOnlyProperty("wo", &setter).get();
    b.method("meth", &one);
    // The empty name gives the bare key "obj". It makes the "get" row meaningful: with the prefix
    // removed, the lookup does arrive at a command, but one that is not a property.
    IConsoleMethod* whole = b.method("", &two).get();
    ConsoleObjects objects;
    objects.registerMethods(list);

    struct Case {
        const char* name;
        IConsoleMethod* found;
    };
    // The prefix is removed in any case, and the property must support that direction: "ro"
    // answers to get only and "wo" to set only. Methods never answer to a prefixed name.
    const Case cases[] = {
        {"getprop", prop}, {"SETprop", prop}, {"getRo", ro},     {"setRo", nullptr}, {"getWo", nullptr},
        {"setWo", wo},     {"getMeth", nullptr}, {"setMeth", nullptr}, {"getNone", nullptr},
        // "get" alone looks the object name up on its own; shorter names
        // never take the fallback.
        {"get", nullptr},  {"ge", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objects.findMethod("Obj", c.name), c.found) << c.name;
    // The command named "" is a method, so the prefix does not reach it.
    EXPECT_EQ(objects.findMethod("Obj", ""), whole);
}

TEST(ConsoleRegistry, UnregisteringOneModuleKeepsAnotherModulesCommand)
{
    ConsoleMethodList first, second;
    IConsoleMethod* a = ConsoleCommandBuilder(first).object("Obj", 2).method("cmd", &one).get();
    IConsoleMethod* b = ConsoleCommandBuilder(second).object("Obj", 2).method("cmd", &two).get();
    ConsoleObjects objects;
    objects.registerMethods(first);
    objects.registerMethods(second);
    // Both modules use the same key, and the one registered first answers while both are present.
    EXPECT_EQ(objects.findMethod("Obj", "cmd"), a);
    objects.unregisterMethods(first);
    // Removal goes by command, not by key. Dropping the whole key would also lose the second
    // module's command.
    EXPECT_EQ(objects.findMethod("Obj", "cmd"), b);
    ASSERT_EQ(objects.getMethodList().size(), 1u);
    EXPECT_EQ(objects.getMethodList()[0], b);
    objects.unregisterMethods(second);
    EXPECT_EQ(objects.findMethod("Obj", "cmd"), nullptr);
    // Registering again after everything was taken out works.
    objects.registerMethods(first);
    // The list kept its commands while they were unregistered, so the same pointer is found again.
    EXPECT_EQ(objects.findMethod("obj", "CMD"), a);
}

TEST(ConsoleRegistry, ManyKeysStayFindable)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    std::vector<std::string> names;
    // 2000 keys give a lookup table plenty of entries to grow and collide with.
    for (int i = 0; i < 2000; ++i)
        names.push_back("command" + std::to_string(i));
    b.object("Obj", 2);
    for (const std::string& name : names)
        b.method(name.c_str(), &one);
    ConsoleObjects objects;
    objects.registerMethods(list);
    // Steps of 97 sample 21 names, from command0 to command1940, instead of checking all of them.
    for (std::size_t i = 0; i < names.size(); i += 97) {
        IConsoleMethod* m = objects.findMethod("OBJ", names[i]);
        ASSERT_NE(m, nullptr) << names[i];
        EXPECT_EQ(std::string(m->getName()), names[i]);
    }
    // One past the last registered number. The existing "command200" is a prefix of it and must
    // not be taken for a match.
    EXPECT_EQ(objects.findMethod("Obj", "command2000"), nullptr);
}

TEST(ConsoleRegistry, TypeAliasesKeepTheFirstDisplayName)
{
    ConsoleObjects objects;
    EXPECT_TRUE(objects.addTypeAlias("std::string", "string"));
    // Differs from the first name only in case, so it is the same key; the call returns false and
    // "string" stays.
    EXPECT_FALSE(objects.addTypeAlias("STD::STRING", "text"));
    std::string display;
    EXPECT_TRUE(objects.lookupTypeAlias("Std::String", display));
    EXPECT_EQ(display, "string");
    EXPECT_FALSE(objects.lookupTypeAlias("int", display));
    EXPECT_EQ(objects.resolveTypeAlias("std::string"), "string");
    // A type without an alias comes back unchanged, whereas lookupTypeAlias reports it as not
    // found.
    EXPECT_EQ(objects.resolveTypeAlias("float"), "float");
}

TEST(ConsoleRegistry, CommandsTakeTheCurrentObject)
{
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    // Name, mask 1 and category 17 apply to the commands that follow, until the next object()
    // call. That later call gives no category and gets 0, not the 17 from here.
    b.object("Sound", 1, 17);
    IConsoleMethod* lowered = b.method("play", &one).get();
    // Object names are stored in lower case by default; this call keeps the spelling for this
    // command only, as "play" shows.
    IConsoleMethod* asPassed = b.method("stop", &one).objectNameAsPassed().get();
    b.object("Other", 2);
    IConsoleMethod* other = b.method("x", &one).get();
    EXPECT_STREQ(lowered->getObjectName(), "sound");
    EXPECT_STREQ(asPassed->getObjectName(), "Sound");
    EXPECT_EQ(lowered->getAccessMask(), 1);
    EXPECT_EQ(lowered->getCategory(), 17);
    EXPECT_EQ(other->getAccessMask(), 2);
    EXPECT_EQ(other->getCategory(), 0);
}

} // namespace
} // namespace io

namespace io {
namespace {

TEST(ConsoleRegistry, NamesMatchIgnoringAsciiCaseOnly)
{
    // Every byte value in every position of a long key: only A-Z and a-z
    // match each other.
    ConsoleMethodList list;
    ConsoleCommandBuilder b(list);
    std::vector<std::string> names;
    // Starts at 1 because a zero byte would end the name early when it is passed as a C string.
    // The varying byte stands at index 8 and again at index 18 of the name.
    for (int c = 1; c < 256; ++c)
        names.push_back(std::string("abcdefgh") + static_cast<char>(c) + "ijklmnopq" + static_cast<char>(c));
    b.object("O", 2);
    for (const std::string& name : names)
        b.method(name.c_str(), &one);
    ConsoleObjects objects;
    objects.registerMethods(list);
    for (int c = 1; c < 256; ++c) {
        // Flipping bit 0x20 swaps the case of an ASCII letter: 65 'A' becomes 97 'a'. The bound of
        // 128 keeps the result independent of what the locale calls a letter.
        const char swapped = static_cast<char>(std::isalpha(c) && c < 128 ? (c ^ 0x20) : c);
        const std::string probe = std::string("ABCDEFGH") + swapped + "IJKLMNOPQ" + swapped;
        IConsoleMethod* m = objects.findMethod("o", probe);
        ASSERT_NE(m, nullptr) << c;
        // A key spelt twice answers with the command registered first (upper case).
        const int first = (c >= 'a' && c <= 'z') ? c - 32 : c;
        // For 'a', 97 - 32 = 65, and the name made with byte 65 is at index 64 because the list
        // begins with byte 1.
        EXPECT_EQ(std::string(m->getName()), names[static_cast<std::size_t>(first - 1)]) << c;
    }
    // Latin-1 letters are not folded.
    ConsoleMethodList latin;
    // The bytes 0xe5 and 0xc5 also differ by just 0x20, so folding that flips the bit without
    // checking for A-Z or a-z would wrongly match them.
    ConsoleCommandBuilder(latin).object("O", 2).method("\xe5", &one);
    ConsoleObjects other;
    other.registerMethods(latin);
    EXPECT_EQ(other.findMethod("O", "\xc5"), nullptr);
    EXPECT_NE(other.findMethod("o", "\xe5"), nullptr);
}

} // namespace
} // namespace io
