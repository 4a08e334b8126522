/*
 * Turns the bytes of a dBASE table into a header, field descriptors and fixed-length records, and
 * encodes values back into such bytes. Each way of making a table here (from a file, a string, a
 * header prefix, a new schema or an added column) ends in parseImage, so one set of checks decides
 * what is accepted. Edits leave the loaded bytes alone: a changed row gets its own copy of the
 * record, appended rows gather in a separate buffer, and the header copy carries the row count.
 * Rows of the file have to be brought in before their bytes are read. A layout that cannot be read
 * throws, while lesser problems are collected as texts.
 */
#include "DbfTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "FileIo.h"

namespace zarnic::storage {

namespace {

// Both layouts are a fixed header, then descriptors of equal size, then a terminator byte. The
// descriptor of field i therefore starts at header size + i * field size, for example 32 + 2 * 32
// = 96 for the third field of a dBASE III table.
constexpr std::size_t kDBase3HeaderSize = 32;
constexpr std::size_t kDBase3FieldSize = 32;
constexpr std::size_t kDBase7HeaderSize = 68;
constexpr std::size_t kDBase7FieldSize = 48;
constexpr char kFieldTerminator = 0x0D;

// What the clerk can do about a damaged table: the program itself never repairs one.
constexpr const char* kDamagedTableRemedy =
    "Restaurati o salvare a bazei de date (Salvare / Incarcare baza de date) sau verificati dosarul cu zarnic-cli check.";

// Little-endian, as the header stores its numbers: bytes 10 27 00 00 (hex) read as 10000. The cast
// through unsigned char matters, since a plain char of 0x80 or more may be negative and would
// spread ones over the higher bytes. The caller checks that four bytes exist at that place.
std::uint32_t readU32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t readU16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// The inverse of readU32. It overwrites bytes in place and never grows the string, so the header
// must already reach past at + 3.
void writeU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void writeU16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// The last-update date of the header, bytes 1 to 3.
void writeDate(std::string& header, int year, int month, int day) {
    // The year is one byte counted from 1900, so 2024 is stored as 124. The clamp keeps years
    // outside 1900 to 2155 from wrapping round to an unrelated one.
    header[1] = static_cast<char>(std::clamp(year - 1900, 0, 255));
    header[2] = static_cast<char>(month);
    header[3] = static_cast<char>(day);
}

// Field names are compared in upper case throughout. The cast is needed because toupper is
// undefined for negative char values, which bytes above 0x7F can be.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The low three bits of the version byte tell the layouts apart and the higher bits are ignored:
// 0x04 and 0x8C both give 4 and are read as dBASE 7, while 0x03 and 0x83 give 3 and take the
// 32-byte descriptors.
DbfLayout layoutOf(std::uint8_t version) {
    return (version & 0x07) == 4 ? DbfLayout::DBase7 : DbfLayout::DBase3;
}

// An empty text is not digits, although all_of alone would say yes. Callers rely on a true answer
// before they hand the text to digitsValue.
bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validDate(int y, int m, int d) {
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2000 and 2024 are leap years, 1900 is not. The month was checked above,
    // so kDays[m - 1] stays within the array.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Digits read in place: dates are decoded for every row a statement reads.
int digitsValue(std::string_view digits) {
    // The text must be short and all digits, as nothing is checked here: any other character would
    // silently add a wrong amount. "0315" gives 315.
    int v = 0;
    for (const char c : digits) v = v * 10 + (c - '0');
    return v;
}

// yyyymmdd (after trimming) that names a real day.
bool validCompactDate(std::string_view t) {
    // The tests run from cheap to costly and each one guards the next: the length makes the substr
    // calls valid and the digit test makes digitsValue meaningful. 20240229 passes, 20230229 does
    // not.
    return t.size() == 8 && isDigits(t) && validDate(digitsValue(t.substr(0, 4)), digitsValue(t.substr(4, 2)), digitsValue(t.substr(6, 2)));
}

// Whether decodeNumber reads the cell, answered without making its value for the usual shape
// (a sign, up to 18 digits, a point and up to 18 more, which always read): the check of a whole
// table looks at every cell of it. Other shapes take decodeNumber's own answer.
bool numberReadable(std::string_view raw, int decimals) {
    // The trimming, and the plus sign before the minus sign, repeat the steps of decodeNumber.
    // Both must stay alike, or a check would report cells that read well or pass over cells that
    // read as Null.
    std::size_t b = 0;
    std::size_t e = raw.size();
    while (b < e && (raw[b] == ' ' || raw[b] == '\0')) ++b;
    while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0')) --e;
    // A blank cell is readable: it is how a numeric field stores NULL.
    if (b == e) return true;
    std::size_t at = b;
    if (raw[at] == '+') ++at;
    if (at < e && raw[at] == '-') ++at;
    const auto digitRun = [&] {
        const std::size_t start = at;
        while (at < e && raw[at] >= '0' && raw[at] <= '9') ++at;
        return at - start;
    };
    const std::size_t whole = digitRun();
    // Up to 18 digits fit a 64-bit integer whatever they are (999999999999999999 is below 2^63),
    // so this shape needs no conversion to be sure of the answer.
    bool usual = whole >= 1 && whole <= 18;
    if (usual && at < e && raw[at] == '.') {
        ++at;
        const std::size_t fraction = digitRun();
        usual = fraction >= 1 && fraction <= 18;
    }
    // Reaching the end is part of the test: "12x" has a good digit run but stops early and goes to
    // decodeNumber, as do rarer forms such as ".5" and "5.", which do read.
    if (usual && at == e) return true;
    bool ok = true;
    dbf::decodeNumber(raw, decimals, &ok);
    return ok;
}

std::string describe(const DbfField& f) {
    std::ostringstream out;
    out << f.name << ' ' << f.type << '(' << f.length;
    if (f.type == 'N' || f.type == 'F') out << ',' << f.decimals;
    out << ')';
    return out.str();
}

// How the clerk texts place a cell: "campul VENITM al tabelei Cereri.dbf din dosarul ...".
std::string fieldOfTable(const DbfField& f, const std::string& label) {
    return "campul " + f.name + " al tabelei " + fileInFolder(label);
}

// The largest number a field holds, as the clerk would write it: 9999999.99 for N(10,2).
std::string largestFitting(const DbfField& f) {
    // Without decimals the whole width is digits. Otherwise one place goes to the point: N(6,2)
    // leaves 6 - 2 - 1 = 3 digits before it, so 999.99. The floor of one digit covers descriptors
    // too narrow for their decimals, which load with just a warning.
    if (f.decimals == 0) return std::string(static_cast<std::size_t>(f.length), '9');
    return std::string(static_cast<std::size_t>(std::max(1, f.length - f.decimals - 1)), '9') + "." +
           std::string(static_cast<std::size_t>(f.decimals), '9');
}

// A StorageError carries two texts: the first is worded for the clerk, the second is the technical
// detail, naming the table and the column's declaration.
StorageError valueTooLarge(const std::string& shown, const DbfField& f, const std::string& label) {
    return StorageError("Valoarea " + shown + " este prea mare pentru " + fieldOfTable(f, label) + " (cel mult " +
                            largestFitting(f) + "). Verificati valoarea introdusa si scrieti una care incape.",
                        label + ": value " + shown + " does not fit column " + describe(f));
}

// Right-aligned number text with exactly `decimals` decimals, rounded half away from zero.
std::string formatNumber(const Value& v, const DbfField& f, const std::string& label) {
    // The value must be Integer or Real: encodeRecord has already turned text into a number and
    // set aside Null and binary values. A whole number for a column without decimals skips
    // floating point, so large integers keep all their digits.
    std::string digits;
    if (v.kind == Value::Kind::Integer && f.decimals == 0) {
        digits = std::to_string(v.integer);
    } else {
        double x = v.kind == Value::Kind::Integer ? static_cast<double>(v.integer) : v.real;
        // A text such as "inf" passes numericValue as a number, so the infinite case is stopped
        // here, before any rounding.
        if (!std::isfinite(x)) throw valueTooLarge(v.toText(), f, label);
        // The number is turned into a count of its smallest decimal unit: 2.5 with two decimals
        // becomes 250, which prints exactly. The 1e18 limit comes before the cast because
        // converting a double outside the range of int64 is undefined.
        const double scaled = std::round(x * std::pow(10.0, f.decimals));
        if (std::fabs(scaled) >= 1e18) throw valueTooLarge(v.toText(), f, label);
        auto units = static_cast<std::int64_t>(scaled);
        const bool negative = units < 0;
        std::string body = std::to_string(negative ? -units : units);
        if (f.decimals > 0) {
            // The count needs at least one digit before the point, so small ones are padded first.
            // 0.05 with two decimals is 5, becomes "005" and then "0.05"; the sign is added last
            // so that it does not disturb the positions.
            if (body.size() <= static_cast<std::size_t>(f.decimals))
                body.insert(0, f.decimals + 1 - body.size(), '0');
            body.insert(body.size() - f.decimals, 1, '.');
        }
        digits = (negative ? "-" : "") + body;
    }
    // The width is checked on the finished text, so the sign and the point count too. This also
    // keeps the subtraction in the next line from wrapping below zero.
    if (digits.size() > static_cast<std::size_t>(f.length)) throw valueTooLarge(digits, f, label);
    return std::string(f.length - digits.size(), ' ') + digits;
}

// A value for an N field: numbers as they are, text only when all of it is a number.
Value numericValue(const Value& v, const DbfField& f, const std::string& label) {
    // Null, numbers and binary data pass unchanged, and the caller decides about the first and
    // last. Blank text becomes Null and so a blank cell.
    if (v.kind != Value::Kind::Text) return v;
    const std::string_view t = dbf::trimRight(v.text);
    std::size_t start = t.find_first_not_of(' ');
    if (start == std::string_view::npos) return Value::null();
    const std::string_view s = t.substr(start);
    std::int64_t i = 0;
    // Integer is tried first so that long whole numbers are not rounded by a double. Requiring the
    // parse to end at the last character is what refuses "12abc", which from_chars would otherwise
    // read as 12.
    if (auto r = std::from_chars(s.data(), s.data() + s.size(), i); r.ec == std::errc() && r.ptr == s.data() + s.size())
        return Value::of(i);
    double d = 0;
    // Unlike decodeNumber, this accepts an exponent: "1e3" becomes 1000 and is then written in
    // plain notation by formatNumber.
    if (auto r = std::from_chars(s.data(), s.data() + s.size(), d); r.ec == std::errc() && r.ptr == s.data() + s.size())
        return Value::of(d);
    throw StorageError("Valoarea '" + v.text + "' nu este un numar, iar " + fieldOfTable(f, label) +
                           " primeste doar numere. Verificati valoarea introdusa.",
                       label + ": '" + v.text + "' is not a number for column " + describe(f));
}

}  // namespace

namespace dbf {

// Strips padding of spaces and NULs from the right only; leading blanks in a text belong to it.
// The result is a view into the same bytes and lives no longer than they do.
std::string_view trimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return s.substr(0, n);
}

// Null is returned both for a blank cell and for an unreadable one; ok, when given, is what tells
// them apart. With 0 decimals "7" gives the Integer 7, with 2 decimals it gives the Real 7.0, so
// the column's declaration as well as the text decides the kind.
Value decodeNumber(std::string_view raw, int decimals, bool* ok) {
    if (ok) *ok = true;
    std::size_t b = 0;
    std::size_t e = raw.size();
    while (b < e && (raw[b] == ' ' || raw[b] == '\0')) ++b;
    while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0')) --e;
    if (b == e) return Value::null();
    const char* first = raw.data() + b;
    const char* last = raw.data() + e;
    if (*first == '+') ++first;
    // Plain decimal notation only, as dBASE writes it: no exponent, no "nan" or "inf".
    const std::string_view body(first, static_cast<std::size_t>(last - first));
    const std::string_view unsignedBody = !body.empty() && body[0] == '-' ? body.substr(1) : body;
    const auto point = unsignedBody.find('.');
    // Without a point, find gives npos and substr takes the whole text, so "42" has whole "42" and
    // an empty fraction. One side may be empty but not both: "5." and ".5" read, while "-" and "."
    // do not.
    const std::string_view whole = unsignedBody.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : unsignedBody.substr(point + 1);
    const auto digitsOnly = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digitsOnly(whole) || !digitsOnly(fraction) || (whole.empty() && fraction.empty())) {
        if (ok) *ok = false;
        return Value::null();
    }
    // An integer too long for 64 bits is out of range for from_chars and falls through to the
    // double below, so it still reads, though with less precision.
    if (decimals == 0 && point == std::string_view::npos) {
        std::int64_t i = 0;
        auto r = std::from_chars(first, last, i);
        if (r.ec == std::errc() && r.ptr == last) return Value::of(i);
    }
    double d = 0;
    auto r = std::from_chars(first, last, d);
    if (r.ec == std::errc() && r.ptr == last && std::isfinite(d)) return Value::of(d);
    if (ok) *ok = false;
    return Value::null();
}

// An empty result means either a blank cell or one that names no real day, and ok separates the
// two. The callers that only want the value treat both as NULL.
std::string decodeDate(std::string_view raw, bool* ok) {
    if (ok) *ok = true;
    const std::string_view t = trimRight(raw);
    if (t.empty()) return {};
    if (validCompactDate(t)) {
        // The string starts as ten hyphens and only the digits are copied over it, leaving
        // positions 4 and 7 as separators: 20240315 becomes 2024-03-15.
        std::string iso(10, '-');
        std::memcpy(&iso[0], t.data(), 4);
        std::memcpy(&iso[5], t.data() + 4, 2);
        std::memcpy(&iso[8], t.data() + 6, 2);
        return iso;
    }
    if (ok) *ok = false;
    return {};
}

// Accepts exactly YYYY-MM-DD for a day that exists and returns its eight digits. Blank text throws
// like any other bad date, so encodeRecord handles empty dates before calling it.
std::string encodeDate(const std::string& iso) {
    const std::string_view t = trimRight(iso);
    if (t.size() == 10 && t[4] == '-' && t[7] == '-' && isDigits(t.substr(0, 4)) && isDigits(t.substr(5, 2)) &&
        isDigits(t.substr(8, 2))) {
        const std::string compact = std::string(t.substr(0, 4)) + std::string(t.substr(5, 2)) + std::string(t.substr(8, 2));
        if (validCompactDate(compact)) return compact;
    }
    throw StorageError("Valoarea '" + iso + "' nu este o data calendaristica. Verificati data introdusa.",
                       "'" + iso + "' is not a date (YYYY-MM-DD)");
}

}  // namespace dbf

