/*
 * Computes the numeric results of a sheet's formulas, limited to arithmetic, cell references and
 * SUM. valueOf hands a formula cell to formulaResult, which runs a Parser over its text; the
 * parser asks cellNumber and rangeSum for the cells it meets, and these come back to formulaResult
 * for cells that are formulas themselves. Results are remembered by cell, and the cells under way
 * are tracked to stop circular references. Whatever is not supported throws Beyond, which
 * formulaResult turns into an empty result, so a caller gets a complete number or none.
 */
#include "FormulaValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "CellReferences.h"
#include "Worksheet.h"

namespace zarnic::sheets {

namespace {

// Thrown inside one formula's computation as soon as it goes beyond what is computed here.
struct Beyond {};

// Columns run up to kMaxColumns, so the factor kMaxColumns + 1 keeps the keys of different cells
// apart: row 1, column 16384 gives 32769, and row 2, column 1 gives 32771.
std::int64_t keyOf(int row, int column) { return static_cast<std::int64_t>(row) * (kMaxColumns + 1) + column; }

// An overflow ends the computation here, so infinity and NaN do not travel on into a result.
double finite(double value) {
    if (!std::isfinite(value)) throw Beyond{};
    return value;
}

}  // namespace

// Recursive descent over one formula's text, computing as it reads.
class FormulaValues::Parser {
public:
    Parser(FormulaValues& values, std::string_view text, int depth) : values_(values), text_(text), depth_(depth) {}

    double formula() {
        const double value = expression();
        skipSpaces();
        // Operators the parser does not know are caught here: in "2^3" the expression ends after
        // the 2, and the unread rest refuses the formula instead of yielding 2.
        if (at_ != text_.size()) throw Beyond{};
        return value;
    }

private:
    struct CellName {
        int row = 0, column = 0;
    };

    // Works from left to right, so 10-4-3 is (10-4)-3 = 3. Products bind tighter because each
    // operand is a whole term.
    double expression() {
        double value = term();
        for (skipSpaces(); at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'); skipSpaces()) {
            const char op = text_[at_++];
            const double right = term();
            value = finite(op == '+' ? value + right : value - right);
        }
        return value;
    }

    double term() {
        double value = factor();
        for (skipSpaces(); at_ < text_.size() && (text_[at_] == '*' || text_[at_] == '/'); skipSpaces()) {
            const char op = text_[at_++];
            const double right = factor();
            // A division by zero leaves the formula without a result.
            if (op == '/' && right == 0) throw Beyond{};
            value = finite(op == '*' ? value * right : value / right);
        }
        return value;
    }

    // Reads a signed value, a parenthesis, a number, a SUM or a cell. The sign is taken here,
    // below the products, so "2*-3" reads as 2 times -3. Each sign and parenthesis recurses, hence
    // the nesting guard on entry.
    double factor() {
        const Nesting nested(depth_);
        skipSpaces();
        if (at_ >= text_.size()) throw Beyond{};
        const char c = text_[at_];
        if (c == '+' || c == '-') {
            ++at_;
            const double value = factor();
            return c == '-' ? -value : value;
        }
        if (c == '(') {
            ++at_;
            const double value = expression();
            expect(')');
            return value;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
        const std::string word = nameToken();
        skipSpaces();
        // The parenthesis is tested before the word is taken as a cell, since a function name such
        // as LOG10 also has the form of a cell name.
        if (at_ < text_.size() && text_[at_] == '(') {
            std::string upper = word;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
            if (upper != "SUM") throw Beyond{};
            ++at_;
            return sumArguments();
        }
        const CellName cell = cellNamed(word);
        // Passing the current depth on makes parentheses and chains of formulas count against the
        // same limit.
        const std::optional<double> value = values_.cellNumber(cell.row, cell.column, depth_);
        if (!value) throw Beyond{};
        return *value;
    }

    // After "SUM(": each argument a range, a lone cell (read as a range of one) or an expression.
    double sumArguments() {
        double sum = 0;
        for (;;) {
            const std::size_t start = at_;
            skipSpaces();
            double argument = 0;
            if (const std::optional<std::pair<CellName, CellName>> range = rangeArgument()) {
                // The corners may be written in any order, as in B9:A3, while rangeSum needs the
                // smaller row and column first.
                const auto& [first, last] = *range;
                const std::optional<double> part =
                    values_.rangeSum(std::min(first.row, last.row), std::min(first.column, last.column),
                                     std::max(first.row, last.row), std::max(first.column, last.column), depth_);
                if (!part) throw Beyond{};
                argument = *part;
            } else {
                at_ = start;
                // Cells inside an expression follow cellNumber's rules, not rangeSum's: a text
                // cell is skipped in SUM(B3) but leaves SUM(B3+1) without a result.
                argument = expression();
            }
            sum = finite(sum + argument);
            skipSpaces();
            if (at_ >= text_.size() || text_[at_] != ',') break;
            ++at_;
        }
        expect(')');
        return sum;
    }

    // "B3:B9" or a lone "B3" closing its argument; none (and nothing read) otherwise.
    std::optional<std::pair<CellName, CellName>> rangeArgument() {
        const std::size_t start = at_;
        const std::optional<CellName> first = cellToken();
        if (first && at_ < text_.size() && text_[at_] == ':') {
            ++at_;
            if (const std::optional<CellName> last = cellToken()) return std::pair{*first, *last};
        } else if (first) {
            skipSpaces();
            if (at_ < text_.size() && (text_[at_] == ',' || text_[at_] == ')')) return std::pair{*first, *first};
        }
        // In "B3*2" the cell is followed by neither a colon, a comma nor a closing parenthesis, so
        // reading goes back and the argument is parsed as an expression.
        at_ = start;
        return std::nullopt;
    }

    // Dollar signs only matter when a formula is copied, so $B$3 is looked up as B3. When the word
    // is no cell name, the position is put back for the caller to try something else.
    std::optional<CellName> cellToken() {
        const std::size_t start = at_;
        const std::string word = nameToken();
        std::string plain;
        std::copy_if(word.begin(), word.end(), std::back_inserter(plain), [](char ch) { return ch != '$'; });
        CellName cell;
        if (!word.empty() && parseCellName(plain, cell.row, cell.column)) return cell;
        at_ = start;
        return std::nullopt;
    }

    CellName cellNamed(const std::string& word) {
        std::string plain;
        std::copy_if(word.begin(), word.end(), std::back_inserter(plain), [](char ch) { return ch != '$'; });
        CellName cell;
        // A name, a sheet-qualified or whole-column reference, TRUE, a text literal: all beyond.
        if (word.empty() || (at_ < text_.size() && (text_[at_] == '!' || text_[at_] == ':')) ||
            !parseCellName(plain, cell.row, cell.column))
            throw Beyond{};
        return cell;
    }

    std::string nameToken() {
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '$' ||
                                      text_[at_] == '_' || text_[at_] == '.'))
            ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    double number() {
        double value = 0;
        // Reads as far as the number goes, exponent included, and leaves the rest to the caller.
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (error != std::errc()) throw Beyond{};
        at_ = static_cast<std::size_t>(end - text_.data());
        return finite(value);
    }

