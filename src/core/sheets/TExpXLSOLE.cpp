/*
 * Fills a model workbook with a report's data and saves the result under a temporary name.
 * OpenModel loads the workbook, the tag, cell, row and query operations change its active sheet,
 * and SaveAndShow writes it out and lets it go. In between, the methods share the one open
 * workbook and reach it through open(), which throws when there is none. Query values pass through
 * cellValueOf, which settles whether a cell gets text, a whole number, a fraction or nothing. Both
 * forms of FillFromQuery end in fill(), which finds the marker row, multiplies it and then
 * replaces its directives record by record.
 */
#include "TExpXLSOLE.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <optional>

#include "Workbook.h"
#include "core/services/WorkFiles.h"
#include "platform/Desktop.h"

namespace zarnic::sheets {

namespace {

// Spreadsheet programs count dates in days from this one (so 1 March 1900 is day 61).
const QDate kDayZero(1899, 12, 30);

// A cell's text as the model convention reads it; numbers and empty cells have none.
std::optional<QString> textOf(const CellValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    return std::nullopt;
}

// An empty value gives an empty string, so a tag replaced by it simply disappears from the
// surrounding text. Reals take the shortest form that reads back as the same number, so 0.1 shows
// as 0.1 without trailing digits.
QString displayText(const CellValue& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    if (const auto* integer = std::get_if<qint64>(&value)) return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value)) return QString::number(*real, 'g', QLocale::FloatingPointShortest);
    return {};
}

