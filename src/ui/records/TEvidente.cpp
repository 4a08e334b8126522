/*
 * Runs the records window of four linked lists: requests, then the selected request's children and
 * decisions, then the selected child's attendance. Selection flows downwards: AxAfterOpen refills
 * children and decisions and calls BxAfterOpen, which refills attendance, and both go on to set
 * the buttons. Changes to the listed rows go through runOperation, which parks the lists, runs the
 * write, reads the affected lists again and restores the selection from remembered keys. A write
 * may replace a remembered key, and so a new row ends up selected. The flags parked_, following_
 * and filterSuppressed_ keep programmatic changes from setting off the handlers.
 */
#include "TEvidente.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "core/decisions/CommonDecisions.h"
#include "core/decisions/DecisionWithdrawal.h"
#include "core/decisions/IndividualDecisions.h"
#include "core/documents/DecisionDocuments.h"
#include "core/documents/TRTFReplace.h"
#include "core/records/AttendanceOperations.h"
#include "core/records/ChildOperations.h"
#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"
#include "core/reports/SpreadsheetReports.h"
#include "platform/Desktop.h"
#include "ui/controls/BandedHeader.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/RecordsStyle.h"
#include "ui/controls/ShownRows.h"
#include "ui/controls/TNumericF.h"
#include "ui/decisions/TAddDispF.h"
#include "ui/decisions/TAddDispUF.h"
#include "ui/decisions/TDispModF.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"
#include "ui/records/TAddAbsenteF.h"
#include "ui/records/TAddBenefF.h"
#include "ui/records/TAddCerereF.h"
#include "ui/records/TFindCopilF.h"

namespace zarnic {

using storage::Value;

namespace {

// Shared by AddBenefBClick and DelbenefBClick, which both point at the print button once a child
// was added or removed through a modification decision.
const char kListeazaDispozitia[] = "Listati Dispozitia de modificare!";

// The width of the column of search fields and buttons beside the requests and children grids.
constexpr int kSideWidth = 260;

// The lists read only the rows of the school year's requests: the rows of other years could
// never be shown, since every list below the requests follows a request of the year.
const char kRequestsOfYear[] = "IDCERERE IN (SELECT IDCERERE FROM Cereri WHERE ANSCOLAR = ?)";

// Puts the key fields ahead of the shown ones: childColumns() with IDBENEF and IDCERERE leading
// gives IDBENEF, IDCERERE, STATUTB, NUMEB and so on. The leading list is taken by value because it
// is extended and returned.
std::vector<const char*> fieldsOf(const std::vector<ListColumn>& columns, std::vector<const char*> leading) {
    for (const ListColumn& column : columns) leading.push_back(column.field);
    return leading;
}

// Joins names with a comma and a space, so NRD and DATAD give "NRD, DATAD". The separator depends
// on the text so far being empty, so none stands in front. listStatement writes its own comma
// before this text, so the column lists used there must not be empty.
std::string selectList(const std::vector<const char*>& fields) {
    std::string list;
    for (const char* field : fields) list += (list.empty() ? "" : ", ") + std::string(field);
    return list;
}

// FATAL and LUNAABS of an attendance row: the mark of its gravity code and its month of
// attendance.
std::vector<QVariant> attendanceCalculations(const RecordListModel& list, const std::vector<QVariant>& row) {
    // The two values stand in the order of the calculated names FATAL, LUNAABS that the
    // constructor gives to the attendance model; swapping either side alone would put the month
    // under the wrong heading. The inputs are looked up by field name, so their place in the row
    // may change.
    return {gravityMark(static_cast<int>(row.at(list.fieldIndex("GRAV")).toLongLong())),
            attendanceMonthText(row.at(list.fieldIndex("LUNA")).toString())};
}

// Dates are written day first, as 05.09.2023, instead of in the ISO form that QVariant would give.
// An empty value gives an empty string, so the callers need no test of their own.
QString text(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString("dd.MM.yyyy");
    return value.toString();
}

}  // namespace

// One table serves three uses: the grid's columns, the model's field names and the SELECT list. A
// new entry must therefore name a real column of Cereri. Entries with the same third string belong
// to one group of headings and stand next to each other.
const std::vector<ListColumn>& requestColumns() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for whoever holds it.
    static const std::vector<ListColumn> columns = {
        {"STATUT", "Stare"},
        {"DISPSUSP", "Fara disp"},
        {"NRC", "Numar", "Cerere"},
        {"DATAC", "Din data", "Cerere"},
        {"NUMES", "Nume", "Solicitant"},
        {"PRENUMES", "Prenume", "Solicitant"},
        {"CNPS", "C.N.P.", "Solicitant"},
        {"NRBENEF", "Stab.", "Nr.beneficiari"},
        {"NRBENEFP", "In plata", "Nr.beneficiari"},
        {"TAJUTOR", "Stab.", "Valoare ajutor"},
        {"TAJUTORP", "In plata", "Valoare ajutor"},
        {"NRMEMBRI", "Numar membri", "Calcul ajutor"},
        {"TVENIT", "Total venit -lei-", "Calcul ajutor"},
        {"VENITM", "Venit mediu", "Calcul ajutor"},
        {"BENEF", "Beneficiar de alt ajutor"},
        {"STRADAS", "Strada", "Adresa familiei"},
        {"STRNRS", "Nr.", "Adresa familiei"},
        {"BLOCS", "Bloc", "Adresa familiei"},
        {"SCARAS", "Scara", "Adresa familiei"},
        {"ETAJS", "Etaj", "Adresa familiei"},
        {"APTS", "Ap.", "Adresa familiei"},
        {"LOCS", "Localitatea", "Adresa familiei"},
        {"JUDS", "Judetul", "Adresa familiei"},
        {"TELS", "Telefon", "Adresa familiei"},
    };
    return columns;
}

// As with the requests, these names also go into the SELECT on Benef. The two key fields are left
// out here and added by the constructor and by listStatement, because they are needed for lookup
// but not shown.
const std::vector<ListColumn>& childColumns() {
    static const std::vector<ListColumn> columns = {
        {"STATUTB", "Stare"}, {"NUMEB", "Numele"},        {"PRENUMEB", "Prenumele"},
        {"CNPB", "C.N.P."},   {"GRADINITA", "Gradinita"},
    };
    return columns;
}

// Unlike the other three tables, this one can't be turned into a SELECT list: LUNAABS and FATAL
// are calculated from LUNA and GRAV by attendanceCalculations. A new stored column has to be added
// here, in the constructor's field list and in listStatement.
const std::vector<ListColumn>& attendanceColumns() {
    static const std::vector<ListColumn> columns = {
        {"LUNAABS", "Luna"},
        {"ZILEACTIV", "Zile activ."},
        {"ABSNEMOTIV", "Nemotiv.", "Zile absentate"},
        {"ABSMOTIV", "Motivate", "Zile absentate"},
        {"ABSMED", "Medicale", "Zile absentate"},
        {"FATAL", "Suspen- dat"},
    };
    return columns;
}

