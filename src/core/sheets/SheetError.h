// The one failure of the spreadsheet code: a workbook that cannot be read (damaged, hostile or
// not a workbook at all), an operation outside a sheet's limits, or an output that cannot be
// written. The text is shown to the user as it is.
#pragma once

#include <stdexcept>

namespace zarnic::sheets {

class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zarnic::sheets
