// The dBASE codec: round trips of every field type, the header, dBASE 7 files, and the
// files of other writers, sound or damaged.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/DbfTable.h"
#include "support/TestFolder.h"

using zarnic::storage::DbfField;
using zarnic::storage::DbfLayout;
using zarnic::storage::DbfTable;
using zarnic::storage::StorageError;
using zarnic::storage::Value;
using zarnic::testing::readFile;
using zarnic::testing::TestFolder;
using zarnic::testing::writeFile;

namespace {

// Forwards to DbfField::fromSql, so a declaration it refuses throws StorageError out of this call;
// ColumnDeclarations below relies on that.
DbfField field(const char* name, const char* sql) { return DbfField::fromSql(name, sql); }

// Builds the five-column table most tests here start from. A record is a flag byte and then fields
// of 10, 8, 10, 8 and 3 bytes, 40 in all, so the fields start at offsets 1, 11, 19, 29 and 37. The
// tests that overwrite record bytes spell out these sums, so a change of a column here must be
// carried into them.
DbfTable sample() {
    return DbfTable::create({field("ID", "DECIMAL(10,0)"), field("NUME", "CHAR(8)"), field("VENIT", "DECIMAL(10,2)"),
                             field("DATA", "DATE"), field("MIC", "DECIMAL(3,0)")},
                            "sample");
}

// Stores the low byte first, the order dBASE headers use: 165 becomes A5 00. The value must fit in
// 16 bits, and the string must already reach past the second byte.
void putU16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// A dBASE 7 file as dBASE 7 itself writes it: 68-byte header, 48-byte field descriptors.
std::string dbase7Image() {
    // 68 + 96 + 1 makes 165 bytes, the last one for the terminator. The zero fill matters: names
    // are copied in below without a closing zero, and the bytes around them end them.
    std::string h(68 + 2 * 48 + 1, '\0');
    h[0] = 0x04;
    // The year is kept as an offset from 1900, so 124 stands for 2024; month and day follow.
    h[1] = 124;
    h[2] = 3;
    h[3] = 7;
    h[4] = 2;  // two records
    putU16(h, 8, static_cast<unsigned>(h.size()));
    // One byte for the deletion flag, 20 for the text and 6 for the number: 27. The reader
    // compares this with the sum of the field widths.
    putU16(h, 10, 1 + 20 + 6);
    h[29] = static_cast<char>(0xC8);
    std::memcpy(&h[32], "DBWINWE0", 8);
    // Fifteen letters, more than the 11-byte name of a dBASE 3 descriptor could hold, so a reader
    // that used the old layout would not get this name back.
    std::memcpy(&h[68], "LONG_FIELD_NAME", 15);
    // In this layout the type, length and decimal count sit at 32, 33 and 34 from the start of the
    // descriptor, straight after the 32-byte name.
    h[68 + 32] = 'C';
    h[68 + 33] = 20;
    std::memcpy(&h[68 + 48], "AMOUNT", 6);
    h[68 + 48 + 32] = 'N';
    h[68 + 48 + 33] = 6;
    h[68 + 48 + 34] = 1;
    h.back() = 0x0D;
    // Text is padded on the right to 20 bytes and the number on the left to 6, so "12.5" is stored
    // as "  12.5". The number must have at most 6 characters, because the subtraction is unsigned
    // and would wrap round.
    auto record = [](char flag, std::string text, std::string number) {
        text.resize(20, ' ');
        return std::string(1, flag) + text + std::string(6 - number.size(), ' ') + number;
    };
    h += record(' ', "first record", "12.5");
    // The star marks the row as deleted. Byte BA is ş in Windows-1250, which ReadsDBase7Files
    // expects back as the UTF-8 pair C5 9F.
    h += record('*', "second\xBA", "-3.0");
    h += '\x1A';
    return h;
}

}  // namespace

