/*
 * Finds the cell references inside formula text and range lists and rewrites them when rows are
 * inserted or a formula is copied. For formulas, rewriteReferences scans the text once, parses
 * candidates with parseCorner and hands each Reference to a callback, which edits its corners and
 * returns an Outcome that decides what is written. shiftFormula supplies shiftRows for that
 * callback, translateFormula supplies moveCorner. shiftRangeList has no formula syntax to skip, so
 * it splits at spaces and calls shiftRows directly. Nothing is kept between calls, and text not
 * recognised as a reference is copied as it stands.
 */
#include "CellReferences.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace zarnic::sheets {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The "$" is included so that "$B$5" is read as one token, and bytes from 0x80 up so that a UTF-8
// letter in a sheet name does not split it.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One end of a reference: a cell ("$B$5"), a whole column ("B") or a whole row ("5").
struct Corner {
    int row = 0;  // 0: a whole column
    int column = 0;  // 0: a whole row
    bool absoluteRow = false;
    bool absoluteColumn = false;
};

// Reads the text strictly as optional "$", letters, optional "$", digits; anything left over gives
// nullopt. Only capitals count as letters. A missing half leaves its number at 0, and the callers
// decide whether a whole column or row is acceptable.
std::optional<Corner> parseCorner(std::string_view text) {
    Corner corner;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') {
        corner.absoluteColumn = true;
        ++i;
    }
    const std::size_t lettersStart = i;
    while (i < text.size() && isUpper(text[i]) && i - lettersStart < 4) ++i;
    const std::size_t letters = i - lettersStart;
    // The loop above takes at most four letters, just enough to see that there are too many, as in
    // "TOTAL". The sum below reads them in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28.
    if (letters > 3) return std::nullopt;
    for (std::size_t k = lettersStart; k < i; ++k) corner.column = corner.column * 26 + (text[k] - 'A' + 1);
    if (letters == 0 && corner.absoluteColumn) {
        // "$5": the "$" belonged to the row.
        corner.absoluteColumn = false;
        corner.absoluteRow = true;
    } else if (i < text.size() && text[i] == '$') {
        if (letters == 0) return std::nullopt;
        corner.absoluteRow = true;
        ++i;
    }
    const std::size_t digitsStart = i;
    // Eight digits at most keep the row within an int; a ninth stays unread and fails the
    // end-of-text test below.
    while (i < text.size() && isDigit(text[i]) && i - digitsStart < 8) {
        corner.row = corner.row * 10 + (text[i] - '0');
        ++i;
    }
    const std::size_t digits = i - digitsStart;
    if (i != text.size() || (letters == 0 && digits == 0)) return std::nullopt;
    if (digits > 0 && (corner.row < 1 || corner.row > kMaxRows)) return std::nullopt;
    if (letters > 0 && corner.column > kMaxColumns) return std::nullopt;
    if (corner.absoluteRow && digits == 0) return std::nullopt;
    return corner;
}

std::string cornerText(const Corner& corner) {
    std::string text;
    if (corner.column > 0) {
        if (corner.absoluteColumn) text += '$';
        text += columnName(corner.column);
    }
    if (corner.row > 0) {
        if (corner.absoluteRow) text += '$';
        text += std::to_string(corner.row);
    }
    return text;
}

// A reference as a formula writes it: an optional sheet, then a cell or a range.
struct Reference {
    bool qualified = false;
    std::string sheet;  // unquoted
    Corner first;
    std::optional<Corner> last;
};

// Keep writes the reference's original text, Changed spells it anew from its corners, Invalid puts
// #REF! after the sheet prefix.
enum class Outcome { Keep, Changed, Invalid };

