/*
 * Holds one worksheet in two halves: its rows and merged ranges in plain vectors, and the rest of
 * the part as a pugixml tree with marks where those two were taken out. The constructor fills both
 * and throws SheetError on damaged content. Lookups and edits work on the vectors and rely on rows
 * and cells standing in ascending order. For row copies, followInsertion adjusts references while
 * the rows still have their old numbers, then insertRowCopies moves and copies the rows. xmlPieces
 * prints the tree once and hands the part out piece by piece, with the rows and merges written
 * into the gaps.
 */
#include "Worksheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "CellStyles.h"
#include "FormulaValues.h"
#include "SharedStrings.h"
#include "SheetError.h"
#include "XmlParts.h"

namespace zarnic::sheets {

namespace {

// Where the cells and the merged ranges go back into the printed tree. The parser drops
// processing instructions, so none of a file's own can stand in for these.
constexpr const char* kRowsMark = "zarnic-rows";
constexpr const char* kMergesMark = "zarnic-merges";

// True only when the whole text is one number: empty text, "12a" and out-of-range values fail. A
// failure can still leave a partial result in `value` ("1.5" read as an integer leaves 1), so
// callers must not use it then.
template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Each attribute is written with a space before it, so the result can go straight behind a tag
// name or another attribute. The skipped names are those the writer sets itself or leaves out,
// which keeps an attribute from appearing twice.
std::string rawAttributes(const pugi::xml_node& node, std::initializer_list<std::string_view> skipped) {
    std::string out;
    for (const pugi::xml_attribute attribute : node.attributes()) {
        if (std::find(skipped.begin(), skipped.end(), std::string_view(attribute.name())) != skipped.end()) continue;
        out += ' ';
        out += attribute.name();
        out += "=\"";
        appendEscaped(out, attribute.value());
        out += '"';
    }
    return out;
}

// Reads "A1:C2", or a lone "B2" as a range of one cell. Corners in reverse order, such as "C2:A1",
// are refused, so later code can count on first <= last in both directions.
CellRange parseRange(std::string_view text, const std::string& part) {
    const std::size_t colon = text.find(':');
    CellRange range{};
    const bool read = parseCellName(text.substr(0, colon), range.firstRow, range.firstColumn) &&
                      (colon == std::string_view::npos
                           ? (range.lastRow = range.firstRow, range.lastColumn = range.firstColumn, true)
                           : parseCellName(text.substr(colon + 1), range.lastRow, range.lastColumn));
    if (!read || range.lastRow < range.firstRow || range.lastColumn < range.firstColumn)
        throw SheetError(part + ": zona unita gresita \"" + std::string(text) + "\"");
    return range;
}

// Both corners are written even for a single cell: "B2:B2".
std::string rangeText(const CellRange& range) {
    return cellName(range.firstRow, range.firstColumn) + ":" + cellName(range.lastRow, range.lastColumn);
}

// to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale. 32 characters are enough for that form; on an error nothing is appended.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

// Callers cast a plain int to std::int64_t, since an int would be ambiguous between this overload
// and the one for double.
void appendNumber(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

// A column's width counts digits of the default font, each about 0.55 of its size wide; the
// capitals and spaces of a name or an address average about 0.7 of their font's size. Counting
// 0.7 of them to a width unit, where 0.79 would fill the line, keeps an estimated line shorter
// than the printed one, so that no line runs past its cell.
constexpr double kCapitalsPerWidthUnit = 0.7;
constexpr double kLineSpacing = 1.3;  // a line's height per point of its font's size
constexpr double kRowPadding = 2;  // points between the lines and the row's borders

// The lines a greedy word wrap makes of `text` at `perLine` characters a line: explicit breaks
// start a line, a word starts one when it does not fit after the last, and a word longer than
// a line is broken where it meets the edge.
int wrappedLines(std::string_view text, int perLine) {
    int lines = 1;
    int used = 0;  // characters on the current line
    int word = 0;  // characters of the word being read
    // Places the finished word. At 10 a line, words of 4, 5 and 2 characters give 4, then 4+1+5 =
    // 10 on the same line, then a second line holding 2. A word of 25 adds (25-1)/10 = 2 lines and
    // leaves 5 on the last; one of 20 adds 1 and leaves a full 10, not an empty line. Several
    // spaces in a row count as one, because an empty word returns at once.
    const auto endWord = [&] {
        if (word == 0) return;
        if (used > 0 && used + 1 + word <= perLine) {
            used += 1 + word;
        } else {
            if (used > 0) ++lines;
            lines += (word - 1) / perLine;
            used = word - (word - 1) / perLine * perLine;
        }
        word = 0;
    };
    for (const char c : text) {
        if (c == ' ') {
            endWord();
        } else if (c == '\n') {
            endWord();
            ++lines;
            used = 0;
        } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++word;  // a character is counted at its first byte
        }
    }
    endWord();
    return lines;
}

// Looks in text made by rawAttributes. The space and the =" in the key make the whole name match,
// so "ht" is not found inside a longer name. `attributes` must view a complete std::string: when
// the number runs to its end, *end reads the terminator.
std::optional<double> attributeNumber(std::string_view attributes, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = attributes.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + key.size();
    double value = 0;
    const auto [end, error] = std::from_chars(attributes.data() + start, attributes.data() + attributes.size(), value);
    return error == std::errc() && *end == '"' ? std::optional<double>(value) : std::nullopt;
}

// Erases from the leading space through the closing quote, so the neighbours stay correctly
// separated. A missing attribute changes nothing.
void removeAttribute(std::string& attributes, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = attributes.find(key);
    if (at == std::string::npos) return;
    const std::size_t close = attributes.find('"', at + key.size());
    attributes.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
}

}  // namespace

// The prefix of sheetData is kept because rows and cells are written by hand later and must carry
// the same namespace prefix as the tree around them.
Worksheet::Worksheet(const std::string& xml, const std::string& part, const SharedStrings& sharedStrings)
    : document_(std::make_unique<pugi::xml_document>()) {
    parseXmlPart(*document_, xml, part);
    const pugi::xml_node root = document_->document_element();
    if (localName(root) != "worksheet") throw SheetError(part + ": nu este o foaie de calcul");
    pugi::xml_node sheetData = childNamed(root, "sheetData");
    if (!sheetData) throw SheetError(part + ": foaia nu are celule (sheetData)");
    prefix_ = prefixOf(sheetData);
    rowTag_ = prefix_ + "row";
    cellTag_ = prefix_ + "c";
    readRows(sheetData, part, sharedStrings);
    readColumnWidths(root);
    // The nodes can go only after readRows has walked them. From here on rows_ is the one copy of
    // the cells, and the mark shows xmlPieces where to put them back.
    sheetData.remove_children();
    sheetData.append_child(pugi::node_pi).set_name(kRowsMark);
    if (pugi::xml_node mergeCells = childNamed(root, "mergeCells")) {
        readMerges(mergeCells, part);
        mergeCells.remove_children();
        mergeCells.append_child(pugi::node_pi).set_name(kMergesMark);
    }
}

// Turns the row nodes into rows_, checking as it goes that rows and cells strictly ascend. find,
// cellAt and fitRowHeight search by halves and would miss entries in an unordered list, so
// disorder or a duplicate is an error here.
void Worksheet::readRows(const pugi::xml_node& sheetData, const std::string& part, const SharedStrings& sharedStrings) {
    struct SharedFormula {
        int row, column;
        std::string text;
    };
    // Formula groups by their `si` id. The cell with a `ref` carries the text, and it must come
    // before the cells that borrow it.
    std::unordered_map<std::string, SharedFormula> sharedFormulas;
    auto damaged = [&](const std::string& what) { return SheetError(part + ": " + what); };
    for (pugi::xml_node rowNode = sheetData.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
        if (rowNode.type() != pugi::node_element || localName(rowNode) != "row") continue;
        Row row;
        const pugi::xml_attribute r = rowNode.attribute("r");
        // A row without a number follows the one before it: 8 after 7, or 1 at the start. Cells
        // without a name are counted the same way along their row.
        row.index = rows_.empty() ? 1 : rows_.back().index + 1;
        if (r && !parseWhole(std::string_view(r.value()), row.index)) throw damaged("numar de rand gresit");
        if (row.index < 1 || row.index > kMaxRows) throw damaged("rand in afara foii");
        if (!rows_.empty() && row.index <= rows_.back().index) throw damaged("randuri in dezordine");
        // `r` is written anew from the index, since insertions change it. `spans` is an optional
        // hint about the columns in use that added cells could make untrue, so it is dropped.
        row.attributes = rawAttributes(rowNode, {"r", "spans"});
        for (pugi::xml_node cellNode = rowNode.first_child(); cellNode; cellNode = cellNode.next_sibling()) {
            if (cellNode.type() != pugi::node_element || localName(cellNode) != "c") continue;
            Cell cell;
            cell.column = row.cells.empty() ? 1 : row.cells.back().column + 1;
            if (const pugi::xml_attribute name = cellNode.attribute("r")) {
                int namedRow = 0;
                if (!parseCellName(name.value(), namedRow, cell.column) || namedRow != row.index)
                    throw damaged(std::string("referinta de celula gresita \"") + name.value() + "\"");
            }
            if (cell.column > kMaxColumns) throw damaged("coloana in afara foii");
            if (!row.cells.empty() && cell.column <= row.cells.back().column) throw damaged("celule in dezordine");
            if (const pugi::xml_attribute style = cellNode.attribute("s"))
                if (!parseWhole(std::string_view(style.value()), cell.style) || cell.style < 0)
                    throw damaged("stil de celula gresit");
            const std::string_view type = cellNode.attribute("t").value();
            const pugi::xml_node formula = childNamed(cellNode, "f");
            const std::string_view value = childNamed(cellNode, "v").text().get();
            auto extras = std::make_shared<CellExtras>();
            extras->cellAttributes = rawAttributes(cellNode, {"r", "s", "t"});
            // A formula decides the kind whatever the cell's type says. The stored result is not
            // kept; appendCell writes one calculated at save time.
            if (formula) {
                cell.kind = CellKind::Formula;
                cell.text = formula.text().get();
                const std::string_view formulaType = formula.attribute("t").value();
                if (formulaType == "shared") {
                    const std::string group = formula.attribute("si").value();
                    if (formula.attribute("ref")) {
                        sharedFormulas[group] = {row.index, cell.column, cell.text};
                    } else {
                        const auto master = sharedFormulas.find(group);
                        if (master == sharedFormulas.end()) throw damaged("formula comuna fara origine");
                        // The master's text is moved by the distance between the two cells: for a
                        // master in row 2 and a cell in row 5 of the same column, by 3 rows and 0
                        // columns. The cell is independent of the group afterwards.
                        cell.text = translateFormula(master->second.text, row.index - master->second.row,
                                                     cell.column - master->second.column);
                    }
                } else {
                    // Each cell carries its own formula here, so only other kinds keep their
                    // attributes (array ranges, data tables).
                    for (const pugi::xml_attribute attribute : formula.attributes())
                        extras->formulaAttributes.emplace_back(attribute.name(), attribute.value());
                }
            } else if (type == "s") {
                // Checking the index here lets fitRowHeight ask for the text later without
                // checking again.
                if (!parseWhole(value, cell.sharedIndex) || cell.sharedIndex >= sharedStrings.size())
                    throw damaged("text comun inexistent");
                cell.kind = CellKind::SharedText;
            } else if (type == "inlineStr") {
                const pugi::xml_node item = childNamed(cellNode, "is");
                cell.kind = CellKind::InlineText;
                cell.text = itemText(item);
                // Text in formatted runs is kept twice: plain in `text`, and as its original XML
                // in richInline, which is what a save writes so that the formatting survives.
                if (childNamed(item, "r"))
                    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling())
                        extras->richInline += printXmlNode(child);
            } else if (type == "str") {
                // A plain string without a formula is treated as inline text, so it is saved as
                // "inlineStr" rather than "str".
                cell.kind = CellKind::InlineText;
                cell.text = decodeCellText(value);
            } else if (type == "b") {
                cell.kind = CellKind::Boolean;
                cell.integer = value == "1" || value == "true";
            } else if (type == "e") {
                cell.kind = CellKind::Error;
                cell.text = value;
            } else if (type == "d") {
                cell.kind = CellKind::Date;
                cell.text = value;
            } else if (type.empty() || type == "n") {
                // A cell without a value is still kept, for its style. Whole numbers are tried
                // first so that they stay exact; "1.5", or a whole number too large for the
                // integer, falls through to the real. from_chars also accepts "inf" and "nan",
                // which isfinite refuses.
                if (value.empty()) {
                    cell.kind = CellKind::Empty;
                } else if (parseWhole(value, cell.integer)) {
                    cell.kind = CellKind::Integer;
                } else if (parseWhole(value, cell.real) && std::isfinite(cell.real)) {
                    cell.kind = CellKind::Real;
                } else {
                    throw damaged("numar gresit \"" + std::string(value) + "\"");
                }
            } else {
                throw damaged("tip de celula necunoscut \"" + std::string(type) + "\"");
            }
            // Extras are attached only when there is something in them, so most code must allow
            // for a null pointer. Copies of a cell share them: whoever changes extras has to make
            // a private copy first.
            if (!extras->cellAttributes.empty() || !extras->formulaAttributes.empty() || !extras->richInline.empty())
                cell.extras = std::move(extras);
            lastColumn_ = std::max(lastColumn_, cell.column);
            row.cells.push_back(std::move(cell));
        }
        // A row without cells is kept for its attributes, such as a height, but does not extend
        // the used extent. As rows ascend, the last assignment is the largest.
        if (!row.cells.empty()) lastRow_ = row.index;
        rows_.push_back(std::move(row));
    }
}