TEST(DbfTableTest, NewTableHeaderIsDBase3InWindows1250) {
    const DbfTable t = sample();
    const std::string image = t.fileImage();
    EXPECT_EQ(static_cast<unsigned char>(image[0]), 0x03);
    // Compared as unsigned char, because where char is signed a byte of C8 would be negative and
    // not equal to the constant.
    EXPECT_EQ(static_cast<unsigned char>(image[29]), 0xC8);
    // The 32-byte fixed part, five descriptors of 32 bytes and the terminator give 193. The header
    // length counts the terminator, which is why the 0D is looked for at headerLength() - 1.
    EXPECT_EQ(t.headerLength(), 32 + 5 * 32 + 1);
    EXPECT_EQ(t.recordLength(), 1 + 10 + 8 + 10 + 8 + 3);
    EXPECT_EQ(image[t.headerLength() - 1], 0x0D);
    EXPECT_EQ(image.back(), 0x1A);
    EXPECT_EQ(t.fields()[2].sqlType(), "DECIMAL(10,2)");
}

TEST(DbfTableTest, ValuesRoundTripInTheirStoredForm) {
    struct Case {
        Value in;
        int column;
        const char* stored;  // the field's bytes
        // What reading gives back, which may differ from what went in: text "123" in a numeric
        // column returns as the number 123, and a null in a CHAR column as empty text, since
        // blanks are all that is stored for either.
        Value out;
    };
    // The ț with a comma below (C8 9B) has no place in Windows-1250, so it is stored as FE, the ţ
    // with a cedilla, and returns as C5 A3. Those literals are split before "ara" because a hex
    // escape would otherwise take in the letter a as another digit.
    const Case cases[] = {
        {Value::of(42), 0, "        42", Value::of(42)},
        {Value::of(-7), 0, "        -7", Value::of(-7)},
        {Value::of("123"), 0, "       123", Value::of(123)},  // numeric text is a number
        {Value::null(), 0, "          ", Value::null()},
        {Value::of("POPESCU"), 1, "POPESCU ", Value::of("POPESCU")},
        {Value::of("POPESCUL ION"), 1, "POPESCUL", Value::of("POPESCUL")},  // cut to the width
        {Value::of("  LEFT"), 1, "  LEFT  ", Value::of("  LEFT")},         // leading blanks are data
        {Value::of("\xC8\x9B" "ara"), 1, "\xFE" "ara    ", Value::of("\xC5\xA3" "ara")},
        {Value::null(), 1, "        ", Value::of("")},
        {Value::of(660.0), 2, "    660.00", Value::of(660.0)},
        {Value::of(333.335), 2, "    333.34", Value::of(333.34)},  // half away from zero
        {Value::of(-0.5), 2, "     -0.50", Value::of(-0.5)},
        {Value::of(7), 2, "      7.00", Value::of(7.0)},
        {Value::of("2015-09-01"), 3, "20150901", Value::of("2015-09-01")},
        {Value::of("2016-02-29"), 3, "20160229", Value::of("2016-02-29")},
        {Value::null(), 3, "        ", Value::null()},
        {Value::of(999), 4, "999", Value::of(999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored));
        DbfTable t = sample();
        std::vector<Value> values(5);
        // One column is filled for each case and the other four keep default values, so a wrong
        // byte points to the column under test.
        values[static_cast<std::size_t>(c.column)] = c.in;
        t.appendRecord(t.encodeRecord(values));
        EXPECT_EQ(t.rawField(0, c.column), c.stored);
        // Reads from a fresh parse of the image and not from t, so that the header and the
        // decoding of the bytes are tested along with the encoding.
        const DbfTable reread = DbfTable::parse(t.fileImage(), "reread");
        EXPECT_EQ(reread.value(0, c.column), c.out);
    }
}

