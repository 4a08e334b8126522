/*
 * Reads an .xlsx package into an editable workbook, changes cells and rows on its active sheet,
 * and writes the package again. Loading follows the relationships from the package root to the
 * workbook part, and from there to the styles, shared texts and sheets. Edits go to the parsed
 * sheets, the shared text table and the workbook's XML, and stay in memory until writeBytes
 * gathers the changed parts and has the archive rewrite itself with them. Both toBytes and save go
 * through writeBytes and differ in where the bytes end up. Failures below this level carry a
 * technical detail alone; the constructor and save put the sentence for the user before it.
 */
#include "Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "CellReferences.h"
#include "CellStyles.h"
#include "FormulaValues.h"
#include "SharedStrings.h"
#include "Worksheet.h"
#include "XmlParts.h"
#include "ZipArchive.h"

namespace zarnic::sheets {

namespace {

// "xl/worksheets/../theme/x.xml" -> "xl/theme/x.xml".
std::string normalizedPath(const std::string& path) {
    // Empty segments are dropped, so a leading slash vanishes: "/xl//a.xml" gives "xl/a.xml". A
    // ".." at the top has nothing to remove and is ignored.
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& segment : segments) out += (out.empty() ? "" : "/") + segment;
    return out;
}

std::string folderOf(const std::string& part) {
    // The slash is kept, so the result can be joined directly to a relative target; a part at the
    // package root gives an empty folder.
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships of a part live beside it: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationshipsPartOf(const std::string& part) {
    const std::string folder = folderOf(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

// Relationship types are long URIs, compared here by their last segment alone, so "worksheet"
// matches whichever namespace stands before it. A type without a slash is returned whole.
std::string lastSegment(std::string_view type) {
    const std::size_t slash = type.rfind('/');
    return std::string(slash == std::string_view::npos ? type : type.substr(slash + 1));
}

// The relationship id of a <sheet>: the attribute "id" of the relationships namespace, whatever
// its prefix.
std::string relationshipIdOf(const pugi::xml_node& sheet) {
    // The colon is required so that only a prefixed attribute counts, since a plain "id" would not
    // belong to the relationships namespace.
    for (const pugi::xml_attribute attribute : sheet.attributes())
        if (localName(attribute) == "id" && std::string_view(attribute.name()).find(':') != std::string_view::npos)
            return attribute.value();
    return {};
}

void removeChildren(pugi::xml_node parent, const std::function<bool(const pugi::xml_node&)>& match) {
    for (pugi::xml_node child = parent.first_child(); child;) {
        // The next sibling is taken first, because a removed child no longer leads to it.
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element && match(child)) parent.remove_child(child);
        child = next;
    }
}

// Asks every reader to recalculate on load: cached results are not kept for formulas whose
// ranges the engine moved. calcPr stands after these in the workbook's fixed element order.
void requestFullCalculation(pugi::xml_node workbook) {
    pugi::xml_node calcPr = childNamed(workbook, "calcPr");
    if (!calcPr) {
        // Ends as the last of these elements in document order, so the new calcPr lands behind all
        // of them.
        pugi::xml_node after;
        for (pugi::xml_node child = workbook.first_child(); child; child = child.next_sibling()) {
            const std::string_view name = localName(child);
            if (name == "sheets" || name == "functionGroups" || name == "externalReferences" || name == "definedNames")
                after = child;
        }
        // The new element takes the root's own prefix, otherwise a workbook that writes its names
        // with a prefix would get a calcPr outside its namespace.
        const std::string name = prefixOf(workbook) + "calcPr";
        calcPr = after ? workbook.insert_child_after(name.c_str(), after) : workbook.append_child(name.c_str());
    }
    pugi::xml_attribute full = calcPr.attribute("fullCalcOnLoad");
    // The attribute is reused when present, so writing the workbook twice does not add it twice.
    if (!full) full = calcPr.append_attribute("fullCalcOnLoad");
    full.set_value("1");
}

// What the clerk can do about a model that is not as the program made it.
constexpr const char* kModelRemedy =
    "Daca este un model al programului, stergeti-l din dosarul de date: programul il scrie din nou, asa cum l-a "
    "adus, la urmatoarea pornire.";

std::string bytesOfFile(const QString& path) {
    const QFileInfo info(path);
    const std::string name = path.toStdString();
    if (info.size() > static_cast<qint64>(ZipArchive::kMaxArchiveBytes))
        throw SheetError("Registrul de calcul " + name + " este prea mare ca sa fie deschis. " + kModelRemedy,
                         name + ": fisier prea mare pentru un registru");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError("Registrul de calcul " + name +
                             " nu poate fi deschis. Verificati ca fisierul exista si ca aveti drept de citire in dosar, "
                             "apoi incercati din nou.",
                         file.errorString().toStdString());
    // Reads at most one byte beyond the limit, so a file that grew after the size test still
    // cannot fill the memory.
    const QByteArray bytes = file.read(static_cast<qint64>(ZipArchive::kMaxArchiveBytes) + 1);
    return bytes.toStdString();
}

}  // namespace

// The file is read before the other constructor's body starts, so a file that cannot be read keeps
// its own message and is not reported as damaged.
Workbook::Workbook(const QString& path) : Workbook(bytesOfFile(path), path.toStdString()) {}

Workbook::Workbook(std::string bytes, const std::string& name) : name_(name) {
    // Errors from the archive, the XML parts and load() hold only a detail; here they gain the
    // workbook's name and the remedy. Exceptions of other types pass through unchanged.
    try {
        archive_ = std::make_unique<ZipArchive>(std::move(bytes));
        load();
    } catch (const SheetError& error) {
        throw SheetError("Registrul de calcul " + name_ + " este deteriorat sau nu este un registru .xlsx. " +
                             kModelRemedy,
                         error.what());
    }
}

Workbook::~Workbook() = default;

// Returns the error for the caller to throw, so the end of the control path stays visible where it
// happens.
SheetError Workbook::notAsModel(const std::string& detail) const {
    return SheetError("Registrul de calcul " + name_ + " nu are forma pe care o asteapta programul. " + kModelRemedy,
                      detail);
}

std::string Workbook::readPart(const std::string& part) const {
    auto bytes = archive_->read(part);
    if (!bytes) throw SheetError("lipseste partea " + part);
    return std::move(*bytes);
}

std::vector<Workbook::Relationship> Workbook::readRelationships(const std::string& part,
                                                                const std::string& relationshipsPart) const {
    pugi::xml_document document;
    parseXmlPart(document, readPart(relationshipsPart), relationshipsPart);
    std::vector<Relationship> relationships;
    for (const pugi::xml_node node : document.document_element().children()) {
        // External relationships point outside the package, so there is no part to look up for
        // them.
        if (localName(node) != "Relationship" || std::string_view(node.attribute("TargetMode").value()) == "External")
            continue;
        const std::string target = node.attribute("Target").value();
        // A target that starts with a slash counts from the package root, others from the folder
        // of the part: "worksheets/sheet1.xml" beside "xl/workbook.xml" gives
        // "xl/worksheets/sheet1.xml".
        const std::string resolved = normalizedPath(target.rfind('/', 0) == 0 ? target : folderOf(part) + target);
        // When the archive has no name for the target the resolved path is kept, so a dangling
        // link is no error until its part is read.
        relationships.push_back({node.attribute("Id").value(), lastSegment(node.attribute("Type").value()),
                                 archive_->nameOf(resolved).value_or(resolved)});
    }
    return relationships;
}

void Workbook::load() {
    // Kept parsed after loading, because writeBytes may have to remove an entry from it.
    contentTypes_ = std::make_unique<pugi::xml_document>();
    parseXmlPart(*contentTypes_, readPart("[Content_Types].xml"), "[Content_Types].xml");
    // The root relationships belong to no part, hence the empty name: their targets are resolved
    // from the package root.
    for (const Relationship& relationship : readRelationships("", "_rels/.rels"))
        if (relationship.type == "officeDocument") workbookPart_ = relationship.target;
    if (workbookPart_.empty()) throw SheetError("nu are registru (workbook)");
    workbook_ = std::make_unique<pugi::xml_document>();
    parseXmlPart(*workbook_, readPart(workbookPart_), workbookPart_);
    if (localName(workbook_->document_element()) != "workbook") throw SheetError("nu este un registru de calcul");

    workbookRelationshipsPart_ = relationshipsPartOf(workbookPart_);
    const std::vector<Relationship> relationships = readRelationships(workbookPart_, workbookRelationshipsPart_);
    // From here on the archive's own name for the part is used, since writeBytes hands it back as
    // the key of the part to replace.
    workbookRelationshipsPart_ = archive_->nameOf(workbookRelationshipsPart_).value_or(workbookRelationshipsPart_);
    workbookRelationships_ = std::make_unique<pugi::xml_document>();
    // The same part was read above as a plain list; this second parse keeps the document itself,
    // so that the calculation chain's entry can be taken out when writing.
    parseXmlPart(*workbookRelationships_, readPart(workbookRelationshipsPart_), workbookRelationshipsPart_);
    std::string stylesPart;
    for (const Relationship& relationship : relationships) {
        if (relationship.type == "styles") stylesPart = relationship.target;
        if (relationship.type == "sharedStrings") sharedStringsPart_ = relationship.target;
        if (relationship.type == "calcChain") calcChainPart_ = relationship.target;
    }
    // Without a shared text part the table stays empty and unused for writing: setCell then stores
    // texts inside the cells.
    sharedStrings_ = sharedStringsPart_.empty()
                         ? std::make_unique<SharedStrings>()
                         : std::make_unique<SharedStrings>(readPart(sharedStringsPart_), sharedStringsPart_);
    cellStyles_ = stylesPart.empty() ? std::make_unique<CellStyles>()
                                     : std::make_unique<CellStyles>(readPart(stylesPart), stylesPart);

    std::set<std::string> parts;
    for (const pugi::xml_node sheet : childNamed(workbook_->document_element(), "sheets").children()) {
        if (localName(sheet) != "sheet") continue;
        const std::string id = relationshipIdOf(sheet);
        const auto relationship = std::find_if(relationships.begin(), relationships.end(),
                                               [&](const Relationship& r) { return r.id == id; });
        if (relationship == relationships.end()) throw SheetError(std::string("foaia fara parte ") + sheet.attribute("name").value());
        // Two sheets on one part would be edited separately but saved under the same name, and one
        // would overwrite the other.
        if (!parts.insert(relationship->target).second) throw SheetError("doua foi in aceeasi parte");
        // A sheet that is not a worksheet, such as a chart sheet, is still listed with null cells,
        // so that sheet numbers keep matching the order in the workbook.
        Sheet entry{QString::fromUtf8(sheet.attribute("name").value()), relationship->target, nullptr};
        if (relationship->type == "worksheet")
            entry.cells = std::make_unique<Worksheet>(readPart(entry.part), entry.part, *sharedStrings_);
        sheets_.push_back(std::move(entry));
    }
    // At least one sheet is a precondition for the methods that index sheets_ with active_.
    if (sheets_.empty()) throw SheetError("registrul nu are foi");
    // Parts the engine only carries over are copied as they are when saving: a damaged one must
    // show now, not when the report is nearly done.
    archive_->checkUnread();
}

int Workbook::sheetCount() const { return static_cast<int>(sheets_.size()); }

QString Workbook::sheetName(int sheet) const {
    if (sheet < 1 || sheet > sheetCount()) throw notAsModel("foaia " + std::to_string(sheet) + " nu exista");
    return sheets_[sheet - 1].name;
}

void Workbook::setActiveSheet(int sheet) {
    if (sheet < 1 || sheet > sheetCount()) throw notAsModel("foaia " + std::to_string(sheet) + " nu exista");
    // Callers count sheets from 1, active_ from 0. It changes only after the range test, so later
    // lookups index sheets_ without testing again.
    active_ = sheet - 1;
}

const Worksheet& Workbook::activeCells() const {
    const Sheet& sheet = sheets_[active_];
    // Edits need cells to work on, so a sheet without them is an error here, while the reading
    // methods treat it as empty.
    if (!sheet.cells) throw notAsModel("foaia " + sheet.name.toStdString() + " nu are celule");
    return *sheet.cells;
}

Worksheet& Workbook::activeCells() {
    // Reuses the const version's check; dropping const takes nothing away, as this overload is
    // called on a workbook that may be changed.
    return const_cast<Worksheet&>(static_cast<const Workbook*>(this)->activeCells());
}

int Workbook::lastRow() const {
    const Sheet& sheet = sheets_[active_];
    // A sheet without cells reports 0, so a caller's loop from row 1 does not run at all.
    return sheet.cells ? sheet.cells->lastRow() : 0;
}

int Workbook::lastColumn() const {
    const Sheet& sheet = sheets_[active_];
    return sheet.cells ? sheet.cells->lastColumn() : 0;
}

void Workbook::checkCell(int row, int column) const {
    // Both limits are inclusive. Tests come before the cells are touched, so a bad position fails
    // the same way for reading and writing.
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw notAsModel("celula (" + std::to_string(row) + ", " + std::to_string(column) + ") este in afara foii");
}

CellValue Workbook::cell(int row, int column) const {
    checkCell(row, column);
    const Sheet& sheet = sheets_[active_];
    const Cell* cell = sheet.cells ? sheet.cells->find(row, column) : nullptr;
    if (!cell) return {};
    // Errors and dates come back as their stored text, booleans as an integer. A formula cell
    // gives an empty value, the same as an empty cell, so callers that must tell them apart ask
    // formula() as well.
    switch (cell->kind) {
    case CellKind::SharedText: return QString::fromStdString(sharedStrings_->text(cell->sharedIndex));
    case CellKind::InlineText:
    case CellKind::Error:
    case CellKind::Date: return QString::fromStdString(cell->text);
    case CellKind::Integer:
    case CellKind::Boolean: return static_cast<qint64>(cell->integer);
    case CellKind::Real: return cell->real;
    case CellKind::Empty:
    case CellKind::Formula: return {};
    }
    return {};
}

QString Workbook::formula(int row, int column) const {
    checkCell(row, column);
    const Sheet& sheet = sheets_[active_];
    const Cell* cell = sheet.cells ? sheet.cells->find(row, column) : nullptr;
    return cell && cell->kind == CellKind::Formula ? QString::fromStdString(cell->text) : QString();
}

std::optional<double> Workbook::formulaValue(int row, int column) const {
    checkCell(row, column);
    const Sheet& sheet = sheets_[active_];
    // The evaluator is built anew for each call: it remembers the results it has computed, and
    // those would be stale after the next setCell.
    return sheet.cells ? FormulaValues(*sheet.cells).valueOf(row, column) : std::nullopt;
}

void Workbook::setCell(int row, int column, const CellValue& value) {
    checkCell(row, column);
    Cell& cell = activeCells().cellAt(row, column);
    // Only the content is reset; whatever else the cell carries stays, which is how a blanked or
    // refilled cell keeps its format.
    cell.extras.reset();
    cell.text.clear();
    // Empty is the starting point, and it remains for an empty value and for a real that is not
    // finite.
    cell.kind = CellKind::Empty;
    if (const auto* text = std::get_if<QString>(&value)) {
        const std::string utf8 = text->toStdString();
        // The choice follows the package: writeBytes writes the table only under an existing part
        // name, so without one an index would point to texts that are not saved.
        if (sharedStringsPart_.empty()) {
            cell.kind = CellKind::InlineText;
            cell.text = utf8;
        } else {
            cell.kind = CellKind::SharedText;
            cell.sharedIndex = sharedStrings_->add(utf8);
        }
    } else if (const auto* integer = std::get_if<qint64>(&value)) {
        cell.kind = CellKind::Integer;
        cell.integer = *integer;
    } else if (const auto* real = std::get_if<double>(&value)) {
        // A workbook has no way to hold an infinity or a NaN.
        if (std::isfinite(*real)) {
            cell.kind = CellKind::Real;
            cell.real = *real;
        }
    }
}

void Workbook::insertRowCopies(int row, int count) {
    if (count <= 0) return;
    checkCell(row, 1);
    Worksheet& target = activeCells();
    // Written as a subtraction so that a huge count cannot overflow the sum. The larger of the
    // last used row and `row` is taken, as the insertion may lie below the used rows. With 100
    // rows left, a count of 100 passes and 101 is refused before anything has changed.
    if (count > kMaxRows - std::max(target.lastRow(), row))
        throw SheetError("Foaia " + sheets_[active_].name.toStdString() + " a registrului de calcul " + name_ +
                             " nu mai are loc pentru " + std::to_string(count) +
                             " randuri. Faceti lista pe bucati mai mici (de exemplu pe luni).",
                         "prea multe randuri: " + std::to_string(count) + " de la randul " + std::to_string(row));
    const RowInsertion insertion{sheets_[active_].name.toStdString(), row, count};
    // Each sheet with cells is told, not just the active one, because formulas elsewhere may refer
    // to the rows that move. The flag marks the sheet where the insertion happens.
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].cells) sheets_[i].cells->followInsertion(insertion, static_cast<int>(i) == active_);
    // Defined names hold references too, such as print areas, and would otherwise go on pointing
    // at the old rows.
    for (pugi::xml_node name : childNamed(workbook_->document_element(), "definedNames").children())
        if (localName(name) == "definedName")
            name.text().set(shiftFormula(name.text().get(), insertion, false, false).c_str());
    // Comes last, so the copies are taken from a sheet whose references have already followed the
    // move.
    target.insertRowCopies(insertion);
}