// Names of real columns of Dispozitii, used for both the grid and the SELECT. DelDispBClick,
// ListDispBClick and EditDispBClick read TIPD, NRD, DATAD, STARTDATA and REFERAT back by these
// names, so removing an entry here affects them too.
const std::vector<ListColumn>& decisionColumns() {
    static const std::vector<ListColumn> columns = {
        {"NRD", "Numar"},        {"DATAD", "Data"},      {"TIPD", "Tip dispozitie"},
        {"NRTIC", "Nr.tichete"}, {"VALOARE", "Valoare"}, {"STARTDATA", "Incepand din data"},
        {"REFERAT", "Referat"},  {"MOTIV", "Motivul"},
    };
    return columns;
}

// ---- TEvidente ----

TEvidente::TEvidente(Session& session, TErori& erori, Progress& progress, const RecordsDialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(session), erori_(erori), progress_(progress), dialogs_(dialogs) {
    setObjectName("TEvidente");
    setWindowTitle("Evidenta");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // No parent field is given, since requests are the top list. Their grid shows filtered_
    // instead of this model, so a row number of the grid has to be mapped before it is used on
    // requests_.
    requests_ = new RecordListModel(requestColumns(), fieldsOf(requestColumns(), {"IDCERERE"}), nullptr, {}, {}, this);
    filtered_ = new RequestFilterModel(this);
    filtered_->setSourceModel(requests_);
    // IDCERERE is the field that setParentKey compares, so the rows of the whole school year can
    // stay loaded while the grid shows one request's children. Moving through the requests then
    // needs no new query.
    children_ = new RecordListModel(childColumns(), fieldsOf(childColumns(), {"IDBENEF", "IDCERERE"}), "IDCERERE", {},
                                    {}, this);
    // The parent here is the child, IDBENEF, not the request. The field names repeat the SELECT of
    // listStatement in the same order, and FATAL and LUNAABS are filled by attendanceCalculations
    // after reading.
    attendance_ = new RecordListModel(
        attendanceColumns(), {"IDABS", "IDBENEF", "LUNA", "ZILEACTIV", "ABSNEMOTIV", "ABSMOTIV", "ABSMED", "GRAV"},
        "IDBENEF", {"FATAL", "LUNAABS"}, attendanceCalculations, this);
    decisions_ = new RecordListModel(decisionColumns(), fieldsOf(decisionColumns(), {"IDDISP", "IDCERERE"}), "IDCERERE",
                                     {}, {}, this);
    // The models must exist by now: the panels hand them to the grids, and buildLayout then
    // connects to the selection models that come with them.
    buildLayout();
    resize(1100, 760);
}

// Creates a button and ties it to a handler without arguments. The name becomes the object name,
// by which the widget can be found or styled, and has no effect on the handler called.
QPushButton* TEvidente::makeButton(const char* name, const QString& text, void (TEvidente::*handler)(),
                                   QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // No default button: Enter in the search fields presses nothing; on a button it presses it.
    button->setAutoDefault(false);
    pressOnEnter({button});
    connectHandler(button, &QPushButton::clicked, this, handler);
    return button;
}

void TEvidente::buildLayout() {
    applyRecordsPalette(this);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 0, 8, 0);
    QLabel* title = panelTitle("Evidenta cereri / absente / dispozitii", header);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(panelTitle("Cereri afisate:", header));
    NrCereriL = panelTitle("0", header);
    NrCereriL->setObjectName("NrCereriL");
    headerLayout->addWidget(NrCereriL);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 5 and 2 give the requests grid the larger share of the upper half, as
    // its side column also holds the search fields and five of the buttons.
    upperLayout->addWidget(buildRequestsPanel(), 5);
    upperLayout->addWidget(buildChildrenPanel(), 2);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(buildAttendancePanel(), 2);
    lowerLayout->addWidget(buildDecisionsPanel(), 3);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("Splitter1");
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({430, 290});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(header);
    layout->addWidget(splitter, 1);
    // Has to come after all the panels are built, because findChildren sees just the labels that
    // exist at that moment. A label created later would keep its own colour role.
    for (QLabel* label : findChildren<QLabel*>()) label->setForegroundRole(QPalette::WindowText);

    // Connects a grid's change of current row to its handler. The connection is made to the
    // selection model, which Qt replaces when a view gets another model, so the grids must keep
    // the models they were built with.
    const auto follow = [this](QTableView* grid, void (TEvidente::*handler)()) {
        connectHandler(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, handler] {
            // While lists are being reloaded, or the code itself is moving the selection, the
            // handler is skipped: it would run on half-loaded lists. Whoever raised the flag calls
            // the right handler once, afterwards.
            if (!parked_ && !following_) (this->*handler)();
        });
    };
    // The chain is requests, children, attendance, with decisions beside the children. Each
    // handler refreshes what lies below its own grid, so a click in the attendance or decisions
    // grid just changes buttons.
    follow(CereriGrid, &TEvidente::AxAfterOpen);
    follow(BenefGrid, &TEvidente::BxAfterOpen);
    follow(AbsGrid, &TEvidente::SetAbsente);
    follow(DispGrid, &TEvidente::SetDispBut);
}

QWidget* TEvidente::buildRequestsPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("CereriPanel");
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panelTitle(" Cereri", panel), 0, 0, 1, 2);

    // Laid out compactly: on a 768-pixel screen under the main strip every row counts.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(panelTitle("Cautare dupa:", panel));
    NumeS = new QLineEdit(panel);
    NumeS->setObjectName("NumeS");
    NumeS->setMaxLength(32);
    // The field accepts what the capitals validator lets through, and the text reaches the filter
    // as it stands in the field.
    NumeS->setValidator(new CapitalsValidator(NumeS));
    NrC = new TNumericF(panel);
    NrC->setObjectName("NrC");
    NrC->setMaskInt(10);
    auto* search = new QGridLayout;
    search->addWidget(new QLabel("Nume solicitant", panel), 0, 0);
    search->addWidget(NumeS, 0, 1);
    search->addWidget(new QLabel("Numar cerere", panel), 1, 0);
    search->addWidget(NrC, 1, 1);
    side->addLayout(search);
    CopilFindB = makeButton("CopilFindB", "Cauta un copil beneficiar", &TEvidente::CopilFindBClick, panel);
    side->addWidget(CopilFindB);
    side->addSpacing(4);
    side->addWidget(panelTitle("Cereri:", panel));
    AddCerereB = makeButton("AddCerereB", "Adauga", &TEvidente::AddCerereBClick, panel);
    EditCerereB = makeButton("EditCerereB", "Modifica", &TEvidente::EditCerereBClick, panel);
    DelCerereB = makeButton("DelCerereB", "Sterge", &TEvidente::DelCerereBClick, panel);
    PrintCerereB = makeButton("PrintCerereB", "Listeaza", &TEvidente::PrintCerereBClick, panel);
    ExpCereriB = new QPushButton("Exporta tabelul in Excel", panel);
    ExpCereriB->setObjectName("ExpCereriB");
    connectHandler(ExpCereriB, &QPushButton::clicked, this, &TEvidente::ExpCereriBClick);
    ExpCereriB->setAutoDefault(false);
    pressOnEnter({ExpCereriB});
    auto* requestButtons = new QGridLayout;
    requestButtons->addWidget(AddCerereB, 0, 0);
    requestButtons->addWidget(EditCerereB, 0, 1);
    requestButtons->addWidget(DelCerereB, 1, 0);
    requestButtons->addWidget(PrintCerereB, 1, 1);
    requestButtons->addWidget(ExpCereriB, 2, 0, 1, 2);
    side->addLayout(requestButtons);
    side->addStretch(1);
    auto* sideWidget = new QWidget(panel);
    // The side layout had no parent until here; setLayout gives it an owner and moves the widgets
    // made under the panel into this one. The fixed width then keeps the search column steady
    // while the grid takes the remaining space.
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(kSideWidth);
    layout->addWidget(sideWidget, 1, 0);

    // The requests grid is the one grid with a filter model between it and its list. That is why
    // selectedRequest and requestValue map the index to its source, while the other accessors use
    // the row as it is.
    CereriGrid = makeRecordsGrid("CereriGrid", filtered_, panel);
    layout->addWidget(CereriGrid, 1, 1);
    layout->setColumnStretch(1, 1);

    // Connected after the grid exists, since NumeSChange ends in moveToRequest, which uses
    // CereriGrid. Both search fields share one handler because the filter takes the name and the
    // number together.
    connectHandler(NumeS, &QLineEdit::textChanged, this, &TEvidente::NumeSChange);
    connectHandler(NrC, &QLineEdit::textChanged, this, &TEvidente::NumeSChange);
    connectHandler(CereriGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TEvidente::CereriGridTitleClick);
    connectHandler(CereriGrid, &QAbstractItemView::doubleClicked, this, &TEvidente::CereriGridDblClick);
    return panel;
}

