// The console text of objects, templates and matrices: written forms and
// words read back.

#include "WorldTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/WorldConsoleValues.h"

using namespace world;

namespace {

class WorldConsoleValuesTest : public worldtest::WorldFixture {
protected:
    // An empty name skips setName, so the object's text falls back to its id. The caller ends the
    // object with destroy(true).
    IObject* make(const std::string& name)
    {
        auto* o = new worldtest::CountingObject(nullptr);
        o->initialize();
        if (!name.empty())
            o->setName(name);
        return o;
    }
    static std::string text(IObject* o)
    {
        std::string out;
        appendObjectText(out, o);
        return out;
    }
};

TEST_F(WorldConsoleValuesTest, ObjectsByNameAndById)
{
    IObject* unnamed = make("");
    IObject* tank = make("tank");
    const std::string unnamedText = text(unnamed);
    // The id is asked for at run time, so the test rests on the form alone: an object with id 7 is
    // written "id7".
    EXPECT_EQ(unnamedText, "id" + std::to_string(unnamed->getObjectId()));
    EXPECT_EQ(readObjectWord(unnamedText), unnamed);
    EXPECT_EQ(readObjectWord("  " + unnamedText + " rest"), unnamed) << "one word, blanks skipped";
    EXPECT_EQ(text(tank), "tank");
    EXPECT_EQ(readObjectWord("tank"), tank);
    EXPECT_EQ(text(nullptr), "NoObject");
    EXPECT_EQ(readObjectWord("NoObject"), nullptr);

    // A name that is "id" and digits in any case names the object of that
    // id; other words that begin with "id" are names.
    const std::string id = std::to_string(unnamed->getObjectId());
    // This object's name is also the id word of the unnamed one, so the word has two candidates.
    // The checks below hold that the id wins over the name.
    IObject* impostor = make("ID" + id);
    IObject* idle = make("idle_tank");
    IObject* bare = make("id");
    EXPECT_EQ(readObjectWord("ID" + id), unnamed);
    EXPECT_EQ(readObjectWord("iD" + id + "x"), unnamed) << "leading digits";
    EXPECT_EQ(readObjectWord("idle_tank"), idle);
    EXPECT_EQ(readObjectWord("id"), bare);
    // Twenty nines exceed even an unsigned 64-bit number. The id in the next check has an ordinary
    // size and simply belongs to no object here.
    EXPECT_EQ(readObjectWord("id99999999999999999999"), nullptr) << "too many digits for an id";
    EXPECT_EQ(readObjectWord("id4000000"), nullptr);
    EXPECT_EQ(readObjectWord(""), nullptr);
    for (IObject* o : {unnamed, tank, impostor, idle, bare})
        o->destroy(true);
}

TEST_F(WorldConsoleValuesTest, NoManagersReadAsNone)
{
    IObject* tank = make("tank");
    // The manager is unpublished but not released; the fixture's own pointer keeps it for
    // restoring below.
    g_objectManager = nullptr;
    EXPECT_EQ(readObjectWord("tank"), nullptr);
    EXPECT_EQ(readTemplateWord("anything"), nullptr);
    // The word is remembered even though no lookup could succeed.
    EXPECT_EQ(lastTemplateNameRead(), "anything");
    EXPECT_EQ(readPlayerWord("Bob"), nullptr);
    std::string out;
    // Both calls append to the same string without a separator, which is why the expected text
    // runs together.
    appendTemplateText(out, nullptr);
    appendPlayerText(out, nullptr);
    EXPECT_EQ(out, "NoObjectTemplateNoPlayer");
    g_objectManager = manager;
    tank->destroy(true);
}

TEST_F(WorldConsoleValuesTest, MatrixTextRoundTrip)
{
    std::string out;
    appendMat4Text(out, math::Mat4::identity());
    EXPECT_EQ(out, "[1/0/0/0][0/1/0/0][0/0/1/0][0/0/0/1]");

    math::Mat4 m;
    // The values run from -3.25 to 4.25 in steps of 0.5. Floats hold them exactly, so the exact
    // comparison below is fair, and as all differ, swapped elements would show.
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i) * 0.5f - 3.25f;
    out.clear();
    appendMat4Text(out, m);
    // No element of m is 0, so one left unread would differ from m.
    math::Mat4 back = math::Mat4::zero();
    ASSERT_TRUE(readMat4Text(out, back));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.m[i], m.m[i]) << i;

    // The characters around the numbers are not checked; a missing number
    // fails and leaves the matrix as it was.
    ASSERT_TRUE(readMat4Text(" (1,0,0,0) (0,1,0,0) (0,0,1,0) (+4,-5,6e1,1)", back));
    // The last group holds the translation: "+4" and "6e1" show that a plus sign and an exponent
    // are read.
    EXPECT_EQ(back.getTranslation().x, 4.0f);
    EXPECT_EQ(back.getTranslation().z, 60.0f);
    for (const char* bad : {"", "[1/0/0/0]", "[1/0/0/0][0/1/0/0][0/0/1/0][0/0/0/]", "[a/0/0/0][0/1/0/0][0/0/1/0][0/0/0/1]"}) {
        math::Mat4 untouched = m;
        EXPECT_FALSE(readMat4Text(bad, untouched)) << bad;
        // Element 5 of m is -0.75 while the third text has 1 there, so a partly written matrix
        // would be noticed.
        EXPECT_EQ(untouched.m[5], m.m[5]) << bad;
    }
}

} // namespace