// Applies `change` to every reference of `formula` outside string literals, external books and
// structured references, and writes the formula again.
template <typename Change>
std::string rewriteReferences(std::string_view formula, Change&& change) {
    std::string out;
    out.reserve(formula.size() + 8);
    std::size_t i = 0;
    bool external = false;  // the next sheet name belongs to another workbook ("[1]Sheet!A1")
    auto emitReference = [&](std::string_view prefix, Reference reference, std::string_view original) {
        if (external) {
            out += prefix;
            out += original;
            return;
        }
        switch (change(reference)) {
        case Outcome::Keep:
            out += prefix;
            out += original;
            break;
        case Outcome::Changed:
            out += prefix;
            out += cornerText(reference.first);
            if (reference.last) {
                out += ':';
                out += cornerText(*reference.last);
            }
            break;
        case Outcome::Invalid:
            out += prefix;
            out += "#REF!";
            break;
        }
    };
    // Reads the reference that starts at `i` (after an optional sheet prefix); true when found.
    auto readReference = [&](std::string_view prefix, bool qualified, std::string sheet) {
        std::size_t end = i;
        while (end < formula.size() && isNameChar(formula[end])) ++end;
        const std::string_view head = formula.substr(i, end - i);
        // LOG10 is also a valid cell name, so the parenthesis after it is what marks a function.
        // Returning false leaves `i` where it was, and the caller copies the text.
        if (end < formula.size() && formula[end] == '(') return false;  // a function
        const auto first = parseCorner(head);
        if (!first) return false;
        Reference reference{qualified, std::move(sheet), *first, std::nullopt};
        std::size_t stop = end;
        if (end < formula.size() && formula[end] == ':') {
            std::size_t secondEnd = end + 1;
            while (secondEnd < formula.size() && isNameChar(formula[secondEnd])) ++secondEnd;
            const auto last = parseCorner(formula.substr(end + 1, secondEnd - end - 1));
            const bool sameKind = last && (last->row == 0) == (first->row == 0) && (last->column == 0) == (first->column == 0);
            // Both ends must be of one kind: cell, column or row. A "!" after the second one means
            // it was a sheet name, as in "A1:AB2!C3"; then only the first end is taken here.
            if (sameKind && (secondEnd >= formula.size() || formula[secondEnd] != '!')) {
                reference.last = last;
                stop = secondEnd;
            }
        }
        // A lone column ("B") or row ("5") is a name or a number, not a reference.
        if (!reference.last && (first->row == 0 || first->column == 0)) return false;
        emitReference(prefix, reference, formula.substr(i, stop - i));
        i = stop;
        return true;
    };
    while (i < formula.size()) {
        const char c = formula[i];
        if (c == '"') {
            const std::size_t start = i++;
            while (i < formula.size()) {
                if (formula[i] == '"' && (i + 1 >= formula.size() || formula[i + 1] != '"')) break;
                i += formula[i] == '"' ? 2 : 1;
            }
            i = std::min(i + 1, formula.size());
            out += formula.substr(start, i - start);
            external = false;
        } else if (c == '[') {
            const std::size_t start = i;
            int depth = 0;
            // Brackets nest in structured references such as "Table1[[#All],[Sum]]", so the depth
            // is counted; the first pass counts the opening one.
            do {
                if (formula[i] == '[') ++depth;
                if (formula[i] == ']') --depth;
                ++i;
            } while (i < formula.size() && depth > 0);
            out += formula.substr(start, i - start);
            // Holds for the next token only, as the other branches clear it: in "[1]Sheet1!A1+B2"
            // the A1 is left alone while the B2 is still handled.
            external = true;
        } else if (c == '\'') {
            const std::size_t start = i++;
            std::string sheet;
            while (i < formula.size()) {
                if (formula[i] == '\'') {
                    if (i + 1 < formula.size() && formula[i + 1] == '\'') {
                        // The prefix keeps the doubled apostrophe for writing back, while `sheet`
                        // gets a single one for comparing: 'It''s' is the sheet It's.
                        sheet += '\'';
                        i += 2;
                        continue;
                    }
                    break;
                }
                sheet += formula[i++];
            }
            i = std::min(i + 1, formula.size());
            if (i < formula.size() && formula[i] == '!') {
                ++i;
                const std::string prefix(formula.substr(start, i - start));
                // Names inside the quotes may name another workbook: "'[1]Sheet'!A1".
                if (sheet.find('[') != std::string::npos) external = true;
                if (!readReference(prefix, true, sheet)) out += prefix;
            } else {
                out += formula.substr(start, i - start);
            }
            external = false;
        } else if (isNameChar(c)) {
            std::size_t end = i;
            while (end < formula.size() && isNameChar(formula[end])) ++end;
            if (end < formula.size() && formula[end] == '!') {
                const std::string sheet(formula.substr(i, end - i));
                const std::string prefix(formula.substr(i, end + 1 - i));
                i = end + 1;
                if (!readReference(prefix, true, sheet)) out += prefix;
            } else if (!readReference({}, false, {})) {
                // The whole token is copied in one go, so that the end of a name like "Rate_A1" is
                // not read as a cell.
                out += formula.substr(i, end - i);
                i = end;
            }
            external = false;
        } else {
            out += c;
            ++i;
            external = false;
        }
    }
    return out;
}