TEST(DbfTableTest, ValuesThatDoNotFitAreRefusedNamingTheColumn) {
    struct Case {
        Value value;
        int column;
        // A piece of text the error must hold: the column's name where the value is too wide, the
        // reason where it is not a number or a date at all.
        const char* mentions;
    };
    // The sign takes a place of its own: -100 needs four characters and MIC has three, although
    // 999 fits. The cast on the 11-digit number gives it the same type on platforms where long has
    // 32 bits and where it has 64.
    const Case cases[] = {
        {Value::of(static_cast<std::int64_t>(12345678901)), 0, "ID"},
        {Value::of(1000), 4, "MIC"},
        {Value::of(-100), 4, "MIC"},
        {Value::of(12345678.9), 2, "VENIT"},  // 12345678.90 needs 11 places
        {Value::of("abc"), 0, "not a number"},
        {Value::of("2015-02-30"), 3, "not a date"},
        {Value::of("01.09.2015"), 3, "not a date"},
    };
    for (const Case& c : cases) {
        std::vector<Value> values(5);
        values[static_cast<std::size_t>(c.column)] = c.value;
        try {
            sample().encodeRecord(values);
            // ADD_FAILURE lets the loop go on, so one value wrongly accepted does not hide the
            // cases after it.
            ADD_FAILURE() << "accepted " << c.value.toText();
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(DbfTableTest, DeletedRowsHeaderAndPack) {
    DbfTable t = sample();
    for (int i = 0; i < 3; ++i) t.appendRecord(t.encodeRecord({Value::of(i), Value::of("R"), {}, {}, {}}));
    // The row is only flagged. It still counts as a row, which is why the header is expected to
    // say 3 and the reread table to have three rows.
    t.setDeleted(1, true);
    t.stampHeader(2026, 12, 15);
    const std::string image = t.fileImage();
    // 2026 - 1900 = 126, which still fits a signed char, so this byte needs no cast.
    EXPECT_EQ(image[1], 126);
    EXPECT_EQ(image[2], 12);
    EXPECT_EQ(image[3], 15);
    EXPECT_EQ(image[4], 3);
    const DbfTable reread = DbfTable::parse(image, "reread");
    ASSERT_EQ(reread.rowCount(), 3u);
    EXPECT_TRUE(reread.isDeleted(1));
    EXPECT_FALSE(reread.isDeleted(2));
    // The header a copy of two rows starts with: the count and the day changed, the rest kept.
    const std::string header = reread.headerFor(2, 2027, 1, 2);
    ASSERT_EQ(header.size(), static_cast<std::size_t>(reread.headerLength()));
    // The length is given because the zero bytes would end the literal early. The bytes are the
    // version, 2027 - 1900 = 127 (7F), month 1, day 2, and the count 2 in four bytes, low byte
    // first.
    EXPECT_EQ(header.substr(0, 8), std::string("\x03\x7f\x01\x02\x02\0\0\0", 8));
    EXPECT_EQ(header.substr(8), image.substr(8, header.size() - 8));
}

TEST(DbfTableTest, AddedFieldKeepsRowsAndTheirDeletionFlags) {
    DbfTable t = sample();
    t.appendRecord(t.encodeRecord({Value::of(1), Value::of("A"), {}, {}, {}}));
    t.appendRecord(t.encodeRecord({Value::of(2), Value::of("B"), {}, {}, {}}));
    t.setDeleted(0, true);
    // withAddedField gives back another table and leaves t as it was, so t's record length can
    // serve for comparison below. The result goes through its file image, so the rewritten header
    // and the moved rows are read as a file would be.
    const DbfTable wider = DbfTable::parse(t.withAddedField(field("REFERAT", "CHAR(25)")).fileImage(), "wider");
    ASSERT_EQ(wider.fields().size(), 6u);
    EXPECT_EQ(wider.fields()[5].sqlType(), "CHAR(25)");
    EXPECT_EQ(wider.recordLength(), t.recordLength() + 25);
    EXPECT_TRUE(wider.isDeleted(0));
    EXPECT_EQ(wider.value(1, 1), Value::of("B"));
    EXPECT_EQ(wider.value(1, 5), Value::of(""));
    // fromSql turns the name into capitals, so "referat" meets the REFERAT already there and is
    // refused as a duplicate.
    EXPECT_THROW(wider.withAddedField(field("referat", "CHAR(2)")), StorageError);
}

TEST(DbfTableTest, ReadsDBase7Files) {
    const DbfTable t = DbfTable::parse(dbase7Image(), "seven");
    EXPECT_EQ(t.layout(), DbfLayout::DBase7);
    ASSERT_EQ(t.fields().size(), 2u);
    EXPECT_EQ(t.fields()[0].name, "LONG_FIELD_NAME");
    EXPECT_EQ(t.fields()[1].sqlType(), "DECIMAL(6,1)");
    ASSERT_EQ(t.rowCount(), 2u);
    EXPECT_EQ(t.value(0, 0), Value::of("first record"));
    EXPECT_EQ(t.value(0, 1), Value::of(12.5));
    EXPECT_TRUE(t.isDeleted(1));
    EXPECT_EQ(t.value(1, 0), Value::of("second\xC5\x9F"));
}

TEST(DbfTableTest, UpdatesOfADBase7FileKeepItsLayout) {
    DbfTable t = DbfTable::parse(dbase7Image(), "seven");
    // 1.25 is exact in binary, so this is a true tie between 1.2 and 1.3 and shows which way the
    // rounding goes.
    t.appendRecord(t.encodeRecord({Value::of("third"), Value::of(1.25)}));
    t.stampHeader(2026, 1, 2);
    const DbfTable wider = DbfTable::parse(t.withAddedField(field("X", "CHAR(2)")).fileImage(), "wider");
    EXPECT_EQ(wider.layout(), DbfLayout::DBase7);
    EXPECT_EQ(wider.version(), 0x04);
    // 68 + 144 + 1 = 213. With 32-byte descriptors the sum would differ, so this catches an added
    // field that is written in the dBASE 3 layout.
    EXPECT_EQ(wider.headerLength(), 68 + 3 * 48 + 1);
    ASSERT_EQ(wider.rowCount(), 3u);
    EXPECT_EQ(wider.value(2, 1), Value::of(1.3));  // one decimal, rounded half away from zero
    EXPECT_EQ(wider.fields()[0].name, "LONG_FIELD_NAME");
}

TEST(DbfTableTest, FilesOfOtherWritersThatAreSound) {
    DbfTable t = sample();
    t.appendRecord(t.encodeRecord({Value::of(1), {}, {}, {}, {}}));
    t.appendRecord(t.encodeRecord({Value::of(2), {}, {}, {}, {}}));
    std::string image = t.fileImage();
    // Sets the low byte of the record count to the two rows appended, the sound state from which
    // the variants below are made.
    image[4] = 2;
    // No end mark.
    const DbfTable noMark = DbfTable::parse(image.substr(0, image.size() - 1), "no mark");
    EXPECT_EQ(noMark.rowCount(), 2u);
    EXPECT_TRUE(noMark.warnings().empty());
    // Trailing bytes after the end mark.
    const DbfTable trailing = DbfTable::parse(image + std::string(100, '\0'), "trailing");
    EXPECT_EQ(trailing.rowCount(), 2u);
    EXPECT_EQ(trailing.value(1, 0), Value::of(2));
    // A record count beyond what the file holds: the rows that are there, and a warning.
    std::string overcounted = image;
    overcounted[4] = 9;
    // The rows are bounded by the bytes present, here two records of 40, and not by the 9 that the
    // header claims.
    const DbfTable over = DbfTable::parse(overcounted, "over");
    EXPECT_EQ(over.rowCount(), 2u);
    ASSERT_EQ(over.warnings().size(), 1u);
    EXPECT_NE(over.warnings()[0].find("9 rows"), std::string::npos);
    // A half record at the end is not a row.
    const DbfTable half = DbfTable::parse(image.substr(0, image.size() - 10), "half");
    EXPECT_EQ(half.rowCount(), 1u);
}

TEST(DbfTableTest, DamagedFilesGiveAnErrorNamingTheFile) {
    std::string sound = sample().fileImage();
    struct Case {
        const char* what;
        std::string image;
        const char* mentions;
    };
    std::string wrongLength = sound;
    // The fields add up to 40 with the flag byte, so a declared record length of 50 contradicts
    // the descriptors.
    wrongLength[10] = 50;
    std::string shortHeaderLength = sound;
    // 20 is less than the 32 bytes of the fixed part alone, so no descriptor could lie inside such
    // a header.
    shortHeaderLength[8] = 20;
    shortHeaderLength[9] = 0;
    std::string twice = sound;
    // Four bytes are written so that the zeros cover the rest of NUME; two would leave the name
    // "IDME", which is no duplicate.
    std::memcpy(&twice[32 + 32], "ID\0\0", 4);  // the second field named like the first
    std::string noTerminator = sound;
    // Without the terminator the descriptors are bounded only by the declared length. That becomes
    // 193 - 16 = 177, which falls inside the fifth descriptor, at bytes 160 to 191.
    noTerminator[sample().headerLength() - 1] = 'X';
    noTerminator[8] = static_cast<char>(32 + 32 * 5 + 1 - 16);  // header ends inside a descriptor
    const Case cases[] = {
        {"empty", "", "truncated"},
        {"truncated header", sound.substr(0, 20), "truncated"},
        {"header shorter than declared", sound.substr(0, 100), "truncated"},
        {"record length disagrees", wrongLength, "disagrees"},
        {"header length too small", shortHeaderLength, "too small"},
        {"descriptor cut by the header end", noTerminator, "past the header"},
        {"a field name twice", twice, "field ID appears twice"},
    };
    for (const Case& c : cases) {
        try {
            // Only the exception matters here. The second argument is the name the table goes by
            // in messages, which the checks below look for.
            DbfTable::parse(c.image, "/data/CERERI.DBF");
            ADD_FAILURE() << c.what << " was read";
        } catch (const StorageError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("/data/CERERI.DBF"), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(DbfTableTest, ValueProblemsAreReportedNotHidden) {
    DbfTable t = sample();
    std::string record = t.encodeRecord({Value::of(1), {}, {}, Value::of("2015-09-01"), {}});
    // The bytes are put in after encoding, because encodeRecord refuses such values. ID gets a
    // letter among its digits, and DATA, at offset 29, gets month 13 and day 40.
    std::memcpy(&record[1], "  12x     ", 10);
    std::memcpy(&record[1 + 10 + 8 + 10], "20151340", 8);
    t.appendRecord(record);
    const DbfTable reread = DbfTable::parse(t.fileImage(), "odd");
    EXPECT_TRUE(reread.value(0, 0).isNull());
    EXPECT_TRUE(reread.value(0, 3).isNull());
    // A null alone cannot tell an unreadable cell from a blank one; this list can. It names the
    // two damaged columns in field order and leaves out the blank ones.
    const auto problems = reread.valueProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("ID"), std::string::npos);
    EXPECT_NE(problems[1].find("DATA"), std::string::npos);
}

// What the engine could not write back is unreadable, and so reported, never a number.
TEST(DbfTableTest, NumbersAreReadOnlyInPlainDecimalNotation) {
    struct Case {
        const char* raw;
        int decimals;
        Value value;  // Null for unreadable when readable is false
        bool readable;
    };
    // Digits, one point and a leading sign are read, with blanks only around them. A number of 19
    // digits still fits in 64 bits and stays an integer, while 20 nines do not and come back as
    // the floating value 1e20. The declared decimals do not round what is read: the last case
    // keeps its 18 places in a column of 2.
    const Case cases[] = {
        {"      42", 0, Value::of(42), true},
        {"     +42", 0, Value::of(42), true},
        {"   -0.50", 2, Value::of(-0.5), true},
        {"     .5 ", 2, Value::of(0.5), true},
        {"      5.", 2, Value::of(5.0), true},
        {"        ", 2, Value::null(), true},
        {"  123,45", 2, Value::null(), false},
        {"   12A45", 0, Value::null(), false},
        {"     nan", 2, Value::null(), false},
        {"    -inf", 2, Value::null(), false},
        {"   1e300", 0, Value::null(), false},
        {"  1.5e2 ", 2, Value::null(), false},
        {"    0x1F", 0, Value::null(), false},
        {"       -", 0, Value::null(), false},
        {"       .", 2, Value::null(), false},
        {"   1 000", 0, Value::null(), false},
        {"    --1 ", 0, Value::null(), false},
        {"  +-5", 0, Value::of(-5), true},
        {"  -.5", 2, Value::of(-0.5), true},
        {" 1.2.3", 2, Value::null(), false},
        {"  5-  ", 0, Value::null(), false},
        {"  - 5 ", 0, Value::null(), false},
        {"123456789012345678", 0, Value::of(std::int64_t{123456789012345678}), true},
        {"1234567890123456789", 0, Value::of(std::int64_t{1234567890123456789}), true},
        {"99999999999999999999", 0, Value::of(1e20), true},
        {"0.123456789012345678", 2, Value::of(0.123456789012345678), true},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(zarnic::storage::dbf::decodeNumber(c.raw, c.decimals, &ok), c.value) << c.raw;
        // Blank and unreadable cells both decode to null, so the flag is what tells them apart.
        EXPECT_EQ(ok, c.readable) << c.raw;
        // The check of a whole table, and of the one record, gives the same answer.
        const int width = static_cast<int>(std::strlen(c.raw));
        // The column is exactly as wide as the raw text, so the text fills the cell and no padding
        // changes the case.
        DbfTable t = DbfTable::create(
            {DbfField::fromSql("N", "DECIMAL(" + std::to_string(width) + "," + std::to_string(c.decimals) + ")")}, "numbers");
        // A record of blanks is made first and then overwritten, since encoding a value would
        // write it in the engine's own form and not in the raw one.
        std::string record = t.encodeRecord({Value::null()});
        std::memcpy(&record[1], c.raw, static_cast<std::size_t>(width));
        t.appendRecord(record);
        EXPECT_EQ(t.valueProblems().empty(), c.readable) << c.raw;
        EXPECT_EQ(t.recordProblems(0).empty(), c.readable) << c.raw;
    }
}

// Other writers format numbers their own way; a row rewritten for one changed cell keeps
// every other cell's bytes as they were.
TEST(DbfTableTest, ARewrittenRecordKeepsTheBytesOfEveryUnchangedCell) {
    DbfTable t = sample();
    std::string record = t.encodeRecord({Value::of(1), Value::of("A"), {}, {}, {}});
    std::memcpy(&record[1], "+1        ", 10);                      // ID, left-aligned with a sign
    std::memcpy(&record[1 + 10 + 8], "    12.5  ", 10);              // VENIT with one decimal
    std::memcpy(&record[1 + 10 + 8 + 10 + 8], "007", 3);             // MIC with leading zeros
    t.appendRecord(record);
    std::vector<Value> values;
    for (int c = 0; c < 5; ++c) values.push_back(t.value(0, c));
    values[1] = Value::of("B");
    // The old record goes in beside the values. Formatted afresh, the three odd cells would become
    // "         1", "     12.50" and "  7"; since their values have not changed, their bytes must
    // stay.
    const std::string rewritten = t.encodeRecord(values, t.record(0));
    std::string expected = record;
    expected[1 + 10] = 'B';
    EXPECT_EQ(rewritten, expected);
}

TEST(DbfTableTest, LoadAndReadFieldsFromDisk) {
    TestFolder folder;
    DbfTable t = sample();
    t.appendRecord(t.encodeRecord({Value::of(5), Value::of("X"), {}, {}, {}}));
    writeFile(folder.file("t.dbf"), t.fileImage());
    EXPECT_EQ(DbfTable::load(folder.file("t.dbf")).value(0, 0), Value::of(5));
    EXPECT_EQ(DbfTable::readFields(folder.file("t.dbf")).size(), 5u);
    // A file that is not there is reported as StorageError, the same type the damaged files give,
    // so callers have one exception to catch.
    EXPECT_THROW(DbfTable::load(folder.file("missing.dbf")), StorageError);
}

// A loaded table keeps its changes beside the file's records, which it still reads where the
// file lies: every row reads as changed, in order, the whole and the parts alike, and the file
// itself is not touched.
TEST(DbfTableTest, ChangesOfALoadedTableAreItsOwnAndReadInOrder) {
    TestFolder folder;
    DbfTable made = sample();
    for (int i = 0; i < 5; ++i) made.appendRecord(made.encodeRecord({Value::of(i), Value::of("R"), {}, {}, {}}));
    const std::string file = made.fileImage();
    writeFile(folder.file("t.dbf"), file);
    // Row offsets are taken from the table that was written. They hold for the changed table too,
    // because neither the header nor the record length changes. at(5), one past the last row, is
    // 193 + 5 * 40 = 393, where the end mark stands.
    const auto at = [&](std::size_t row) { return static_cast<std::size_t>(made.recordOffset(row)); };
    const auto length = static_cast<std::size_t>(made.recordLength());

    DbfTable t = DbfTable::load(folder.file("t.dbf"));
    std::string damaged = t.encodeRecord({Value::of(10), Value::of("S"), {}, {}, {}});
    std::memcpy(&damaged[1 + 10 + 8], "     12,50", 10);  // VENIT with a decimal comma
    t.replaceRecord(1, damaged);
    t.setDeleted(3, true);
    // Row 1 is flagged after its replacement, so it has to show both changes: the new bytes and
    // the star.
    t.setDeleted(1, true);
    const std::string added = t.encodeRecord({Value::of(20), Value::of("A"), {}, {}, {}});
    EXPECT_EQ(t.appendRecord(added), 5u);
    // Replaces a row that exists only in memory, so the appended records must be open to change
    // just like those from the file.
    t.replaceRecord(5, t.encodeRecord({Value::of(21), Value::of("B"), {}, {}, {}}));

    std::string expected = file;
    expected[4] = 6;
    expected.replace(at(1), length, damaged);
    expected[at(1)] = '*';
    expected[at(3)] = '*';
    // Inserted in front of the end mark, which must stay the last byte of the image.
    expected.insert(at(5), t.encodeRecord({Value::of(21), Value::of("B"), {}, {}, {}}));
    EXPECT_EQ(t.fileImage(), expected);
    EXPECT_EQ(readFile(folder.file("t.dbf")), file);
    ASSERT_EQ(t.rowCount(), 6u);
    for (std::size_t r = 0; r < t.rowCount(); ++r) EXPECT_EQ(t.record(r), expected.substr(at(r), length)) << r;
    EXPECT_EQ(t.value(5, 0), Value::of(21));
    EXPECT_TRUE(t.isDeleted(1));
    EXPECT_FALSE(t.isDeleted(2));

    std::string runs;
    t.forEachRun([&](std::string_view records, std::size_t first) {
        // Each run must start at the row where the bytes gathered so far end. A gap, an overlap or
        // runs out of order would break this equality.
        EXPECT_EQ(first * length, runs.size());
        runs.append(records);
    });
    EXPECT_EQ(runs, expected.substr(at(0), 6 * length));
    const std::vector<std::string> problems = t.valueProblems();
    ASSERT_EQ(problems.size(), 1u);
    // Messages count rows from 1 while the calls count from 0, so the record at index 1 is "row
    // 2".
    EXPECT_EQ(problems[0], "row 2: column VENIT holds '     12,50'");
    EXPECT_EQ(t.recordProblems(1), problems);
    EXPECT_TRUE(t.recordProblems(0).empty());
    EXPECT_TRUE(t.layoutProblems().empty());
}

TEST(DbfTableTest, ColumnDeclarations) {
    EXPECT_EQ(field("a", "char(16)").sqlType(), "CHAR(16)");
    EXPECT_EQ(field("a", "DECIMAL( 6, 0 )").sqlType(), "DECIMAL(6,0)");
    // NUMERIC is taken as another word for DECIMAL, and a missing scale means 0.
    EXPECT_EQ(field("a", "NUMERIC(10)").sqlType(), "DECIMAL(10,0)");
    EXPECT_EQ(field("a", "date").length, 8);
    EXPECT_EQ(field("referat", "CHAR(25)").name, "REFERAT");
    // A field's length is a single byte in the descriptor, so CHAR(300) could not be written.
    // DECIMAL(10,9) would leave one place for the point, the digit before it and a sign.
    for (const char* bad : {"CHAR(0)", "CHAR(300)", "DECIMAL(10,9)", "TEXT", "CHAR(x)", "DECIMAL(30,0)"})
        EXPECT_THROW(field("A", bad), StorageError) << bad;
    // Twelve letters, more than the 11 bytes a dBASE 3 descriptor has for the name.
    EXPECT_THROW(field("ELEVENCHARSX", "DATE"), StorageError);
}
