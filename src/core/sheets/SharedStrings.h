// The workbook's table of shared texts (xl/sharedStrings.xml): cells of type "s" name an item
// by its index. Items read from the file are written back exactly as they were (rich text
// runs included); texts the program writes are added once each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZipArchive.h"

namespace zarnic::sheets {

class SharedStrings {
public:
    // An empty table, for a workbook that has none yet.
    SharedStrings() = default;
    // Throws SheetError naming `part` when the XML is damaged.
    SharedStrings(const std::string& xml, const std::string& part);

    std::size_t size() const { return texts_.size(); }
    // The item's text as the cell shows it; the index must be below size().
    const std::string& text(std::uint32_t index) const { return texts_[index]; }
    // The index of a plain item holding `text`, added when there is none.
    std::uint32_t add(std::string_view text);
    // The part again, item by item; `references` is the number of cells that use the table. The
    // table must not change until the pieces are all made.
    PartPieces xmlPieces(std::size_t references) const;

private:
    std::string rootName_ = "sst";
    std::string rootAttributes_ = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::string itemPrefix_;
    std::vector<std::string> texts_;
    std::vector<std::string> storedItems_;  // the items as read, for the first storedItems_.size()
    std::vector<bool> plain_;  // an item of one unformatted text, which add() may reuse
    std::unordered_map<std::string, std::uint32_t> plainIndex_;  // filled on the first add()
};

}  // namespace zarnic::sheets
