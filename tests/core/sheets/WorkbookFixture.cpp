/*
 * Builds small xlsx packages in memory and takes zip archives apart again. fixtureBytes turns a
 * workbook description into XML parts, growing the content types, the workbook relationships and
 * the sheet list side by side so that they name the same parts, and hands the result to zipOf.
 * zipEntries goes the other way, from archive bytes to names and inflated contents. Nothing here
 * parses or checks XML: row and cell markup goes in as the caller wrote it, so a test can describe
 * a broken sheet as easily as a good one.
 */
#include "WorkbookFixture.h"

#include <zip.h>

#include <stdexcept>

namespace zarnic::testing {

namespace {

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash because the kind of part, such as worksheet or styles, is appended to it;
// kRelationships has no slash and serves as the r: namespace.
const char* kRelationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Handles only the three characters that matter in element text. Quotes pass through, so a sheet
// name, which lands in an attribute, must not contain a double quote.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// A cell's s attribute is a position in cellXfs, so the order of the xf elements matters to the
// tests: s="3" takes the fourth one, with number format 165, font 0 and the thin border 1. Append
// new formats at the end and keep the count attributes in step.
const char* kStyles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="dd\.mm\.yyyy"/><numFmt numFmtId="165" formatCode="#,##0.00"/></numFmts>
<fonts count="3"><font><sz val="11"/><name val="Arial"/></font><font><b/><sz val="11"/><name val="Arial"/></font><font><sz val="16"/><name val="Arial"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>
<border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right><top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="6"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1"/>
<xf numFmtId="164" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>
<xf numFmtId="165" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>
<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyAlignment="1"><alignment wrapText="1"/></xf>
<xf numFmtId="0" fontId="2" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment vertical="center" wrapText="true"/></xf></cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
<dxfs count="1"><dxf><font><b/></font></dxf></dxfs>
</styleSheet>)";

}  // namespace

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
    zip_error_t error;
    zip_error_init(&error);
    // A buffer source without data, which libzip fills with the finished archive, so no temporary
    // file is needed.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot make a zip");
    // The archive takes over the source and releases it on closing. This extra reference keeps the
    // buffer alive so that it can be read afterwards; zip_source_free below gives it back.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : entries) {
        // The source points at the caller's bytes without copying them, and they are read only in
        // zip_close, so the entries must stay unchanged until then. Names must be distinct, since
        // no overwrite flag is given.
        const zip_int64_t index =
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
        zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here, so the buffer holds no archive before this call
    // succeeds.
    if (zip_close(archive) < 0) throw std::runtime_error("cannot write a zip");
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    zip_source_open(buffer);
    std::string bytes(stat.size, '\0');
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// The map sorts by name and so loses the archive order, which is why the names are also offered
// through `order`. It is appended to, not cleared, and may be null.
std::map<std::string, std::string> zipEntries(const std::string& bytes, std::vector<std::string>* order) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("not a zip");
    std::map<std::string, std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        // The size comes from the archive's own record. An entry that yields fewer bytes than
        // declared throws instead of returning a shortened part.
        std::string data(stat.size, '\0');
        if (zip_fread(file, data.data(), data.size()) != static_cast<zip_int64_t>(data.size()))
            throw std::runtime_error("cannot read a zip entry");
        zip_fclose(file);
        entries[stat.name] = data;
        if (order) order->push_back(stat.name);
    }
    // Closes without writing anything back; the archive was only read.
    zip_discard(archive);
    return entries;
}

std::string fixtureBytes(const FixtureWorkbook& workbook) {
    std::vector<std::pair<std::string, std::string>> parts;
    std::string types = std::string(kDeclaration) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string relationships = std::string(kDeclaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                "<Relationship Id=\"rIdStyles\" Type=\"" + kRelationshipType + "styles\" Target=\"styles.xml\"/>";
    std::string sheets;
    // One number ties a sheet's pieces together: sheets[1] becomes sheet2.xml with sheetId 2 and
    // relationship rId2. The other relationships have worded ids such as rIdStyles, so they cannot
    // collide with these.
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        relationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelationshipType + "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        sheets += "<sheet name=\"" + escaped(workbook.sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        // The dimension says A1 whatever the rows contain, so a reader cannot rely on it for the
        // extent of the sheet.
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                           std::string(kDeclaration) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelationships +
                               "\"><dimension ref=\"A1\"/>" + workbook.sheets[i].beforeSheetData + "<sheetData>" + workbook.sheets[i].sheetData + "</sheetData>" +
                               workbook.sheets[i].afterSheetData + "</worksheet>");
    }
    // When this is off, the part, its content type and its relationship are all left out together,
    // and the sheets must not use t="s" cells.
    if (workbook.withSharedStrings) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        relationships += "<Relationship Id=\"rIdStrings\" Type=\"" + std::string(kRelationshipType) + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        std::string strings = std::string(kDeclaration) + "<sst xmlns=\"" + kMain + "\" uniqueCount=\"" +
                              std::to_string(workbook.sharedStrings.size()) + "\">";
        // The position in the list is the index that a t="s" cell stores. The xml:space attribute
        // keeps leading and trailing spaces, as in " spatiu ".
        for (const std::string& text : workbook.sharedStrings) strings += "<si><t xml:space=\"preserve\">" + escaped(text) + "</t></si>";
        parts.emplace_back("xl/sharedStrings.xml", strings + "</sst>");
    }
    // The chain names only A1, whatever formulas the sheets hold; it is there to be found or
    // missed as a part.
    if (workbook.withCalcChain) {
        types += "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";
        relationships += "<Relationship Id=\"rIdChain\" Type=\"" + std::string(kRelationshipType) + "calcChain\" Target=\"calcChain.xml\"/>";
        parts.emplace_back("xl/calcChain.xml", std::string(kDeclaration) + "<calcChain xmlns=\"" + kMain + "\"><c r=\"A1\" i=\"1\"/></calcChain>");
    }
    parts.emplace_back("xl/styles.xml", std::string(kDeclaration) + kStyles);
    parts.emplace_back("xl/workbook.xml", std::string(kDeclaration) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" +
                                              kRelationships + "\"><sheets>" + sheets + "</sheets>" +
                                              (workbook.definedNames.empty() ? "" : "<definedNames>" + workbook.definedNames + "</definedNames>") +
                                              "</workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", relationships + "</Relationships>");
    parts.emplace_back("_rels/.rels", std::string(kDeclaration) +
                                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                          "<Relationship Id=\"rId1\" Type=\"" + kRelationshipType +
                                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // Extra parts get no content type of their own, so they rely on the defaults for the
    // extensions rels, xml and bin.
    for (const auto& [name, bytes] : workbook.extraParts) parts.emplace_back(name, bytes);
    // Inserted last, when the optional parts have added their overrides, but placed at the front
    // so that it is the first entry of the archive.
    parts.insert(parts.begin(), {"[Content_Types].xml", types + "</Types>"});
    return zipOf(parts);
}

}  // namespace zarnic::testing
