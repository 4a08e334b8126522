// The one failure of the spreadsheet code: a workbook that cannot be read (damaged, hostile or
// not a workbook at all), an operation outside a sheet's limits, or an output that cannot be
// written. The text is shown to the user as it is: the clerk's sentence (which workbook, what
// to do), then on a line of its own the technical detail, when there is one. The parts of the
// engine below the workbook throw the detail alone; the workbook puts the sentence before it.
#pragma once

#include <stdexcept>
#include <string>

namespace zarnic::sheets {

class SheetError : public std::runtime_error {
public:
    explicit SheetError(const std::string& text) : std::runtime_error(text) {}
    SheetError(const std::string& clerkText, const std::string& detail) : std::runtime_error(clerkText + "\n" + detail) {}
};

}  // namespace zarnic::sheets
