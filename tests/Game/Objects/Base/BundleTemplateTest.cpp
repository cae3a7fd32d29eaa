// Bundle templates: children by name, the current child index, loops
// refused, object trees built, and the binary form.

#include "TemplateTestSupport.h"

#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Core/Vars.h"
#include "IO/File/MemStream.h"

using namespace world;

namespace {

// A memory stream holding the bytes, read from the start.
io::MemStream* streamOf(const std::uint8_t* bytes, std::size_t n)
{
    // The caller owns the stream and has to release it, as readFrom below does on success and
    // failure alike.
    auto* stream = new io::MemStream();
    stream->write(bytes, static_cast<std::uint32_t>(n));
    // After the write the position is at the end, where a read would find nothing.
    stream->seek(0, 0);
    return stream;
}

class BundleTemplateTest : public templatetest::TemplateFixture {
protected:
    BundleTemplate* bundle(const std::string& name)
    {
        // The cast relies on the class id given to the lookup. The tests use the result unchecked,
        // so a script must have created the bundle first.
        return static_cast<BundleTemplate*>(templates->findTemplate(name, kClassIdBundleTemplate));
    }
};

TEST_F(BundleTemplateTest, ChildrenAndTheCurrentIndex)
{
    run("ObjectTemplate.create Bundle b\n"
        "ObjectTemplate.addTemplate S_b_Engine\nObjectTemplate.addTemplate A\nObjectTemplate.addTemplate S_B_engine\n");
    EXPECT_EQ(bundle("b")->getTemplateCount(), 2) << "a repeated S_ name is one entry";
    // Adding A had moved the current index to 1; the repeated name, matched in any letter case,
    // moves it back to the entry it repeats.
    EXPECT_EQ(getCurrentBundleChildIndex(), 0);
    run("ObjectTemplate.addTemplate B2\nObjectTemplate.setPosition 1/2/3\n");
    // A number after the command picks the child; without one the current child is meant.
    EXPECT_EQ(run("ObjectTemplate.getPosition 2\n"), "1/2/3\n");
    EXPECT_EQ(run("ObjectTemplate.setActiveTemplate 1\nObjectTemplate.setPosition 4/5/6\nObjectTemplate.getPosition\n"),
              "4/5/6\n");
    // An index outside the list reads as zeros, with no error text.
    EXPECT_EQ(run("ObjectTemplate.getPosition 9\n"), "0/0/0\n");
    EXPECT_EQ(run("ObjectTemplate.getPosition -1\n"), "0/0/0\n");
    EXPECT_EQ(run("ObjectTemplate.listTemplates\n"), "0 S_b_Engine\n1 A\n2 B2\n\n");
    run("ObjectTemplate.removeTemplate 0\n");
    // The list was S_b_Engine, A, B2 with index 1 on A. Removing entry 0 moves B2 to 1, so the
    // same index now names another child.
    EXPECT_EQ(run("ObjectTemplate.getTemplate\n"), "B2\n") << "the index is not adjusted";
    run("ObjectTemplate.setRotation 0/45/0 0\n");
    EXPECT_EQ(run("ObjectTemplate.getRotation 0\n"), "0/45/0\n");
    // Child 0 is now A, which was given 4/5/6 while it stood at index 1.
    EXPECT_EQ(run("ObjectTemplate.getPosition 0\n"), "4/5/6\n") << "a rotation keeps the position";
    run("ObjectTemplate.clearTemplateList\n");
    EXPECT_EQ(bundle("b")->getTemplateCount(), 0);
}

TEST_F(BundleTemplateTest, ChildrenThatLeadBackAreRefused)
{
    // B is accepted although no template has that name yet, because children are kept by name.
    run("ObjectTemplate.create Bundle A\nObjectTemplate.addTemplate B\nObjectTemplate.addTemplate A\n");
    EXPECT_EQ(bundle("A")->getTemplateCount(), 1) << "a bundle is never its own child";
    // Allowed, as the chain C, A, B ends at a name without a template. The loop would only close
    // with B's own child C.
    run("ObjectTemplate.create Bundle C\nObjectTemplate.addTemplate A\n");
    run("ObjectTemplate.create Bundle B\nObjectTemplate.addTemplate C\nObjectTemplate.addTemplate rock\n");
    EXPECT_EQ(bundle("B")->getTemplateCount(), 1) << "B -> C -> A -> B is refused";
    EXPECT_EQ(bundle("B")->getTemplateName(0), "rock");
    // Building A's tree ends.
    run("ObjectTemplate.create SimpleObject rock\n");
    IObject* a = bundle("A")->createObject();
    a->initialize();
    int count = 0;
    // Following first children is enough here, since no object in this tree has more than one.
    for (IObject* o = a->getFirstChild(); o; o = o->getFirstChild())
        ++count;
    EXPECT_EQ(count, 2) << "A holds B, B holds the rock";
    a->destroy(true);
}

TEST_F(BundleTemplateTest, ObjectTreesSkipMissingChildren)
{
    run("ObjectTemplate.create SimpleObject part\nObjectTemplate.floaterMod 3\n"
        "ObjectTemplate.create Bundle tank\nObjectTemplate.addTemplate missing\n"
        "ObjectTemplate.addTemplate part\nObjectTemplate.setPosition 0/2/0\n");
    IObject* tank = bundle("tank")->createObject();
    tank->initialize();
    IObject* child = tank->getFirstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getNextSibling(), nullptr);
    // The index is the place in the template's list, not among the objects made: the missing entry
    // 0 still counts.
    EXPECT_EQ(child->getChildIndex(), 1);
    EXPECT_EQ(child->getPosition().y, 2.0f);
    EXPECT_EQ(static_cast<SimpleObjectTemplate*>(templates->findTemplate("part"))->m_floaterMod, 0.0f);
    // Building the tree marks the entry whose template was not there.
    EXPECT_TRUE(bundle("tank")->getChildEntry(0)->notFound);
    tank->destroy(true);
}