// Builds the children's buttons in a column as wide as the one above, so the two grids line up.
// The buttons start out enabled; BxAfterOpen sets them when the window is filled.
QWidget* TEvidente::buildChildrenPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("BenefPanel");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(panelTitle(" Beneficiarii cererii", panel));
    AddBenefB = makeButton("AddBenefB", "Adauga Beneficiar", &TEvidente::AddBenefBClick, panel);
    EditBenefB = makeButton("EditBenefB", "Modifica Beneficiar", &TEvidente::EditBenefBClick, panel);
    DelbenefB = makeButton("DelbenefB", "Sterge Beneficiar", &TEvidente::DelbenefBClick, panel);
    auto* childButtons = new QGridLayout;
    childButtons->addWidget(AddBenefB, 0, 0);
    childButtons->addWidget(EditBenefB, 0, 1);
    childButtons->addWidget(DelbenefB, 1, 0);
    side->addLayout(childButtons);
    side->addStretch(1);
    auto* sideWidget = new QWidget(panel);
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(kSideWidth);
    layout->addWidget(sideWidget);
    BenefGrid = makeRecordsGrid("BenefGrid", children_, panel);
    BenefGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(BenefGrid, 1);
    connectHandler(BenefGrid, &QAbstractItemView::doubleClicked, this, &TEvidente::BenefGridDblClick);
    return panel;
}

QWidget* TEvidente::buildAttendancePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("AbsPanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    // The text here is just the start of the title: BxAfterOpen adds the selected child's first
    // name on each change of child, so the user can tell whose attendance is listed.
    Label8 = panelTitle(" Prezenta : ", panel);
    Label8->setObjectName("Label8");
    layout->addWidget(Label8);
    AbsGrid = makeRecordsGrid("AbsGrid", attendance_, panel);
    AbsGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(AbsGrid, 1);
    auto* buttons = new QHBoxLayout;
    AddAbsB = makeButton("AddAbsB", "&Adauga Prezenta", &TEvidente::AddAbsBClick, panel);
    DelAbsB = makeButton("DelAbsB", "&Sterge Prezenta", &TEvidente::DelAbsBClick, panel);
    buttons->addWidget(AddAbsB);
    buttons->addWidget(DelAbsB);
    layout->addLayout(buttons);
    return panel;
}

// Holds the buttons for individual and common decisions together, though they work on different
// things: AddDispB acts on the selected request, AddDispCB on the requests of the whole school
// year.
QWidget* TEvidente::buildDecisionsPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("DispPanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panelTitle(" Dispozitii eliberate", panel));
    DispGrid = makeRecordsGrid("DispGrid", decisions_, panel);
    DispGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DispGrid, 1);
    auto* buttons = new QGridLayout;
    AddDispB = makeButton("AddDispB", "Adauga Disp.Individuala", &TEvidente::AddDispBClick, panel);
    DelDispB = makeButton("DelDispB", "Sterge Dispozitie", &TEvidente::DelDispBClick, panel);
    ListDispB = makeButton("ListDispB", "Listeaza Dispozitie", &TEvidente::ListDispBClick, panel);
    // SetDispBut leaves this button alone, because a common decision doesn't depend on the
    // selected row. AddDispCBClick itself checks whether there are requests to cover.
    AddDispCB = makeButton("AddDispCB", "Adauga Disp.Comuna", &TEvidente::AddDispCBClick, panel);
    AddDispCB->setToolTip("Adaugare Dispozitie unica de Stabilire sau Acordare.");
    ListRefB = makeButton("ListRefB", "Listeaza Referat", &TEvidente::ListRefBClick, panel);
    EditDispB = makeButton("EditDispB", "Modifica Dispozitie", &TEvidente::EditDispBClick, panel);
    buttons->addWidget(AddDispB, 0, 0);
    buttons->addWidget(DelDispB, 0, 1);
    buttons->addWidget(ListDispB, 0, 2);
    buttons->addWidget(AddDispCB, 1, 0);
    buttons->addWidget(ListRefB, 1, 1);
    buttons->addWidget(EditDispB, 1, 2);
    layout->addLayout(buttons);
    return panel;
}

// ---- Lists ----

std::string TEvidente::listStatement(List list) {
    // The columns of each SELECT stand in the order of the field names given to the models in the
    // constructor, keys first, so the two must be changed together. Each statement has one
    // parameter, the school year, which loadList binds.
    switch (list) {
    case Requests:
        return "SELECT IDCERERE, " + selectList(fieldsOf(requestColumns(), {})) +
               " FROM Cereri WHERE ANSCOLAR = ? ORDER BY ANSCOLAR, NRC";
    case Children:
        // The children are grouped by request and sorted by surname with the Romanian collation,
        // so letters with diacritics take their proper place and not one after Z.
        return "SELECT IDBENEF, IDCERERE, " + selectList(fieldsOf(childColumns(), {})) + " FROM Benef WHERE " +
               kRequestsOfYear + " ORDER BY IDCERERE, NUMEB COLLATE RO";
    case Attendance:
        // The order by IDABS matters beyond display: DelAbsBClick takes the last shown row as the
        // latest record, and BxAfterOpen selects the last row by default.
        return std::string("SELECT IDABS, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, GRAV FROM Absente "
                           "WHERE ") +
               kRequestsOfYear + " ORDER BY IDBENEF, IDABS";
    case Decisions:
        // Sorting by IDDISP within a request puts the highest key at the end, where AxAfterOpen
        // places the selection when no decision is remembered.
        return "SELECT IDDISP, IDCERERE, " + selectList(fieldsOf(decisionColumns(), {})) + " FROM Dispozitii WHERE " +
               kRequestsOfYear + " ORDER BY IDCERERE, IDDISP";
    // A combination of flags, such as Requests | Children, is not a list and gets an empty
    // statement. Callers that hold a combination split it first, as RestoreLists does.
    default: return {};
    }
}

