#include "TForm4.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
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

#include "core/records/RequestOperations.h"
#include "core/services/PasswordHash.h"
#include "core/services/Schema.h"
#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/TNumericF.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/FolderChoice.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

// The caption of the main window's button that opens this dialog.
const QString kAdministrationCaption = QStringLiteral("Administrare");
// Both password boxes are limited to this length, so a longer text is cut alike in each and the
// two still match.
constexpr int kPasswordLength = 32;
constexpr int kFiscalCodeDigits = 9;
// Shown in a path field when there is no path. For the backup path it is also the stored value
// that means "switched off"; for the server path an empty setting is stored instead and only shown
// as "-".
const QString kNone = QStringLiteral("-");

// True only when schema finds a file for each table in its list; a folder with a single table
// missing is refused. The path is turned to forward slashes first, as the schema functions get it
// as a plain std::string.
bool holdsAllTables(const QString& folder) {
    const std::string path = QDir::fromNativeSeparators(folder).toStdString();
    const auto& tables = schema::tableList();
    return std::all_of(tables.begin(), tables.end(),
                       [&](const std::string& table) { return schema::hasTableFile(path, table); });
}

// Whether a new file can be made in the folder. A file of a name of our own, removed at
// once, so that nothing of the user's is touched.
bool canWriteIn(const QString& folder) {
    // QTemporaryFile replaces the XXXXXX with characters that give an unused name, so an existing
    // file is not overwritten.
    QTemporaryFile probe(QDir(QDir::fromNativeSeparators(folder)).filePath("test_XXXXXX.txt"));
    // The file exists only once open() succeeds, and the destructor of `probe` deletes it on
    // return. The attempt itself is the test, so a read-only or missing folder gives false.
    return probe.open();
}

// The validator has the edit as its parent and so lives exactly as long as the field it checks.
QLineEdit* capitalsEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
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

// The dialog loads and saves the position of the chosen item, not its text. The order of `items`
// is therefore part of the stored data: moving an entry, or inserting one before the end, would
// give saved values another meaning. For TipExcel, 0 is "2003" and 1 is "2017".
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

// The user can neither type in the field nor reach it with Tab. Its text changes only through the
// code here, so that a path always passes the checks of its button before it is shown.
QLineEdit* pathField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(name);
    return pushButton;
}

// The button has no caption, so the tooltip is the only text that tells the user what it does.
// `parent` must not be null, as the icon comes from its style.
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

QStringList& replacedCandidates() {
    static QStringList candidates;
    return candidates;
}

}  // namespace

QStringList backupFolderCandidates() {
    if (!replacedCandidates().isEmpty()) return replacedCandidates();
#ifdef Q_OS_WIN
    return {"D:/Salvari_Date", "E:/Salvari_Date", "F:/Salvari_Date", "G:/Salvari_Date"};
#else
    return {QDir(QDir::homePath()).filePath("Salvari_Date")};
#endif
}

void replaceBackupFolderCandidates(const QStringList& candidates) { replacedCandidates() = candidates; }

// This also creates the folder: mkpath makes the missing parts of the path and returns true as
// well when the folder is already there. With no D: drive but a writable E:, the result is
// E:\Salvari_Date and the later drives are not tried. An empty result means that no candidate
// could be made.
QString firstUsableFolder(const QStringList& candidates) {
    for (const QString& candidate : candidates)
        if (QDir().mkpath(candidate)) return QDir::toNativeSeparators(candidate);
    return {};
}

// Takes off one separator at most: "D:/Date/" gives "D:/Date". A path of a single character stays
// whole, so that the root "/" does not become empty, and an empty path comes back empty.
QString withoutTrailingSeparator(const QString& folder) {
    if (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/'))) return folder.chopped(1);
    return folder;
}

// Compares the paths as text, after evening out separators, "." and ".." parts and a trailing
// slash, and without regard to case. On Windows "D:\Date\" and "d:/date" are the same folder. The
// disk is not consulted, so two different paths that lead to one folder, as through a link, count
// as different.
bool sameFolder(const QString& first, const QString& second) {
    const auto normal = [](const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); };
    return normal(first).compare(normal(second), Qt::CaseInsensitive) == 0;
}

