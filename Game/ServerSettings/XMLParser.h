#pragma once
// A small element tree of an XML file, built with TinyXML: element names,
// their text, attributes and child elements. The description files of mods
// and levels are read through it.
//
// The files come from content folders: a file is read up to a size cap, and
// element nesting is bounded before TinyXML (which recurses per level) sees
// the text.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct XMLKeyValue {
    std::string name;
    std::string value;
};

class XMLNode {
public:
    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }
    void setName(const std::string& name) { m_name = name; }
    void setValue(const std::string& value) { m_value = value; }

    int getNumNodes() const { return static_cast<int>(m_nodes.size()); }
    // Null outside 0 .. getNumNodes() - 1, reported as "index out of
    // bounds" (an assertion report).
    const XMLNode* getNode(int index) const;
    int getNumAttributes() const { return static_cast<int>(m_attributes.size()); }
    const XMLKeyValue* getAttribute(int index) const;
    // The value of the first attribute of that name (letter case ignored);
    // empty text when there is none.
    std::string getAttributeValue(const std::string& name) const;

    // Takes ownership.
    XMLNode* addNode(std::unique_ptr<XMLNode> node);
    void addAttribute(const std::string& name, const std::string& value);
    // Replaces the value of the attribute of that name (letter case
    // ignored), or appends one.
    void setAttribute(const std::string& name, const std::string& value);
    // Destroys every child node and attribute.
    void clear();

private:
    std::string m_name;
    std::string m_value;
    std::vector<std::unique_ptr<XMLNode>> m_nodes;
    std::vector<XMLKeyValue> m_attributes;
};

class XMLParser {
public:
    // Largest file read.
    static constexpr std::size_t kMaxFileSize = 1u << 20;
    // Deepest element nesting accepted.
    static constexpr int kMaxDepth = 64;

    // Reads the file through the file manager (an archive mounted for its
    // folder before the folders) and builds the tree. False when the file
    // cannot be opened, is larger than the cap, nests deeper than allowed,
    // does not parse, or has no root element ("no xml root", also an
    // assertion report); error() then says why.
    bool load(const std::string& path);
    // The same for text in memory.
    bool parse(const std::string& text);

    // The document's root element (null until a load succeeded).
    const XMLNode* root() const { return m_root.get(); }
    const std::string& error() const { return m_error; }
    // Drops the tree and the error.
    void clear();

    // The deepest element nesting the text would give TinyXML, counting
    // conservatively; stops counting past limit.
    static int nestingDepth(const char* text, std::size_t size, int limit);

private:
    std::unique_ptr<XMLNode> m_root;
    std::string m_error;
};

} // namespace game
