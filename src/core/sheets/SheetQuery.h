// The rows a report hands to the spreadsheet filler: named, typed fields and their values in
// the order they are to be listed. It stands for the open query of a grid or of a report, so
// filling a sheet never moves a grid's current row nor runs its row-change handling.
#pragma once

#include <string>
#include <vector>

#include "storage/Value.h"

namespace zarnic::sheets {

struct SheetQuery {
    // How "#FIELD" writes a value: Character as its text; Number and Date as a number, empty
    // when it is 0 or cannot be read as one (NULL); a Date is ISO text ("2025-03-01") turned
    // into its day count since 1899-12-30.
    enum class FieldType { Character, Number, Date };
    struct Field {
        std::string name;
        FieldType type = FieldType::Character;
    };
    std::vector<Field> fields;
    std::vector<std::vector<storage::Value>> rows;
    bool open = true;  // a closed query fills nothing
};

}  // namespace zarnic::sheets