bool sameSheet(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Rows first..last (a single cell: first == last) after the insertion; nullopt when a cell falls
// off the sheet.
Outcome shiftRows(Corner& first, Corner* last, const RowInsertion& insertion, bool inCopiedRow) {
    // The "$" marks play no part here: inserted rows move absolute references as well. Whole
    // columns already cover the new rows.
    if (first.row == 0) return Outcome::Keep;  // whole columns
    // A range may be written bottom up, as "B9:B3". These are references into the caller's
    // corners, so each end is changed in place and the order as written is kept.
    Corner& low = (last && last->row < first.row) ? *last : first;
    Corner& high = (last && last->row < first.row) ? first : (last ? *last : first);
    const int row = insertion.row;
    const int n = insertion.count;
    if (low.row > row) {
        if (high.row + n > kMaxRows) {
            // A range whose start still fits is cut at the last row: with row 10 and 5 copies,
            // A1048570:A1048574 becomes A1048575:A1048576.
            if (!last || low.row + n > kMaxRows) return Outcome::Invalid;
            low.row += n;
            high.row = kMaxRows;
            return Outcome::Changed;
        }
        low.row += n;
        if (last) high.row += n;
        return Outcome::Changed;
    }
    if (!last) return Outcome::Keep;
    // The range starts at or above the row. With row 5 and 2 copies, B3:B9 becomes B3:B11, and
    // B2:B5 becomes B2:B7 unless the formula stands in the copied row.
    if (high.row > row || (high.row == row && !inCopiedRow)) {
        high.row = std::min(high.row + n, kMaxRows);
        return Outcome::Changed;
    }
    return Outcome::Keep;
}

// False when the corner leaves the sheet; it may then be half moved, so the caller must drop it. A
// 0 stands for a whole column or row and is not moved.
bool moveCorner(Corner& corner, int rows, int columns) {
    if (corner.row > 0 && !corner.absoluteRow) {
        corner.row += rows;
        if (corner.row < 1 || corner.row > kMaxRows) return false;
    }
    if (corner.column > 0 && !corner.absoluteColumn) {
        corner.column += columns;
        if (corner.column < 1 || corner.column > kMaxColumns) return false;
    }
    return true;
}

}  // namespace

std::string columnName(int column) {
    std::string name;
    while (column > 0) {
        // There is no digit for zero, hence the minus one: 28 gives 27 % 26 = 1, "B", then 27 / 26
        // = 1, "A", so "AB". A column of 0 or less gives an empty name.
        const int digit = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

std::string cellName(int row, int column) { return columnName(column) + std::to_string(row); }

bool parseCellName(std::string_view name, int& row, int& column) {
    const auto corner = parseCorner(name);
    if (!corner || corner->row == 0 || corner->column == 0 || corner->absoluteRow || corner->absoluteColumn)
        return false;
    row = corner->row;
    column = corner->column;
    return true;
}

std::string shiftFormula(std::string_view formula, const RowInsertion& insertion, bool onSheet, bool inCopiedRow) {
    return rewriteReferences(formula, [&](Reference& reference) {
        const bool ours = reference.qualified ? sameSheet(reference.sheet, insertion.sheet) : onSheet;
        if (!ours) return Outcome::Keep;
        // A range that names its sheet grows even in the copied row: there, with row 5 of Sheet1
        // and 2 copies, B5:D5 stays but Sheet1!B5:D5 becomes Sheet1!B5:D7.
        return shiftRows(reference.first, reference.last ? &*reference.last : nullptr, insertion,
                         inCopiedRow && !reference.qualified);
    });
}

std::string translateFormula(std::string_view formula, int rows, int columns) {
    if (rows == 0 && columns == 0) return std::string(formula);
    return rewriteReferences(formula, [&](Reference& reference) {
        if (!moveCorner(reference.first, rows, columns)) return Outcome::Invalid;
        // One end outside the sheet turns the whole range into #REF!, as when A1:A3 is moved up by
        // one row.
        if (reference.last && !moveCorner(*reference.last, rows, columns)) return Outcome::Invalid;
        return Outcome::Changed;
    });
}

std::string shiftRangeList(std::string_view list, const RowInsertion& insertion) {
    std::string out;
    std::size_t i = 0;
    while (i < list.size()) {
        if (list[i] == ' ') {
            out += ' ';
            ++i;
            continue;
        }
        std::size_t end = list.find(' ', i);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view item = list.substr(i, end - i);
        const std::size_t colon = item.find(':');
        // A single cell is a range of one: copies of its row carry its format or validation.
        auto first = parseCorner(item.substr(0, colon));
        // With row 5 and 2 copies, "C5" is shifted as C5:C5 and becomes "C5:C7", while "C6"
        // becomes C8:C8 and is written as "C8".
        auto last = colon == std::string_view::npos ? first : parseCorner(item.substr(colon + 1));
        if (first && last && shiftRows(*first, &*last, insertion, false) == Outcome::Changed) {
            out += cornerText(*first);
            if (colon != std::string_view::npos || first->row != last->row || first->column != last->column)
                out += ":" + cornerText(*last);
        } else {
            out += item;
        }
        i = end;
    }
    return out;
}

}  // namespace zarnic::sheets