// The `count` attribute is ignored on reading; xmlPieces sets it from the number of ranges held.
void Worksheet::readMerges(const pugi::xml_node& mergeCells, const std::string& part) {
    for (pugi::xml_node merge = mergeCells.first_child(); merge; merge = merge.next_sibling())
        if (merge.type() == pugi::node_element && localName(merge) == "mergeCell")
            merges_.push_back(parseRange(merge.attribute("ref").value(), part));
}

// These widths serve only the height estimate in fitRowHeight; the column elements themselves stay
// in the tree. A span with impossible bounds is therefore skipped instead of failing the sheet.
void Worksheet::readColumnWidths(const pugi::xml_node& root) {
    const pugi::xml_node format = childNamed(root, "sheetFormatPr");
    defaultRowHeight_ = format.attribute("defaultRowHeight").as_double(0);
    // Without a default width, a column is its base width in digits and a digit's room of padding.
    const double baseWidth = format.attribute("baseColWidth").as_double(8) + 0.43;
    defaultColumnWidth_ = format.attribute("defaultColWidth").as_double(baseWidth);
    for (const pugi::xml_node column : childNamed(root, "cols").children()) {
        if (localName(column) != "col") continue;
        const int first = column.attribute("min").as_int(0), last = column.attribute("max").as_int(0);
        if (first < 1 || last < first) continue;
        const bool hidden = column.attribute("hidden").as_bool(false);
        // A hidden column gives no room to text, so it counts as 0 in the sum over a merged range.
        columnWidths_.push_back({first, last, hidden ? 0.0 : column.attribute("width").as_double(defaultColumnWidth_)});
    }
    // columnWidth searches by halves on the first column of each span.
    std::sort(columnWidths_.begin(), columnWidths_.end(),
              [](const ColumnWidth& a, const ColumnWidth& b) { return a.first < b.first; });
}