namespace {

// Whether decodeDate reads the cell: blank, or a real day.
bool dateReadable(std::string_view raw) {
    const std::string_view t = dbf::trimRight(raw);
    return t.empty() || validCompactDate(t);
}

}  // namespace

// Shows at most three of the problems in the technical text, so a badly damaged table does not
// yield an endless message. The error is returned, and throwing it is left to the caller.
StorageError damagedTableError(const std::string& path, const std::vector<std::string>& problems) {
    std::string shown;
    for (std::size_t i = 0; i < problems.size() && i < 3; ++i) shown += (i ? "; " : "") + problems[i];
    if (problems.size() > 3) shown += "; ...";
    return StorageError("Tabela " + fileInFolder(path) + " este deteriorata, asa ca programul nu o modifica. " +
                            kDamagedTableRemedy,
                        path + ": damaged table (" + shown + "); it is not changed: run zarnic-cli check on the folder, " +
                            "then repair the table or restore it from a backup");
}

// The declaration describes the stored cell, and a type that is not interpreted shows as BLOB,
// matching the raw bytes cellValue returns for it.
std::string DbfField::sqlType() const {
    switch (type) {
        case 'C': return "CHAR(" + std::to_string(length) + ")";
        case 'N':
        case 'F': return "DECIMAL(" + std::to_string(length) + "," + std::to_string(decimals) + ")";
        case 'D': return "DATE";
        case 'L': return "CHAR(1)";
        default: return "BLOB";
    }
}

