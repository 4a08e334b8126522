/*
 * Shows the requests of one school year in a table that can be searched, sorted and edited.
 * RequestListModel reads the rows, RequestFilterModel stands between it and the grid, and
 * BandedHeader paints the grouped titles; all three rely on the requestColumns() table. Adding,
 * modifying and deleting run ParkList, the database operation and RestoreList in that order, so
 * the list is read again and a row is chosen again. Grid rows and model rows differ once filtered
 * or sorted, so selections go through mapToSource and are remembered by request key.
 */
#include "TEvidente.h"

#include <cmath>

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "mainwindow/TForm4.h"
#include "records/CapitalsValidator.h"
#include "records/DomainRules.h"
#include "records/RequestOperations.h"
#include "records/TAddCerereF.h"
#include "records/TNumericF.h"
#include "startup/BalloonHint.h"
#include "startup/TErori.h"

namespace zarnic {

using storage::Value;

namespace {

// The order shown until a column title is clicked. Only one school year is loaded at a time, so in
// effect it is the order of NRC.
const char kDefaultOrder[] = "ORDER BY ANSCOLAR, NRC";
const QColor kWindowBackground(0x2b, 0x3a, 0x4a);
const QColor kTitleText(Qt::white);

// Searches by field name. An unknown name ends the program through qFatal, so callers use the
// result unchecked.
int columnOf(const char* field) {
    const auto& columns = requestColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns[i].field, field) == 0) return static_cast<int>(i);
    qFatal("no request column %s", field);
}

// Gives each value a type that sorts properly: the date text 2016-10-05 becomes a QDate, not a
// string. A kind other than the three handled here becomes an empty QVariant, which shows as an
// empty cell.
QVariant variantOf(const Value& value, bool isDate) {
    switch (value.kind) {
    case Value::Kind::Integer: return QVariant::fromValue<qlonglong>(value.integer);
    case Value::Kind::Real: return value.real;
    case Value::Kind::Text: {
        const QString text = QString::fromStdString(value.text);
        return isDate ? QVariant(QDate::fromString(text, Qt::ISODate)) : QVariant(text);
    }
    default: return {};
    }
}

// VENITM is tested before the general Double case because it takes two decimals even where the
// plain format might not. A date stored as 2016-10-05 shows as 05.10.2016.
QString displayed(const QVariant& value, const char* field) {
    if (!value.isValid()) return {};
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString("dd.MM.yyyy");
    if (qstrcmp(field, "VENITM") == 0) return formatTwoDecimals(baniFromLei(value.toDouble()));
    if (value.typeId() == QMetaType::Double) return formatPlainAmount(baniFromLei(value.toDouble()));
    return value.toString();
}

// These are the two types variantOf makes for numbers; a new numeric type there has to be added
// here, or its column would be aligned to the left.
bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

// A panel title in the window's style.
QLabel* panelTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

// A titled area whose content a later operation fills; until then it stays empty.
QWidget* reservedPanel(const QString& title, const char* name, QWidget* parent, QLabel** titleLabel = nullptr) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    QLabel* label = panelTitle(title, panel);
    layout->addWidget(label);
    auto* area = new QFrame(panel);
    area->setFrameShape(QFrame::StyledPanel);
    area->setFrameShadow(QFrame::Sunken);
    // Without a fill of its own the area would show the dark window; the Base role gives it the
    // background of input fields.
    area->setAutoFillBackground(true);
    area->setBackgroundRole(QPalette::Base);
    area->setMinimumHeight(80);
    layout->addWidget(area, 1);
    if (titleLabel) *titleLabel = label;
    return panel;
}

}  // namespace

