/*
 * Runs a modal search over the children of the selected school year's requests and hands back the
 * key of the request behind the chosen child. RunSearch reads the whole list with one statement;
 * after that, typing in the four name fields and clicking column titles only filter and reorder
 * the rows in memory through ChildFilter, which sits between the list and the grid. Every such
 * change notes the selected child first and moves back to it afterwards. Choosing by button,
 * double click or Enter in the grid stores the request key in result_ before the dialog closes, so
 * it outlives the clearing of the list.
 */
#include "TFindCopilF.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"
#include "core/reports/SpreadsheetReports.h"
#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/DialogParts.h"
#include "ui/controls/RecordListModel.h"
#include "ui/controls/RecordsStyle.h"
#include "ui/controls/ShownRows.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

// An entry's position here is its column number: the header click passes that number to the sort,
// and statusColumn derives its own from it. StatutS is not among the fields read; combinedStatus
// computes it for each row.
const std::vector<ListColumn> kColumns = {
    {"NUMEB", "Numele", "Beneficar"},   {"PRENUMEB", "Prenumele", "Beneficar"},
    {"CNPB", "C.N.P.", "Beneficar"},    {"StatutS", "Stare ajutor", "Beneficar"},
    {"NUMES", "Numele", "Solicitant"},  {"PRENUMES", "Prenumele", "Solicitant"},
    {"NRC", "Numar", "Cerere"},         {"DATAC", "Data", "Cerere"},
    {"GRADINITA", "Gradinita"},
};

// The fields read for each child, its key first, in the order of kChildrenOfYear.
const std::vector<const char*> kReadFields = {"IDBENEF", "IDCERERE", "STATUTB", "STATUT",   "NUMEB", "PRENUMEB",
                                              "CNPB",    "NUMES",    "PRENUMES", "NRC",     "DATAC", "GRADINITA"};

// Each child of the year's requests, one statement for the whole list.
const char kChildrenOfYear[] =
    "SELECT A.IDBENEF, A.IDCERERE, A.STATUTB, B.STATUT, A.NUMEB, A.PRENUMEB, A.CNPB, B.NUMES, B.PRENUMES, B.NRC, "
    "B.DATAC, A.GRADINITA "
    "FROM Benef A JOIN Cereri B ON B.IDCERERE = A.IDCERERE "
    "WHERE B.ANSCOLAR = ? ORDER BY A.NUMEB COLLATE RO, A.PRENUMEB COLLATE RO";

// StatutS: the child's combined status.
std::vector<QVariant> combinedStatus(const RecordListModel& list, const std::vector<QVariant>& row) {
    // Gives one value, for the single computed field named when the list is built. The positions
    // are looked up by name, so the order of kReadFields may change together with the SELECT
    // without touching this.
    return {combinedStatusText(row.at(list.fieldIndex("STATUTB")).toString(),
                               row.at(list.fieldIndex("STATUT")).toString())};
}

}  // namespace

// ---- the search filter and the order chosen by a title click ----

class TFindCopilF::ChildFilter : public RecordSortModel {
public:
    explicit ChildFilter(QObject* parent) : RecordSortModel(parent) {}

    // Each non-blank text keeps the rows whose field begins with it, the text compared as the
    // tables store it.
    void setTerms(const QString& applicantSurname, const QString& applicantFirstName, const QString& childSurname,
                  const QString& childFirstName) {
        // The order must match the field names in filterAcceptsRow, since term i is compared with
        // field i.
        terms_ = {StoredText(applicantSurname), StoredText(applicantFirstName), StoredText(childSurname),
                  StoredText(childFirstName)};
        // Makes the proxy test every row again; without it the grid would keep showing the rows of
        // the previous terms.
        invalidateFilter();
    }