// A Number or Date field's value as the number a cell shows, when it has one.
std::optional<double> numberOf(const storage::Value& value, SheetQuery::FieldType type) {
    switch (value.kind) {
    case storage::Value::Kind::Integer: return static_cast<double>(value.integer);
    case storage::Value::Kind::Real: return value.real;
    case storage::Value::Kind::Text: {
        const QString text = QString::fromStdString(value.text).trimmed();
        if (type == SheetQuery::FieldType::Date) {
            const QDate date = QDate::fromString(text, Qt::ISODate);
            if (!date.isValid()) return std::nullopt;
            // Days are counted forward from day zero, so "2025-03-01" gives 45717.
            return static_cast<double>(kDayZero.daysTo(date));
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

CellValue cellValueOf(const storage::Value& value, SheetQuery::FieldType type) {
    if (type == SheetQuery::FieldType::Character) {
        const std::string text = value.toText();
        return text.empty() ? CellValue() : CellValue(QString::fromStdString(text));
    }
    const std::optional<double> number = numberOf(value, type);
    // Null, unreadable and zero values all end as an empty cell, so a zero amount leaves a blank
    // in the list.
    if (!number || *number == 0) return {};
    // Whole numbers (counts, identifiers, dates) are written as such.
    if (std::abs(*number) < 9.0e15 && *number == static_cast<double>(static_cast<qint64>(*number)))
        return static_cast<qint64>(*number);
    // Fractions, magnitudes from 9.0e15 up, infinities and NaN arrive here. The magnitude is
    // tested before the cast to qint64, so the cast is not tried on a number it cannot hold.
    return *number;
}

}  // namespace

TExpXLSOLE::TExpXLSOLE(QString programFolder) : programFolder_(std::move(programFolder)) {}

TExpXLSOLE::~TExpXLSOLE() = default;

// Being const does not protect the workbook: the pointer is const here, not what it points to.
// That lets the const queries and the filling methods share this one check.
Workbook& TExpXLSOLE::open() const {
    if (!workbook_)
        throw SheetError("Programul a cerut o lista fara sa fi deschis modelul ei. Anuntati furnizorul programului.",
                         "no workbook is open");
    return *workbook_;
}

bool TExpXLSOLE::OpenModel(const QString& modelPath, bool /*useAutomation*/) {
    // A workbook of an earlier report is let go untouched, whatever happens next.
    workbook_.reset();
    if (!QFileInfo(modelPath).isFile()) return false;
    // The output name is settled before the model is loaded. If loading then throws, workbook_ is
    // still empty and isOpen() answers false.
    outputPath_ = TempFileName(programFolder_, "XLSTmp", ".xlsx");
    if (outputPath_.isEmpty())
        throw SheetError("Nu gasesc un nume liber pentru registrul XLSTmp in dosarul TEMP al programului. Stergeti "
                         "registrele XLSTmp vechi din dosarul TEMP, apoi incercati din nou.",
                         "TempFileName: no free name");
    workbook_ = std::make_unique<Workbook>(modelPath);
    return true;
}

bool TExpXLSOLE::isOpen() const { return workbook_ != nullptr; }

void TExpXLSOLE::SelectSheet(int sheet) {
    Workbook& workbook = open();
    // Workbook::setActiveSheet throws for a number out of range; testing it first turns that into
    // no action, and the previous sheet stays active.
    if (sheet >= 1 && sheet <= workbook.sheetCount()) workbook.setActiveSheet(sheet);
}

void TExpXLSOLE::ReplaceTag(const QString& tag, const CellValue& value) {
    Workbook& workbook = open();
    if (tag.isEmpty()) return;
    const QString replacement = displayText(value);
    // The extent can be read once, because replacements go into cells that already hold text and
    // so cannot widen it.
    const int lastRow = workbook.lastRow();
    const int lastColumn = workbook.lastColumn();
    for (int row = 1; row <= lastRow; ++row) {
        for (int column = 1; column <= lastColumn; ++column) {
            // Formula cells read as empty through Workbook::cell, so a tag inside a formula is not
            // replaced.
            const std::optional<QString> text = textOf(workbook.cell(row, column));
            if (!text) continue;
            // The comparison does not trim: a cell with spaces around the tag takes the text path
            // below, and a number put there becomes part of a text.
            if (text->compare(tag, Qt::CaseInsensitive) == 0) {
                workbook.setCell(row, column, value);
                continue;
            }
            qsizetype at = text->indexOf(tag, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            QString changed = *text;
            while (at >= 0) {
                changed.replace(at, tag.size(), replacement);
                // The search resumes behind the inserted text, so a value that contains the tag
                // cannot loop forever. With tag "[A]" and value "x[A]", "[A]-[A]" becomes
                // "x[A]-x[A]".
                at = changed.indexOf(tag, at + replacement.size(), Qt::CaseInsensitive);
            }
            workbook.setCell(row, column, changed);
        }
    }
}

void TExpXLSOLE::SetCell(int row, int column, const CellValue& value) {
    Workbook& workbook = open();
    workbook.setCell(row, column, value);
    workbook.fitRowHeight(row);
}

void TExpXLSOLE::InsertRowCopies(int row, int count) {
    Workbook& workbook = open();
    if (count > 0) workbook.insertRowCopies(row, count);
}

void TExpXLSOLE::FillFromQuery(const SheetQuery& query) { fill(query, nullptr); }

// The same rows are passed twice, once read-only inside the query and once as a pointer that may
// empty them, so fill() must finish with a record before releasing it.
void TExpXLSOLE::FillFromQuery(SheetQuery&& query) { fill(query, &query.rows); }

void TExpXLSOLE::fill(const SheetQuery& query, std::vector<std::vector<storage::Value>>* handedOver) {
    Workbook& workbook = open();
    if (!query.open) return;
    // Rows count from 1, so 0 means that no marker has been found yet; the first one in row order
    // wins.
    int modelRow = 0;
    for (int row = 1; row <= workbook.lastRow() && modelRow == 0; ++row) {
        const int lastColumn = workbook.lastColumn();
        for (int column = 1; column <= lastColumn; ++column) {
            const std::optional<QString> text = textOf(workbook.cell(row, column));
            if (text && text->trimmed().toUpper() == "#DBF") {
                // The marker is cleared before the row is multiplied, otherwise each copy would
                // carry it.
                workbook.setCell(row, column, CellValue());
                modelRow = row;
                break;
            }
        }
    }
    if (modelRow == 0) return;
    // The test for a formula is separate because cell() returns an empty value for formula cells;
    // without it their formulas would stay in the blank row.
    if (query.rows.empty()) {
        // Nothing to list: the table keeps its one row, blank but with its look, so that no code
        // word of the model is printed and the totals below add up nothing.
        for (int column = 1; column <= workbook.lastColumn(); ++column)
            if (workbook.cell(modelRow, column) != CellValue() || !workbook.formula(modelRow, column).isEmpty())
                workbook.setCell(modelRow, column, CellValue());
        return;
    }

    std::vector<QString> fieldNames;
    for (const SheetQuery::Field& field : query.fields) fieldNames.push_back(QString::fromStdString(field.name).toUpper());
    // The copies must be made while the row still holds its directives. The model row itself
    // serves the first record: 5 records at row 8 need 4 copies and fill rows 8 to 12.
    InsertRowCopies(modelRow, static_cast<int>(query.rows.size()) - 1);
    qint64 number = 0;
    int row = modelRow;
    for (std::size_t index = 0; index < query.rows.size(); ++index) {
        const std::vector<storage::Value>& record = query.rows[index];
        ++number;
        // Taken anew for each record, as a filled cell may reach past the model's columns.
        for (int column = 1; column <= workbook.lastColumn(); ++column) {
            const std::optional<QString> text = textOf(workbook.cell(row, column));
            // Numbers, empty cells and formulas have no text and stay as the row copy left them.
            if (!text) continue;
            const QString directive = text->trimmed().toUpper();
            if (directive == "%NRCRT") {
                workbook.setCell(row, column, number);
            } else if (directive.startsWith('#')) {
                const QStringView name = QStringView(directive).mid(1);
                for (std::size_t field = 0; field < fieldNames.size(); ++field) {
                    // The first field of that name is used. A directive that matches no field
                    // leaves its text in the cell.
                    if (fieldNames[field] != name) continue;
                    // A record shorter than the field list reads as null for the fields it lacks,
                    // not past its end.
                    const storage::Value value = field < record.size() ? record[field] : storage::Value::null();
                    workbook.setCell(row, column, cellValueOf(value, query.fields[field].type));
                    break;
                }
            }
        }
        // The height depends on the final texts, so it is fitted once the whole row is filled.
        workbook.fitRowHeight(row);
        // Swapping with an empty vector gives the memory back, which clear() need not do. `record`
        // refers to this same vector and must not be read after this.
        if (handedOver) std::vector<storage::Value>().swap((*handedOver)[index]);
        ++row;
    }
    // The outer vector goes only after the loop, whose condition still reads its size.
    if (handedOver) std::vector<std::vector<storage::Value>>().swap(*handedOver);
}

QString TExpXLSOLE::SaveAndShow(bool show) {
    // Called just for its exception, so that the lines below can rely on a workbook being there.
    open();
    // The report ends here whether or not the file can be written.
    const std::unique_ptr<Workbook> workbook = std::move(workbook_);
    workbook->save(outputPath_);
    if (show) platform::openDocument(outputPath_);
    return outputPath_;
}

int TExpXLSOLE::sheetCount() const { return open().sheetCount(); }
int TExpXLSOLE::lastRow() const { return open().lastRow(); }
int TExpXLSOLE::lastColumn() const { return open().lastColumn(); }
CellValue TExpXLSOLE::cell(int row, int column) const { return open().cell(row, column); }

}  // namespace zarnic::sheets