// Bundles named level0 .. level<count-1>, each holding the next <width>
// times; the last holds the simple template "leaf" <width> times.
std::string bundleLevels(int count, int width)
{
    std::string text = "ObjectTemplate.create SimpleObject leaf\n";
    // Goes from the innermost bundle outwards, so each child's template exists before a bundle
    // names it.
    for (int i = count - 1; i >= 0; --i) {
        text += "ObjectTemplate.create Bundle level" + std::to_string(i) + "\n";
        const std::string child = i == count - 1 ? "leaf" : "level" + std::to_string(i + 1);
        // The names do not start with S_, so each repetition is an entry of its own and the tree
        // grows by the width per level.
        for (int k = 0; k < width; ++k)
            text += "ObjectTemplate.addTemplate " + child + "\n";
    }
    return text;
}

TEST_F(BundleTemplateTest, TreesPastTheDepthOrSizeBoundMakeNothing)
{
    struct Case {
        int levels;
        int width;
        bool made;
        std::size_t objects;
    } cases[] = {
        {63, 1, true, 64},     // 63 bundles and the leaf: 64 levels
        {64, 1, false, 0},     // one level more
        {5, 7, true, 19608},   // 1 + 7 + ... + 7^5 objects
        {6, 7, false, 0},      // 137,257 objects, past 65,536
        {60, 2, false, 0},     // 2^61 objects: measured once per template, refused at once
    };
    for (const Case& c : cases) {
        // The cases reuse the same level names, so the former templates must go first.
        templates->deleteTemplates(false);
        run(bundleLevels(c.levels, c.width));
        EXPECT_EQ(line("Object.create level0") != "NoObject", c.made) << c.levels << " x " << c.width;
        // A refused tree leaves no objects behind, not even the part that would have fitted.
        EXPECT_EQ(objects->getRegisteredObjects().size(), c.objects) << c.levels << " x " << c.width;
        if (IObject* made = objects->getActiveObject())
            made->destroy(true);
        // Otherwise the next case could find this destroyed object as the active one.
        objects->setActiveObject(nullptr);
        // A destroyed object stays registered until an update runs, so the list is checked after
        // one.
        objects->update(0.0f, 0, 3);
        EXPECT_TRUE(objects->getRegisteredObjects().empty());
    }
}

