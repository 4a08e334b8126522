/*
 * Reads a styles part once, in the constructor, into one flat record per cell format, so that the
 * queries are plain index lookups. Fonts are gathered first, because the formats refer to them by
 * position. Indexes outside the table fall back to unwrapped text in the default size.
 */
#include "CellStyles.h"

#include <pugixml.hpp>

#include <charconv>
#include <string_view>

#include "XmlParts.h"

namespace zarnic::sheets {

namespace {

// The whole text has to be a number above zero: "11pt" gives the fallback.
double positiveNumber(std::string_view text, double otherwise) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : otherwise;
}

bool isTrue(std::string_view text) { return text == "1" || text == "true"; }

}  // namespace

CellStyles::CellStyles(const std::string& xml, const std::string& part) {
    pugi::xml_document document;
    parseXmlPart(document, xml, part);
    const pugi::xml_node root = document.document_element();
    std::vector<double> fonts;
    for (const pugi::xml_node font : childNamed(root, "fonts").children())
        if (localName(font) == "font")
            fonts.push_back(positiveNumber(childNamed(font, "sz").attribute("val").value(), 0));
    // The Normal style's font is the first one by the format's own convention.
    if (!fonts.empty() && fonts.front() > 0) defaultPoints_ = fonts.front();
    // A font without a usable size was kept as 0 above to hold its position, since fontId counts
    // fonts; here that 0 becomes the default size.
    for (const pugi::xml_node xf : childNamed(root, "cellXfs").children()) {
        if (localName(xf) != "xf") continue;
        const unsigned font = xf.attribute("fontId").as_uint();
        const double points = font < fonts.size() && fonts[font] > 0 ? fonts[font] : defaultPoints_;
        formats_.push_back({isTrue(childNamed(xf, "alignment").attribute("wrapText").value()), points});
    }
}

bool CellStyles::wraps(int style) const {
    return style >= 0 && static_cast<std::size_t>(style) < formats_.size() && formats_[style].wraps;
}

double CellStyles::fontPoints(int style) const {
    return style >= 0 && static_cast<std::size_t>(style) < formats_.size() ? formats_[style].points : defaultPoints_;
}

}  // namespace zarnic::sheets