// The candidate is the last span that starts at or before the column. With spans 1-3 and 6-8,
// column 7 finds 6-8, while column 4 finds 1-3, which ends too early, and gets the default width.
double Worksheet::columnWidth(int column) const {
    const auto it = std::upper_bound(columnWidths_.begin(), columnWidths_.end(), column,
                                     [](int c, const ColumnWidth& span) { return c < span.first; });
    return it != columnWidths_.begin() && column <= std::prev(it)->last ? std::prev(it)->width : defaultColumnWidth_;
}

// Returns a begin and end pointer to the merges whose first row is `row`, ordered by column. They
// point into mergesByRow_, a sorted copy rebuilt on the first call after moveMerges, so they must
// not be kept across an insertion. merges_ itself keeps its own order for saving.
std::pair<const CellRange*, const CellRange*> Worksheet::mergesStartingOn(int row) {
    if (!mergesByRowCurrent_) {
        mergesByRow_ = merges_;
        std::sort(mergesByRow_.begin(), mergesByRow_.end(), [](const CellRange& a, const CellRange& b) {
            return std::pair(a.firstRow, a.firstColumn) < std::pair(b.firstRow, b.firstColumn);
        });
        mergesByRowCurrent_ = true;
    }
    // The comparison looks at the first row alone, so the zero columns of the key do not matter.
    const auto [first, last] = std::equal_range(
        mergesByRow_.begin(), mergesByRow_.end(), CellRange{row, 0, row, 0},
        [](const CellRange& a, const CellRange& b) { return a.firstRow < b.firstRow; });
    return {mergesByRow_.data() + (first - mergesByRow_.begin()), mergesByRow_.data() + (last - mergesByRow_.begin())};
}