// Builds a field from a column declaration. The field's offset is not worked out here, since it
// depends on the columns before it and is assigned when parseImage reads the finished header.
DbfField DbfField::fromSql(const std::string& name, const std::string& declaration) {
    DbfField f;
    f.name = upper(name);
    if (f.name.empty() || f.name.size() > 10)
        throw programFault("column name '" + name + "' must have 1 to 10 characters");
    // Spaces go and case is levelled before matching, so "decimal( 10, 2 )" is compared as
    // DECIMAL(10,2).
    std::string decl;
    for (char c : declaration)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') decl.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // Returns how many numbers stand in the parentheses: 2 for DECIMAL(10,2), 1 for CHAR(30), and
    // 0 when the type name differs or a number cannot be read. The character right after the
    // prefix must be the parenthesis, so a longer type name that begins alike does not match.
    auto arguments = [&](std::string_view prefix, int& a, int& b) -> int {
        if (decl.rfind(prefix, 0) != 0 || decl.back() != ')' || decl[prefix.size()] != '(') return 0;
        std::string inner = decl.substr(prefix.size() + 1, decl.size() - prefix.size() - 2);
        const auto comma = inner.find(',');
        try {
            a = std::stoi(inner.substr(0, comma));
            if (comma == std::string::npos) return 1;
            b = std::stoi(inner.substr(comma + 1));
            return 2;
        } catch (const std::exception&) {
            return 0;
        }
    };
    int a = 0;
    int b = 0;
    if (decl == "DATE") {
        f.type = 'D';
        f.length = 8;
    } else if (arguments("CHAR", a, b) == 1 || arguments("VARCHAR", a, b) == 1) {
        f.type = 'C';
        f.length = a;
        if (a < 1 || a > 254) throw programFault("column " + f.name + ": CHAR width must be 1 to 254");
    } else if (int n = std::max(arguments("DECIMAL", a, b), arguments("NUMERIC", a, b)); n > 0) {
        f.type = 'N';
        f.length = a;
        f.decimals = n == 2 ? b : 0;
        // Decimals need a digit and the point before them, hence a - 2: DECIMAL(10,8) is the most
        // a width of 10 can carry, and DECIMAL(3,2) is refused.
        if (a < 1 || a > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > a - 2))
            throw programFault("column " + f.name + ": invalid DECIMAL(" + std::to_string(a) + "," + std::to_string(b) + ")");
    } else {
        throw programFault("column " + f.name + ": type '" + declaration + "' is not CHAR(n), DECIMAL(p,s) or DATE");
    }
    return f;
}