// The order of the entries is the order of the SELECT list, of the model's columns and of the
// grid, so moving an entry moves all three. Neighbours with the same band text share one caption
// in BandedHeader, and an empty band gives the title the full height. The table is built on the
// first call and the reference stays valid afterwards.
const std::vector<RequestColumn>& requestColumns() {
    static const std::vector<RequestColumn> columns = {
        {"STATUT", "Stare", ""},
        {"DISPSUSP", "Fara disp", ""},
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
        {"BENEF", "Beneficiar de alt ajutor", ""},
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

// ---- RequestListModel ----

void RequestListModel::load(storage::Database& db, int schoolYear) {
    // IDCERERE goes ahead of the listed columns, so a row from the database has one value more
    // than requestColumns(). DATAC, for example, is value 4 of the row but column 3 of the model.
    std::string sql = "SELECT IDCERERE";
    for (const RequestColumn& column : requestColumns()) sql += std::string(", ") + column.field;
    sql += std::string(" FROM Cereri WHERE ANSCOLAR = ? ") + kDefaultOrder;
    const int dateColumn = columnOf("DATAC");

    // A reset makes the views drop their current row, which is why a row is chosen again after
    // loading.
    beginResetModel();
    keys_.clear();
    rows_.clear();
    db.forEachRow(sql, {Value::of(schoolYear)}, [](const std::vector<std::string>&) {},
                  [&](const std::vector<Value>& row) {
                      // The key may arrive as an integer or as a real; rounding turns the real
                      // into a whole number that can be compared.
                      keys_.push_back(row.at(0).kind == Value::Kind::Integer ? row.at(0).integer
                                                                             : std::llround(row.at(0).real));
                      std::vector<QVariant> values;
                      values.reserve(row.size() - 1);
                      // Starts at 1 to skip the key, so i - 1 is the column in the model.
                      for (std::size_t i = 1; i < row.size(); ++i)
                          values.push_back(variantOf(row[i], int(i) - 1 == dateColumn));
                      rows_.push_back(std::move(values));
                  });
    endResetModel();
}

void RequestListModel::clear() {
    beginResetModel();
    keys_.clear();
    rows_.clear();
    endResetModel();
}

// Gives -1 for a key that is not loaded, for example after its request was deleted.
int RequestListModel::rowOfKey(qint64 key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return static_cast<int>(i);
    return -1;
}

// The row is one of this model, not of the sorted and filtered grid, so callers map it first. An
// out-of-range row makes at() throw.
QVariant RequestListModel::value(int row, const char* field) const { return rows_.at(row).at(columnOf(field)); }

int RequestListModel::rowCount(const QModelIndex& parent) const {
    // In a table the cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RequestListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(requestColumns().size());
}

// The grid asks for DisplayRole and gets formatted text, while the filter model sorts by
// kValueRole and gets the typed value.
QVariant RequestListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const QVariant& value = rows_.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole: return displayed(value, requestColumns().at(index.column()).field);
    case kValueRole: return value;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumber(value) ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
    }
}

QVariant RequestListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return QString(requestColumns().at(section).title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- RequestFilterModel ----

RequestFilterModel::RequestFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // Typed values put 9 before 10 and dates in calendar order; sorting the displayed texts would
    // do neither.
    setSortRole(RequestListModel::kValueRole);
}

void RequestFilterModel::setTerms(const QString& surnamePrefix, qint64 number) {
    surnamePrefix_ = surnamePrefix;
    number_ = number;
    // Makes the proxy put the rows through filterAcceptsRow again with the new terms.
    invalidateFilter();
}

// Both terms must hold. A blank prefix and a number of 0 or less set no condition, so empty search
// fields show the whole list. The prefix is compared as typed, with case and trailing spaces: "POP
// " leaves out "POPESCU".
bool RequestFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // The cast is unchecked, so the source model has to be a RequestListModel.
    const auto* requests = static_cast<const RequestListModel*>(sourceModel());
    if (!surnamePrefix_.trimmed().isEmpty() &&
        !requests->value(sourceRow, "NUMES").toString().startsWith(surnamePrefix_))
        return false;
    return number_ <= 0 || requests->value(sourceRow, "NRC").toLongLong() == number_;
}

// ---- BandedHeader ----

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// The section is a logical index, which equals the position in requestColumns() even if columns
// are moved on screen.
QString BandedHeader::bandOf(int section) const {
    if (section < 0 || section >= int(requestColumns().size())) return {};
    return requestColumns().at(section).band;
}

QSize BandedHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // Room for two lines of text, the band above the title, plus 12 pixels for margins.
    size.setHeight(2 * fontMetrics().height() + 12);
    return size;
}

// A column with a band is painted in two steps: the base class draws the title in the lower half,
// then the shared caption is drawn in the upper half.
void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    const QString band = bandOf(section);
    if (band.isEmpty()) {
        QHeaderView::paintSection(painter, rect, section);
        return;
    }
    // An odd pixel goes to the title: of a height of 41 the band gets 20 and the title 21.
    const int bandHeight = rect.height() / 2;
    QRect titleRect = rect;
    titleRect.setTop(rect.top() + bandHeight);
    painter->save();
    QHeaderView::paintSection(painter, titleRect, section);
    painter->restore();

    // The band is painted across every column that shares it and clipped to this column, so
    // the neighbours together show one caption.
    int first = visualIndex(section);
    // Neighbours are followed by visual index, the order on screen, and turned back into logical
    // indexes to look up their band. The walk stops at the first column with another band.
    int last = first;
    while (first > 0 && bandOf(logicalIndex(first - 1)) == band) --first;
    while (last + 1 < count() && bandOf(logicalIndex(last + 1)) == band) ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    QStyleOptionHeader option;
    initStyleOption(&option);
    // At the initial widths "Solicitant" covers three columns of 120 pixels. Each of them draws
    // the same box of 360 pixels, and the clip set below keeps only its own 120, so the centred
    // caption joins up without a seam.
    option.rect = QRect(left, rect.top(), right - left, bandHeight);
    option.section = section;
    option.text = band;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), bandHeight));
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