// Takes the tallest wrapped text of the row as the height needed. Three lines at 11 points need 3
// * 1.3 * 11 + 2 = 44.9 points. The row is only ever raised, and a row that is not stored is left
// alone.
void Worksheet::fitRowHeight(int rowIndex, const CellStyles& styles, const SharedStrings& sharedStrings) {
    const auto row =
        std::lower_bound(rows_.begin(), rows_.end(), rowIndex, [](const Row& r, int i) { return r.index < i; });
    if (row == rows_.end() || row->index != rowIndex) return;
    auto [merge, mergesEnd] = mergesStartingOn(rowIndex);
    double needed = 0;
    for (const Cell& cell : row->cells) {
        while (merge != mergesEnd && merge->lastColumn < cell.column) ++merge;
        // Cells and merges both ascend by column, so one pass over each is enough: merges ending
        // before this cell have been passed, and the current one covers the cell if it starts at
        // or before it.
        const bool merged = merge != mergesEnd && merge->firstColumn <= cell.column;
        // A merged range shows its first cell's text alone; one over several rows shares their heights.
        if (merged && (merge->firstColumn != cell.column || merge->lastRow != rowIndex)) continue;
        if ((cell.kind != CellKind::SharedText && cell.kind != CellKind::InlineText) || !styles.wraps(cell.style))
            continue;
        double width = 0;
        for (int column = cell.column; column <= (merged ? merge->lastColumn : cell.column); ++column)
            width += columnWidth(column);
        // With every column hidden there is nothing to wrap into; going on would count one
        // character a line and make the row huge.
        if (width <= 0) continue;
        const double points = styles.fontPoints(cell.style);
        // The width counts characters of the default font, so a larger font gets fewer: width 30.5
        // gives 30.5 * 0.7 = 21 characters at the default 11 points, and 16 at 14 points. The
        // minimum of 1 keeps wrappedLines from dividing by zero.
        const int perLine =
            std::max(1, static_cast<int>(width * kCapitalsPerWidthUnit * styles.defaultFontPoints() / points));
        const int lines =
            wrappedLines(cell.kind == CellKind::SharedText ? sharedStrings.text(cell.sharedIndex) : cell.text, perLine);
        // A text on one line asks for nothing, so a row without wrapping keeps its height.
        if (lines > 1) needed = std::max(needed, lines * kLineSpacing * points + kRowPadding);
    }
    needed = std::round(needed * 100) / 100;
    // A row without its own height is measured against the sheet's default, which is 0 when the
    // sheet states none, so that any wrapped text then sets a height.
    if (needed <= attributeNumber(row->attributes, "ht").value_or(defaultRowHeight_)) return;
    // Both old attributes must go before the new ones are added, because XML does not allow the
    // same attribute twice in a tag.
    removeAttribute(row->attributes, "ht");
    removeAttribute(row->attributes, "customHeight");
    row->attributes += " ht=\"";
    appendNumber(row->attributes, needed);
    row->attributes += "\" customHeight=\"1\"";
}

