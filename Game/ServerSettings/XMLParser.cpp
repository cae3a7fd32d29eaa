#include "Game/ServerSettings/XMLParser.h"

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"

#include <tinyxml.h>

#include <cstring>
#include <vector>

namespace game {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool startsWith(const char* text, std::size_t size, std::size_t at, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return at + n <= size && std::memcmp(text + at, prefix, n) == 0;
}

// The position after the first occurrence of end at or after at; size when
// there is none.
std::size_t skipPast(const char* text, std::size_t size, std::size_t at, const char* end)
{
    const std::size_t n = std::strlen(end);
    for (std::size_t i = at; i + n <= size; ++i) {
        if (std::memcmp(text + i, end, n) == 0)
            return i + n;
    }
    return size;
}

void build(const TiXmlElement& element, XMLNode& node)
{
    node.setName(element.Value() ? element.Value() : "");
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        node.addAttribute(a->Name() ? a->Name() : "", a->Value() ? a->Value() : "");
    for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlElement* e = child->ToElement()) {
            auto sub = std::make_unique<XMLNode>();
            build(*e, *sub);
            node.addNode(std::move(sub));
        } else if (const TiXmlText* t = child->ToText()) {
            node.setValue(t->Value() ? t->Value() : "");
        }
    }
}

} // namespace

const XMLNode* XMLNode::getNode(int index) const
{
    if (index < 0 || index >= getNumNodes()) {
        QV_ASSERT(index < getNumNodes()) << "index out of bounds";
        return nullptr;
    }
    return m_nodes[static_cast<std::size_t>(index)].get();
}

const XMLKeyValue* XMLNode::getAttribute(int index) const
{
    if (index < 0 || index >= getNumAttributes()) {
        QV_ASSERT(index < getNumAttributes()) << "index out of bounds";
        return nullptr;
    }
    return &m_attributes[static_cast<std::size_t>(index)];
}

std::string XMLNode::getAttributeValue(const std::string& name) const
{
    for (const XMLKeyValue& a : m_attributes) {
        if (core::equalsNoCase(a.name, name))
            return a.value;
    }
    return std::string();
}