    // Takes a row as the grid shows it, after filtering and sorting, and maps it to the row of the
    // list. The overrides below receive rows of the list itself and so read list() directly.
    QVariant value(int row, const char* field) const { return list()->value(mapToSource(index(row, 0)).row(), field); }

protected:
    // All the non-blank terms must match. With "POP" as the applicant's surname and the rest
    // blank, POPESCU stays and IONESCU goes. Trimming serves only the blank test; the prefix
    // compared is the term untrimmed.
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        static const char* const fields[] = {"NUMES", "PRENUMES", "NUMEB", "PRENUMEB"};
        for (std::size_t i = 0; i < terms_.size(); ++i)
            if (!terms_[i].trimmed().isEmpty() && !list()->value(sourceRow, fields[i]).toString().startsWith(terms_[i]))
                return false;
        return true;
    }

    // The aid state is ordered by the request's status, then the child's own; every other column
    // by its value. Rows with equal keys keep the names' order the list was read in, so a sort
    // gives the same rows in the same order whatever order the list had before.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        // The row number as the last part of the key settles ties. A row with STATUT "A", STATUTB
        // "Z" comes before one with "B", "A", because STATUTB counts only when STATUT is equal;
        // two "A", "Z" rows at 5 and 7 stay in that order.
        if (left.column() == statusColumn()) {
            const auto key = [this](int row) {
                return std::make_tuple(list()->value(row, "STATUT").toString(),
                                       list()->value(row, "STATUTB").toString(), row);
            };
            return key(left.row()) < key(right.row());
        }
        // Asking the base comparison both ways tells a real difference from a tie; only when
        // neither side is less does the row number decide.
        if (RecordSortModel::lessThan(left, right)) return true;
        if (RecordSortModel::lessThan(right, left)) return false;
        return left.row() < right.row();
    }

private:
    // The cast is unchecked, so the source model must be a RecordListModel, as the dialog's
    // constructor sets it.
    const RecordListModel* list() const { return static_cast<const RecordListModel*>(sourceModel()); }
    // Found once and kept; with the present columns it is 3. Comparing by field name lets the
    // column move within kColumns without a change here.
    static int statusColumn() {
        static const int column = static_cast<int>(
            std::find_if(kColumns.begin(), kColumns.end(),
                         [](const ListColumn& c) { return qstrcmp(c.field, "StatutS") == 0; }) -
            kColumns.begin());
        return column;
    }

    std::array<QString, 4> terms_;
};

// ---- TFindCopilF ----

TFindCopilF::TFindCopilF(Session& session, TErori& erori, QWidget* parent)
    : QDialog(parent), session_(session), erori_(erori) {
    setObjectName("TFindCopilF");
    setWindowTitle("Cautare Beneficiar");
    children_ = new RecordListModel(kColumns, kReadFields, nullptr, {"StatutS"}, combinedStatus, this);
    filtered_ = new ChildFilter(this);
    // The source has to be set before the layout is built, because the grid made there shows this
    // proxy and its selection model is connected at once.
    filtered_->setSourceModel(children_);
    buildLayout();
    resize(980, 600);
}

QLineEdit* TFindCopilF::makeSearchField(const char* name) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    field->setMaxLength(32);
    field->setValidator(new CapitalsValidator(field));
    // textChanged also fires when the program changes the text, so the clearing in RunSearch
    // resets the filter terms too. Connected last, when the field is set up.
    connectHandler(field, &QLineEdit::textChanged, this, &TFindCopilF::Filtreaza);
    return field;
}

// Fills two grid columns and three rows: the title across both, then a label and field for each
// name. Only the field column stretches. The pairs start at columns 0 and 3, leaving 2 and 5 as
// gaps and 6 for the buttons.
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

    BenefGrid = makeRecordsGrid("BenefGrid", filtered_, this);
    BenefGrid->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter see Enter before the grid handles the key itself.
    BenefGrid->installEventFilter(this);
    connectHandler(BenefGrid, &QAbstractItemView::doubleClicked, this, &TFindCopilF::BenefGridDblClick);
    connectHandler(BenefGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFindCopilF::BenefGridTitleClick);
    connectHandler(BenefGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFindCopilF::CxAfterOpen);

    NumeS = makeSearchField("NumeS");
    PrenumeS = makeSearchField("PrenumeS");
    NumeB = makeSearchField("NumeB");
    PrenumeB = makeSearchField("PrenumeB");

    MemoBut = new QPushButton("&L-am ales", this);
    MemoBut->setObjectName("MemoBut");
    connectHandler(MemoBut, &QPushButton::clicked, this, &TFindCopilF::MemoButClick);
    ExportB = new QPushButton("Exporta tabelul in Excel", this);
    ExportB->setObjectName("ExportB");
    connectHandler(ExportB, &QPushButton::clicked, this, &TFindCopilF::ExportBClick);
    for (QPushButton* button : {MemoBut, ExportB}) {
        // Enter in a search field must not choose a child: only the grid chooses with Enter, and
        // a button once it has the focus.
        button->setAutoDefault(false);
        button->setMinimumWidth(180);
    }
    // Pairs with the loop above: a button without autoDefault needs this to answer Enter when it
    // has the focus.
    pressOnEnter({MemoBut, ExportB});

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