// Null when the row or the cell is not stored. The pointer lasts until cells or rows are next
// inserted.
const Cell* Worksheet::find(int row, int column) const {
    const auto rowIt = std::lower_bound(rows_.begin(), rows_.end(), row, [](const Row& r, int i) { return r.index < i; });
    if (rowIt == rows_.end() || rowIt->index != row) return nullptr;
    const auto cellIt = std::lower_bound(rowIt->cells.begin(), rowIt->cells.end(), column,
                                         [](const Cell& c, int i) { return c.column < i; });
    return cellIt == rowIt->cells.end() || cellIt->column != column ? nullptr : &*cellIt;
}

// Finds the cell or creates it, with its row if need be, at the place that keeps both lists
// ascending. An existing cell comes back with its style and contents untouched. The reference
// lasts only until the next insertion into the row or the rows.
Cell& Worksheet::cellAt(int row, int column) {
    auto rowIt = std::lower_bound(rows_.begin(), rows_.end(), row, [](const Row& r, int i) { return r.index < i; });
    if (rowIt == rows_.end() || rowIt->index != row) rowIt = rows_.insert(rowIt, Row{row, {}, {}});
    auto& cells = rowIt->cells;
    auto cellIt = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& c, int i) { return c.column < i; });
    if (cellIt == cells.end() || cellIt->column != column) {
        cellIt = cells.insert(cellIt, Cell{});
        cellIt->column = column;
    }
    // Even an empty new cell counts towards the used extent.
    lastRow_ = std::max(lastRow_, row);
    lastColumn_ = std::max(lastColumn_, column);
    return *cellIt;
}