    void expect(char c) {
        skipSpaces();
        if (at_ >= text_.size() || text_[at_] != c) throw Beyond{};
        ++at_;
    }

    void skipSpaces() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }

    // One level deeper for as long as a factor is being read.
    struct Nesting {
        // When this throws, the destructor does not run and the count stays raised; that does no
        // harm, as the count is the parser's own copy and the exception abandons the parser.
        explicit Nesting(int& depth) : depth_(depth) {
            if (++depth_ > kMaxDepth) throw Beyond{};
        }
        ~Nesting() { --depth_; }
        int& depth_;
    };

    FormulaValues& values_;
    std::string_view text_;
    std::size_t at_ = 0;
    int depth_;
};

// Gives a result for formula cells only; a cell holding a plain number has none here.
std::optional<double> FormulaValues::valueOf(int row, int column) {
    const Cell* cell = sheet_.find(row, column);
    if (!cell || cell->kind != CellKind::Formula) return std::nullopt;
    return formulaResult(row, column, cell->text, 0);
}

// With A1 = B1+1 and B1 = A1, computing A1 asks for B1, which asks for A1 again; A1 is still
// pending, so the inner request gets no result and both formulas end without one.
std::optional<double> FormulaValues::formulaResult(int row, int column, std::string_view formula, int depth) {
    const std::int64_t key = keyOf(row, column);
    if (const auto found = known_.find(key); found != known_.end()) return found->second;
    // A formula that reaches itself, directly or through others, has no result.
    if (!pending_.insert(key).second) return std::nullopt;
    std::optional<double> result;
    try {
        result = Parser(*this, formula, depth).formula();
    } catch (const Beyond&) {
        result = std::nullopt;
    }
    // Reached after a refused formula too, since Beyond was caught above; a key left behind would
    // make the cell look circular.
    pending_.erase(key);
    known_[key] = result;
    return result;
}

// The value of a cell used as an operand: a missing or empty cell counts as 0 and a Boolean as its
// integer, while a kind not listed here leaves the formula without a result.
std::optional<double> FormulaValues::cellNumber(int row, int column, int depth) {
    const Cell* cell = sheet_.find(row, column);
    if (!cell) return 0.0;
    switch (cell->kind) {
    case CellKind::Empty: return 0.0;
    case CellKind::Integer:
    case CellKind::Boolean: return static_cast<double>(cell->integer);
    case CellKind::Real: return cell->real;
    case CellKind::Formula: return formulaResult(row, column, cell->text, depth + 1);
    default: return std::nullopt;
    }
}

// Visits only the cells the sheet holds, so a range over a whole column costs no more than its
// filled rows. The binary searches rely on rows sorted by index and cells sorted by column. Kinds
// other than numbers and formulas are skipped, Booleans included.
std::optional<double> FormulaValues::rangeSum(int firstRow, int firstColumn, int lastRow, int lastColumn, int depth) {
    const std::vector<Row>& rows = sheet_.rows();
    double sum = 0;
    auto row = std::lower_bound(rows.begin(), rows.end(), firstRow, [](const Row& r, int i) { return r.index < i; });
    for (; row != rows.end() && row->index <= lastRow; ++row) {
        auto cell = std::lower_bound(row->cells.begin(), row->cells.end(), firstColumn,
                                     [](const Cell& c, int i) { return c.column < i; });
        for (; cell != row->cells.end() && cell->column <= lastColumn; ++cell) {
            if (cell->kind == CellKind::Integer) sum += static_cast<double>(cell->integer);
            else if (cell->kind == CellKind::Real) sum += cell->real;
            else if (cell->kind == CellKind::Formula) {
                const std::optional<double> value = formulaResult(row->index, cell->column, cell->text, depth + 1);
                // One formula without a result voids the whole sum, since a partial total would
                // look like a valid one.
                if (!value) return std::nullopt;
                sum += *value;
            }
        }
    }
    // One check at the end is enough, because a sum that has become infinite or NaN cannot turn
    // finite again by adding more.
    if (!std::isfinite(sum)) return std::nullopt;
    return sum;
}

}  // namespace zarnic::sheets
