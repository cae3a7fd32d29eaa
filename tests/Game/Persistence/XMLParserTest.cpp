// The description tree: what TinyXML gives it, attribute lookups, and the
// bounds on hostile text (nesting, size, markup the nesting count cannot
// follow).

#include "Game/ServerSettings/XMLParser.h"

#include <gtest/gtest.h>

namespace game {
namespace {

std::string nested(int depth, const char* open = "<a>", const char* close = "</a>")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(XMLParserTest, TreeHoldsNamesTextsAndAttributesInOrder)
{
    XMLParser parser;
    ASSERT_TRUE(parser.parse("<?xml version=\"1.0\"?>\n<!-- c -->\n<Root a=\"1\" B='two'>first<child x=\"y\"/>"
                             "<![CDATA[<not/>]]><child>t</child>last</Root>"));
    const XMLNode* root = parser.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Root");
    EXPECT_EQ(root->value(), "last"); // a later text replaces an earlier one
    ASSERT_EQ(root->getNumAttributes(), 2);
    EXPECT_EQ(root->getAttribute(1)->name, "B");
    EXPECT_EQ(root->getAttributeValue("b"), "two");
    EXPECT_EQ(root->getAttributeValue("missing"), "");
    ASSERT_EQ(root->getNumNodes(), 2);
    EXPECT_EQ(root->getNode(0)->getAttributeValue("X"), "y");
    EXPECT_EQ(root->getNode(1)->value(), "t");
    EXPECT_EQ(root->getNode(2), nullptr);
    EXPECT_EQ(root->getNode(-1), nullptr);

    XMLNode node;
    node.addAttribute("Key", "1");
    node.setAttribute("KEY", "2");
    node.setAttribute("other", "3");
    EXPECT_EQ(node.getNumAttributes(), 2);
    EXPECT_EQ(node.getAttributeValue("key"), "2");
}

TEST(XMLParserTest, BytesPassThroughAndAByteOrderMarkIsDropped)
{
    XMLParser parser;
    ASSERT_TRUE(parser.parse("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>Caf\xC3\xA9</t>"));
    EXPECT_EQ(parser.root()->value(), "Caf\xC3\xA9");
    // A multi-byte sequence cut by the end of the text.
    EXPECT_FALSE(parser.parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><t><n\xF4"));
}

TEST(XMLParserTest, RefusesWhatCannotBeATree)
{
    XMLParser parser;
    for (const char* bad : {"", "just text", "<a>", "<a></b>", "<!-- only a comment -->"}) {
        EXPECT_FALSE(parser.parse(bad)) << bad;
        EXPECT_EQ(parser.root(), nullptr);
        EXPECT_FALSE(parser.error().empty());
    }
}

TEST(XMLParserTest, WithoutARootElementTheReportIsNoXmlRoot)
{
    XMLParser parser;
    for (const char* text : {"", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>\n<!-- c -->\n", "  \n"}) {
        EXPECT_FALSE(parser.parse(text)) << text;
        EXPECT_EQ(parser.error(), "no xml root") << text;
        EXPECT_EQ(parser.root(), nullptr);
    }
    // A leaf has no nodes: index 0 is out of bounds and gives none.
    ASSERT_TRUE(parser.parse("<mod><title>A</title><desc>B</desc></mod>"));
    const XMLNode* root = parser.root();
    EXPECT_EQ(root->name(), "mod");
    EXPECT_EQ(root->getNumAttributes(), 0);
    ASSERT_EQ(root->getNumNodes(), 2);
    EXPECT_EQ(root->getNode(0)->name(), "title");
    EXPECT_EQ(root->getNode(1)->value(), "B");
    EXPECT_EQ(root->getNode(0)->getNumNodes(), 0);
    EXPECT_EQ(root->getNode(0)->getNode(0), nullptr);
    EXPECT_EQ(root->getAttribute(0), nullptr);
}

TEST(XMLParserTest, ClearDropsNodesAndAttributes)
{
    XMLNode node;
    node.addAttribute("a", "1");
    node.addNode(std::make_unique<XMLNode>())->setName("child");
    node.setValue("v");
    node.clear();
    EXPECT_EQ(node.getNumNodes(), 0);
    EXPECT_EQ(node.getNumAttributes(), 0);
    EXPECT_EQ(node.value(), "v"); // the node's own texts stay

    XMLParser parser;
    ASSERT_TRUE(parser.parse("<a/>"));
    parser.clear();
    EXPECT_EQ(parser.root(), nullptr);
    EXPECT_TRUE(parser.error().empty());
}

TEST(XMLParserTest, NestingIsBoundedBeforeTinyXmlSeesTheText)
{
    XMLParser parser;
    EXPECT_TRUE(parser.parse(nested(XMLParser::kMaxDepth)));
    EXPECT_FALSE(parser.parse(nested(XMLParser::kMaxDepth + 1)));
    // A hostile file a hundred thousand levels deep is refused, not followed.
    EXPECT_FALSE(parser.parse(nested(100000)));
    EXPECT_FALSE(parser.parse(nested(100000, "<a>", "")));
    // Self-closed elements and end tags do not add up.
    std::string flat = "<r>";
    for (int i = 0; i < 1000; ++i)
        flat += "<e a=\"x>y\"/><f></f>";
    EXPECT_TRUE(parser.parse(flat + "</r>"));

    // Markup whose reading the count cannot follow is refused: it could hide
    // elements from the count.
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"<a><?pi x=\"></a>\"?><b/></a>", false},
        {"<a><!DOCTYPE x><b/></a>", false},
        {"<a>< \"><b><c>\"</a>", false},
        {"<a><1 q=\"><b>\"/></a>", false},
        {"<a b=x\"y>z</a>", false},
        {"<a b></a>", false},
        {"<a b=unquoted>z</a>", true},
        {"<?xml version=\"1.0\"?><a/>", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parser.parse(c.text), c.accepted) << c.text;
    // The count is at least TinyXML's nesting whatever comes between.
    const std::string hidden = "<a><b><!-- <c> --><![CDATA[<d>]]></b></a>";
    EXPECT_EQ(XMLParser::nestingDepth(hidden.data(), hidden.size(), 10), 2);
}

TEST(XMLParserTest, FilesOverTheCapAreRefused)
{
    XMLParser parser;
    std::string big = "<a>" + std::string(XMLParser::kMaxFileSize, 'x') + "</a>";
    EXPECT_FALSE(parser.parse(big));
    EXPECT_NE(parser.error().find("larger"), std::string::npos);
    // Without a file manager nothing can be opened.
    EXPECT_FALSE(parser.load("mods/none/mod.desc"));
}

} // namespace
} // namespace game
