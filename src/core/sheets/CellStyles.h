// What the engine reads of a workbook's styles (xl/styles.xml): for each cell format, whether
// its text wraps and the size of its font, which is what the height of a row holding wrapped
// text depends on. The part itself is carried over as it was.
#pragma once

#include <string>
#include <vector>

namespace zarnic::sheets {

class CellStyles {
public:
    // A workbook without styles: no text wraps, every font has the default size.
    CellStyles() = default;
    // Throws SheetError naming `part` when the XML is damaged; sizes that do not read as
    // numbers count as the default one.
    CellStyles(const std::string& xml, const std::string& part);

    // `style` is a cell's index into the cell formats; one the table lacks is the default format.
    bool wraps(int style) const;
    double fontPoints(int style) const;
    // The size of the workbook's default font, whose digit is the unit of column widths.
    double defaultFontPoints() const { return defaultPoints_; }

private:
    struct Format {
        bool wraps = false;
        double points = 0;
    };
    std::vector<Format> formats_;
    double defaultPoints_ = 11;
};

}  // namespace zarnic::sheets
