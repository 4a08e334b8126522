/*
 * Runs the administration dialog: the unit's details, the selected school year's thresholds, the
 * server and backup paths and the administrator password. LoadAdminFields fills the fields from
 * the settings and has to run before OpenAdmin, which shows them as they stand. SaveButClick
 * checks the fiscal code and writes the fields back through SaveAdminFields. The path, password
 * and recalculation buttons act at once, so closing without saving does not undo them. A change of
 * server path also ends the program.
 */
#include "TForm4.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QValidator>

#include "records/CapitalsValidator.h"
#include "mainwindow/PasswordHash.h"
#include "records/DomainRules.h"
#include "records/RequestOperations.h"
#include "records/TNumericF.h"
#include "startup/BalloonHint.h"
#include "startup/ChangeLog.h"
#include "startup/Schema.h"
#include "startup/TErori.h"
#include "startup/TextRules.h"

namespace zarnic {

namespace {

// The caption of the main window's button that opens this dialog.
const QString kAdministrationCaption = QStringLiteral("Administrare");
// What the thresholds fall back to when the selected school year has none.
const QString kDefaultIncomeLimit = QStringLiteral("557");
const QString kDefaultVoucherValue = QStringLiteral("105");
constexpr int kPasswordLength = 32;
constexpr int kFiscalCodeDigits = 9;
// Shown in a path field that has no path. For the backup path it is also the stored value, meaning
// switched off.
const QString kNone = QStringLiteral("-");

// Settings keep amounts as whole numbers of ten-thousandths: 557.5 becomes 5575000. Rounding,
// rather than cutting off, absorbs the small errors of binary fractions.
qint64 scaledOf(double value) { return qRound64(value * 10000.0); }

// Going through the scaled form gives typed numbers the same look as thresholds loaded from the
// settings.
QString plainNumber(double value) { return textFromScaled(scaledOf(value)); }

// A threshold as the field shows it: its stored value, or the fallback when below 1.
QString thresholdText(qint64 scaled, const QString& fallback) {
    // 10000 is exactly 1 in scaled form. A stored 0 or 9999 therefore shows the fallback, while
    // 10000 is shown as it is.
    return scaled < 10000 ? fallback : textFromScaled(scaled);
}

bool holdsAllTables(const QString& folder) {
    const std::string path = QDir::fromNativeSeparators(folder).toStdString();
    const auto& tables = schema::tableList();
    // The search stops at the first table without a file, so a wrong folder is usually turned down
    // early.
    return std::all_of(tables.begin(), tables.end(),
                       [&](const std::string& table) { return schema::hasTableFile(path, table); });
}

// Whether a new file can be made in the folder. A file of a name of our own, removed at
// once, so that nothing of the user's is touched.
bool canWriteIn(const QString& folder) {
    // Qt replaces the six X with characters that make the name unique, and the probe's destructor
    // deletes the file when the function returns. A folder that is missing or refuses writing
    // makes open() fail.
    QTemporaryFile probe(QDir(QDir::fromNativeSeparators(folder)).filePath("test_XXXXXX.txt"));
    return probe.open();
}

QLineEdit* capitalsEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The validator is a child of the edit, so Qt deletes the two together.
    edit->setValidator(new CapitalsValidator(edit));
    return edit;
}

TNumericF* numericField(const QString& name, int maskInt, int maskZec, QWidget* parent) {
    auto* field = new TNumericF(parent);
    field->setObjectName(name);
    field->setMaskInt(maskInt);
    field->setMaskZec(maskZec);
    return field;
}

QComboBox* listField(const QString& name, const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setMaxVisibleItems(15);
    return list;
}

QLineEdit* passwordBox(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kPasswordLength);
    return edit;
}

QLineEdit* pathField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The path can be selected through its buttons but not typed, so each new path passes the
    // checks in their handlers. Without focus, the field is also skipped when Enter moves through
    // the dialog.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(name);
    return pushButton;
}

