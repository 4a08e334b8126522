/*
 * Lets the user pick a child from the selected school year and returns the request that child
 * belongs to. RunSearch reads every row into ChildList once and then blocks while the dialog is
 * open. ChildFilter sits between that list and the grid and does all narrowing and ordering in
 * memory, so a grid row must be looked up through ChildFilter::child, never directly in ChildList.
 * Typing and title clicks both change row positions, so their handlers note the current child's
 * key first and move back to it afterwards.
 */
#include "TFindCopilF.h"

#include <array>
#include <tuple>
#include <vector>

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "records/BandedHeader.h"
#include "records/CapitalsValidator.h"
#include "records/DomainRules.h"
#include "records/RecordsStyle.h"
#include "records/RowValues.h"

namespace zarnic {

namespace {

// One child of the school year with its request and applicant, as the list shows it.
struct FoundChild {
    qint64 requestId = -1;       // IDCERERE
    qint64 childId = -1;         // IDBENEF
    QString childStatus;         // STATUTB
    QString childSurname;        // NUMEB
    QString childFirstName;      // PRENUMEB
    QString childCnp;            // CNPB
    QString kindergarten;        // GRADINITA
    QString requestStatus;       // STATUT
    qint64 requestNumber = 0;    // NRC
    QDate requestDate;           // DATAC
    QString applicantSurname;    // NUMES
    QString applicantFirstName;  // PRENUMES
    // Derived from the two statuses during load. It is only displayed: ordering by this column
    // uses the statuses themselves.
    QString combinedStatus;      // StatutS
};

// The grid's columns in order.
namespace Col {
// These values index kColumnTitles and select the case in valueOf, so a new column needs an entry
// in each. Count must stay last, because it gives the number of columns.
enum : int { NumeB, PrenumeB, CnpB, StatutS, NumeS, PrenumeS, Nrc, DataC, Gradinita, Count };
}  // namespace Col

struct ColumnTitle {
    const char* title;
    const char* band;  // empty: none
};

// Looked up by Col value, so the entries must stand in the enum's order.
const std::array<ColumnTitle, Col::Count> kColumnTitles = {{
    {"Numele", "Beneficar"},
    {"Prenumele", "Beneficar"},
    {"C.N.P.", "Beneficar"},
    {"Stare ajutor", "Beneficar"},
    {"Numele", "Solicitant"},
    {"Prenumele", "Solicitant"},
    {"Numar", "Cerere"},
    {"Data", "Cerere"},
    {"Gradinita", ""},
}};

// Each child of the year's requests, one statement for the whole list.
const char kChildrenOfYear[] =
    "SELECT A.IDCERERE, A.IDBENEF, A.STATUTB, A.NUMEB, A.PRENUMEB, A.CNPB, A.GRADINITA, "
    "B.STATUT, B.NRC, B.DATAC, B.NUMES, B.PRENUMES "
    "FROM Benef A JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
    "WHERE B.ANSCOLAR = ? ORDER BY A.NUMEB, A.PRENUMEB";

// The raw value of a cell (text, number or date), as sorting compares it.
constexpr int kValueRole = Qt::UserRole;

// The type returned decides how a column sorts. The request number stays numeric, so 9 comes
// before 10, whereas as text "10" would come first. An invalid date becomes an empty variant and
// shows as a blank cell.
QVariant valueOf(const FoundChild& child, int column) {
    switch (column) {
    case Col::NumeB: return child.childSurname;
    case Col::PrenumeB: return child.childFirstName;
    case Col::CnpB: return child.childCnp;
    case Col::StatutS: return child.combinedStatus;
    case Col::NumeS: return child.applicantSurname;
    case Col::PrenumeS: return child.applicantFirstName;
    case Col::Nrc: return QVariant::fromValue<qlonglong>(child.requestNumber);
    case Col::DataC: return child.requestDate.isValid() ? QVariant(child.requestDate) : QVariant();
    case Col::Gradinita: return child.kindergarten;
    default: return {};
    }
}

}  // namespace

// ---- the list of children, read once per search ----

class TFindCopilF::ChildList : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces all rows inside one model reset, so the filter and the grid rebuild once instead of
    // reacting to each row. A reset also drops the grid's current row, so the caller has to select
    // one again.
    void load(storage::Database& db, int schoolYear) {
        beginResetModel();
        rows_.clear();
        db.forEachRow(kChildrenOfYear, {whole(schoolYear)}, [](const std::vector<std::string>&) {},
                      [this](const std::vector<storage::Value>& r) {
                          FoundChild child;
                          // Positions 0 to 11 follow the SELECT list of kChildrenOfYear. A column
                          // inserted in the middle of that list shifts every position after it.
                          child.requestId = integerOf(r.at(0));
                          child.childId = integerOf(r.at(1));
                          child.childStatus = textOf(r.at(2));
                          child.childSurname = textOf(r.at(3));
                          child.childFirstName = textOf(r.at(4));
                          child.childCnp = textOf(r.at(5));
                          child.kindergarten = textOf(r.at(6));
                          child.requestStatus = textOf(r.at(7));
                          child.requestNumber = integerOf(r.at(8));
                          child.requestDate = dateOf(r.at(9));
                          child.applicantSurname = textOf(r.at(10));
                          child.applicantFirstName = textOf(r.at(11));
                          // Must come after both statuses have been filled, from positions 2 and
                          // 7.
                          child.combinedStatus = combinedStatusText(child.childStatus, child.requestStatus);
                          rows_.push_back(std::move(child));
                      });
        endResetModel();
    }

