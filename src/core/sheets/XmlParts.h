// Reading and writing the XML parts of a workbook: bounded parsing, names without their
// namespace prefix, and text as cells store it (XML escapes plus the "_xHHHH_" escapes that
// carry characters XML cannot).
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace zarnic::sheets {

// Parses `bytes` into `document`; a part that is not well-formed XML, or nests deeper than any
// real workbook part, throws SheetError naming `part`.
void parseXmlPart(pugi::xml_document& document, const std::string& bytes, const std::string& part);
// The whole document as UTF-8 text with the usual standalone declaration.
std::string printXmlPart(const pugi::xml_document& document);
// The node and everything in it, as XML text.
std::string printXmlNode(const pugi::xml_node& node);

// "x:row" -> "row".
std::string_view localName(const pugi::xml_node& node);
std::string_view localName(const pugi::xml_attribute& attribute);
// The first child whose local name is `name`.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view name);
// "x:" for "x:row", "" for "row".
std::string prefixOf(const pugi::xml_node& node);

// Appends `text` escaped for XML element content or an attribute value.
void appendEscaped(std::string& out, std::string_view text);
// The text of a <t> element as the cell shows it ("_x000D_" -> carriage return).
std::string decodeCellText(std::string_view stored);
// Appends a cell text as a <t> element holds it: XML escapes, "_xHHHH_" for characters XML
// cannot carry, and for a literal "_x" that would otherwise read as an escape.
void appendCellText(std::string& out, std::string_view text);
// True when a <t> element needs xml:space="preserve" to keep `text` as it is.
bool needsSpacePreserved(std::string_view text);
// The text of every <t> of a string item (<si> or <is>), leaving out phonetic runs.
std::string itemText(const pugi::xml_node& item);

}  // namespace zarnic::sheets
