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
        plain_.push_back(first && localName(first) == "t" && !first.next_sibling());
    }
}

std::uint32_t SharedStrings::add(std::string_view text) {
    if (plainIndex_.empty())
        for (std::uint32_t i = 0; i < texts_.size(); ++i)
            if (i >= plain_.size() || plain_[i]) plainIndex_.emplace(texts_[i], i);
    const auto [it, added] = plainIndex_.emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(it->first);
    return it->second;
}

std::string SharedStrings::toXml(std::size_t references) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<";
    out += rootName_;
    out += rootAttributes_;
    out += " count=\"" + std::to_string(references) + "\" uniqueCount=\"" + std::to_string(texts_.size()) + "\">";
    for (const std::string& item : storedItems_) out += item;
    const std::string si = itemPrefix_ + "si";
    const std::string t = itemPrefix_ + "t";
    for (std::size_t i = storedItems_.size(); i < texts_.size(); ++i) {
        out += '<' + si + "><" + t;
        if (needsSpacePreserved(texts_[i])) out += " xml:space=\"preserve\"";
        out += '>';
        appendCellText(out, texts_[i]);
        out += "</" + t + "></" + si + '>';
    }
    out += "</" + rootName_ + '>';
    return out;
}

}  // namespace zarnic::sheets