DbfTable DbfTable::load(const std::string& path) {
    DbfTable t;
    t.label_ = path;
    t.file_ = Bytes(std::make_unique<fileio::FileView>(path));
    t.parseImage();
    return t;
}

DbfTable DbfTable::parse(std::string fileImage, const std::string& label) {
    DbfTable t;
    t.label_ = label;
    t.file_ = Bytes(std::move(fileImage));
    t.parseImage();
    return t;
}

// Two reads: the first 32 bytes give the header's length at byte 8, the second fetches the header
// whole. A file shorter than that goes on to parseImage as it is, which reports the truncation.
// The resulting table has descriptors and the declared row count, but no record bytes.
DbfTable DbfTable::readHeader(const std::string& path) {
    std::string image = fileio::readPrefix(path, kDBase3HeaderSize);
    if (image.size() == kDBase3HeaderSize)
        image = fileio::readPrefix(path, std::max<std::size_t>(readU16(image, 8), kDBase3HeaderSize));
    DbfTable t;
    t.label_ = path;
    t.file_ = Bytes(std::move(image));
    t.parseImage(true);
    return t;
}

std::vector<DbfField> DbfTable::readFields(const std::string& path) { return readHeader(path).fields_; }

// Sizes are checked before the bytes they cover are looked at, so the order of the steps matters.
// With headerOnly the record count is taken from the header as declared, because there are no
// record bytes to compare it with.
void DbfTable::parseImage(bool headerOnly) {
    auto fail = [&](const std::string& why) {
        throw StorageError("Tabela " + fileInFolder(label_) + " este deteriorata si nu poate fi citita. " + kDamagedTableRemedy,
                           label_ + ": damaged table: " + why);
    };
    // The header (at most 64 KiB) lies in the file's first stretch, which a FileView has in.
    const std::string_view image = file_.view();
    if (image.size() < kDBase3HeaderSize) fail("the header is truncated");
    layout_ = layoutOf(static_cast<std::uint8_t>(image[0]));
    const std::size_t headerSize = layout_ == DbfLayout::DBase7 ? kDBase7HeaderSize : kDBase3HeaderSize;
    const std::size_t fieldSize = layout_ == DbfLayout::DBase7 ? kDBase7FieldSize : kDBase3FieldSize;
    const std::uint32_t declaredRows = readU32(image, 4);
    headerLength_ = readU16(image, 8);
    recordLength_ = readU16(image, 10);
    codePage_ = &CodePage::forDriverId(static_cast<std::uint8_t>(image[29]));
    // The extra byte is the terminator, so even a header without fields has to be longer than its
    // fixed part.
    if (static_cast<std::size_t>(headerLength_) < headerSize + 1) fail("header length " + std::to_string(headerLength_) + " is too small");
    if (image.size() < static_cast<std::size_t>(headerLength_)) fail("the header is truncated");
    if (recordLength_ < 1) fail("record length is zero");

    // Offsets count from the first byte after the deletion flag, so a cell lies at 1 + offset in
    // its record. With fields of width 10 and 8 the offsets are 0 and 10.
    int offset = 0;
    for (std::size_t at = headerSize; at < static_cast<std::size_t>(headerLength_) && image[at] != kFieldTerminator; at += fieldSize) {
        if (at + fieldSize > static_cast<std::size_t>(headerLength_)) fail("field descriptors run past the header");
        const std::string_view d = image.substr(at, fieldSize);
        DbfField f;
        const std::size_t nameSize = layout_ == DbfLayout::DBase7 ? 32 : 11;
        f.name = std::string(d.substr(0, nameSize).substr(0, d.substr(0, nameSize).find('\0')));
        f.name = upper(dbf::trimRight(f.name));
        const std::size_t typeAt = layout_ == DbfLayout::DBase7 ? 32 : 11;
        const std::size_t lengthAt = layout_ == DbfLayout::DBase7 ? 33 : 16;
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[typeAt])));
        f.length = static_cast<unsigned char>(d[lengthAt]);
        f.decimals = static_cast<unsigned char>(d[lengthAt + 1]);
        f.offset = offset;
        if (f.name.empty()) fail("field " + std::to_string(fields_.size() + 1) + " has no name");
        if (f.length == 0) fail("field " + f.name + " has width 0");
        // fields_ holds only the descriptors read so far, so the lookup finds an earlier field of
        // the same name and never the one being read.
        if (fieldIndex(f.name) >= 0) fail("field " + f.name + " appears twice");
        // Decimals need a digit before the point and the point itself.
        if ((f.type == 'N' || f.type == 'F') && f.decimals > 0 && f.decimals > f.length - 2)
            warnings_.push_back("field " + describe(f) + " has no room for its decimals");
        offset += f.length;
        fields_.push_back(std::move(f));
    }
    if (fields_.empty()) fail("no fields");
    // The extra one is the deletion flag: fields of width 10 and 8 need a record length of 19. Any
    // disagreement is fatal, since each later row would be cut at the wrong place.
    if (offset + 1 != recordLength_)
        fail("record length " + std::to_string(recordLength_) + " disagrees with the fields (" + std::to_string(offset + 1) + ")");

    header_ = std::string(image.substr(0, headerLength_));
    if (headerOnly) {
        rowCount_ = declaredRows;
        return;
    }
    // The bytes behind the header can hold fewer records than it declares, so the count used from
    // here on is the one recordsHeld returns, and what it finds wrong joins warnings_. The
    // callback's positions are relative to the first record.
    rowCount_ = recordsHeld(declaredRows, image.size() - headerLength_, recordLength_,
                            [&](std::size_t at) { return image[headerLength_ + at]; }, warnings_);
    // Marks the border between the two stores: rows below fileRows_ come from the loaded bytes,
    // rows from there on from added_. It stays fixed while rowCount_ grows.
    fileRows_ = rowCount_;
}