void Workbook::fitRowHeight(int row) {
    checkCell(row, 1);
    // Styles and shared texts belong to the workbook, not to the sheet, so they are handed over
    // for the measuring.
    activeCells().fitRowHeight(row, *cellStyles_, *sharedStrings_);
}

void Workbook::writeBytes(const std::function<void(const char* data, std::size_t size)>& sink) const {
    std::map<std::string, PartPieces> replaced;
    std::set<std::string> removed;
    // Alters the parsed workbook even though the method is const. Repeated calls are harmless, as
    // the request is then found and set again.
    requestFullCalculation(workbook_->document_element());
    std::size_t sharedTextCells = 0;
    for (const Sheet& sheet : sheets_) {
        if (!sheet.cells) continue;
        replaced[sheet.part] = sheet.cells->xmlPieces();
        // The table's reference count covers the whole workbook, so it is summed over the sheets
        // before the table's pieces are made.
        sharedTextCells += sheet.cells->sharedTextCells();
    }
    if (!sharedStringsPart_.empty()) replaced[sharedStringsPart_] = sharedStrings_->xmlPieces(sharedTextCells);
    // The calculation chain lists the formula cells, and moved rows make that list wrong. Dropping
    // the part means dropping its relationship and its content type as well, or the package would
    // name a part it does not contain.
    if (!calcChainPart_.empty()) {
        removed.insert(calcChainPart_);
        removeChildren(workbookRelationships_->document_element(), [](const pugi::xml_node& node) {
            return lastSegment(node.attribute("Type").value()) == "calcChain";
        });
        const std::string calcChainName = "/" + calcChainPart_;
        removeChildren(contentTypes_->document_element(), [&](const pugi::xml_node& node) {
            // Content types write part names with a leading slash; normalizing both sides makes
            // "/xl/calcChain.xml" and "xl/calcChain.xml" compare equal.
            return localName(node) == "Override" && normalizedPath(node.attribute("PartName").value()) ==
                                                        normalizedPath(calcChainName);
        });
        replaced[workbookRelationshipsPart_] = onePiece(printXmlPart(*workbookRelationships_));
        replaced[archive_->nameOf("[Content_Types].xml").value_or("[Content_Types].xml")] =
            onePiece(printXmlPart(*contentTypes_));
    }
    // Replaced on each write, since the request to recalculate is set above and the defined names
    // may have moved.
    replaced[workbookPart_] = onePiece(printXmlPart(*workbook_));
    archive_->rewrite(replaced, removed, sink);
}