// Rebuilds rows_ in one ordered pass: with model row 5 and 2 copies, rows 4, 5, 7 become 4, 5, 6,
// 7, 9. followInsertion has to run before this, as it expects the old row numbers; afterwards it
// would shift the references in the fresh copies a second time.
void Worksheet::insertRowCopies(const RowInsertion& insertion) {
    const int model = insertion.row;
    const int n = insertion.count;
    std::vector<Row> rows;
    // The reserve is needed for more than speed: `source` below refers to an element of this
    // vector while copies are pushed onto it, and a reallocation would leave it dangling.
    rows.reserve(rows_.size() + n);
    auto it = rows_.begin();
    for (; it != rows_.end() && it->index <= model; ++it) rows.push_back(std::move(*it));
    // When the model row is not stored there is nothing to copy, but the rows below still move
    // down.
    if (!rows.empty() && rows.back().index == model) {
        const Row& source = rows.back();
        for (int k = 1; k <= n; ++k) {
            Row copy = source;
            copy.index = model + k;
            for (Cell& cell : copy.cells) {
                if (cell.kind != CellKind::Formula) continue;
                cell.text = translateFormula(cell.text, k, 0);
                if (cell.extras && !cell.extras->formulaAttributes.empty()) {
                    // The copied row shares its extras with the model, so the range is changed in
                    // a private copy; otherwise the model's own array range would move too.
                    auto extras = std::make_shared<CellExtras>(*cell.extras);
                    for (auto& [name, value] : extras->formulaAttributes)
                        if (name == "ref") value = translateFormula(value, k, 0);
                    cell.extras = std::move(extras);
                }
            }
            rows.push_back(std::move(copy));
        }
    }
    for (; it != rows_.end(); ++it) {
        it->index += n;
        rows.push_back(std::move(*it));
    }
    rows_ = std::move(rows);
    // This covers both cases: cells below the model move down by n, and when the model is the last
    // row its n copies become the end.
    if (lastRow_ >= model) lastRow_ += n;
    moveMerges(insertion);
}

// With model row 5 and 2 copies, a merge within row 5 is repeated on rows 6 and 7, one over rows
// 8-9 moves to 10-11, and one over rows 5-6 grows to 5-8.
void Worksheet::moveMerges(const RowInsertion& insertion) {
    const int model = insertion.row;
    const int n = insertion.count;
    // Collected apart because adding to merges_ inside the loop would invalidate its iterators.
    std::vector<CellRange> copies;
    for (CellRange& merge : merges_) {
        if (merge.firstRow == model && merge.lastRow == model) {
            for (int k = 1; k <= n; ++k)
                copies.push_back({model + k, merge.firstColumn, model + k, merge.lastColumn});
        } else if (merge.firstRow > model) {
            merge.firstRow += n;
            merge.lastRow += n;
        } else if (merge.lastRow > model) {
            merge.lastRow += n;  // the copies land inside it
        }
    }
    merges_.insert(merges_.end(), copies.begin(), copies.end());
    // Makes mergesStartingOn sort afresh; without this it would go on answering with the old rows.
    mergesByRowCurrent_ = false;
}

// Adjusts this sheet's references to an insertion made on it (`onSheet`) or on another sheet. Rows
// are not moved here, so row.index still means the position before the insertion.
void Worksheet::followInsertion(const RowInsertion& insertion, bool onSheet) {
    for (Row& row : rows_) {
        for (Cell& cell : row.cells) {
            if (cell.kind != CellKind::Formula) continue;
            // A formula on another sheet can point at the changed one only through a sheet name,
            // which needs a "!"; the rest are skipped unparsed.
            if (onSheet || cell.text.find('!') != std::string::npos)
                cell.text = shiftFormula(cell.text, insertion, onSheet, onSheet && row.index == insertion.row);
            // An array formula's own range: those of the copied row are moved with each copy.
            if (onSheet && row.index != insertion.row && cell.extras && !cell.extras->formulaAttributes.empty()) {
                auto extras = std::make_shared<CellExtras>(*cell.extras);
                for (auto& [name, value] : extras->formulaAttributes)
                    if (name == "ref" || name == "r1" || name == "r2") value = shiftRangeList(value, insertion);
                cell.extras = std::move(extras);
            }
        }
    }
    // Conditional formats, validations, hyperlinks, filters, page breaks and their extension
    // forms: every range and formula outside the cells. Views keep their selection as it was.
    std::vector<pugi::xml_node> pending;
    // The skipped parts need no shifting here: the cells were handled above, and xmlPieces derives
    // the merged ranges and the dimension from the vectors.
    for (pugi::xml_node child = document_->document_element().first_child(); child; child = child.next_sibling()) {
        const std::string_view name = localName(child);
        if (name != "sheetData" && name != "mergeCells" && name != "sheetViews" && name != "dimension")
            pending.push_back(child);
    }
    // An explicit stack takes the place of recursion. The order of visits does not matter, since
    // each node is changed on its own.
    while (!pending.empty()) {
        pugi::xml_node node = pending.back();
        pending.pop_back();
        if (node.type() != pugi::node_element) continue;
        const std::string_view name = localName(node);
        // Ranges in these attributes and elements carry no sheet name and belong to their own
        // sheet, so an insertion elsewhere leaves them alone.
        if (onSheet) {
            for (pugi::xml_attribute attribute : node.attributes()) {
                const std::string_view attributeName = localName(attribute);
                if (attributeName == "sqref" || attributeName == "ref")
                    attribute.set_value(shiftRangeList(attribute.value(), insertion).c_str());
            }
            if (name == "sqref") node.text().set(shiftRangeList(node.text().get(), insertion).c_str());
            // Column breaks use the same `brk` element with column numbers, hence the check of the
            // parent. With 2 copies of row 5, a break with id 5 becomes 7 and one with id 4 stays.
            if (name == "brk" && localName(node.parent()) == "rowBreaks") {
                int id = 0;
                if (parseWhole(std::string_view(node.attribute("id").value()), id) && id >= insertion.row)
                    node.attribute("id").set_value(id + insertion.count);
            }
        }
        // Unlike the ranges above, formulas are visited for insertions on other sheets too,
        // because they can name the changed sheet.
        if (name == "formula" || name == "formula1" || name == "formula2" || name == "f")
            node.text().set(shiftFormula(node.text().get(), insertion, onSheet, false).c_str());
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) pending.push_back(child);
    }
}