// Writes a header without records and parses it like any other, so a new table passes the same
// checks as a loaded one. Two columns give 32 + 2 * 32 + 1 = 97 bytes.
DbfTable DbfTable::create(const std::vector<DbfField>& fields, const std::string& label) {
    if (fields.empty()) throw programFault(label + ": a table needs at least one column");
    DbfTable t;
    t.label_ = label;
    std::string h(kDBase3HeaderSize + kDBase3FieldSize * fields.size() + 1, '\0');
    h[0] = static_cast<char>(kDBase3Version);
    int offset = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const DbfField& f = fields[i];
        for (std::size_t j = 0; j < i; ++j)
            if (fields[j].name == f.name) throw programFault(label + ": column " + f.name + " appears twice");
        char* d = &h[kDBase3HeaderSize + i * kDBase3FieldSize];
        // At most 10 of the 11 name bytes are filled, so a NUL always ends the name where
        // parseImage looks for it.
        std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        offset += f.length;
    }
    h.back() = kFieldTerminator;
    writeU16(h, 8, static_cast<std::uint16_t>(h.size()));
    writeU16(h, 10, static_cast<std::uint16_t>(offset + 1));
    h[29] = static_cast<char>(CodePage::windows1250().driverId());
    t.file_ = Bytes(std::move(h));
    t.parseImage();
    return t;
}