QPushButton* pathButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
    auto* pushButton = button(name, QString(), parent);
    pushButton->setIcon(parent->style()->standardIcon(icon));
    pushButton->setToolTip(hint);
    pushButton->setFixedSize(28, 24);
    return pushButton;
}

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setBuddy(buddy);
    return caption;
}

}  // namespace

// The settings store a position in this list, not the word, so reordering the entries or inserting
// one before the end would change what existing data folders mean.
const QStringList& localityTypes() {
    static const QStringList types = {"COMUNA", "ORASUL", "MUNICIPIUL"};
    return types;
}

// Listed in order of preference, since firstUsableFolder takes the first that works.
QStringList backupFolderCandidates() {
#ifdef Q_OS_WIN
    return {"D:/Salvari_Date", "E:/Salvari_Date", "F:/Salvari_Date", "G:/Salvari_Date"};
#else
    return {QDir(QDir::homePath()).filePath("Salvari_Date")};
#endif
}

// Finding a folder also creates it: mkpath makes the missing directories and succeeds for one that
// already exists. On a Windows computer with no D: drive but a writable E:, the result is
// "E:\Salvari_Date". Empty means that no candidate could be made.
QString firstUsableFolder(const QStringList& candidates) {
    for (const QString& candidate : candidates)
        if (QDir().mkpath(candidate)) return QDir::toNativeSeparators(candidate);
    return {};
}

QString withoutTrailingSeparator(const QString& folder) {
    // Takes off a single separator: "D:/Date/" becomes "D:/Date". A lone "/" is kept, and the
    // empty text of a cancelled choice passes through unchanged, which the callers rely on.
    if (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/'))) return folder.chopped(1);
    return folder;
}

// Compares the paths as text, without looking at the disk. cleanPath removes trailing separators
// and resolves "." and "..", so on Windows "D:\Date\" and "d:/date" count as the same folder.
bool sameFolder(const QString& first, const QString& second) {
    const auto normal = [](const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); };
    return normal(first).compare(normal(second), Qt::CaseInsensitive) == 0;
}

// Shared by all TForm4 objects. While it holds a value, the next call of chooseFolder takes that
// value instead of showing the folder dialog.
std::optional<QString> TForm4::nextFolderChoice_;

void TForm4::setNextFolderChoice(const QString& folder) { nextFolderChoice_ = folder; }