TForm4::TForm4(Session& session, TErori& erori, QWidget* parent)
    : QDialog(parent),
      session_(session),
      erori_(erori),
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

    connectHandler(SaveBut, &QPushButton::clicked, this, &TForm4::SaveButClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    connectHandler(MemoPassB, &QPushButton::clicked, this, &TForm4::MemoPass);
    connectHandler(ReCalcB, &QPushButton::clicked, this, &TForm4::ReCalcBClick);
    connectHandler(ModiCaleB, &QPushButton::clicked, this, &TForm4::ModiCaleBClick);
    connectHandler(DelCaleB, &QPushButton::clicked, this, &TForm4::DelCaleBClick);
    connectHandler(ModiSaveB, &QPushButton::clicked, this, &TForm4::ModiSaveBClick);
    connectHandler(DelSaveB, &QPushButton::clicked, this, &TForm4::DelSaveBClick);
    connectHandler(&session_, &Session::authorityChanged, this, &TForm4::LoadAdminFields);
}

void TForm4::buildLayout() {
    auto* unit = new QGridLayout;
    unit->setHorizontalSpacing(8);
    // Column 2 is left empty as the gap between two pairs of label and field, in columns 0 and 1
    // on the left and 3 and 4 on the right. The unit name crosses the gap and takes columns 1 to
    // 4.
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

    // Laying the path widgets out in the group box also makes it their parent, though the
    // constructor created them with the dialog as parent. The same happens to the password widgets
    // in GroupBox2.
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
    // Each call places one widget right after the one before it, so the pairs must be linked from
    // first to last for the chain to come out whole. A new field has to be added to `order` as
    // well, at the place where it is seen.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);  // Escape closes without saving
        return;
    }
    if (focusWidget() == Edit2)
        runHandler([this] { MemoPass(); });
    else
        focusNextChild();
}

void TForm4::OpenAdmin() {
    // What an earlier visit typed and did not save is gone.
    LoadAdminFields();
    // LoadAdminFields does not touch the password boxes, so they are emptied here.
    Edit1->clear();
    Edit2->clear();
    UnitateE->setFocus();
    exec();
}

// Looks at the field of the dialog, not at the session, so LoadAdminFields must have run before;
// the constructor does not call it. A name made only of spaces counts as missing. The question is
// asked once per call: if the dialog is then closed with the name still empty, it is not repeated.
void TForm4::CheckUnitName() {
    if (!UnitateE->text().trimmed().isEmpty()) return;
    const int answer = erori_.Mesaj("Atentionare",
                                             "Nu ati completat denumirea unitatii la " + kAdministrationCaption + "!" +
                                                 "\r" + "Doriti sa o completati acum?",
                                             MessageKind::Warning, MessageButton::Da | MessageButton::Nu);
    if (answer == MessageResult::Yes) OpenAdmin();
}

// Three cases. A stored path, or the stored "-" of a switched-off backup, is returned as it is.
// With nothing stored, the first usable candidate is created, stored and returned. When no
// candidate works, "-" is returned but not stored, so the next load searches again.
QString TForm4::loadBackupFolder() {
    const Settings& settings = *session_.settings;
    QString folder = settings.ReadMachineSetting("CALESALVARI");
    if (folder.isEmpty()) {
        folder = firstUsableFolder(backupFolderCandidates());
        if (folder.isEmpty()) return kNone;
        settings.WriteMachineSetting("CALESALVARI", folder);
    }
    return folder;
}

void TForm4::LoadAdminFields() {
    const Settings& settings = *session_.settings;
    // Loading can thus create a folder and write a machine setting, when no backup path has been
    // stored yet.
    CaleSalvari->setText(loadBackupFolder());
    const QString server = settings.ReadMachineSetting("SERVER");
    CaleServer->setText(server.isEmpty() ? kNone : server);

    const AuthorityData& data = session_.authority();
    Localit->setText(data.locality);
    PrimarE->setText(data.mayor);
    SecretarE->setText(data.secretary);
    ReferentE->setText(data.clerk);
    CF->setText(data.fiscalCode);
    UnitateE->setText(data.unit);
    JudetC->setCurrentIndex(data.countyIndex);
    TipLoc->setCurrentIndex(data.localityTypeIndex);
    VenitMax->setText(plainNumber(data.incomeLimit));
    ValTichet->setText(plainNumber(data.voucherValue));
    TipExcel->setCurrentIndex(data.excelFormat);
}