XMLNode* XMLNode::addNode(std::unique_ptr<XMLNode> node)
{
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

void XMLNode::addAttribute(const std::string& name, const std::string& value)
{
    m_attributes.push_back(XMLKeyValue{name, value});
}

void XMLNode::setAttribute(const std::string& name, const std::string& value)
{
    for (XMLKeyValue& a : m_attributes) {
        if (core::equalsNoCase(a.name, name)) {
            a.value = value;
            return;
        }
    }
    addAttribute(name, value);
}

void XMLNode::clear()
{
    m_nodes.clear();
    m_attributes.clear();
}

void XMLParser::clear()
{
    m_root.reset();
    m_error.clear();
}

// Follows the way TinyXML reads markup far enough to know how deep its
// recursion goes. Markup it would read in another way than this count
// assumes (a processing instruction after the start, a declaration other
// than a comment or CDATA, a '<' that starts no name, an attribute without
// '=') makes the text count as too deep: description files have no use for
// it.
int XMLParser::nestingDepth(const char* text, std::size_t size, int limit)
{
    const int refused = limit + 1;
    int depth = 0;
    int deepest = 0;
    bool seenElement = false;
    std::size_t i = 0;
    while (i < size && text[i] != '\0') {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (startsWith(text, size, i, "<!--")) {
            i = skipPast(text, size, i + 4, "-->");
            continue;
        }
        if (startsWith(text, size, i, "<![CDATA[")) {
            i = skipPast(text, size, i + 9, "]]>");
            continue;
        }
        if (startsWith(text, size, i, "<?")) {
            // Only the declaration before the root element.
            if (seenElement)
                return refused;
            i = skipPast(text, size, i + 2, "?>");
            continue;
        }
        if (i + 1 >= size)
            return refused;
        const char next = text[i + 1];
        if (next == '/') {
            if (depth > 0)
                --depth;
            i = skipPast(text, size, i + 2, ">");
            continue;
        }
        // TinyXML reads anything else after '<' (a declaration, a digit ...)
        // up to the next '>' as unknown markup.
        const unsigned char lead = static_cast<unsigned char>(next);
        const bool nameStart = (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || lead == '_' || lead >= 127;
        if (!nameStart)
            return refused;
        // An element: its name, then its attributes up to '>' or "/>".
        seenElement = true;
        if (++depth > deepest)
            deepest = depth;
        if (deepest > limit)
            return refused;
        i += 1;
        while (i < size && !isSpace(text[i]) && text[i] != '>' && text[i] != '/' && text[i] != '\0')
            ++i;
        for (;;) {
            while (i < size && isSpace(text[i]))
                ++i;
            if (i >= size || text[i] == '\0')
                return deepest;
            if (text[i] == '>') {
                ++i;
                break;
            }
            if (text[i] == '/') {
                if (i + 1 >= size || text[i + 1] != '>')
                    return refused;
                --depth;
                i += 2;
                break;
            }
            // name = value
            while (i < size && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/' &&
                   text[i] != '\0')
                ++i;
            while (i < size && isSpace(text[i]))
                ++i;
            if (i >= size || text[i] != '=')
                return refused;
            ++i;
            while (i < size && isSpace(text[i]))
                ++i;
            if (i < size && (text[i] == '"' || text[i] == '\'')) {
                const char quote = text[i++];
                while (i < size && text[i] != quote && text[i] != '\0')
                    ++i;
                if (i >= size || text[i] != quote)
                    return refused;
                ++i;
            } else {
                while (i < size && !isSpace(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '\0')
                    ++i;
            }
        }
    }
    return deepest;
}

bool XMLParser::parse(const std::string& text)
{
    m_root.reset();
    m_error.clear();
    if (text.size() > kMaxFileSize) {
        m_error = "larger than " + std::to_string(kMaxFileSize) + " bytes";
        return false;
    }
    if (nestingDepth(text.c_str(), text.size(), kMaxDepth) > kMaxDepth) {
        m_error = "elements nested deeper than " + std::to_string(kMaxDepth) + " or markup a description has no use for";
        return false;
    }
    // TinyXML reads the text as single bytes: in its UTF-8 mode a sequence
    // cut by the end of the text steps past the terminator. The bytes pass
    // through unchanged either way; a UTF-8 byte order mark is dropped here.
    // A few more terminators after the text keep any overshoot inside the
    // buffer.
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<char> buffer(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
    buffer.resize(buffer.size() + 8, '\0');
    TiXmlDocument document;
    document.Parse(buffer.data(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        QV_ASSERT(false) << "no xml root";
        m_error = "no xml root";
        return false;
    }
    if (document.Error()) {
        m_error = document.ErrorDesc() ? document.ErrorDesc() : "does not parse";
        return false;
    }
    auto node = std::make_unique<XMLNode>();
    build(*root, *node);
    m_root = std::move(node);
    return true;
}

bool XMLParser::load(const std::string& path)
{
    m_root.reset();
    m_error.clear();
    io::IStream* stream =
        io::g_fileManager ? io::g_fileManager->open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read, 0)
                          : nullptr;
    if (!stream) {
        m_error = "cannot be opened";
        return false;
    }
    // Read in pieces up to the cap: what the file claims does not size the
    // buffer.
    std::string text;
    char piece[16384];
    bool tooLarge = false;
    for (;;) {
        const std::uint32_t n = stream->read(piece, sizeof piece);
        if (n == 0)
            break;
        if (text.size() + n > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        text.append(piece, n);
    }
    stream->release();
    if (tooLarge) {
        m_error = "larger than " + std::to_string(kMaxFileSize) + " bytes";
        return false;
    }
    return parse(text);
}

} // namespace game