std::string Workbook::toBytes() const {
    std::string bytes;
    // Collects the whole package in memory, while save() passes each piece on to the file.
    writeBytes([&](const char* data, std::size_t size) { bytes.append(data, size); });
    return bytes;
}

void Workbook::save(const QString& path) const {
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(). Leaving
    // this function by an exception discards what was written.
    QSaveFile file(path);
    const auto failed = [&](const std::string& detail) {
        return SheetError("Registrul de calcul " + path.toStdString() +
                              " nu poate fi scris. Verificati ca nu este deschis in alt program (de exemplu in Excel), "
                              "ca aveti drept de scriere in dosar si ca discul nu este plin, apoi incercati din nou.",
                          detail);
    };
    if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString().toStdString());
    // Unless committed, the file is left as it was.
    try {
        writeBytes([&](const char* data, std::size_t size) {
            // A short write counts as a failure; the exception leaves through the archive's
            // rewriting and stops it.
            if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
                throw failed(file.errorString().toStdString());
        });
    } catch (const SheetError& error) {
        throw failed(error.what());
    }
    // Buffered data and the final rename can still fail at this point, so the save has succeeded
    // only once commit() returns true.
    if (!file.commit()) throw failed(file.errorString().toStdString());
}

}  // namespace zarnic::sheets