TEST_F(BundleTemplateTest, TheWorldObjectLimitRefusesWholeTrees)
{
    run(bundleLevels(2, 3)); // 1 + 3 + 9 objects
    // The pointer leads to the live variable, so writing through it takes effect at the next
    // creation.
    int* limit = core::Vars::getInt("world-maxObjects", 1000000);
    // The limit lasts beyond this test, so it is put back before ASSERT_NE, which leaves the test
    // when it fails.
    const int saved = *limit;
    *limit = 12;
    // Twelve is one too few for the 13 objects, and nothing is registered; a limit equal to the
    // size is enough.
    EXPECT_EQ(objects->createObject(templates->findTemplate("level0"), 0, nullptr), nullptr);
    EXPECT_TRUE(objects->getRegisteredObjects().empty());
    *limit = 13;
    IObject* made = objects->createObject(templates->findTemplate("level0"), 0, nullptr);
    *limit = saved;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(objects->getRegisteredObjects().size(), 13u);
    made->destroy(true);
    objects->update(0.0f, 0, 3);
}

TEST_F(BundleTemplateTest, BinaryFormRoundTripAndTruncation)
{
    // The position is set between the two adds, so it belongs to "one", the current child at that
    // time.
    run("ObjectTemplate.create Bundle src\nObjectTemplate.setExplodePartAtDestroy 1\n"
        "ObjectTemplate.addTemplate one\nObjectTemplate.setPosition 1/2/3\nObjectTemplate.addTemplate two\n");
    auto* out = new io::MemStream();
    ASSERT_TRUE(bundle("src")->write(*out));
    // Copied out because the buffer belongs to the stream, which is released next.
    const std::vector<std::uint8_t> bytes(out->getData(), out->getData() + out->getSize());
    out->release();

    auto readFrom = [&](const std::string& name, const std::uint8_t* data, std::size_t n) {
        io::MemStream* in = streamOf(data, n);
        const bool ok = bundle(name)->read(*in);
        in->release();
        return ok;
    };
    run("ObjectTemplate.create Bundle dst\n");
    ASSERT_TRUE(readFrom("dst", bytes.data(), bytes.size()));
    EXPECT_TRUE(bundle("dst")->getExplodePartAtDestroy());
    ASSERT_EQ(bundle("dst")->getTemplateCount(), 2);
    EXPECT_EQ(bundle("dst")->getChildMatrix(0).getTranslation().z, 3.0f);

    // Every cut of the record and a count or a length far past the end are
    // refused without reading past the bytes.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // A new bundle for each cut, so that no earlier read can influence the result.
        run("ObjectTemplate.create Bundle cut" + std::to_string(cut) + "\n");
        EXPECT_FALSE(readFrom("cut" + std::to_string(cut), bytes.data(), cut)) << cut;
    }
    std::vector<std::uint8_t> huge = bytes;
    const std::size_t countAt = 8 + 1; // empty info, flags, explode byte
    // The highest byte of the four-byte count: 2 entries become 0x40000002, over a billion.
    huge[countAt + 3] = 0x40;
    EXPECT_FALSE(readFrom("dst", huge.data(), huge.size()));
    // Starts again from the good bytes, so that the name's length is the only wrong field.
    huge = bytes;
    // 0x7f in the top byte keeps the length positive even as a signed number, so only a comparison
    // with the bytes left can refuse it.
    huge[countAt + 4 + 3] = 0x7f; // the first name's length
    EXPECT_FALSE(readFrom("dst", huge.data(), huge.size()));
}

} // namespace