    void clear() {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }

    // The row is a position in read order. The reference points into rows_ and is valid only until
    // the next load or clear.
    const FoundChild& child(int row) const { return rows_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A table has no child rows, so a valid parent, meaning a cell, has none beneath it.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Col::Count; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const QVariant value = valueOf(rows_.at(index.row()), index.column());
        switch (role) {
        case Qt::DisplayRole:
            // Only the displayed text is formatted: 5 March 2024 shows as "05.03.2024", while
            // kValueRole still hands out the date itself.
            return value.typeId() == QMetaType::QDate ? value.toDate().toString("dd.MM.yyyy") : value.toString();
        case kValueRole: return value;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (index.column() == Col::Nrc ? Qt::AlignRight : Qt::AlignLeft));
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The range check guards the array lookup. Other roles, and the vertical header, get the
        // base class's answer.
        if (orientation == Qt::Horizontal && section >= 0 && section < Col::Count) {
            if (role == Qt::DisplayRole) return QString(kColumnTitles[section].title);
            if (role == kBandRole) return QString(kColumnTitles[section].band);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<FoundChild> rows_;
};

// ---- the search filter and the order chosen by a title click ----

class TFindCopilF::ChildFilter : public QSortFilterProxyModel {
public:
    // Sorting has to use the raw values. By displayed text, "05.03.2024" would come before
    // "12.01.2023" although it is the later date.
    explicit ChildFilter(QObject* parent) : QSortFilterProxyModel(parent) { setSortRole(kValueRole); }

    // Each non-blank text keeps the rows whose field begins with it, exactly as typed.
    void setTerms(const QString& applicantSurname, const QString& applicantFirstName, const QString& childSurname,
                  const QString& childFirstName) {
        // The order here must match the fields array in filterAcceptsRow, because the two are
        // paired by position.
        terms_ = {applicantSurname, applicantFirstName, childSurname, childFirstName};
        invalidateFilter();
    }

    // Takes a row as the grid shows it and maps it to the list's row. With a filter on, grid row 0
    // may be list row 40. The row must exist: a failed mapping gives -1, which the list's bounds
    // check rejects with an exception.
    const FoundChild& child(int row) const { return list()->child(mapToSource(index(row, 0)).row()); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        const FoundChild& child = list()->child(sourceRow);
        const std::array<const QString*, 4> fields = {&child.applicantSurname, &child.applicantFirstName,
                                                      &child.childSurname, &child.childFirstName};
        // All given terms must match. With "POP" as applicant surname and "AN" as child first
        // name, POPESCU with ANA stays and POPESCU with IOANA goes. Trimming only decides whether
        // a term is blank; a trailing space still counts, so "ANA " keeps "ANA MARIA" but not
        // "ANA".
        for (std::size_t i = 0; i < terms_.size(); ++i)
            if (!terms_[i].trimmed().isEmpty() && !fields[i]->startsWith(terms_[i])) return false;
        return true;
    }

    // The aid state is ordered by the request's status, then the child's own; every other column
    // by its value. Rows with equal keys keep the names' order the list was read in, so a sort
    // gives the same rows in the same order whatever order the list had before.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        if (left.column() == Col::StatutS) {
            const FoundChild& a = list()->child(left.row());
            const FoundChild& b = list()->child(right.row());
            // The tuples hold references, some of them to temporaries, so they must be built and
            // compared within this one statement.
            return std::forward_as_tuple(a.requestStatus, a.childStatus, left.row()) <
                   std::forward_as_tuple(b.requestStatus, b.childStatus, right.row());
        }
        // Asking in both directions detects equal keys. If neither is less, the source row
        // decides: of two children on request 12, read as rows 4 and 9, row 4 comes first.
        if (QSortFilterProxyModel::lessThan(left, right)) return true;
        if (QSortFilterProxyModel::lessThan(right, left)) return false;
        return left.row() < right.row();
    }

private:
    // The unchecked cast holds only while the source model is a ChildList, the one set in the
    // TFindCopilF constructor.
    const ChildList* list() const { return static_cast<const ChildList*>(sourceModel()); }