// ---- TEvidente ----

TEvidente::TEvidente(ProgramContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("TEvidente");
    setWindowTitle("Evidenta");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    requests_ = new RequestListModel(this);
    filtered_ = new RequestFilterModel(this);
    // buildLayout gives filtered_ to the grid, so both models have to exist before it runs.
    filtered_->setSourceModel(requests_);
    buildLayout();
    resize(1000, 700);
}

void TEvidente::buildLayout() {
    QPalette dark = palette();
    dark.setColor(QPalette::Window, kWindowBackground);
    dark.setColor(QPalette::WindowText, kTitleText);
    setPalette(dark);
    setAutoFillBackground(true);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 4, 8, 4);
    QLabel* title = panelTitle("Evidenta cereri / absente / dispozitii", header);
    QFont titleFont = title->font();
    // This comes on top of the 1.15 in panelTitle: a font of 10 points ends up at about 15.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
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
    upperLayout->addWidget(buildRequestsPanel(), 5);
    childrenPanel_ = reservedPanel(" Beneficiarii cererii", "BenefPanel", upper);
    upperLayout->addWidget(childrenPanel_, 2);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(reservedPanel(" Prezenta : ", "AbsPanel", lower), 2);
    lowerLayout->addWidget(reservedPanel(" Dispozitii eliberate", "DispPanel", lower), 3);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("Splitter1");
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    // Extra height goes to the requests and the lower panels in the proportion 3 to 1.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(header);
    layout->addWidget(splitter, 1);
}

QWidget* TEvidente::buildRequestsPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("CereriPanel");
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panelTitle(" Cereri", panel), 0, 0, 1, 2);

    auto* side = new QVBoxLayout;
    side->addWidget(panelTitle("Cautare dupa:", panel));
    auto* search = new QGridLayout;
    NumeS = new QLineEdit(panel);
    NumeS->setObjectName("NumeS");
    NumeS->setMaxLength(32);
    NumeS->setValidator(new CapitalsValidator(NumeS));
    NrC = new TNumericF(panel);
    NrC->setObjectName("NrC");
    NrC->setMaskInt(10);
    search->addWidget(new QLabel("Nume solicitant", panel), 0, 0);
    search->addWidget(NumeS, 1, 0);
    search->addWidget(new QLabel("Numar cerere", panel), 2, 0);
    search->addWidget(NrC, 3, 0);
    side->addLayout(search);
    side->addSpacing(12);
    side->addWidget(panelTitle("Cereri:", panel));
    // Makes one button and adds it to the side column, so the order of the calls is the order on
    // screen. With auto-default off, Enter in a search field presses none of them.
    auto button = [panel, side](const char* name, const QString& text, void (TEvidente::*handler)(), TEvidente* self) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(name);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, self, handler);
        side->addWidget(b);
        return b;
    };
    AddCerereB = button("AddCerereB", "Adauga", &TEvidente::AddCerereBClick, this);
    EditCerereB = button("EditCerereB", "Modifica", &TEvidente::EditCerereBClick, this);
    DelCerereB = button("DelCerereB", "Sterge", &TEvidente::DelCerereBClick, this);
    side->addStretch(1);
    // Reaches only the labels that exist by now, so it has to stay after the last of them is made.
    // The WindowText role is the white that applies on the dark background.
    for (QLabel* label : panel->findChildren<QLabel*>()) label->setForegroundRole(QPalette::WindowText);
    auto* sideWidget = new QWidget(panel);
    // Setting the layout also moves its widgets from panel into sideWidget, so the fixed width
    // holds for them.
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(190);
    layout->addWidget(sideWidget, 1, 0);

    CereriGrid = new QTableView(panel);
    CereriGrid->setObjectName("CereriGrid");
    // Has to come before the connection to horizontalHeader() below, which would otherwise be made
    // to the header being replaced.
    CereriGrid->setHorizontalHeader(new BandedHeader(CereriGrid));
    // Creates the selection model connected at the end of this method and the column sections
    // whose widths are set below. The column count does not depend on loaded rows, so the widths
    // can be set while the list is empty.
    CereriGrid->setModel(filtered_);
    CereriGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CereriGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CereriGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CereriGrid->setAlternatingRowColors(true);
    CereriGrid->verticalHeader()->setDefaultSectionSize(CereriGrid->fontMetrics().height() + 6);
    CereriGrid->verticalHeader()->hide();
    CereriGrid->horizontalHeader()->setSortIndicatorShown(false);
    CereriGrid->horizontalHeader()->setDefaultSectionSize(80);
    for (const char* wide : {"STATUT", "NUMES", "PRENUMES", "CNPS", "STRADAS", "LOCS"})
        CereriGrid->setColumnWidth(columnOf(wide), 120);
    layout->addWidget(CereriGrid, 1, 1);
    layout->setColumnStretch(1, 1);

    connect(NumeS, &QLineEdit::textChanged, this, &TEvidente::NumeSChange);
    connect(NrC, &QLineEdit::textChanged, this, &TEvidente::NumeSChange);
    connect(CereriGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TEvidente::CereriGridTitleClick);
    connect(CereriGrid, &QAbstractItemView::doubleClicked, this, &TEvidente::CereriGridDblClick);
    // While the list is parked a change of row leaves the count and the buttons alone; RestoreList
    // brings them up to date at its end.
    connect(CereriGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!parked_) AxAfterOpen();
    });
    return panel;
}