// Starts from a default AuthorityData and sets its members one by one. A member added to that type
// needs a line here and one in LoadAdminFields; otherwise each save would store its default.
AuthorityData TForm4::editedAuthority() const {
    AuthorityData data;
    data.unit = UnitateE->text();
    data.localityTypeIndex = TipLoc->currentIndex();
    data.locality = Localit->text();
    data.countyIndex = JudetC->currentIndex();
    data.fiscalCode = codFiscal();
    data.mayor = PrimarE->text();
    data.secretary = SecretarE->text();
    data.clerk = ReferentE->text();
    data.excelFormat = TipExcel->currentIndex();
    data.incomeLimit = VenitMax->Valoare();
    data.voucherValue = ValTichet->Valoare();
    return data;
}

void TForm4::SaveAdminFields() { session_.saveAuthority(editedAuthority()); }

// The fiscal code is optional, so only a code that is present is checked. On a wrong one nothing
// is stored and the dialog stays open; accept() comes after the save for that reason.
void TForm4::SaveButClick() {
    const QString code = codFiscal();
    if (!code.isEmpty() && !CheckFiscalCode(code)) {
        ShowProblem("Cod fiscal incorect!", CF);
        return;
    }
    SaveAdminFields();
    accept();
}

void TForm4::MemoPass() {
    const QString password = Edit1->text();
    // Comparing first means that below this point both boxes hold the same text, and testing one
    // for emptiness is enough. "abc" with an empty second box ends here as a mismatch and is not
    // taken as a wish to remove the password.
    if (password != Edit2->text()) {
        erori_.Mesaj("Eroare la completare", "Nu ati scris parola noua la fel in cele doua casute !", MessageKind::Error,
                    MessageButton::OK);
        QApplication::beep();
        return;
    }
    if (!password.isEmpty()) {
        // The setting receives the result of CodeazaStr, not the text as typed.
        session_.settings->WriteSetting("INIT", "WIN", CodeazaStr(password));
        erori_.Mesaj("Confirmare", "Parola a fost schimbata cu succes!", MessageKind::Information, MessageButton::OK);
        Edit1->clear();
        Edit2->clear();
        return;
    }
    // Two empty boxes are a request to drop the password, so the user is asked first. Any answer
    // other than Da leaves the stored one in place.
    if (erori_.Mesaj("Eroare la completare", "ATENTIE !\r\nDoriti sa dezactivati parola de administrator?",
                    MessageKind::Warning, MessageButton::Da | MessageButton::Nu) == MessageResult::Yes)
        session_.settings->WriteSetting("INIT", "WIN", QString());
}

// close() ends the dialog's own exec(), and exit(0) tells the application's event loop to stop.
// exit() returns to its caller and the loop ends only when control gets back to it, so callers
// must have written their settings and shown their messages before this, and should do nothing
// after it.
void TForm4::endProgram() {
    close();
    QCoreApplication::exit(0);
}

void TForm4::ModiCaleBClick() {
    const QString folder =
        QDir::toNativeSeparators(withoutTrailingSeparator(FolderChoice::ask(this, "Indicati baza de date din retea")));
    // Nothing was chosen; the present path stays and no message is shown.
    if (folder.isEmpty()) return;
    // Neither the data folder in use nor the local one may be named as the server, even when
    // written with other separators or in other case.
    if (sameFolder(folder, session_.state.dataFolder) || sameFolder(folder, session_.state.localDataFolder)) {
        erori_.Mesaj("Selectare Cale salvari", "Nu puteti salva aici!", MessageKind::Error, MessageButton::OK);
        return;
    }
    // Checked before anything is stored, so a folder that is not a complete database cannot become
    // the one the next start connects to.
    if (!holdsAllTables(folder)) {
        erori_.Mesaj("Conectare server",
                    "Baza de date " + folder + "\r" + "NU este corecta!" + "\r" + "Verificati ce-ati ales!",
                    MessageKind::Error, MessageButton::OK);
        return;
    }
    CaleServer->setText(folder);
    session_.settings->WriteMachineSetting("SERVER", folder);
    erori_.Mesaj("Conectat la server", "Conectarea la server a reusit!\rPorniti programul din nou !",
                MessageKind::Information, MessageButton::OK);
    endProgram();
}