// Every widget starts as a child of the dialog, so Qt owns it and nothing here is deleted by hand.
// All of them must exist before buildLayout places them, and the handlers are connected last.
TForm4::TForm4(ProgramContext& context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      Localit(capitalsEdit("Localit", this)),
      JudetC(listField("JudetC", countiesInOrder(), this)),
      UnitateE(capitalsEdit("UnitateE", this)),
      VenitMax(numericField("VenitMax", 3, 2, this)),
      ValTichet(numericField("ValTichet", 3, 2, this)),
      TipLoc(listField("TipLoc", localityTypes(), this)),
      PrimarE(capitalsEdit("PrimarE", this)),
      SecretarE(capitalsEdit("SecretarE", this)),
      CF(numericField("CF", kFiscalCodeDigits, 0, this)),
      ReferentE(capitalsEdit("ReferentE", this)),
      TipExcel(listField("TipExcel", {"2003", "2017"}, this)),
      CaleServer(pathField("CaleServer", this)),
      CaleSalvari(pathField("CaleSalvari", this)),
      Edit1(passwordBox("Edit1", this)),
      Edit2(passwordBox("Edit2", this)),
      SaveBut(button("SaveBut", "&Memoreaza", this)),
      CloseBut(button("CloseBut", "&Renunt", this)),
      MemoPassB(button("MemoPassB", "&Schimba parola", this)),
      ReCalcB(button("ReCalcB", "Recalculeaza Cererile", this)),
      ModiCaleB(pathButton("ModiCaleB", QStyle::SP_DirOpenIcon, "Modificare cale server.", this)),
      DelCaleB(pathButton("DelCaleB", QStyle::SP_DialogDiscardButton, "Stergere cale server. Lucru local.", this)),
      ModiSaveB(pathButton("ModiSaveB", QStyle::SP_DirOpenIcon, "Modificare cale salvari automate.", this)),
      DelSaveB(pathButton("DelSaveB", QStyle::SP_DialogDiscardButton, "Stergere cale salvari automate.", this)),
      GroupBox1(new QGroupBox("Copie de siguranta automata / Lucru in retea", this)),
      GroupBox2(new QGroupBox(" Schimbare parola  ", this)) {
    setObjectName("Form4");
    setWindowTitle("Administrare program");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox2->setObjectName("GroupBox2");
    // A fiscal code has up to nine digits and may be left out.
    CF->setMaxLength(kFiscalCodeDigits);
    buildLayout();

    connect(SaveBut, &QPushButton::clicked, this, &TForm4::SaveButClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(MemoPassB, &QPushButton::clicked, this, &TForm4::MemoPass);
    connect(ReCalcB, &QPushButton::clicked, this, &TForm4::ReCalcBClick);
    connect(ModiCaleB, &QPushButton::clicked, this, &TForm4::ModiCaleBClick);
    connect(DelCaleB, &QPushButton::clicked, this, &TForm4::DelCaleBClick);
    connect(ModiSaveB, &QPushButton::clicked, this, &TForm4::ModiSaveBClick);
    connect(DelSaveB, &QPushButton::clicked, this, &TForm4::DelSaveBClick);
}

void TForm4::buildLayout() {
    auto* unit = new QGridLayout;
    unit->setHorizontalSpacing(8);
    // Column 2 is an empty gap between two pairs of label and field. The unit name crosses it by
    // spanning columns 1 to 4.
    unit->setColumnMinimumWidth(2, 12);
    unit->setColumnStretch(1, 1);
    unit->setColumnStretch(4, 1);
    unit->addWidget(label("Denumirea unitatii", UnitateE, this), 0, 0);
    unit->addWidget(UnitateE, 0, 1, 1, 4);
    unit->addWidget(label("Tipul localiatii", TipLoc, this), 1, 0);
    unit->addWidget(TipLoc, 1, 1);
    unit->addWidget(label("Localitatea", Localit, this), 1, 3);
    unit->addWidget(Localit, 1, 4);
    unit->addWidget(label("Judetul", JudetC, this), 2, 0);
    unit->addWidget(JudetC, 2, 1);
    unit->addWidget(label("Cod fiscal", CF, this), 2, 3);
    unit->addWidget(CF, 2, 4);
    unit->addWidget(label("Primar", PrimarE, this), 3, 0);
    unit->addWidget(PrimarE, 3, 1);
    unit->addWidget(label("Secretar", SecretarE, this), 3, 3);
    unit->addWidget(SecretarE, 3, 4);
    unit->addWidget(label("Referent social", ReferentE, this), 4, 0);
    unit->addWidget(ReferentE, 4, 1);
    unit->addWidget(label("Utilizati formulare Excel :", TipExcel, this), 4, 3);
    unit->addWidget(TipExcel, 4, 4);
    unit->addWidget(label("Venit mediu maxim admis", VenitMax, this), 5, 0);
    unit->addWidget(VenitMax, 5, 1);
    unit->addWidget(label("Valoare tichet -lei-", ValTichet, this), 5, 3);
    unit->addWidget(ValTichet, 5, 4);
    auto* recalculation = new QHBoxLayout;
    recalculation->addStretch();
    recalculation->addWidget(ReCalcB);
    unit->addLayout(recalculation, 6, 0, 1, 5);

    // A layout installed on a group box makes that box the parent of the widgets added to it,
    // although they were created as children of the dialog. The password row below works the same
    // way.
    auto* paths = new QGridLayout(GroupBox1);
    paths->setColumnStretch(1, 1);
    paths->addWidget(label("Cale Server :", CaleServer, GroupBox1), 0, 0);
    paths->addWidget(CaleServer, 0, 1);
    paths->addWidget(ModiCaleB, 0, 2);
    paths->addWidget(DelCaleB, 0, 3);
    paths->addWidget(label("Cale Salvari :", CaleSalvari, GroupBox1), 1, 0);
    paths->addWidget(CaleSalvari, 1, 1);
    paths->addWidget(ModiSaveB, 1, 2);
    paths->addWidget(DelSaveB, 1, 3);

    auto* password = new QHBoxLayout(GroupBox2);
    password->addWidget(label("Parola noua", Edit1, GroupBox2));
    password->addWidget(Edit1, 1);
    password->addSpacing(8);
    password->addWidget(label("Inca odata", Edit2, GroupBox2));
    password->addWidget(Edit2, 1);
    password->addSpacing(8);
    password->addWidget(MemoPassB);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveBut);
    buttons->addWidget(CloseBut);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(unit);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(620);

    // Enter walks the fields in the order they are seen.
    const QList<QWidget*> order = {UnitateE,  TipLoc,   Localit,  JudetC,    CF,        PrimarE,   SecretarE,
                                   ReferentE, TipExcel, VenitMax, ValTichet, ReCalcB,   ModiCaleB, DelCaleB,
                                   ModiSaveB, DelSaveB, Edit1,    Edit2,     MemoPassB, SaveBut,   CloseBut};
    // Each call places one widget right after its predecessor, so the pairs must be linked from
    // first to last. keyPressEvent depends on this chain when it moves the focus.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// QDialog would press its default button on Enter. Catching both the main and the keypad key here
// makes Enter step to the next widget instead, except in the second password box, where it submits
// the password.
void TForm4::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);  // Escape closes without saving
        return;
    }
    if (focusWidget() == Edit2)
        MemoPass();
    else
        focusNextChild();
}