// Counts uses, not different texts: one shared text in three cells counts as 3.
std::size_t Worksheet::sharedTextCells() const {
    std::size_t count = 0;
    for (const Row& row : rows_)
        for (const Cell& cell : row.cells) count += cell.kind == CellKind::SharedText;
    return count;
}

// Writes one cell as XML. The row number comes from the caller because a cell knows only its
// column, which is what lets rows move without touching their cells.
void Worksheet::appendCell(std::string& out, int row, const Cell& cell, FormulaValues& results) const {
    out += '<';
    out += cellTag_;
    out += " r=\"";
    out += columnName(cell.column);
    appendNumber(out, static_cast<std::int64_t>(row));
    out += '"';
    // Style 0 is what a cell without `s` has, so it is left out.
    if (cell.style != 0) {
        out += " s=\"";
        appendNumber(out, static_cast<std::int64_t>(cell.style));
        out += '"';
    }
    const char* type = nullptr;
    switch (cell.kind) {
    case CellKind::SharedText: type = "s"; break;
    case CellKind::InlineText: type = "inlineStr"; break;
    case CellKind::Boolean: type = "b"; break;
    case CellKind::Error: type = "e"; break;
    case CellKind::Date: type = "d"; break;
    // Numbers need no type, being the default. Formulas get none either, since the result stored
    // with them is a number.
    default: break;
    }
    if (type) {
        out += " t=\"";
        out += type;
        out += '"';
    }
    if (cell.extras) out += cell.extras->cellAttributes;
    if (cell.kind == CellKind::Empty) {
        out += "/>";
        return;
    }
    out += '>';
    // Leaves the tag open so that attributes can still be added; each use writes the closing ">"
    // itself.
    auto open = [&](const char* tag) {
        out += '<';
        out += prefix_;
        out += tag;
    };
    auto close = [&](const char* tag) {
        out += "</";
        out += prefix_;
        out += tag;
        out += '>';
    };
    switch (cell.kind) {
    case CellKind::Formula:
        open("f");
        if (cell.extras)
            for (const auto& [name, value] : cell.extras->formulaAttributes) {
                out += ' ' + name + "=\"";
                appendEscaped(out, value);
                out += '"';
            }
        out += '>';
        appendEscaped(out, cell.text);
        close("f");
        if (const std::optional<double> result = results.valueOf(row, cell.column)) {
            open("v");
            out += '>';
            appendNumber(out, *result);
            close("v");
        }
        break;
    case CellKind::InlineText:
        open("is");
        out += '>';
        // The runs were kept as XML and go out unchanged; escaping them would turn their tags into
        // visible text.
        if (cell.extras && !cell.extras->richInline.empty()) {
            out += cell.extras->richInline;
        } else {
            open("t");
            // Without this attribute a reader may drop blanks at the ends of the text.
            out += needsSpacePreserved(cell.text) ? " xml:space=\"preserve\">" : ">";
            appendCellText(out, cell.text);
            close("t");
        }
        close("is");
        break;
    default:
        open("v");
        out += '>';
        // Shared texts go out as their index and booleans as 1 or 0; errors and dates were kept as
        // text and are written as such.
        if (cell.kind == CellKind::SharedText) appendNumber(out, static_cast<std::int64_t>(cell.sharedIndex));
        else if (cell.kind == CellKind::Integer || cell.kind == CellKind::Boolean) appendNumber(out, cell.integer);
        else if (cell.kind == CellKind::Real) appendNumber(out, cell.real);
        else appendEscaped(out, cell.text);
        close("v");
    }
    close("c");
}

