/*
 * Turns the bytes of an XML part into a pugixml tree and back into UTF-8 text, and converts text
 * between its plain form and the form a t element stores. Parsing throws SheetError for malformed
 * or too deeply nested input. Lookups compare local names, so prefixed and unprefixed elements are
 * found alike. Decoding and encoding cell text share one test for an escape, so changing it alters
 * reading and writing together.
 */
#include "XmlParts.h"

#include <vector>

#include "SheetError.h"

namespace zarnic::sheets {

namespace {

// No part of a real workbook nests half as deep; a hostile one could nest millions of levels.
constexpr int kMaxDepth = 128;

struct StringWriter : pugi::xml_writer {
    std::string* out;
    explicit StringWriter(std::string* target) : out(target) {}
    void write(const void* data, std::size_t size) override { out->append(static_cast<const char*>(data), size); }
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An escape is seven characters, as in "_x000D_". The length test comes first so that text[i + 6]
// stays inside the view. The x must be lower case; the digits may be either case.
bool isEscapeAt(std::string_view text, std::size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (hexValue(text[k]) < 0) return false;
    return true;
}

// Three bytes are enough because the code comes from four hex digits, at most 0xFFFF. For 0xE9 the
// second branch gives 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendHexEscape(std::string& out, unsigned code) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(code >> shift) & 0xF];
    out += '_';
}

}  // namespace

void parseXmlPart(pugi::xml_document& document, const std::string& bytes, const std::string& part) {
    // Whitespace alone is kept where it is an element's only content: a cell of one space.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result) throw SheetError(part + ": XML deteriorat (" + result.description() + ")");
    // Walked without recursion: the depth is what is being checked.
    std::vector<std::pair<pugi::xml_node, int>> pending{{document.document_element(), 1}};
    while (!pending.empty()) {
        // Copied out rather than referenced, because pop_back destroys the element.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // The root counts as depth 1, so 128 levels pass and the 129th throws.
        if (depth > kMaxDepth) throw SheetError(part + ": XML prea adanc imbricat");
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) pending.emplace_back(child, depth + 1);
    }
    if (!document.document_element()) throw SheetError(part + ": parte goala");
}

// The declaration is written by hand and pugixml is told to leave out its own, so there is just
// one. Raw format adds no indentation, which would become extra text in the part.
std::string printXmlPart(const pugi::xml_document& document) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    StringWriter writer(&out);
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

std::string printXmlNode(const pugi::xml_node& node) {
    std::string out;
    StringWriter writer(&out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view localName(const pugi::xml_attribute& attribute) {
    const std::string_view name = attribute.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only; without a match the result is a null node, which tests false.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child) == name) return child;
    return {};
}

std::string prefixOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Apostrophes stay as they are, so an attribute value must be written between double quotes.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// Goes over the text once and never looks again at what it has decoded. "_x005F_x000D_" therefore
// gives the literal text "_x000D_": the first seven characters become an underscore and the rest
// is copied.
std::string decodeCellText(std::string_view stored) {
    if (stored.find("_x") == std::string_view::npos) return std::string(stored);
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size();) {
        if (isEscapeAt(stored, i)) {
            unsigned code = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) code = code * 16 + hexValue(stored[k]);
            appendUtf8(out, code);
            i += 7;
        } else {
            out += stored[i++];
        }
    }
    return out;
}

void appendCellText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A carriage return is escaped because an XML parser would turn it into a newline; tab and
        // newline go through. The unsigned value keeps UTF-8 bytes from 0x80 up out of the control
        // range.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == '\r' || c == 0x7F) {
            appendHexEscape(out, c);
        } else if (isEscapeAt(text, i)) {
            // Only the underscore is escaped, which is enough to break the pattern: a literal
            // "_x000D_" is stored as "_x005F_x000D_".
            appendHexEscape(out, '_');
        } else {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += static_cast<char>(c);
            }
        }
    }
}

bool needsSpacePreserved(std::string_view text) {
    if (text.empty()) return false;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return space(text.front()) || space(text.back()) || text.find("  ") != std::string_view::npos;
}

// Plain t children and the t of each r run are joined in document order, then decoded together.
// Other children add nothing.
std::string itemText(const pugi::xml_node& item) {
    std::string text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = localName(child);
        if (name == "t") {
            text += child.text().get();
        } else if (name == "r") {
            if (const pugi::xml_node t = childNamed(child, "t")) text += t.text().get();
        }
    }
    return decodeCellText(text);
}

}  // namespace zarnic::sheets