// Reads one list from the tables and fits its columns. It leaves the selection and the buttons to
// the caller, who must finish with moveToRequest so that the lower lists follow.
void TEvidente::loadList(List list) {
    RecordListModel* const models[] = {requests_, children_, attendance_, decisions_};
    QTableView* const grids[] = {CereriGrid, BenefGrid, AbsGrid, DispGrid};
    // List values are bit flags, so they can't index the arrays directly and are turned into 0 to
    // 3 here. Both arrays must keep this same order.
    const int index = list == Requests ? 0 : list == Children ? 1 : list == Attendance ? 2 : 3;
    models[index]->load(*session_.db, listStatement(list), {Value::of(session_.schoolYear)});
    fitColumns(grids[index], *models[index]);
}

// Starts each opening from a clean state: no search terms, the order of the query, the first
// request selected. The window is modal, so this returns when the user closes it.
void TEvidente::OpenRecords() {
    // Clearing the two fields emits textChanged, and NumeSChange would otherwise filter and move
    // through the lists before they are loaded. The filter's terms are set directly instead.
    filterSuppressed_ = true;
    NumeS->setFocus();
    filtered_->setTerms(QString(), 0);
    NumeS->clear();
    NrC->setText("0");
    filterSuppressed_ = false;
    // In Qt, column -1 takes the sorting off the filter model and brings back the order of the
    // source, here the request number. A heading clicked in an earlier opening thus has no lasting
    // effect.
    filtered_->sort(-1);
    rememberedRequest_ = rememberedChild_ = rememberedAttendance_ = rememberedDecision_ = -1;
    // The lower lists come first, so children, attendance and decisions are already in place when
    // the requests arrive and the selection starts to pull them along.
    for (List list : {Decisions, Attendance, Children, Requests}) loadList(list);
    moveToRequest(-1);
    exec();
    // The rows are held just while the window is open; the next opening reads them again and so
    // shows changes made elsewhere in the meantime.
    for (RecordListModel* list : {requests_, children_, attendance_, decisions_}) list->clear();
}

// Runs one write and brings the lists up to date. The lists argument names those the write may
// have changed, as flags. Returns true on success; after an exception it shows the error and
// returns false, so callers put their success messages behind this result.
bool TEvidente::runOperation(int lists, const std::function<void()>& write) {
    // Must come before the write: parking stores the present selection, and the write may then
    // overwrite a remembered key with that of a new row. In the other order the new key would be
    // lost.
    ParkLists();
    QString failure;
    try {
        write();
    } catch (const std::exception& e) {
        // A key assigned from the result of a throwing call is not changed, because the exception
        // leaves before the assignment. The old selection therefore returns after such a failure.
        failure = QString::fromUtf8(e.what());
    }
    // After a failure nothing was written, but every list is read again: what the user sees
    // must be what the tables hold.
    RestoreLists(failure.isEmpty() ? lists : AllLists);
    if (failure.isEmpty()) return true;
    erori_.Mesaj("Eroare", "\rOperatia nu a fost efectuata, nu s-a modificat nimic.\r" + failure,
                          MessageKind::Error, MessageButton::OK);
    return false;
}

// Stores the four selected keys, not row numbers, since rows can shift when a list is read again.
// The grids keep their rows and current cells for now, so the selected... functions still answer
// during the write.
void TEvidente::ParkLists() {
    rememberedRequest_ = selectedRequest();
    rememberedChild_ = selectedChild();
    rememberedAttendance_ = selectedAttendance();
    rememberedDecision_ = selectedDecision();
    parked_ = true;
    for (QTableView* grid : {CereriGrid, BenefGrid, AbsGrid, DispGrid}) grid->setUpdatesEnabled(false);
}

// Counterpart of ParkLists: reads the flagged lists again, lifts the parking and then selects by
// the remembered keys.
void TEvidente::RestoreLists(int lists) {
    for (List list : {Decisions, Attendance, Children, Requests})
        if (lists & list) loadList(list);
    // Lowered after the loading and before moveToRequest, so the handlers stay silent while some
    // lists are new and others old.
    parked_ = false;
    for (QTableView* grid : {CereriGrid, BenefGrid, AbsGrid, DispGrid}) grid->setUpdatesEnabled(true);
    // This one call restores all four selections: AxAfterOpen uses the child and decision keys and
    // BxAfterOpen the attendance key. The keys are cleared afterwards, otherwise a later move to
    // another request would still look for them.
    moveToRequest(rememberedRequest_);
    rememberedRequest_ = rememberedChild_ = rememberedAttendance_ = rememberedDecision_ = -1;
}

// Selects the request with this key and refreshes everything below it. A key of -1, a key no
// longer in the list, or a row hidden by the search terms leads to the first shown row, and an
// empty list leaves no selection.
void TEvidente::moveToRequest(qint64 key) {
    const int sourceRow = key < 0 ? -1 : requests_->rowOfKey(key);
    // Gives an invalid index when the filter hides the row, which the next line then treats like a
    // key that wasn't found.
    QModelIndex target = sourceRow < 0 ? QModelIndex() : filtered_->mapFromSource(requests_->index(sourceRow, 0));
    if (!target.isValid()) target = filtered_->index(0, 0);
    following_ = true;
    CereriGrid->setCurrentIndex(target);
    following_ = false;
    // Called directly because following_ has silenced the signal, and also because the row may be
    // the same as before, in which case no signal comes although the data below may be new.
    AxAfterOpen();
}

// Selects a row by key in one of the three lower lists, without running the handler; the caller
// does that. If the key isn't found, the choice falls on the last or the first row: with four
// rows, row 3 or row 0. An empty list clears the current cell.
void TEvidente::moveInList(QTableView* grid, RecordListModel* list, qint64 key, bool fallbackToLast) {
    int row = key < 0 ? -1 : list->rowOfKey(key);
    if (row < 0 && list->rowCount() > 0) row = fallbackToLast ? list->rowCount() - 1 : 0;
    following_ = true;
    grid->setCurrentIndex(row < 0 ? QModelIndex() : list->index(row, 0));
    following_ = false;
}

// Returns -1 when nothing is selected, the value that the handlers test before they act. The
// grid's row belongs to filtered_, so it is mapped first: after a search, row 0 of the grid can be
// row 40 of requests_.
qint64 TEvidente::selectedRequest() const {
    const QModelIndex current = CereriGrid->currentIndex();
    return current.isValid() ? requests_->keyAt(filtered_->mapToSource(current).row()) : -1;
}