// Returns -1 for an unknown name. Stored names are already in upper case from parseImage, so only
// the wanted one is converted.
int DbfTable::fieldIndex(std::string_view name) const {
    const std::string wanted = upper(name);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == wanted) return static_cast<int>(i);
    return -1;
}

Value DbfTable::value(std::size_t row, int column) const { return cellValue(fields_[column], rawField(row, column)); }

// Blank cells differ by type: a number or a date reads as Null, a text as the empty string.
// encodeRecord compares against this same result, so a change here also changes which cells it
// leaves untouched.
Value DbfTable::cellValue(const DbfField& f, std::string_view raw) const {
    switch (f.type) {
        case 'N':
        case 'F': return dbf::decodeNumber(raw, f.decimals);
        case 'D': {
            std::string iso = dbf::decodeDate(raw);
            return iso.empty() ? Value::null() : Value::of(std::move(iso));
        }
        case 'C':
        case 'L': return Value::of(codePage_->decode(dbf::trimRight(raw)));
        default: return Value::blob(std::string(raw));
    }
}

// Makes one whole record, with values in the order of the fields. For a changed row previous is
// its old record; for a new row it is empty and every cell is encoded. kept may be empty or
// shorter than the fields, and then the remaining columns count as set.
std::string DbfTable::encodeRecord(const std::vector<Value>& values, std::string_view previous,
                                   const std::vector<bool>& kept) const {
    if (values.size() != fields_.size())
        throw programFault(label_ + ": " + std::to_string(values.size()) + " values for " + std::to_string(fields_.size()) +
                           " columns");
    // Starting from blanks means that a Null needs no writing: each case below simply breaks and
    // leaves its cell empty. Byte 0 is the deletion flag, hence the 1 + offset.
    std::string rec(recordLength_, ' ');
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const DbfField& f = fields_[i];
        const Value& v = values[i];
        char* out = &rec[1 + f.offset];
        // A cell that keeps its value keeps its bytes: no number re-formatted, no text
        // through the code page and back.
        if (previous.size() == static_cast<std::size_t>(recordLength_)) {
            const std::string_view before = previous.substr(1 + f.offset, f.length);
            if ((i < kept.size() && kept[i]) || cellValue(f, before) == v) {
                std::memcpy(out, before.data(), before.size());
                continue;
            }
        }
        switch (f.type) {
            case 'C':
            case 'L': {
                if (v.isNull()) break;
                const std::string bytes = codePage_->encode(v.toText(), f.length);
                std::memcpy(out, bytes.data(), bytes.size());
                break;
            }
            case 'N':
            case 'F': {
                const Value n = numericValue(v, f, label_);
                if (n.isNull()) break;
                if (n.kind == Value::Kind::Blob)
                    throw programFault(label_ + ": column " + describe(f) + " takes numbers, not binary data");
                const std::string text = formatNumber(n, f, label_);
                std::memcpy(out, text.data(), text.size());
                break;
            }
            case 'D': {
                // A blank text counts as no date, as it would be read back, and leaves the cell
                // empty instead of failing in encodeDate.
                if (v.isNull() || (v.kind == Value::Kind::Text && dbf::trimRight(v.text).empty())) break;
                try {
                    const std::string compact = dbf::encodeDate(v.toText());
                    std::memcpy(out, compact.data(), 8);
                } catch (const StorageError& e) {
                    // encodeDate knows only the value, so its error is rethrown with the table and
                    // the column added.
                    throw StorageError("Valoarea '" + v.toText() + "' nu este o data calendaristica, iar " +
                                           fieldOfTable(f, label_) + " primeste doar date. Verificati data introdusa.",
                                       label_ + ": column " + f.name + ": " + e.detail());
                }
                break;
            }
            default:
                // A field type we do not interpret (memo block numbers, binary fields) keeps the
                // bytes it had, above; a new row gets it blank. Anything else would write
                // nothing real.
                if (!v.isNull() || !previous.empty())
                    throw StorageError("In " + fieldOfTable(f, label_) + " programul nu poate scrie: campul este de tipul " +
                                           std::string(1, f.type) + ", pe care programul doar il pastreaza. Anuntati "
                                           "furnizorul programului.",
                                       label_ + ": column " + f.name + " is of type " + std::string(1, f.type) +
                                           ", which this program only keeps, never writes");
                break;
        }
    }
    return rec;
}