// Returns the IDCERERE of the chosen child, or -1 when the dialog is closed without a choice. The
// list is read anew on each call.
qint64 TFindCopilF::RunSearch() {
    result_ = -1;
    NumeB->setFocus();
    for (QLineEdit* field : {NumeS, PrenumeS, NumeB, PrenumeB}) field->clear();  // and so no filter
    // Drops the title sort left from an earlier run, which the proxy would otherwise apply to the
    // new rows.
    filtered_->sort(-1);  // the order the list is read in
    children_->load(*session_.db, kChildrenOfYear, {whole(session_.schoolYear)});
    fitColumns(BenefGrid, *children_);
    // No child is remembered yet, so the key is not found and the first row becomes current.
    moveToChild(-1);
    exec();
    // Safe for the result, which was copied out of the row when the child was chosen.
    children_->clear();
    CxAfterOpen();
    return result_;
}

void TFindCopilF::Filtreaza() {
    // Read before the terms change, since filtering can remove the current row or move the
    // selection elsewhere.
    const qint64 child = selectedChild();
    filtered_->setTerms(NumeS->text(), PrenumeS->text(), NumeB->text(), PrenumeB->text());
    moveToChild(child);
}

void TFindCopilF::MemoButClick() {
    const QModelIndex current = BenefGrid->currentIndex();
    // The button is enabled by the number of rows, not by the selection, so a missing current row
    // is still possible here and leaves the dialog open.
    if (!current.isValid()) return;
    result_ = filtered_->value(current.row(), "IDCERERE").toLongLong();
    accept();
}

void TFindCopilF::ExportBClick() {
    reports::ExportGrid(session_, reports::kChildExportResource, shownRows(*filtered_, *children_));
}

void TFindCopilF::CxAfterOpen() { MemoBut->setEnabled(filtered_->rowCount() > 0); }

void TFindCopilF::BenefGridDblClick() {
    if (MemoBut->isEnabled()) MemoButClick();
}

// Returns true for Enter even when nothing can be chosen, so the key goes no further than the
// grid; other keys keep their usual effect.
bool TFindCopilF::BenefGridKeyDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    if (MemoBut->isEnabled()) MemoButClick();
    return true;
}

bool TFindCopilF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BenefGrid && event->type() == QEvent::KeyPress && BenefGridKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFindCopilF::BenefGridTitleClick(int column) {
    // With one row or none there is nothing to reorder, and the previous sort stays in force.
    if (filtered_->rowCount() <= 1) return;
    const qint64 child = selectedChild();
    // Always ascending: a second click on the same title does not reverse the order.
    filtered_->sort(column, Qt::AscendingOrder);
    moveToChild(child);
}

qint64 TFindCopilF::selectedChild() const {
    const QModelIndex current = BenefGrid->currentIndex();
    return current.isValid() ? filtered_->value(current.row(), "IDBENEF").toLongLong() : -1;
}

// Selects the row of the given child, or the first row when the child is not shown. If child 12
// was current and a new term hides it, row 0 is taken; with no rows the current index is cleared.
void TFindCopilF::moveToChild(qint64 childId) {
    int row = 0;
    for (int r = 0; r < filtered_->rowCount(); ++r)
        if (filtered_->value(r, "IDBENEF").toLongLong() == childId) {
            row = r;
            break;
        }
    if (filtered_->rowCount() > 0)
        BenefGrid->setCurrentIndex(filtered_->index(row, 0));
    else
        BenefGrid->setCurrentIndex({});
    // Called directly because setting an index that is already current emits no signal, while the
    // row count may have changed.
    CxAfterOpen();
}

}  // namespace zarnic