// Clears the password boxes so that text typed in an earlier session of the dialog is not
// submitted by mistake. The other fields are not reloaded, and the call returns when the dialog
// closes.
void TForm4::OpenAdmin() {
    Edit1->clear();
    Edit2->clear();
    UnitateE->setFocus();
    exec();
}

// Looks at the field, not at the stored setting, so LoadAdminFields must have run first. A name
// made only of spaces counts as missing. Answering no leaves it empty, and the next call asks
// again.
void TForm4::CheckUnitName() {
    if (!UnitateE->text().trimmed().isEmpty()) return;
    const int answer = context_.erori->Mesaj("Atentionare",
                                             "Nu ati completat denumirea unitatii la " + kAdministrationCaption + "!" +
                                                 "\r" + "Doriti sa o completati acum?",
                                             MessageKind::Warning, MessageButton::Da | MessageButton::Nu);
    if (answer == MessageResult::Yes) OpenAdmin();
}

// Thresholds are kept per school year, in a section named by its number, such as "2023". The year
// is taken from the context at each call, so loading and saving follow the year selected at that
// moment.
QString TForm4::yearSection() const { return QString::number(context_.schoolYear); }

// The setting has three states. Empty means nothing was chosen yet, so a default folder is looked
// for and recorded. A "-" means backups were switched off, and it is returned like any other text.
// Otherwise it is the path. When no default can be made, "-" is returned but not stored, so the
// next load tries again.
QString TForm4::loadBackupFolder() {
    const Settings& settings = *context_.settings;
    QString folder = settings.ReadMachineSetting("CALESALVARI");
    if (folder.isEmpty()) {
        folder = firstUsableFolder(backupFolderCandidates());
        if (folder.isEmpty()) return kNone;
        settings.WriteMachineSetting("CALESALVARI", folder);
    }
    return folder;
}