qint64 TEvidente::selectedChild() const {
    const QModelIndex current = BenefGrid->currentIndex();
    return current.isValid() ? children_->keyAt(current.row()) : -1;
}

qint64 TEvidente::selectedAttendance() const {
    const QModelIndex current = AbsGrid->currentIndex();
    return current.isValid() ? attendance_->keyAt(current.row()) : -1;
}

qint64 TEvidente::selectedDecision() const {
    const QModelIndex current = DispGrid->currentIndex();
    return current.isValid() ? decisions_->keyAt(current.row()) : -1;
}

// Gives an empty value when no request is selected, so texts built from it come out blank and no
// row has to be checked first.
QVariant TEvidente::requestValue(const char* field) const {
    const QModelIndex current = CereriGrid->currentIndex();
    return current.isValid() ? requests_->value(filtered_->mapToSource(current).row(), field) : QVariant();
}

QVariant TEvidente::childValue(const char* field) const {
    const QModelIndex current = BenefGrid->currentIndex();
    return current.isValid() ? children_->value(current.row(), field) : QVariant();
}

QVariant TEvidente::attendanceValue(const char* field) const {
    const QModelIndex current = AbsGrid->currentIndex();
    return current.isValid() ? attendance_->value(current.row(), field) : QVariant();
}

QVariant TEvidente::decisionValue(const char* field) const {
    const QModelIndex current = DispGrid->currentIndex();
    return current.isValid() ? decisions_->value(current.row(), field) : QVariant();
}

QString TEvidente::requestText() const {
    return text(requestValue("NRC")) + " / " + text(requestValue("DATAC"));
}

QString TEvidente::applicantText() const {
    return text(requestValue("NUMES")) + " " + text(requestValue("PRENUMES"));
}

// Looks at the status alone and doesn't check that a request is selected, so callers test the
// selection first, as SetDispBut and AddBenefBClick do.
bool TEvidente::requestHasDecision() const {
    return requestValue("STATUT").toString() != RequestStatus::FaraDispozitie;
}

// True for a selected request that has had its first decision and has not been terminated.
// Attendance and individual decisions are offered just in this span.
bool TEvidente::requestIsOpen() const {
    if (selectedRequest() == -1) return false;
    const QString status = requestValue("STATUT").toString();
    return status != RequestStatus::FaraDispozitie && status != RequestStatus::Incetare;
}

// Built anew for each write, so the operation works with the user and school year that the session
// holds at that moment.
RequestScope TEvidente::scope() const {
    return RequestScope{*session_.db, *session_.settings, session_.state.userIdentity, session_.schoolYear};
}

// ---- Following the selection ----

void TEvidente::AxAfterOpen() {
    NrCereriL->setText(QString::number(filtered_->rowCount()));
    const qint64 request = selectedRequest();
    const bool selected = request != -1;
    const bool terminated = requestValue("STATUT").toString() == RequestStatus::Incetare;
    EditCerereB->setEnabled(selected && !terminated);
    DelCerereB->setEnabled(selected);
    PrintCerereB->setEnabled(filtered_->rowCount() > 0);
    ExpCereriB->setEnabled(selected);
    // The parent keys are set before moveInList, which searches the rows of the new request. With
    // the old parent still in place it would look among the wrong children and decisions.
    children_->setParentKey(request);
    decisions_->setParentKey(request);
    // Outside an operation the remembered keys are -1, so the first child and the last decision
    // are taken. moveInList silences the signals, hence the two direct calls that follow.
    moveInList(BenefGrid, children_, rememberedChild_, false);
    moveInList(DispGrid, decisions_, rememberedDecision_, true);
    BxAfterOpen();
    SetDispBut();
}

// Refreshes what depends on the selected child. A terminated request allows no change to its
// children, and a new child needs a request but no existing child, so the add button has a
// condition of its own.
void TEvidente::BxAfterOpen() {
    const bool requestSelected = selectedRequest() != -1;
    const bool terminated = requestValue("STATUT").toString() == RequestStatus::Incetare;
    const qint64 child = selectedChild();
    AddBenefB->setEnabled(requestSelected && !terminated);
    EditBenefB->setEnabled(child != -1 && !terminated);
    DelbenefB->setEnabled(child != -1 && !terminated);
    Label8->setText(" Prezenta : " + childValue("PRENUMEB").toString());
    attendance_->setParentKey(child);
    moveInList(AbsGrid, attendance_, rememberedAttendance_, true);
    SetAbsente();
}

// Attendance can be added for a child that is already covered by a decision, under an open
// request. Deleting needs a selected record; that it must be the last one is checked by
// DelAbsBClick, which can explain it to the user.
void TEvidente::SetAbsente() {
    const bool open = requestIsOpen();
    AddAbsB->setEnabled(open && selectedChild() != -1 &&
                        childValue("STATUTB").toString() != ChildStatus::FaraDispozitie);
    DelAbsB->setEnabled(open && selectedAttendance() != -1);
}

// An individual decision needs an open request, since the first decision comes from the common
// establishment. Deleting and editing depend on a selected row, printing on the request's status,
// so the print handlers test the decision once more.
void TEvidente::SetDispBut() {
    const bool decision = selectedDecision() != -1;
    DelDispB->setEnabled(decision);
    EditDispB->setEnabled(decision);
    AddDispB->setEnabled(requestIsOpen());
    const bool printable = selectedRequest() != -1 && requestHasDecision();
    ListDispB->setEnabled(printable);
    ListRefB->setEnabled(printable);
}

// ---- Search and sorting ----

void TEvidente::NumeSChange() {
    if (filterSuppressed_) return;
    // Both terms are passed on each change, whichever field was edited; an emptied name together
    // with the number 0 is also how the window resets the filter.
    filtered_->setTerms(NumeS->text(), static_cast<qint64>(NrC->Valoare()));
    // The selection is read after filtering: a request that still passes keeps its place,
    // otherwise moveToRequest settles on a shown row. It also refreshes the count in the header
    // through AxAfterOpen.
    moveToRequest(selectedRequest());
}

// Sorts by the clicked column, ascending on each click. A list of one row or none is left as it
// is. The key is taken beforehand and selected again afterwards, because sorting changes the row
// numbers.
void TEvidente::CereriGridTitleClick(int column) {
    if (filtered_->rowCount() <= 1) return;
    const qint64 key = selectedRequest();
    filterSuppressed_ = true;
    following_ = true;
    filtered_->sort(column, Qt::AscendingOrder);
    following_ = false;
    filterSuppressed_ = false;
    moveToRequest(key);
}

void TEvidente::CereriGridDblClick() {
    // A double click reaches the grid even when the button is disabled, so its state is checked
    // here. A terminated request can't be opened for editing this way either.
    if (EditCerereB->isEnabled()) EditCerereBClick();
}

void TEvidente::BenefGridDblClick() {
    if (EditBenefB->isEnabled()) EditBenefBClick();
}