// Each showing starts with empty search fields, the default order and freshly read rows, and the
// call returns when the window is closed.
void TEvidente::OpenRecords() {
    // Resetting the two fields can emit textChanged; the flag stops NumeSChange from filtering in
    // between, as the terms are reset directly.
    filterSuppressed_ = true;
    NumeS->setFocus();
    filtered_->setTerms(QString(), 0);
    NumeS->clear();
    NrC->setText("0");
    filterSuppressed_ = false;
    // Column -1 takes the proxy back to the order of its source model, the one given by
    // kDefaultOrder.
    filtered_->sort(-1);
    openRequests();
    exec();
    // The rows are released on closing, since the next opening reads them again.
    requests_->clear();
}

void TEvidente::openRequests() {
    requests_->load(*context_.db, context_.schoolYear);
    if (filtered_->rowCount() > 0 && !parked_) CereriGrid->setCurrentIndex(filtered_->index(0, 0));
    // Called directly because an empty list changes no current row, and the count and buttons
    // would keep their old state.
    AxAfterOpen();
}

// Gives the key of the chosen request, or -1 when no row is chosen. The grid's index belongs to
// the filtered model, so its row is mapped back before the key is read.
qint64 TEvidente::selectedRequest() const {
    const QModelIndex current = CereriGrid->currentIndex();
    if (!current.isValid()) return -1;
    return requests_->keyAt(filtered_->mapToSource(current).row());
}

QString TEvidente::selectedValue(const char* field) const {
    const QModelIndex current = CereriGrid->currentIndex();
    if (!current.isValid()) return {};
    return requests_->value(filtered_->mapToSource(current).row(), field).toString();
}

// Brings the count and the buttons in line with the grid. The count is of the rows that pass the
// filter. A request with the status Incetare can still be deleted but not modified.
void TEvidente::AxAfterOpen() {
    NrCereriL->setText(QString::number(filtered_->rowCount()));
    const bool selected = selectedRequest() != -1;
    EditCerereB->setEnabled(selected && selectedValue("STATUT") != RequestStatus::Incetare);
    DelCerereB->setEnabled(selected);
}

// Chooses the request with this key and scrolls to it. If it is not loaded or the filter hides it,
// the first visible row is taken, and with no visible row the selection is emptied.
void TEvidente::moveToRequest(qint64 key) {
    const int sourceRow = requests_->rowOfKey(key);
    QModelIndex target = sourceRow < 0 ? QModelIndex() : filtered_->mapFromSource(requests_->index(sourceRow, 0));
    if (!target.isValid()) target = filtered_->index(0, 0);
    if (target.isValid()) {
        CereriGrid->setCurrentIndex(target);
        CereriGrid->scrollTo(target);
    } else {
        CereriGrid->setCurrentIndex(QModelIndex());
    }
    AxAfterOpen();
}

// Freezes the grid before the database is changed. The key is taken first, because clearing the
// model loses the current row. It needs a RestoreList afterwards, or the grid stays without
// repainting.
void TEvidente::ParkList(bool close) {
    rememberedRequest_ = selectedRequest();
    CereriGrid->setUpdatesEnabled(false);
    parked_ = true;
    if (close) requests_->clear();
}

