/*
 * Holds the shared texts in index order, since cells refer to them by position. Reading fills
 * texts_, storedItems_ and plain_ side by side; add() then extends only texts_, so an index once
 * given stays valid. xmlPieces() writes the first storedItems_.size() items from their stored XML
 * and builds the rest from texts_.
 */
#include "SharedStrings.h"

#include "XmlParts.h"

namespace zarnic::sheets {

SharedStrings::SharedStrings(const std::string& xml, const std::string& part) {
    pugi::xml_document document;
    parseXmlPart(document, xml, part);
    const pugi::xml_node root = document.document_element();
    rootName_ = root.name();
    itemPrefix_ = prefixOf(root);
    rootAttributes_.clear();
    for (const pugi::xml_attribute attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        // xmlPieces() writes both counts itself, so the old ones must not be carried along.
        if (name == "count" || name == "uniqueCount") continue;
        rootAttributes_ += ' ';
        rootAttributes_ += name;
        rootAttributes_ += "=\"";
        appendEscaped(rootAttributes_, attribute.value());
        rootAttributes_ += '"';
    }
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element || localName(item) != "si") continue;
        texts_.push_back(itemText(item));
        storedItems_.push_back(printXmlNode(item));
        const pugi::xml_node first = item.first_child();
        // Formatted runs or a second child make an item not plain; add() must not hand its index
        // to an unformatted text.
        plain_.push_back(first && localName(first) == "t" && !first.next_sibling());
    }
}

std::uint32_t SharedStrings::add(std::string_view text) {
    // emplace keeps the earliest index when the file holds the same plain text twice.
    if (plainIndex_.empty())
        for (std::uint32_t i = 0; i < texts_.size(); ++i)
            if (i >= plain_.size() || plain_[i]) plainIndex_.emplace(texts_[i], i);
    const auto [it, added] = plainIndex_.emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(it->first);
    return it->second;
}

PartPieces SharedStrings::xmlPieces(std::size_t references) const {
    // Pieces: the opening, each item, the closing.
    return [this, references](std::size_t index, std::string& out) {
        if (index == 0) {
            out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<";
            out += rootName_;
            out += rootAttributes_;
            out += " count=\"" + std::to_string(references) + "\" uniqueCount=\"" + std::to_string(texts_.size()) + "\">";
        } else if (index <= storedItems_.size()) {
            out += storedItems_[index - 1];
        } else if (index <= texts_.size()) {
            // With 3 stored items and 5 texts, pieces 1 to 3 are stored, 4 and 5 are built here, 6
            // closes the part and 7 returns false.
            const std::string& text = texts_[index - 1];
            out += '<' + itemPrefix_ + "si><" + itemPrefix_ + 't';
            if (needsSpacePreserved(text)) out += " xml:space=\"preserve\"";
            out += '>';
            appendCellText(out, text);
            out += "</" + itemPrefix_ + "t></" + itemPrefix_ + "si>";
        } else if (index == texts_.size() + 1) {
            out += "</" + rootName_ + '>';
        } else {
            return false;
        }
        return true;
    };
}

}  // namespace zarnic::sheets