// Gives a writable copy of a row that lies in the loaded file, made on the first change and reused
// afterwards, so earlier changes to the row are kept. The row must be below fileRows_.
std::string& DbfTable::ownRecord(std::size_t row) {
    if (isReplaced_.empty()) isReplaced_.resize(fileRows_);
    const auto [at, added] = replaced_.try_emplace(row);
    if (added) {
        // The row's bytes have to be in before they are copied; file_ itself is never written to.
        bringIn(row, row + 1);
        at->second = std::string(file_.view().substr(headerLength_ + row * recordLength_, recordLength_));
        isReplaced_[row] = true;
    }
    return at->second;
}

// Returns the index of the new row, which is the count before the increment. The header's count is
// updated at once, so it agrees with rowCount_ after each append. Growing added_ can move its
// bytes, so views into it do not outlive this call.
std::size_t DbfTable::appendRecord(std::string_view encoded) {
    added_.append(encoded);
    writeU32(header_, 4, static_cast<std::uint32_t>(rowCount_ + 1));
    return rowCount_++;
}

void DbfTable::replaceRecord(std::size_t row, std::string_view encoded) {
    // Same length as before, so the record's bytes stay where a reader of record(row) saw them.
    char* bytes = row >= fileRows_ ? &added_[(row - fileRows_) * recordLength_] : ownRecord(row).data();
    // Byte 0 is skipped on both sides, so replacing the values of a row leaves its deletion flag
    // as it was. Only setDeleted changes that flag on an existing row.
    std::memcpy(bytes + 1, encoded.data() + 1, static_cast<std::size_t>(recordLength_) - 1);
}

void DbfTable::setDeleted(std::size_t row, bool deleted) {
    // A deletion only sets the flag; the row keeps its number and its values, and can be made live
    // again.
    char& flag = row >= fileRows_ ? added_[(row - fileRows_) * recordLength_] : ownRecord(row)[0];
    flag = deleted ? kDeletedFlag : kLiveFlag;
}

void DbfTable::stampHeader(int year, int month, int day) { writeDate(header_, year, month, day); }

// Works on a copy, so a header for another number of rows can be made without changing this
// table's own count or date.
std::string DbfTable::headerFor(std::size_t rows, int year, int month, int day) const {
    std::string h(header());
    writeDate(h, year, month, day);
    writeU32(h, 4, static_cast<std::uint32_t>(rows));
    return h;
}

// Returns a new table and leaves this one as it was. The new column comes last and is blank in
// each row, so the existing fields keep their offsets. Deleted rows are copied too, so row numbers
// stay the same.
DbfTable DbfTable::withAddedField(const DbfField& field) const {
    if (fieldIndex(field.name) >= 0) throw programFault(label_ + ": column " + field.name + " already exists");
    const std::size_t fieldSize = layout_ == DbfLayout::DBase7 ? kDBase7FieldSize : kDBase3FieldSize;
    const std::size_t fieldsEnd = (layout_ == DbfLayout::DBase7 ? kDBase7HeaderSize : kDBase3HeaderSize) + fields_.size() * fieldSize;
    // New descriptor goes before the terminator; anything after the terminator (dBASE 7
    // field properties) refers to the old descriptors and is dropped.
    std::string h = header_.substr(0, fieldsEnd);
    std::string d(fieldSize, '\0');
    // One byte less than the name's space, so that a NUL ends it.
    const std::size_t nameSize = layout_ == DbfLayout::DBase7 ? 31 : 10;
    std::memcpy(&d[0], field.name.data(), std::min(field.name.size(), nameSize));
    const std::size_t typeAt = layout_ == DbfLayout::DBase7 ? 32 : 11;
    const std::size_t lengthAt = layout_ == DbfLayout::DBase7 ? 33 : 16;
    d[typeAt] = field.type;
    d[lengthAt] = static_cast<char>(field.length);
    d[lengthAt + 1] = static_cast<char>(field.decimals);
    h += d;
    h.push_back(kFieldTerminator);
    // The lengths can be written only now that the new descriptor and the terminator are in place,
    // and they must be right before parseImage checks them. A record of 19 bytes with a new field
    // of 5 becomes 24.
    writeU16(h, 8, static_cast<std::uint16_t>(h.size()));
    writeU16(h, 10, static_cast<std::uint16_t>(recordLength_ + field.length));
    writeU32(h, 4, static_cast<std::uint32_t>(rowCount_));

    DbfTable t;
    t.label_ = label_;
    h.reserve(h.size() + rowCount_ * (recordLength_ + field.length));
    const std::string blank(field.length, ' ');
    // Brings in all the file's rows at once, before the loop reads them one by one. Changed and
    // appended rows come through record() like the rest.
    bringIn(0, rowCount_);
    for (std::size_t r = 0; r < rowCount_; ++r) {
        h.append(record(r));
        h.append(blank);
    }
    t.file_ = Bytes(std::move(h));
    t.parseImage();
    return t;
}