void TForm4::DelCaleBClick() {
    // A server path of any length can be left; only the "-" of local work leaves nothing to remove.
    const QString current = CaleServer->text().trimmed();
    // The trim lets the "  -" that this method itself puts in the field count as "-" too.
    if (current.isEmpty() || current == kNone) {
        ShowProblem("Nu aveti ce sterge.", CaleServer);
        return;
    }
    if (erori_.Mesaj("Stergere cale server", "Doriti sa va deconectati de la server?", MessageKind::Confirmation,
                    MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    CaleServer->setText("  -");
    // An empty SERVER means local work; LoadAdminFields shows it as "-".
    session_.settings->WriteMachineSetting("SERVER", QString());
    erori_.Mesaj("Deconectat de la server", "Sunteti deconectat de la server!\rPorniti programul din nou !",
                MessageKind::Information, MessageButton::OK);
    endProgram();
}

void TForm4::ModiSaveBClick() {
    // The backup path can be changed only when not working on a server's data, so the refusal
    // comes before the user is made to choose a folder.
    if (session_.state.serverMode()) {
        erori_.Mesaj("Salvare Automata", "Numai Serverul poate salva automat!", MessageKind::Error, MessageButton::OK);
        return;
    }
    const QString folder =
        QDir::toNativeSeparators(withoutTrailingSeparator(FolderChoice::ask(this, "Indicati calea salvarilor automate")));
    if (folder.isEmpty()) return;
    // Tried out now, while the user can still pick another folder, and not left to fail when a
    // backup is made.
    if (!canWriteIn(folder)) {
        erori_.Mesaj("Stabilire cale salvari",
                    "Nu pot scrie in " + folder + " !" + "\r" + "Alegeti alta cale, unde sa pot scrie!",
                    MessageKind::Error, MessageButton::OK);
        return;
    }
    CaleSalvari->setText(folder);
    session_.settings->WriteMachineSetting("CALESALVARI", folder);
    erori_.Mesaj("Salvari automate", "Calea pentru Salvari Automate este acum \r" + folder + ".",
                MessageKind::Information, MessageButton::OK);
}

void TForm4::DelSaveBClick() {
    // A switched-off backup shows "-", one character after the trim, so fewer than two characters
    // means there is no path to remove.
    if (CaleSalvari->text().trimmed().size() < 2) {
        ShowProblem("Salvarea automata este deja dezactivata.", CaleSalvari);
        return;
    }
    if (erori_.Mesaj("Stergere cale salvari", "Doriti sa dezactivati salvarea automata?", MessageKind::Confirmation,
                    MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    CaleSalvari->setText(kNone);
    // Stores "-" and not an empty text. An empty setting would make loadBackupFolder pick a
    // default folder at the next load and so switch the backup on again.
    session_.settings->WriteMachineSetting("CALESALVARI", kNone);
    erori_.Mesaj("Salvare Automata", "Salvarea automata a fost dezactivata!", MessageKind::Information,
                MessageButton::OK);
}

// Recalculates the requests of the session's school year with the voucher value now in the field,
// saved or not. The values are read once, before the question, so the amount used is the one that
// was there when the button was pressed. It is rounded to whole lei: 15.4 is passed on as 15 and
// 15.5 as 16. The income limit is not passed on.
void TForm4::ReCalcBClick() {
    const AuthorityData edited = editedAuthority();
    // Both amounts are written back in the form LoadAdminFields gives them, so the user sees the
    // values as they were read before answering.
    VenitMax->setText(plainNumber(edited.incomeLimit));
    ValTichet->setText(plainNumber(edited.voucherValue));
    const QString year = session_.schoolYearText;
    if (erori_.Mesaj("Recalculare Cereri", "\rDoriti recalcularea cererilor pe anul scolar " + year + "?",
                     MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    // The requests take the value as typed; the fields themselves are stored only by "&Memoreaza".
    // Voucher amounts are kept in whole lei.
    RecalculateRequests({*session_.db, *session_.settings, session_.state.userIdentity, session_.schoolYear},
                        qRound64(edited.voucherValue));
    erori_.Mesaj("Recalculare Cereri", "\rCererile pe anul scolar " + year + " au fost recalculate.",
                 MessageKind::Information, MessageButton::OK);
}

// Gives the text of the field as it stands: "-" when the backup is off or no folder could be made,
// and empty until LoadAdminFields has run for the first time. A caller has to rule out both before
// using it as a folder.
QString TForm4::caleSalvari() const { return CaleSalvari->text(); }

QString TForm4::codFiscal() const {
    // The numeric field cannot be emptied by the keyboard: its lone "0" stands for no code.
    const QString code = CF->text().trimmed();
    // Only the single "0" becomes empty, which SaveButClick then lets through unchecked; any other
    // text, "10" for instance, is returned as typed.
    return code == u"0" ? QString() : code;
}

}  // namespace zarnic
