/*
 * Tells statements apart by their leading words, turns CREATE TABLE and ALTER TABLE texts into a
 * table name and a list of fields, and cuts scripts into statements. The classifier and both
 * parsers read through DdlReader, a cursor that moves forward over the text and skips spaces and
 * comments before each item. splitStatements has its own scan, because it must keep quoted text as
 * written while dropping comments. The parsers catch a StorageError only to add the statement's
 * text to it.
 */
#include "SqlStatements.h"

#include <cctype>

#include "Value.h"

namespace zarnic::storage {

namespace {

std::string upperCopy(std::string s) {
    // The cast matters: toupper is undefined for negative values, which bytes above 127 are where
    // char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A tiny reader for the two statements SQLite cannot run on our tables itself.
class DdlReader {
public:
    explicit DdlReader(const std::string& text) : s_(text) {}

    void skipSpace() {
        // Loops because a comment may be followed by more space or another comment. At the end of
        // the text compare() sees an empty piece and the loop returns; at_ must not go past
        // size(), where compare() would throw, so an unclosed comment stops exactly there.
        for (;;) {
            while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
            if (s_.compare(at_, 2, "--") == 0) {
                at_ = s_.find('\n', at_);
                if (at_ == std::string::npos) at_ = s_.size();
            } else if (s_.compare(at_, 2, "/*") == 0) {
                const auto end = s_.find("*/", at_ + 2);
                at_ = end == std::string::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }
    bool atEnd() {
        skipSpace();
        return at_ >= s_.size();
    }
    bool peek(char c) {
        skipSpace();
        return at_ < s_.size() && s_[at_] == c;
    }
    void expect(char c) {
        if (!peek(c)) throw programFault(std::string("expected '") + c + "'");
        ++at_;
    }
    // A bare word, or a name in "double quotes", [brackets] or `backticks`.
    std::string name() {
        skipSpace();
        if (at_ >= s_.size()) throw programFault("a name is missing");
        const char open = s_[at_];
        // 0 marks a bare word, which has no closing character.
        const char close = open == '"' ? '"' : open == '[' ? ']' : open == '`' ? '`' : 0;
        if (close) {
            std::string out;
            for (++at_; at_ < s_.size(); ++at_) {
                if (s_[at_] == close) {
                    // A doubled double quote stands for one: "a""b" reads as a"b. Brackets and
                    // backticks have no such escape here, so their first closing character ends
                    // the name.
                    if (close == '"' && at_ + 1 < s_.size() && s_[at_ + 1] == '"') {
                        out += '"';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    return out;
                }
                out += s_[at_];
            }
            throw programFault("a quoted name is not closed");
        }
        const std::size_t start = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_' || s_[at_] == '$'))
            ++at_;
        // The end of the text was ruled out above, so when nothing was read s_[at_] is still a
        // character that can be shown.
        if (start == at_) throw programFault(std::string("unexpected '") + s_[at_] + "'");
        return s_.substr(start, at_ - start);
    }
    // word must be given in capitals, as only the text is converted. It matches whole words, so
    // CREATED is not CREATE, and a failed match consumes no word, which lets callers try one
    // keyword after another.
    bool keyword(const char* word) {
        skipSpace();
        const std::size_t saved = at_;
        const std::size_t n = std::char_traits<char>::length(word);
        if (s_.size() - at_ >= n && upperCopy(s_.substr(at_, n)) == word &&
            (at_ + n == s_.size() || !(std::isalnum(static_cast<unsigned char>(s_[at_ + n])) || s_[at_ + n] == '_'))) {
            at_ += n;
            return true;
        }
        at_ = saved;
        return false;
    }
    // A column type up to the next top-level comma or closing parenthesis.
    std::string typeText() {
        skipSpace();
        int depth = 0;
        const std::size_t start = at_;
        // In DECIMAL(10,2), the first comma is at depth 1 and stays in the type; the one after the
        // parenthesis is at depth 0 and ends it. The ending character is left for the caller to
        // read.
        for (; at_ < s_.size(); ++at_) {
            const char c = s_[at_];
            if (c == '(') ++depth;
            else if (c == ')' && depth-- == 0) break;
            else if (c == ',' && depth == 0) break;
        }
        std::string t = s_.substr(start, at_ - start);
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
        if (t.empty()) throw programFault("a column type is missing");
        return t;
    }

private:
    // A reference, not a copy: the text must outlive the reader.
    const std::string& s_;
    std::size_t at_ = 0;
};

}  // namespace

StatementKind classifyStatement(const std::string& sql) {
    DdlReader r(sql);
    // CREATE is consumed once matched, so the next test looks at the second word; CREATE INDEX,
    // for one, is refused.
    if (r.keyword("CREATE")) {
        if (r.keyword("TABLE")) return StatementKind::CreateTable;
        return StatementKind::Refused;
    }
    if (r.keyword("ALTER")) return StatementKind::AlterTable;
    for (const char* word : {"DROP", "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "ATTACH", "DETACH", "VACUUM"})
        if (r.keyword(word)) return StatementKind::Refused;
    // Whatever matched no word above ends here, an empty text included.
    return StatementKind::Sql;
}

CreateTableStatement readCreateTable(const std::string& sql) {
    try {
        CreateTableStatement statement;
        DdlReader r(sql);
        r.keyword("CREATE");
        r.keyword("TABLE");
        statement.target = r.name();
        r.expect('(');
        // peek leaves the comma in place, expect takes it, and the comma operator makes the
        // condition true. A comma therefore demands another column: in (A INT, ) name() fails on
        // the parenthesis.
        do {
            // Read in a statement of its own: as two arguments of one call, name and type could be
            // read in either order.
            const std::string column = r.name();
            statement.fields.push_back(DbfField::fromSql(column, r.typeText()));
        } while (r.peek(',') && (r.expect(','), true));
        r.expect(')');
        if (!r.atEnd()) throw programFault("unexpected text after the column list");
        return statement;
    } catch (const StorageError& e) {
        throw e.withDetail("  in: " + sql);
    }
}

AlterTableStatement readAlterTable(const std::string& sql) {
    try {
        AlterTableStatement statement;
        DdlReader r(sql);
        r.keyword("ALTER");
        // Checked here because classifyStatement looks no further than ALTER.
        if (!r.keyword("TABLE")) throw programFault("expected TABLE");
        statement.table = r.name();
        // Each comma must be followed by its own ADD, while COLUMN is optional: ADD A INT, ADD
        // COLUMN B INT gives two fields.
        do {
            if (!r.keyword("ADD")) throw programFault("only ADD is supported");
            r.keyword("COLUMN");
            const std::string column = r.name();
            statement.addedFields.push_back(DbfField::fromSql(column, r.typeText()));
        } while (r.peek(',') && (r.expect(','), true));
        if (!r.atEnd()) throw programFault("unexpected text after the column");
        return statement;
    } catch (const StorageError& e) {
        throw e.withDetail("  in: " + sql);
    }
}

std::vector<std::string> splitStatements(const std::string& script) {
    std::vector<std::string> out;
    std::string current;
    char quote = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        // Inside quotes everything is copied, semicolons too. A doubled quote needs no special
        // case: in 'a'';b' the second quote closes, the third opens again, and the semicolon stays
        // inside.
        if (quote) {
            current += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            const auto end = script.find('\n', i);
            // Stops on the line break, which the loop then steps over; the one added below
            // replaces it.
            i = end == std::string::npos ? script.size() : end;
            current += '\n';
            continue;
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            const auto end = script.find("*/", i + 2);
            i = end == std::string::npos ? script.size() : end + 1;
            current += ' ';
            continue;
        } else if (c == ';') {
            // Pieces of white space alone are dropped, so doubled semicolons and pieces holding
            // just a comment yield no statement.
            if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement needs no semicolon; an unclosed quote carries the rest of the script into
    // it.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
    return out;
}

}  // namespace zarnic::storage