void TForm4::LoadAdminFields() {
    const Settings& settings = *context_.settings;
    CaleSalvari->setText(loadBackupFolder());
    const QString server = settings.ReadMachineSetting("SERVER");
    // Local work is an empty SERVER setting shown as "-", whereas for the backup path the "-"
    // itself is stored.
    CaleServer->setText(server.isEmpty() ? kNone : server);

    Localit->setText(settings.ReadSetting("CONST", "LOCALIT"));
    PrimarE->setText(settings.ReadSetting("CONST", "PRIMARE"));
    SecretarE->setText(settings.ReadSetting("CONST", "SECRETARE"));
    ReferentE->setText(settings.ReadSetting("CONST", "REFERENT"));
    CF->setText(settings.ReadSetting("CONST", "CF"));
    UnitateE->setText(settings.ReadSetting("CONST", "UNITATE"));
    // The county is stored as its position in countiesInOrder(), so that list must keep its order
    // for saved data to stay right.
    JudetC->setCurrentIndex(static_cast<int>(settings.readInteger("CONST", "JUDET")));
    TipLoc->setCurrentIndex(static_cast<int>(settings.readInteger("CONST", "TIPLOC")));

    VenitMax->setText(thresholdText(settings.ReadSettingNum(yearSection(), "VENITMAX"), kDefaultIncomeLimit));
    ValTichet->setText(thresholdText(settings.ReadSettingNum(yearSection(), "VALTICHET"), kDefaultVoucherValue));

    TipExcel->setCurrentIndex(settings.readExcelFormat());
}

// The two paths are left out on purpose of this list of writes: their own buttons have already
// stored them, per machine.
void TForm4::SaveAdminFields() {
    const Settings& settings = *context_.settings;
    settings.WriteSetting("CONST", "LOCALIT", CleanText(Localit->text()));
    settings.WriteSetting("CONST", "UNITATE", CleanText(UnitateE->text()));
    settings.WriteSetting("CONST", "PRIMARE", CleanText(PrimarE->text()));
    settings.WriteSetting("CONST", "SECRETARE", CleanText(SecretarE->text()));
    settings.WriteSetting("CONST", "REFERENT", CleanText(ReferentE->text()));
    settings.writeInteger("CONST", "JUDET", JudetC->currentIndex());
    settings.writeInteger("CONST", "TIPLOC", TipLoc->currentIndex());
    settings.WriteSetting("CONST", "CF", codFiscal());
    // Saves what the field shows. If it was showing the fallback, that amount now becomes the
    // stored threshold of the selected year.
    settings.WriteSettingNum(yearSection(), "VENITMAX", scaledOf(venitMax()));
    settings.WriteSettingNum(yearSection(), "VALTICHET", scaledOf(valTichet()));
    // Stores the position in the list: 0 for "2003", 1 for "2017".
    settings.WriteSetting("CONST", "TIPEXCEL", QString::number(TipExcel->currentIndex()));
}

void TForm4::SaveButClick() {
    const QString code = codFiscal();
    // An empty code is accepted, since the unit may leave it out. A wrong one stops here, before
    // anything is written, and the dialog stays open with the user's entries.
    if (!code.isEmpty() && !CheckFiscalCode(code)) {
        ShowProblem("Cod fiscal incorect!", CF);
        return;
    }
    SaveAdminFields();
    accept();
}

// Works independently of the save button: the new password is stored as soon as the two boxes
// agree. If they differ, both keep their text for correction and the setting is untouched.
void TForm4::MemoPass() {
    TErori& erori = *context_.erori;
    const QString password = Edit1->text();
    if (password != Edit2->text()) {
        erori.Mesaj("Eroare la completare", "Nu ati scris parola noua la fel in cele doua casute !", MessageKind::Error,
                    MessageButton::OK);
        QApplication::beep();
        return;
    }
    // Past the comparison, an empty first box means that both are empty. This is how the user asks
    // to remove the password, so it leads to the question below instead of being stored.
    if (!password.isEmpty()) {
        context_.settings->WriteSetting("INIT", "WIN", CodeazaStr(password));
        erori.Mesaj("Confirmare", "Parola a fost schimbata cu succes!", MessageKind::Information, MessageButton::OK);
        Edit1->clear();
        Edit2->clear();
        return;
    }
    if (erori.Mesaj("Eroare la completare", "ATENTIE !\r\nDoriti sa dezactivati parola de administrator?",
                    MessageKind::Warning, MessageButton::Da | MessageButton::Nu) == MessageResult::Yes)
        context_.settings->WriteSetting("INIT", "WIN", QString());
}