void DbfTable::bringIn(std::size_t first, std::size_t end) const {
    // Appended rows are already in memory, so the range is cut at fileRows_ and may end up empty.
    // Callers can therefore pass any row range without knowing where a row is kept.
    end = std::min(end, fileRows_);
    if (first < end) file_.bringIn(headerLength_ + first * recordLength_, (end - first) * recordLength_);
}

void DbfTable::passOverRows(std::size_t first, std::size_t end, const std::function<void()>& read) const {
    end = std::min(end, fileRows_);
    // When the range holds no file rows, read still runs, so rows that exist only in added_ are
    // not skipped.
    if (first < end) file_.passOver(headerLength_ + first * recordLength_, (end - first) * recordLength_, read);
    else read();
}

// The bytes of the whole table as a file: the current header, the records with their changes, then
// the end mark, which is the extra byte in the reserve.
std::string DbfTable::fileImage() const {
    std::string out;
    out.reserve(header_.size() + rowCount_ * recordLength_ + 1);
    out.assign(header_);
    forEachRun([&](std::string_view records, std::size_t) { out.append(records); });
    out.push_back(kEndOfFile);
    return out;
}

// Structural warnings come first, then what a walk through the records finds. The walk reads the
// whole table, and layoutProblems is the cheap alternative.
std::vector<std::string> DbfTable::problems() const {
    std::vector<std::string> all = warnings_;
    for (std::string& p : valueProblems()) all.push_back(std::move(p));
    return all;
}

// Only numbers and dates can be unreadable; text takes any bytes and other types are not
// interpreted. The pointers refer to fields_ and last only as long as this table does.
std::vector<const DbfField*> DbfTable::checkedFields() const {
    std::vector<const DbfField*> checked;
    for (const DbfField& f : fields_)
        if (f.type == 'N' || f.type == 'F' || f.type == 'D') checked.push_back(&f);
    return checked;
}

void DbfTable::noteRecordProblems(std::string_view record, std::size_t row, const std::vector<const DbfField*>& checked,
                                  std::vector<std::string>& problems) const {
    // The limit of 20 applies to the list passed in, so for a walk over the table it covers all
    // rows together. Rows are numbered from 1 in the texts, so index 0 is shown as row 1.
    auto note = [&](const std::string& what) {
        if (problems.size() < 20) problems.push_back("row " + std::to_string(row + 1) + ": " + what);
    };
    if (record[0] != kLiveFlag && record[0] != kDeletedFlag) note("unknown deletion flag");
    for (const DbfField* f : checked) {
        const std::string_view raw = record.substr(1 + f->offset, f->length);
        const bool ok = f->type == 'D' ? dateReadable(raw) : numberReadable(raw, f->decimals);
        if (!ok) note("column " + f->name + " holds '" + std::string(raw) + "'");
    }
}

std::vector<std::string> DbfTable::valueProblems() const {
    // A large table's check walks its records once, looking at the checked cells alone.
    const std::vector<const DbfField*> checked = checkedFields();
    std::vector<std::string> problems;
    // A run holds whole records back to back, so the steps end exactly at its end. With records of
    // 19 bytes and a run starting at row 100, position 38 is row 100 + 38 / 19 = 102.
    forEachRun([&](std::string_view records, std::size_t first) {
        for (std::size_t at = 0; at < records.size(); at += recordLength_)
            noteRecordProblems(records.substr(at, recordLength_), first + at / recordLength_, checked, problems);
    });
    return problems;
}

// Looks only at the first and last records, which costs the same for a table of any size. Records
// cut at the wrong places tend to show a strange flag byte, but damage inside cells is not noticed
// here.
std::vector<std::string> DbfTable::layoutProblems() const {
    std::vector<std::string> problems = warnings_;
    const auto checkFlag = [&](std::size_t row) {
        bringIn(row, row + 1);
        const char flag = record(row)[0];
        if (flag != kLiveFlag && flag != kDeletedFlag)
            problems.push_back("row " + std::to_string(row + 1) + ": unknown deletion flag");
    };
    if (rowCount_ > 0) checkFlag(0);
    // Skipped for a table of one row, whose only record was checked above and would otherwise be
    // reported twice.
    if (rowCount_ > 1) checkFlag(rowCount_ - 1);
    return problems;
}

// The same checks as the full walk for a single row, which must be below the row count. The list
// starts empty, so the limit of 20 applies to this row alone.
std::vector<std::string> DbfTable::recordProblems(std::size_t row) const {
    std::vector<std::string> problems;
    bringIn(row, row + 1);
    noteRecordProblems(record(row), row, checkedFields(), problems);
    return problems;
}

}  // namespace zarnic::storage