    std::array<QString, 4> terms_;
};

// ---- TFindCopilF ----

TFindCopilF::TFindCopilF(ProgramContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("TFindCopilF");
    setWindowTitle("Cautare Beneficiar");
    children_ = new ChildList(this);
    filtered_ = new ChildFilter(this);
    // The models must be joined before buildLayout, which gives the filter to the grid and
    // connects to the selection model that results.
    filtered_->setSourceModel(children_);
    buildLayout();
    resize(980, 600);
}

QLineEdit* TFindCopilF::makeSearchField(const char* name) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setMaxLength(32);
    field->setValidator(new CapitalsValidator(field));
    // Fires on changes made by code as well as by typing. Filtreaza reads all four fields, so no
    // text may be set until every field has been created.
    connect(field, &QLineEdit::textChanged, this, &TFindCopilF::Filtreaza);
    return field;
}

// Fills two grid columns and rows 0 to 2: the title across both, then a label and field for each
// name. Starting at 0 and 3 leaves columns 2 and 5 as gaps and column 6 for the buttons.
void TFindCopilF::addSearchPair(QGridLayout* layout, int column, const QString& title, QLineEdit* surname,
                                QLineEdit* firstName) {
    layout->addWidget(panelTitle(title, this), 0, column, 1, 2);
    layout->addWidget(new QLabel("Nume", this), 1, column);
    layout->addWidget(surname, 1, column + 1);
    layout->addWidget(new QLabel("Prenume", this), 2, column);
    layout->addWidget(firstName, 2, column + 1);
    layout->setColumnStretch(column + 1, 1);
}