QString TForm4::chooseFolder(const QString& title) {
    // The preset serves one call and is then cleared. An empty preset still counts as a choice and
    // acts like a cancelled dialog, because the callers stop on an empty folder.
    if (nextFolderChoice_) {
        const QString chosen = *nextFolderChoice_;
        nextFolderChoice_.reset();
        return chosen;
    }
    return QFileDialog::getExistingDirectory(this, title);
}

// close() ends the dialog, then exit(0) asks the application's event loop to finish. The call
// itself returns, so it belongs at the end of a handler, after the settings are written and the
// user has been told.
void TForm4::endProgram() {
    close();
    QCoreApplication::exit(0);
}

void TForm4::ModiCaleBClick() {
    const QString folder =
        QDir::toNativeSeparators(withoutTrailingSeparator(chooseFolder("Indicati baza de date din retea")));
    if (folder.isEmpty()) return;
    TErori& erori = *context_.erori;
    // Neither the data folder in use nor the local one may be named as the server.
    if (sameFolder(folder, context_.state.dataFolder) || sameFolder(folder, context_.state.localDataFolder)) {
        erori.Mesaj("Selectare Cale salvari", "Nu puteti salva aici!", MessageKind::Error, MessageButton::OK);
        return;
    }
    // All checks come before the first write, so a refused folder leaves both the field and the
    // setting as they were.
    if (!holdsAllTables(folder)) {
        erori.Mesaj("Conectare server",
                    "Baza de date " + folder + "\r" + "NU este corecta!" + "\r" + "Verificati ce-ati ales!",
                    MessageKind::Error, MessageButton::OK);
        return;
    }
    CaleServer->setText(folder);
    context_.settings->WriteMachineSetting("SERVER", folder);
    erori.Mesaj("Conectat la server", "Conectarea la server a reusit!\rPorniti programul din nou !",
                MessageKind::Information, MessageButton::OK);
    endProgram();
}