// Reads the rows again and only then lets the grid repaint, so the empty list in between is not
// drawn. After a deletion the remembered key is gone and moveToRequest falls back to the first
// row.
void TEvidente::RestoreList() {
    requests_->load(*context_.db, context_.schoolYear);
    parked_ = false;
    CereriGrid->setUpdatesEnabled(true);
    moveToRequest(rememberedRequest_);
}

void TEvidente::NumeSChange() {
    if (filterSuppressed_) return;
    filtered_->setTerms(NumeS->text(), static_cast<qint64>(NrC->Valoare()));
    // An earlier term may have matched nothing and left no current row; when rows come back the
    // first one is chosen, so that the buttons have a request to act on.
    if (!CereriGrid->currentIndex().isValid() && filtered_->rowCount() > 0)
        CereriGrid->setCurrentIndex(filtered_->index(0, 0));
    AxAfterOpen();
}

// Sorts in ascending order on each click; with one row or none there is nothing to sort. The
// request is remembered by key, since its row number changes with the sort.
void TEvidente::CereriGridTitleClick(int column) {
    if (filtered_->rowCount() <= 1) return;
    const qint64 key = selectedRequest();
    filterSuppressed_ = true;
    filtered_->sort(column, Qt::AscendingOrder);
    filterSuppressed_ = false;
    moveToRequest(key);
}

// The button's state already carries the rule on what may be modified, so a double click follows
// the same rule.
void TEvidente::CereriGridDblClick() {
    if (EditCerereB->isEnabled()) EditCerereBClick();
}

void TEvidente::AddCerereBClick() {
    TAddCerereF& dialog = *context_.addCerere;
    const TForm4& admin = *context_.form4;
    dialog.setAdministrationValues({admin.venitMax(), admin.valTichet(), admin.localitate(), admin.judetIndex()});
    dialog.ClearFields();
    // A cancelled dialog leaves before ParkList, so the list and its selection are untouched.
    if (!dialog.RunDialog(TAddCerereF::kNewRequest)) return;
    const RequestFields fields = dialog.fields();
    ParkList(true);
    // ParkList has just stored the old selection; overwriting it with the new key makes
    // RestoreList land on the new request. Setting it before ParkList would lose it.
    rememberedRequest_ = AddRequest({*context_.db, *context_.settings, context_.state.userIdentity, context_.schoolYear},
                                    fields, std::llround(admin.valTichet()));
    RestoreList();
    // The children of a new request are entered next, on the children panel.
    ShowIndication("Trebuie sa introduceti " + QString::number(fields.declaredChildren) + " beneficiari!",
                   childrenPanel_);
}

void TEvidente::EditCerereBClick() {
    const qint64 key = selectedRequest();
    if (key == -1) return;
    // The values come from the database and not from the grid, which holds only part of a request;
    // if nothing is found under the key, the dialog does not open.
    const auto stored = ReadRequestFields(*context_.db, key);
    if (!stored) return;
    TAddCerereF& dialog = *context_.addCerere;
    const TForm4& admin = *context_.form4;
    dialog.setAdministrationValues({admin.venitMax(), admin.valTichet(), admin.localitate(), admin.judetIndex()});
    // Clearing has to come before filling, or it would wipe the stored values.
    dialog.ClearFields();
    dialog.FillRequestDialog(*stored, true);
    if (!dialog.RunDialog(key)) return;
    ParkList(true);
    // llround makes the voucher value a whole number, with halves going away from zero: 50.5
    // becomes 51.
    EditRequest({*context_.db, *context_.settings, context_.state.userIdentity, context_.schoolYear}, key,
                dialog.fields(), std::llround(admin.valTichet()));
    RestoreList();

    // The form file is kept only on the answer Yes; any other result deletes it, together with the
    // changes the user made in it. Without such a file no question is asked.
    const QString form = RequestFormPath(context_.settings->dataFolder(), key);
    if (QFile::exists(form) &&
        context_.erori->Mesaj("Modificare Cerere",
                              "\rDoriti sa pastrati modificarile facute in Formularul de listare a cererii?",
                              MessageKind::Confirmation,
                              MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        QFile::remove(form);
}

// The question comes before ParkList, so a refusal leaves the list as it was.
void TEvidente::DelCerereBClick() {
    const qint64 key = selectedRequest();
    if (key == -1) return;
    if (context_.erori->Mesaj("Stergere Cerere", "Doriti sa stergeti cererea selectata?", MessageKind::Warning,
                              MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    ParkList(true);
    DeleteRequest({*context_.db, *context_.settings, context_.state.userIdentity, context_.schoolYear}, key);
    RestoreList();
}

}  // namespace zarnic