// Jumps to the request of a child found in the search dialog; zero or a negative result means
// there is nothing to go to. The search terms are dropped first, because the request could be
// hidden by them and the first row would be selected instead.
void TEvidente::CopilFindBClick() {
    const qint64 request = dialogs_.childSearch.RunSearch();
    if (request <= 0) return;
    filterSuppressed_ = true;
    filtered_->setTerms(QString(), 0);
    NumeS->clear();
    NrC->setText("0");
    filterSuppressed_ = false;
    moveToRequest(request);
}

// ---- Requests ----

void TEvidente::AddCerereBClick() {
    TAddCerereF& dialog = dialogs_.request;
    // The dialog object is shared between adding and editing, so it is emptied first; otherwise
    // the fields of the previous request would still be in it.
    dialog.ClearFields();
    if (!dialog.RunDialog(TAddCerereF::kNewRequest)) return;
    const RequestFields fields = dialog.fields();
    // The new key replaces the remembered one within the write, so RestoreLists lands on the new
    // request. The voucher value is rounded to a whole number, halves away from zero: 50.5 becomes
    // 51 and 50.4 becomes 50.
    const bool written = runOperation(
        Requests, [&] { rememberedRequest_ = AddRequest(scope(), fields, std::llround(session_.authority().voucherValue)); });
    if (!written) return;
    // Comes after the lists are restored, since a new selected request is what enables AddBenefB,
    // the button the hint points at.
    ShowIndication("Trebuie sa introduceti " + QString::number(fields.declaredChildren) + " beneficiari!", AddBenefB);
}