void TForm4::DelCaleBClick() {
    // A server path of any length can be left; only the "-" of local work leaves nothing to remove.
    const QString current = CaleServer->text().trimmed();
    // The text was trimmed above, so the padded "  -" that this handler writes also counts as no
    // path.
    if (current.isEmpty() || current == kNone) {
        ShowProblem("Nu aveti ce sterge.", CaleServer);
        return;
    }
    TErori& erori = *context_.erori;
    if (erori.Mesaj("Stergere cale server", "Doriti sa va deconectati de la server?", MessageKind::Confirmation,
                    MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    CaleServer->setText("  -");
    context_.settings->WriteMachineSetting("SERVER", QString());
    erori.Mesaj("Deconectat de la server", "Sunteti deconectat de la server!\rPorniti programul din nou !",
                MessageKind::Information, MessageButton::OK);
    endProgram();
}

void TForm4::ModiSaveBClick() {
    TErori& erori = *context_.erori;
    // Asked before the folder dialog opens: a computer working on a server's data cannot set
    // automatic backups at all.
    if (context_.state.serverMode()) {
        erori.Mesaj("Salvare Automata", "Numai Serverul poate salva automat!", MessageKind::Error, MessageButton::OK);
        return;
    }
    const QString folder =
        QDir::toNativeSeparators(withoutTrailingSeparator(chooseFolder("Indicati calea salvarilor automate")));
    if (folder.isEmpty()) return;
    // Tried with a real file rather than by reading permissions, before the path is stored. Unlike
    // a new server path, a new backup path does not end the program.
    if (!canWriteIn(folder)) {
        erori.Mesaj("Stabilire cale salvari",
                    "Nu pot scrie in " + folder + " !" + "\r" + "Alegeti alta cale, unde sa pot scrie!",
                    MessageKind::Error, MessageButton::OK);
        return;
    }
    CaleSalvari->setText(folder);
    context_.settings->WriteMachineSetting("CALESALVARI", folder);
    erori.Mesaj("Salvari automate", "Calea pentru Salvari Automate este acum \r" + folder + ".",
                MessageKind::Information, MessageButton::OK);
}

void TForm4::DelSaveBClick() {
    // Fewer than two characters covers both an empty field and the "-" of backups already switched
    // off.
    if (CaleSalvari->text().trimmed().size() < 2) {
        ShowProblem("Salvarea automata este deja dezactivata.", CaleSalvari);
        return;
    }
    TErori& erori = *context_.erori;
    if (erori.Mesaj("Stergere cale salvari", "Doriti sa dezactivati salvarea automata?", MessageKind::Confirmation,
                    MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    CaleSalvari->setText(kNone);
    // The "-" must be stored, not an empty text: loadBackupFolder takes empty as never chosen and
    // would pick a default folder, turning backups on again at the next load.
    context_.settings->WriteMachineSetting("CALESALVARI", kNone);
    erori.Mesaj("Salvare Automata", "Salvarea automata a fost dezactivata!", MessageKind::Information,
                MessageButton::OK);
}

// Recalculates with the voucher value now in the field, saved or not, and does not store the
// thresholds. The value is rounded to whole lei for the call, so 133.5 is used as 134. Both
// threshold fields are rewritten in plain form first, even if the user then answers no.
void TForm4::ReCalcBClick() {
    VenitMax->setText(plainNumber(venitMax()));
    ValTichet->setText(plainNumber(valTichet()));
    TErori& erori = *context_.erori;
    const QString year = context_.schoolYearText;
    if (erori.Mesaj("Recalculare Cereri", "\rDoriti recalcularea cererilor pe anul scolar " + year + "?",
                    MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    // Voucher amounts are kept in whole lei.
    RecalculateSchoolYear(*context_.db, context_.schoolYear, qRound64(valTichet()));
    erori.Mesaj("Recalculare Cereri", "\rCererile pe anul scolar " + year + " au fost recalculate.",
                MessageKind::Information, MessageButton::OK);
    // Reached after a confirmed recalculation, so a declined one leaves no entry in the log.
    AddLog(*context_.db, *context_.settings, context_.state.userIdentity, "Recalculare Cereri.");
}

// These accessors read the widgets, not the settings, so they also return edits that have not been
// saved.
double TForm4::venitMax() const { return VenitMax->Valoare(); }
double TForm4::valTichet() const { return ValTichet->Valoare(); }
QString TForm4::localitate() const { return Localit->text(); }
// A position in the list, or -1 when the list has no current item.
int TForm4::judetIndex() const { return JudetC->currentIndex(); }
QString TForm4::judet() const { return JudetC->currentText(); }
QString TForm4::unitate() const { return UnitateE->text(); }
int TForm4::tipLocIndex() const { return TipLoc->currentIndex(); }
QString TForm4::tipLoc() const { return TipLoc->currentText(); }
QString TForm4::primar() const { return PrimarE->text(); }
QString TForm4::secretar() const { return SecretarE->text(); }
QString TForm4::referent() const { return ReferentE->text(); }
int TForm4::excelFormat() const { return TipExcel->currentIndex(); }
// Returns the text as shown, so local work gives a "-", possibly padded with spaces, and not an
// empty path.
QString TForm4::caleServer() const { return CaleServer->text(); }
QString TForm4::caleSalvari() const { return CaleSalvari->text(); }

QString TForm4::codFiscal() const {
    // The numeric field cannot be emptied by the keyboard: its lone "0" stands for no code.
    const QString code = CF->text().trimmed();
    // Just a lone "0" is dropped; a longer code that starts with 0 is kept. SaveButClick then
    // skips its check for the empty result, and SaveAdminFields stores it as no code.
    return code == u"0" ? QString() : code;
}

}  // namespace zarnic