void Worksheet::appendRow(std::string& out, const Row& row, FormulaValues& results) const {
    out += '<';
    out += rowTag_;
    out += " r=\"";
    appendNumber(out, static_cast<std::int64_t>(row.index));
    out += '"';
    out += row.attributes;
    if (row.cells.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const Cell& cell : row.cells) appendCell(out, row.index, cell, results);
    out += "</";
    out += rowTag_;
    out += '>';
}

// Returns a function that appends piece `index` to `out`, or returns false past the last one, so
// the sheet's XML need not be held in memory whole. It reads rows_ and merges_ through `this`: the
// worksheet must outlive it and stay unchanged until the last piece. Although const, the method
// updates the dimension and merge count in the tree before printing it.
PartPieces Worksheet::xmlPieces() const {
    const pugi::xml_node root = document_->document_element();
    // A firstRow of 0 means no cells were found. The first row with cells is the topmost, but the
    // leftmost column needs a look at the first cell of every row.
    int firstRow = 0, firstColumn = kMaxColumns + 1;
    for (const Row& row : rows_) {
        if (row.cells.empty()) continue;
        if (firstRow == 0) firstRow = row.index;
        firstColumn = std::min(firstColumn, row.cells.front().column);
    }
    if (pugi::xml_node dimension = childNamed(root, "dimension")) {
        const std::string ref = firstRow == 0 ? std::string("A1")
                                              : rangeText({firstRow, firstColumn, lastRow_, lastColumn_});
        pugi::xml_attribute attribute = dimension.attribute("ref");
        if (!attribute) attribute = dimension.append_attribute("ref");
        attribute.set_value(ref.c_str());
    }
    if (pugi::xml_node mergeCells = childNamed(root, "mergeCells")) {
        pugi::xml_attribute count = mergeCells.attribute("count");
        if (!count) count = mergeCells.append_attribute("count");
        count.set_value(static_cast<unsigned long long>(merges_.size()));
    }
    // The part around its rows and merged ranges, cut where they go back in.
    struct Frame {
        std::string text;
        std::size_t rowsAt, afterRows, mergesAt, afterMerges;
    };
    // Held by shared pointers, so the printed text and the formula results live as long as the
    // returned function and serve all its pieces.
    auto frame = std::make_shared<Frame>();
    auto results = std::make_shared<FormulaValues>(*this);
    frame->text = printXmlPart(*document_);
    const std::string rowsMark = std::string("<?") + kRowsMark + "?>";
    const std::string mergesMark = std::string("<?") + kMergesMark + "?>";
    frame->rowsAt = frame->text.find(rowsMark);
    frame->afterRows = frame->rowsAt + rowsMark.size();
    // Without merged ranges the mark is not found and both positions fall back to the end of the
    // text: the piece after the rows then carries all the rest, and the last piece is empty.
    // Unclamped, the last append would start past the end and throw.
    frame->mergesAt = std::min(frame->text.find(mergesMark, frame->afterRows), frame->text.size());
    frame->afterMerges = std::min(frame->mergesAt + mergesMark.size(), frame->text.size());
    // Pieces: the text before the rows, each row, the text up to the merged ranges, each merged
    // range, the rest.
    return [this, frame, results](std::size_t index, std::string& out) {
        // With 3 rows and 2 merges, piece 0 is the head, 1-3 the rows, 4 the middle, 5-6 the
        // merges (5 - 3 - 2 = 0 is the first), 7 the tail, and 8 returns false.
        const std::size_t rows = rows_.size(), merges = merges_.size();
        if (index == 0) {
            out.append(frame->text, 0, frame->rowsAt);
        } else if (index <= rows) {
            appendRow(out, rows_[index - 1], *results);
        } else if (index == rows + 1) {
            out.append(frame->text, frame->afterRows, frame->mergesAt - frame->afterRows);
        } else if (index <= rows + 1 + merges) {
            out += '<' + prefix_ + "mergeCell ref=\"" + rangeText(merges_[index - rows - 2]) + "\"/>";
        } else if (index == rows + merges + 2) {
            out.append(frame->text, frame->afterMerges);
        } else {
            return false;
        }
        return true;
    };
}

}  // namespace zarnic::sheets