void TEvidente::EditCerereBClick() {
    const qint64 key = selectedRequest();
    if (key == -1) return;
    // The fields are read from the table again instead of from the grid's row, so the dialog
    // starts from what is stored now. If the request is gone, the method ends without a message.
    const auto stored = ReadRequestFields(*session_.db, key);
    if (!stored) return;
    TAddCerereF& dialog = dialogs_.request;
    dialog.ClearFields();
    dialog.FillRequestDialog(*stored, true);
    if (!dialog.RunDialog(key)) return;
    const bool written =
        runOperation(Requests, [&] { EditRequest(scope(), key, dialog.fields(), std::llround(session_.authority().voucherValue)); });
    if (!written) return;

    // The printed form may hold the user's own edits and would no longer match the changed
    // request. A Yes keeps it; another answer removes the file. No question is asked when no form
    // exists.
    const QString form = RequestFormPath(session_.settings->dataFolder(), key);
    if (QFile::exists(form) &&
        erori_.Mesaj("Modificare Cerere",
                              "\rDoriti sa pastrati modificarile facute in Formularul de listare a cererii?",
                              MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        QFile::remove(form);
}

void TEvidente::DelCerereBClick() {
    const qint64 key = selectedRequest();
    if (key == -1) return;
    if (erori_.Mesaj("Stergere Cerere", "Doriti sa stergeti cererea selectata?", MessageKind::Warning,
                              MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    // Rows in the other lists may go with the request, so all four are read again. The old key is
    // no longer found afterwards, and the selection goes to the first shown request.
    runOperation(AllLists, [&] { DeleteRequest(scope(), key); });
}

// ---- Children ----

std::optional<DecisionData> TEvidente::askModificationDecision() {
    if (!dialogs_.decisionData.RunDialog("Dispozitie de modificare numar membri", true)) return std::nullopt;
    return dialogs_.decisionData.data();
}

void TEvidente::AddBenefBClick() {
    const qint64 request = selectedRequest();
    if (request == -1) return;
    const bool withDecision = requestHasDecision();
    const int children = children_->rowCount();
    // Applies before the first decision, while the request's own number of beneficiaries is the
    // measure. With NRBENEF 2 and two children listed the question appears; with one child it
    // doesn't. The user may still go on.
    if (!withDecision && children >= requestValue("NRBENEF").toLongLong() &&
        erori_.Mesaj("Adaugare Beneficiar",
                              "\rAveti deja " + QString::number(children) +
                                  " beneficiari intodusi, asa cum este in Cerere!\rDoriti neaparat sa mai "
                                  "introduceti unul?",
                              MessageKind::Warning, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    std::optional<DecisionData> modification;
    // Assigns and tests in one step: cancelling the decision ends the whole action. It is asked
    // before the child's data, and both are handed to a single AddChild call, so cancelling either
    // dialog writes nothing.
    if (withDecision && !(modification = askModificationDecision())) return;

    TAddBenefF& dialog = dialogs_.child;
    dialog.ClearFields();
    dialog.setRequest(requestText(), applicantText());
    // Takes the cleared fields, changes just the surname to the applicant's and puts them back, so
    // the other defaults of the dialog are kept. The user can overwrite the suggestion.
    ChildFields prefilled = dialog.fields();
    prefilled.surname = requestValue("NUMES").toString();
    dialog.setFields(prefilled);
    if (!dialog.RunDialog(session_.schoolYear, TAddBenefF::kNewChild, true)) return;

    const bool written = runOperation(Requests | Children | Decisions, [&] {
        const AddedChild added = AddChild(scope(), request, dialog.fields(), modification);
        // Both keys replace the remembered ones, so the new child and the new decision are
        // selected afterwards. ListDispB, which the hint points to later, then acts on that
        // decision.
        rememberedChild_ = added.childId;
        rememberedDecision_ = added.decisionId;
    });
    if (!written) return;
    if (modification) {
        erori_.Mesaj("Adaugare Beneficiar",
                              "\rBeneficiarul a fost adaugat cu succes!\rListati Dispozitia de "
                              "modificare!",
                              MessageKind::Information, MessageButton::OK);
        ShowIndication(kListeazaDispozitia, ListDispB);
    } else {
        erori_.Mesaj("Adaugare Beneficiar", "\rBeneficiarul a fost adaugat cu succes!",
                              MessageKind::Information, MessageButton::OK);
    }
}

void TEvidente::EditBenefBClick() {
    const qint64 child = selectedChild();
    if (child == -1) return;
    const auto stored = ReadChildFields(*session_.db, child);
    if (!stored) return;
    TAddBenefF& dialog = dialogs_.child;
    dialog.ClearFields();
    dialog.setRequest(requestText(), applicantText());
    dialog.setFields(*stored);
    if (!dialog.RunDialog(session_.schoolYear, child, false)) return;
    // Just the children are read again, as editing a child issues no decision here, unlike adding
    // or removing one.
    runOperation(Children, [&] { EditChild(scope(), child, dialog.fields()); });
}

// Removes the selected child in one of two ways: through a modification decision if the request
// already has a decision, or directly after a plain confirmation. In the second case the last
// child may go too.
void TEvidente::DelbenefBClick() {
    const qint64 child = selectedChild();
    if (child == -1) return;
    std::optional<DecisionData> modification;
    if (requestHasDecision()) {
        // A request with a decision must keep at least one child: with two listed one may go, with
        // one the user is told to issue a termination decision instead. This is checked before any
        // question is asked.
        if (children_->rowCount() <= 1) {
            erori_.Mesaj("Stergere Beneficiar",
                                  "\rNu puteti lasa cererea fara beneficiari!\rDati-i Dispozitie de incetare!",
                                  MessageKind::Error, MessageButton::OK);
            return;
        }
        if (erori_.Mesaj(
                "Stergere Beneficiar", "\rDoriti sa stergeti Beneficiarul selectat printr-o Dispozitie de modificare?",
                MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
            return;
        if (!(modification = askModificationDecision())) return;
    } else if (erori_.Mesaj("Stergere Beneficiar", "Doriti sa stergeti Beneficiarul selectat?",
                                     MessageKind::Warning,
                                     MessageButton::Da | MessageButton::Nu) != MessageResult::Yes) {
        return;
    }
    // The decision key returned by RemoveChild becomes the remembered one, so the modification
    // decision is selected for printing. If the key isn't in the list, the last decision is
    // selected.
    const bool written = runOperation(Requests | Children | Decisions,
                                      [&] { rememberedDecision_ = RemoveChild(scope(), child, modification); });
    if (!written) return;
    if (modification) {
        erori_.Mesaj("Stergere Beneficiar", "\rBeneficiarul a fost sters!\rListati Dispozitia de modificare!",
                              MessageKind::Information, MessageButton::OK);
        ShowIndication(kListeazaDispozitia, ListDispB);
    } else {
        erori_.Mesaj("Stergere Beneficiar", "\rBeneficiarul a fost sters!", MessageKind::Information,
                              MessageButton::OK);
    }
}

// ---- Attendance ----

void TEvidente::AddAbsBClick() {
    const qint64 child = selectedChild();
    if (child == -1) return;
    TAddAbsenteF& dialog = dialogs_.attendance;
    // The dialog is told which child it is about before it opens. The month and figures are read
    // from it later, inside the write, so it must not be cleared in between.
    dialog.setChild(childValue("NUMEB").toString() + " " + childValue("PRENUMEB").toString(),
                    childValue("GRADINITA").toString());
    if (!dialog.RunDialog(child, TAddAbsenteF::kNewRecord)) return;
    // Requests and children are read again along with attendance, so that their status and payment
    // columns show what the tables hold after the write.
    runOperation(Requests | Children | Attendance,
                 [&] { rememberedAttendance_ = AddAttendance(scope(), child, dialog.month(), dialog.figures()); });
}

void TEvidente::DelAbsBClick() {
    const qint64 record = selectedAttendance();
    if (record == -1) return;
    // Records can be taken back from the end alone: with five months listed, just row 4 passes.
    // This relies on the list being sorted by IDABS.
    if (AbsGrid->currentIndex().row() != attendance_->rowCount() - 1) {
        erori_.Mesaj("Stergere Prezenta", "\rNu puteti sterge decat ultima inregistrare!", MessageKind::Error,
                              MessageButton::OK);
        return;
    }
    if (erori_.Mesaj("Stergere Prezenta",
                              "\rDoriti sa stergeti Prezenta din luna " + attendanceValue("LUNAABS").toString() + "?",
                              MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    runOperation(Requests | Children | Attendance, [&] { RemoveLastAttendance(scope(), record); });
}

// ---- Decisions ----

void TEvidente::AddDispBClick() {
    const qint64 request = selectedRequest();
    if (request == -1) return;
    TAddDispF& dialog = dialogs_.individualDecision;
    dialog.setRequest(requestText(), applicantText());
    // The dialog is told whether the request is now suspended. The handler reads this from the
    // status shown, which is current because each operation reloads the changed lists.
    if (!dialog.RunDialog(requestValue("STATUT").toString() == RequestStatus::Suspendare)) return;
    const IndividualDecision decision = dialog.decision();
    // Can be checked only now, when the date has been entered. A decision older than the last one
    // would break the order in time, so the action ends here with nothing written.
    if (IsBeforeLastDecision(*session_.db, request, decision.data.date)) {
        erori_.Mesaj("Adaugare Dispozitie", "\rNu puteti da o Dispozitie mai veche decat ultima!",
                              MessageKind::Error, MessageButton::OK);
        return;
    }
    runOperation(Requests | Children | Decisions,
                 [&] { rememberedDecision_ = AddIndividualDecision(scope(), request, decision); });
}

void TEvidente::EditDispBClick() {
    const qint64 decision = selectedDecision();
    if (decision == -1) return;
    TDispModF& dialog = dialogs_.decisionData;
    dialog.setDecision({decisionValue("NRD").toLongLong(), decisionValue("DATAD").toDate(),
                        decisionValue("STARTDATA").toDate(), decisionValue("REFERAT").toString()});
    if (!dialog.RunDialog("Modificare Dispozitie", false)) return;
    // selectedRequest() is called within the write, after parking, and still gives the right key
    // because the grids are not reloaded until the write is over.
    runOperation(Decisions, [&] { EditDecision(scope(), decision, selectedRequest(), dialog.data()); });
}

// Goes to a child under another request by lending the remembered child key to the refresh:
// moveToRequest runs AxAfterOpen, which looks it up. The key is cleared at once, so the next
// change of request starts at the first child again.
void TEvidente::selectRequestAndChild(qint64 requestId, qint64 childId) {
    rememberedChild_ = childId;
    moveToRequest(requestId);
    rememberedChild_ = -1;
}

// Adds one decision to many requests at once: an establishment for those without a decision, or a
// monthly grant for those in payment. After the dialog come the checks, the list of covered
// requests, a confirmation with their number and the write.
void TEvidente::AddDispCBClick() {
    storage::Database& db = *session_.db;
    const int year = session_.schoolYear;
    // The button is disabled during the count, so it can't be pressed a second time before the
    // dialog opens.
    AddDispCB->setEnabled(false);
    const int withoutDecision = CountRequestsWithoutDecision(db, year);
    AddDispCB->setEnabled(true);

    TAddDispUF& dialog = dialogs_.commonDecision;
    if (!dialog.RunDialog(withoutDecision > 0)) return;
    // The report's number and date are stored as soon as the dialog is accepted, ahead of the
    // checks, so they stay stored even if the decision itself is then refused or declined.
    SaveReportNumbering(*session_.settings, db, dialog.reportNumber(), dialog.reportDate());
    const DecisionData data = dialog.data();
    const bool establishment = dialog.establishment();
    const QString title = establishment ? "Adaugare Dispozitie de Stabilire" : "Adaugare Dispozitie de Acordare";

    std::vector<qint64> covered;
    if (establishment) {
        // One incomplete request stops the establishment for the whole year. The window moves to
        // that request before the message appears, so the user sees which one needs completing.
        if (const auto incomplete = FindIncompleteRequest(db, year)) {
            moveToRequest(incomplete->requestId);
            erori_.Mesaj("Verificare cereri Fara Dispozitie",
                                  "\rProblema la Cererea nr." + QString::number(incomplete->number) + " - " +
                                      incomplete->applicant + ":\r" + incomplete->reason(),
                                  MessageKind::Error, MessageButton::OK);
            return;
        }
        covered = RequestsWithoutDecision(db, year);
        if (covered.empty()) {
            erori_.Mesaj(title, "\rNu exista nicio cerere fara Dispozitie de stabilire!", MessageKind::Error,
                                  MessageButton::OK);
            return;
        }
    } else {
        // Before a grant, each suspended child needs attendance for the month that paidMonthKey
        // derives from the decision's start date. The first one without it is selected, request
        // and child, and the grant is stopped.
        if (const auto missing = FindSuspendedChildWithoutAttendance(db, year, paidMonthKey(data.startDate))) {
            selectRequestAndChild(missing->requestId, missing->childId);
            erori_.Mesaj(title,
                                  "La cererea nr." + QString::number(missing->requestNumber) + " - titular " +
                                      missing->applicant + "\rbeneficiar " + missing->child +
                                      " - SUSPENDAT,\rNU ati trecut prezenta in aceasta luna!",
                                  MessageKind::Error, MessageButton::OK);
            return;
        }
        covered = RequestsInPayment(db, year);
        if (covered.empty()) {
            erori_.Mesaj(title, "\rNu exista nicio cerere in plata!", MessageKind::Error, MessageButton::OK);
            return;
        }
    }
    const QString count = QString::number(covered.size());
    if (erori_.Mesaj(title,
                              "\rDoriti sa adaugati Dispozitia de " +
                                  QString(establishment ? "stabilire" : "Acordare") + " la " + count + " cereri?",
                              MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    // An establishment changes the status of requests and children, so all lists are read again;
    // for a monthly grant the decisions are enough. The count in the messages comes from the
    // covered list gathered before the confirmation.
    const bool written = runOperation(establishment ? AllLists : Decisions, [&] {
        rememberedDecision_ = establishment ? AddEstablishment(scope(), covered, data, &progress_)
                                            : AddMonthlyGrant(scope(), covered, data, &progress_);
    });
    if (!written) return;
    erori_.Mesaj(title, "\rDispozitia a fost adaugata la " + count + " cereri.", MessageKind::Information,
                          MessageButton::OK);
}

void TEvidente::DelDispBClick() {
    const qint64 request = selectedRequest();
    const qint64 decision = selectedDecision();
    if (decision == -1) return;
    storage::Database& db = *session_.db;
    const QString kind = decisionValue("TIPD").toString();
    // Decisions are taken back from the latest one. The test asks the tables instead of comparing
    // rows, and comes before the questions so the user doesn't confirm something that is then
    // refused.
    if (!IsLastDecisionOfRequest(db, request, decision)) {
        erori_.Mesaj("Stergere Dispozitie", "\rNu puteti sterge decat ultima Dispozitie!", MessageKind::Error,
                              MessageButton::OK);
        return;
    }
    if (erori_.Mesaj("Stergere Dispozitie", "\rDoriti sa stergeti Dispozitia de " + kind + " selectata?",
                              MessageKind::Warning, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    // Deleting an establishment takes the attendance of the requests with it, so a second,
    // separate confirmation is needed after the general one.
    if (kind == DecisionKind::Stabilire &&
        erori_.Mesaj("Stergere Dispozitie de Stabilire",
                              "\rOdata cu Dispozitia de stabilire, se va sterge si Prezenta la cererile "
                              "respective!\rContinuati?",
                              MessageKind::Warning, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    if (kind == DecisionKind::Stabilire || kind == DecisionKind::Acordare) {
        // A common decision stands at many requests, so being the last at the selected one is not
        // enough: a later decision at another request also blocks the deletion.
        if (const auto later = FindLaterDecisionInSchoolYear(db, session_.schoolYear, decision)) {
            erori_.Mesaj("Stergere Dispozitie Comuna",
                                  "La cererea nr." + QString::number(later->requestNumber) + " - " + later->surname +
                                      " " + later->firstName + " mai exista o dispozitie data ulterior!",
                                  MessageKind::Error, MessageButton::OK);
            // The result names the request by its number, while moveToRequest needs the key. The
            // search runs over requests_, not the filtered rows, and the number is enough because
            // the list holds a single school year.
            for (int row = 0; row < requests_->rowCount(); ++row)
                if (requests_->value(row, "NRC").toLongLong() == later->requestNumber) {
                    moveToRequest(requests_->keyAt(row));
                    break;
                }
            return;
        }
    }
    runOperation(AllLists, [&] { DeleteDecision(scope(), request, decision, &progress_); });
}

// ---- Documents ----

void TEvidente::showDocument(const std::function<QString()>& make) {
    QString document;
    if (!runShowingErrors(erori_, [&] { document = make(); })) return;
    if (!document.isEmpty() && QFileInfo(document).isFile()) platform::openDocument(document);
}

void TEvidente::ListDispBClick() {
    const qint64 decision = selectedDecision();
    if (decision == -1) return;
    const QString kind = decisionValue("TIPD").toString();
    bool recovers = false;
    // Asked just for a termination, as its document differs when vouchers are recovered; for the
    // other kinds the answer stays false.
    if (kind == DecisionKind::Incetare)
        recovers = erori_.Mesaj("Dispozitie incetare", "\r Dispozitia de incetare este cu Recuperarea tichetelor?",
                                MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) == MessageResult::Yes;
    const qint64 request = selectedRequest();
    // Common decisions are printed as a list over their requests, which is produced elsewhere, so
    // the path with the template and showDocument is left out for them.
    if (isCommonDecision(kind)) {
        reports::MakeCommonDecisionList(session_, decision, request, &progress_);
        return;
    }
    showDocument([&] {
        const std::optional<DocumentSource> source = individualDecisionDocument(session_, decision, request, recovers);
        if (!source) return QString();
        return fillNumberedDocument(source->templatePath, QDir(documentFolder(session_.state)).filePath("DIndiv"),
                                    source->placeholders);
    });
}

void TEvidente::ListRefBClick() {
    const qint64 decision = selectedDecision();
    if (decision == -1) return;
    const qint64 request = selectedRequest();
    showDocument([&] {
        const std::optional<DocumentSource> source = reportDocument(session_, decision, request);
        // The empty path tells showDocument that there is no report for this decision, and it then
        // ends without opening anything.
        if (!source) return QString();
        return fillNumberedDocument(source->templatePath, QDir(documentFolder(session_.state)).filePath("Referat"),
                                    source->placeholders);
    });
}

void TEvidente::PrintCerereBClick() {
    const qint64 request = selectedRequest();
    if (request == -1) return;
    showDocument([&] {
        TRTFReplace filler;
        // The request's key goes into the path, so each request has one form of its own, unlike
        // decisions and reports, which go through fillNumberedDocument.
        filler.RTFDest = RequestFormPath(session_.state.dataFolder, request);
        // Made once: the user's edits to the form survive until the request changes.
        if (QFile::exists(filler.RTFDest)) return filler.RTFDest;
        const DocumentSource source = requestFormDocument(session_, request);
        fillDocument(filler, source.templatePath, source.placeholders);
        return filler.RTFDest;
    });
}

void TEvidente::ExpCereriBClick() {
    // Both models are passed, because the shown rows and their order belong to filtered_ while the
    // values belong to requests_.
    reports::ExportGrid(session_, reports::kRequestExportResource, shownRows(*filtered_, *requests_));
}

}  // namespace zarnic