void TFindCopilF::buildLayout() {
    applyRecordsPalette(this);

    QLabel* title = panelTitle("Cautare copil - beneficiar", this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);

    BenefGrid = new QTableView(this);
    BenefGrid->setObjectName("BenefGrid");
    // Installed before the widths and the click connection below, since both belong to the header
    // object in place at that moment.
    BenefGrid->setHorizontalHeader(new BandedHeader(BenefGrid));
    BenefGrid->setModel(filtered_);
    BenefGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BenefGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BenefGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BenefGrid->setAlternatingRowColors(true);
    BenefGrid->verticalHeader()->setDefaultSectionSize(BenefGrid->fontMetrics().height() + 6);
    BenefGrid->verticalHeader()->hide();
    BenefGrid->horizontalHeader()->setSortIndicatorShown(false);
    BenefGrid->horizontalHeader()->setStretchLastSection(true);
    for (int column : {Col::NumeB, Col::PrenumeB, Col::NumeS, Col::PrenumeS}) BenefGrid->setColumnWidth(column, 115);
    // Measured as thirteen digits in the grid's own font plus a margin, so the column follows the
    // font size.
    BenefGrid->setColumnWidth(Col::CnpB, BenefGrid->fontMetrics().horizontalAdvance("0000000000000") + 16);
    BenefGrid->setColumnWidth(Col::StatutS, 85);
    BenefGrid->setColumnWidth(Col::Nrc, 55);
    BenefGrid->setColumnWidth(Col::DataC, 80);
    // Lets eventFilter see the grid's key presses before the grid handles them.
    BenefGrid->installEventFilter(this);
    connect(BenefGrid, &QAbstractItemView::doubleClicked, this, &TFindCopilF::BenefGridDblClick);
    connect(BenefGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFindCopilF::BenefGridTitleClick);
    // Setting a model gives the view a new selection model, so this connection has to follow
    // setModel.
    connect(BenefGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFindCopilF::CxAfterOpen);

    NumeS = makeSearchField("NumeS");
    PrenumeS = makeSearchField("PrenumeS");
    NumeB = makeSearchField("NumeB");
    PrenumeB = makeSearchField("PrenumeB");

    MemoBut = new QPushButton("&L-am ales", this);
    MemoBut->setObjectName("MemoBut");
    connect(MemoBut, &QPushButton::clicked, this, &TFindCopilF::MemoButClick);
    ExportB = new QPushButton("Exporta tabelul in Excel", this);
    ExportB->setObjectName("ExportB");
    // The export fills the spreadsheet model of the child list; the spreadsheet filler it needs
    // is not part of the program yet, so the button stays off until it is.
    ExportB->setEnabled(false);
    for (QPushButton* button : {MemoBut, ExportB}) {
        // Enter in a search field must not choose a child: only the grid chooses with Enter.
        button->setAutoDefault(false);
        button->setMinimumWidth(180);
    }

    // The applicant's names, then the child's, and the buttons level with the fields.
    auto* search = new QGridLayout;
    search->setHorizontalSpacing(8);
    addSearchPair(search, 0, "Solicitant", NumeS, PrenumeS);
    search->setColumnMinimumWidth(2, 16);
    addSearchPair(search, 3, "Beneficiar", NumeB, PrenumeB);
    search->setColumnMinimumWidth(5, 16);
    search->addWidget(MemoBut, 1, 6);
    search->addWidget(ExportB, 2, 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(title);
    layout->addWidget(BenefGrid, 1);
    layout->addLayout(search);

    setTabOrder(NumeS, PrenumeS);
    setTabOrder(PrenumeS, NumeB);
    setTabOrder(NumeB, PrenumeB);
    setTabOrder(PrenumeB, BenefGrid);
    setTabOrder(BenefGrid, MemoBut);
}

// Returns the chosen child's request key, or -1 when the dialog is closed without a choice. The
// dialog can be run again, so the result, search texts and sort order of the previous run are
// reset first. The context's database must be set before the call.
qint64 TFindCopilF::RunSearch() {
    result_ = -1;
    NumeB->setFocus();
    for (QLineEdit* field : {NumeS, PrenumeS, NumeB, PrenumeB}) field->clear();  // and so no filter
    filtered_->sort(-1);  // the order the list is read in
    children_->load(*context_.db, context_.schoolYear);
    // No child is sought, so the first row becomes current, or none if the list is empty.
    moveToChild(-1);
    exec();
    children_->clear();
    // With the rows gone, this turns the choose button off.
    CxAfterOpen();
    return result_;
}

void TFindCopilF::Filtreaza() {
    // Taken before the filter changes, because the current row may move or vanish. A child at row
    // 7 may end up at row 2; one that is filtered out gives way to the first row.
    const qint64 child = selectedChild();
    filtered_->setTerms(NumeS->text(), PrenumeS->text(), NumeB->text(), PrenumeB->text());
    moveToChild(child);
}

void TFindCopilF::MemoButClick() {
    const QModelIndex current = BenefGrid->currentIndex();
    if (!current.isValid()) return;
    // The result is the request, not the child, so two children on one request give the same
    // answer. It is stored before accept ends the exec call in RunSearch.
    result_ = filtered_->child(current.row()).requestId;
    accept();
}

void TFindCopilF::CxAfterOpen() { MemoBut->setEnabled(filtered_->rowCount() > 0); }

void TFindCopilF::BenefGridDblClick() {
    // The button's enabled state is the shared test for whether choosing is possible; the Enter
    // key uses it too.
    if (MemoBut->isEnabled()) MemoButClick();
}

bool TFindCopilF::BenefGridKeyDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    if (MemoBut->isEnabled()) MemoButClick();
    // Enter is consumed even when there is nothing to choose, so neither the grid nor the dialog
    // acts on it.
    return true;
}

bool TFindCopilF::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested before the cast, which is valid only for key events.
    if (watched == BenefGrid && event->type() == QEvent::KeyPress && BenefGridKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFindCopilF::BenefGridTitleClick(int column) {
    // With one row or none there is nothing to reorder, so the click is ignored and the earlier
    // sort column stays in force.
    if (filtered_->rowCount() <= 1) return;
    const qint64 child = selectedChild();
    // The order is ascending each time; a second click on the same title does not reverse it.
    filtered_->sort(column, Qt::AscendingOrder);
    moveToChild(child);
}

qint64 TFindCopilF::selectedChild() const {
    const QModelIndex current = BenefGrid->currentIndex();
    return current.isValid() ? filtered_->child(current.row()).childId : -1;
}

void TFindCopilF::moveToChild(qint64 childId) {
    // Row 0 is the fallback when no visible row has the key.
    int row = 0;
    for (int r = 0; r < filtered_->rowCount(); ++r)
        if (filtered_->child(r).childId == childId) {
            row = r;
            break;
        }
    if (filtered_->rowCount() > 0)
        BenefGrid->setCurrentIndex(filtered_->index(row, 0));
    else
        BenefGrid->setCurrentIndex({});
    // Called directly because the current row may not change, in which case the grid's signal
    // would not refresh the button.
    CxAfterOpen();
}

}  // namespace zarnic
