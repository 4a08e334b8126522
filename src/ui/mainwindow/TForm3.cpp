/*
 * Builds the main window, a strip of large buttons across the top of the screen with two popup
 * menus, and runs the program from its showing to its end. RunMainWindow fills the year list,
 * waits in an event loop of its own for the closed signal, then does the closing steps. closeEvent
 * asks mayClose, which may set save_, and a restore sets restored_; both flags are read after the
 * loop. A hidden MBut1 means that the user has not yet got past MButAdmClick, and the shortcuts
 * and closing questions depend on that.
 */
#include "TForm3.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

#include "core/services/ChangeLog.h"
#include "core/documents/EmbeddedFiles.h"
#include "core/reports/SpreadsheetReports.h"
#include "core/documents/TRTFReplace.h"
#include "core/services/PasswordHash.h"
#include "platform/Desktop.h"
#include "core/services/SchoolYears.h"
#include "core/services/WorkFiles.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/Handlers.h"
#include "ui/kit/TErori.h"
#include "ui/mainwindow/TForm21.h"
#include "ui/mainwindow/TForm4.h"
#include "ui/mainwindow/TForm5.h"
#include "ui/reports/TSelAnx4F.h"
#include "ui/reports/TSelGradiF.h"

namespace zarnic {

namespace {

// The sum of the button height and the status bar height, 76 + 18 = 94; the three must change
// together.
constexpr int kClientHeight = 94;
constexpr int kStatusBarHeight = 18;
constexpr QSize kLargeButtonSize{80, 76};
// The drawing functions below use fixed coordinates in a square of this side, so another value
// would crop the pictures or leave them off centre.
constexpr int kPictureSide = 40;

// The pictures of the large buttons, drawn rather than shipped so that they stay sharp at
// every screen scale.
enum class Picture { Records, Reports, Utilities, Locked, Unlocked, Exit };

// Closed, the shackle's rectangle starts at y 5 and its centre is at 16, with both legs running
// down to 20. Open, it starts at 1 with the centre at 12: the right leg still reaches 20, but the
// left one stops at 14, above the body that begins at 19.
void drawPadlock(QPainter& p, bool open) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // The shackle: lifted out of its left socket when open.
    const QRectF shackle(11, open ? 1 : 5, 18, 22);
    // QPainter counts angles in sixteenths of a degree, from three o'clock and counter-clockwise,
    // so this is the upper half of the ellipse.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(29, shackle.center().y()), QPointF(29, 20));
    p.drawLine(QPointF(11, shackle.center().y()), QPointF(11, open ? shackle.center().y() + 2 : 20));
    p.setPen(QPen(QColor(0x6B, 0x4A, 0x00), 1.5));
    p.setBrush(open ? QColor(0x7C, 0xD0, 0x5A) : QColor(0xF2, 0xC2, 0x3A));
    // Drawn after the shackle, so that the body covers the ends of the legs, which reach one unit
    // below its top edge.
    p.drawRoundedRect(QRectF(6, 19, 28, 19), 3, 3);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawEllipse(QPointF(20, 27), 2.5, 2.5);
    p.drawRect(QRectF(19, 28, 2, 6));
}

void drawGear(QPainter& p) {
    p.setPen(QPen(QColor(0x2A, 0x36, 0x4A), 1.5));
    p.setBrush(QColor(0xD8, 0xDE, 0xE8));
    QPainterPath gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath t;
        t.addRect(QRectF(-3.5, -18, 7, 8));
        // The calls apply to the points in reverse order: the tooth first turns about the origin,
        // then moves to the centre of the picture. For tooth 2 the angle is 90 degrees, and the
        // middle of its tip goes from (0, -18) to (18, 0) and ends at (38, 20).
        gear.addPath(QTransform().translate(20, 20).rotate(tooth * 45).map(t));
    }
    gear.addEllipse(QPointF(20, 20), 12, 12);
    gear = gear.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(20, 20), 4.5, 4.5);
    // The hole is cut out of the shape rather than painted over it, so the button's own colour
    // shows through, also when it changes under the pointer.
    p.drawPath(gear.subtracted(hole));
}

QIcon drawnPicture(Picture picture) {
    QPixmap pixmap(kPictureSide, kPictureSide);
    // A new QPixmap has undefined content, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Picture::Records:  // a register with its ruled lines
        p.setPen(QPen(QColor(0x2A, 0x36, 0x4A), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 3, 24, 34));
        p.setBrush(QColor(0x2E, 0x5C, 0x9E));
        p.drawRect(QRectF(8, 3, 6, 34));
        // The lines lie at y 10, 15.5, 21, 26.5 and 32, inside the page that ends at 37, and start
        // right of the blue spine.
        for (int line = 0; line < 5; ++line) p.drawLine(QPointF(17, 10 + line * 5.5), QPointF(29, 10 + line * 5.5));
        break;
    case Picture::Reports:  // a bar chart
        p.setPen(QPen(QColor(0x2A, 0x36, 0x4A), 1.5));
        p.drawLine(QPointF(5, 35), QPointF(36, 35));
        p.drawLine(QPointF(5, 35), QPointF(5, 4));
        p.setBrush(QColor(0xD9, 0x53, 0x4F));
        // Each bar's top and height add up to 35, the y of the base line: 20 + 15 here, then 10 +
        // 25 and 15 + 20.
        p.drawRect(QRectF(9, 20, 6, 15));
        p.setBrush(QColor(0xF0, 0xAD, 0x4E));
        p.drawRect(QRectF(18, 10, 6, 25));
        p.setBrush(QColor(0x5C, 0xB8, 0x5C));
        p.drawRect(QRectF(27, 15, 6, 20));
        break;
    case Picture::Utilities:
        drawGear(p);
        break;
    case Picture::Locked:
    case Picture::Unlocked:
        drawPadlock(p, picture == Picture::Unlocked);
        break;
    case Picture::Exit:  // a door with an arrow leaving it
        p.setPen(QPen(QColor(0x2A, 0x36, 0x4A), 1.5));
        p.setBrush(QColor(0x8B, 0x5A, 0x2B));
        p.drawRect(QRectF(6, 4, 18, 32));
        p.setBrush(QColor(0xF2, 0xC2, 0x3A));
        p.drawEllipse(QPointF(20, 21), 1.8, 1.8);
        p.setPen(QPen(QColor(0xC9, 0x30, 0x2C), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(20, 20), QPointF(35, 20));
        p.drawPolyline(QPolygonF({QPointF(29, 14), QPointF(35, 20), QPointF(29, 26)}));
        break;
    }
    return QIcon(pixmap);
}

QToolButton* largeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                         Picture picture) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(drawnPicture(picture));
    button->setIconSize(QSize(kPictureSide, kPictureSide));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kLargeButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    // The buttons take no keyboard focus, by click or by Tab; the shortcuts are handled by the
    // window in keyPressEvent.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A menu item that works on a file; the file is kept with the item.
QAction* fileItem(QMenu* menu, const QString& caption, const QString& file) {
    QAction* item = menu->addAction(caption);
    item->setData(file);
    return item;
}

// Menu items whose work is done by windows the program does not have yet: present with their
// captions, but not offered.
QAction* unofferedItem(QMenu* menu, const QString& caption, const QString& file = {}) {
    QAction* item = menu->addAction(caption);
    item->setData(file);
    item->setEnabled(false);
    return item;
}

// The submenu of `root` reached through the captions of `path`, made where missing.
QMenu* submenuAt(QMenu* root, const QStringList& path) {
    // Walks down one caption at a time and compares the whole text. After "Dispozitii",
    // "Incetare", "Doar incetare" has been built, the path "Dispozitii", "Incetare", "Incetare cu
    // recuperare" finds the first two menus and adds only the third. An empty path gives the root
    // itself.
    QMenu* menu = root;
    for (const QString& caption : path) {
        QMenu* next = nullptr;
        for (QAction* item : menu->actions())
            if (item->menu() && item->text() == caption) next = item->menu();
        menu = next ? next : menu->addMenu(caption);
    }
    return menu;
}

// The path holds the captions of the nested submenus, and the file is a name inside the data
// folder.
struct TemplateEntry {
    QStringList path;
    const char* file;
};

// The order here is the order in the menu, because submenuAt adds a submenu when its caption is
// first met. Captions shared by several entries must be spelled alike, or a second submenu
// appears.
const TemplateEntry kTemplates[] = {
    {{"Cerere - Anexa 1"}, "Cerere.rtf"},
    {{"Dispozitii", "Stabilire"}, "DispStabilire.xlsx"},
    {{"Dispozitii", "Acordare"}, "DispAcordare.xlsx"},
    {{"Dispozitii", "Modificare"}, "DispModificare.rtf"},
    {{"Dispozitii", "Suspendare"}, "DispSuspendare.rtf"},
    {{"Dispozitii", "Incetare", "Doar incetare"}, "DispIncetare.rtf"},
    {{"Dispozitii", "Incetare", "Incetare cu recuperare"}, "DispIncetareR.rtf"},
    {{"Referate", "Stabilire"}, "RefStabilire.rtf"},
    {{"Referate", "Acordare"}, "RefAcordare.rtf"},
    {{"Referate", "Modificare"}, "RefModificare.rtf"},
    {{"Referate", "Suspendare"}, "RefSuspendare.rtf"},
    {{"Referate", "Incetare"}, "RefIncetare.rtf"},
    {{"Lista beneficiari AJPIS"}, "AJPIS.xlsx"},
    {{"Anexa 2 - Centralizator prezenta"}, "Anexa2.xlsx"},
    {{"Anexa 4 - Situatia tichetelor distribuite"}, "Anexa4.xlsx"},
};

}  // namespace

// Takes the last four characters as the year in which the school year ends. For a text ending in
// 2025, 10 May 2025 is right because the years are equal, but from 1 September 2025 it looks wrong
// since 2025 >= 2025; a text ending in 2026 then passes.
bool schoolYearLooksWrong(const QString& schoolYearText, const QDate& today) {
    bool ok = false;
    int endYear = schoolYearText.right(4).toInt(&ok);
    // A text without a readable year counts as ending in 2016, so for any date after 2016 it is
    // reported as wrong.
    if (!ok) endYear = 2016;
    const int year = today.year();
    const QDate schoolStart(year, 9, 1);
    return (today < schoolStart && year != endYear) || (today >= schoolStart && year >= endYear);
}

TForm3::TForm3(Session& session, TErori& erori, TForm4& form4, TForm5& form5, TForm21& form21, ReportDialogs reports)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session),
      erori_(erori),
      form4_(form4),
      form5_(form5),
      form21_(form21),
      reports_(reports),
      unlockedPicture_(drawnPicture(Picture::Unlocked)) {
    setObjectName("Form3");
    setWindowTitle("Zarnic");
    setWindowIcon(QIcon(":/zarnic.png"));
    buildStrip();
    buildMenus();
    // A first size, with 1024 as the width when there is no screen. RunMainWindow sets it again
    // from the screen the window is on.
    setFixedSize(
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().width() : 1024,
        kClientHeight);
}

void TForm3::buildStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName("Strip");
    // Without this a plain child widget does not paint the window colour set in its palette below.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor(0x40, 0x50, 0x6A));
    strip->setPalette(palette);
    strip->setStyleSheet(
        "QLabel { color: white; font-weight: bold; }"
        "QToolButton { background: #889AB7; color: black; border: 1px solid #2A3448; border-radius: 2px; "
        "padding-top: 4px; }"
        "QToolButton:hover { background: #BBC6D7; color: yellow; }"
        "QToolButton:pressed { background: #4E6181; }");

    MBut1 = largeButton(strip, "MBut1", "Evidenta", "Evidenta ajutoare.", Picture::Records);
    MBut2 = largeButton(strip, "MBut2", "Rapoarte", "Rapoarte diverse.", Picture::Reports);
    MBut3 = largeButton(strip, "MBut3", "Utilitare", "Operatii cu datele. Sugestii. Explicatii. Legislatie.",
                        Picture::Utilities);
    MButAdm = largeButton(strip, "MButAdm", "Administrare", "Administrare program.", Picture::Locked);
    ModelF = largeButton(strip, "ModelF", "Iesire", "Inchide programul.", Picture::Exit);
    // Hidden until showWorkingButtons. This is also the mark for "not yet let in": F1, F2 and
    // mayClose look at isHidden(), which tells whether the button itself was hidden, not whether
    // the window is on screen.
    for (QToolButton* working : {MBut1, MBut2, MBut3}) working->hide();

    Label1 = new QLabel("Anul scolar", strip);
    Label1->setObjectName("Label1");
    AnScolarC = new QComboBox(strip);
    AnScolarC->setObjectName("AnScolarC");
    AnScolarC->setMinimumWidth(130);

    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 0, 12, 0);
    layout->setSpacing(2);
    for (QToolButton* button : {MBut1, MBut2, MBut3, MButAdm, ModelF}) layout->addWidget(button);
    layout->addStretch();
    layout->addWidget(Label1);
    layout->addSpacing(6);
    layout->addWidget(AnScolarC);
    setCentralWidget(strip);

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar1");
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(kStatusBarHeight);
    setStatusBar(statusBar);
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QString("Panel%1").arg(i));
        // The stretch of 1 gives the second panel all the width that the first leaves.
        statusBar->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    panels_[0]->setMinimumWidth(180);
    panels_[0]->setText("ESC - Iesire din program");

    connectHandler(MBut1, &QToolButton::clicked, this, &TForm3::MBut1Click);
    // The menus do not exist yet when this runs, because buildMenus comes later. The lambda reads
    // the menu pointer only at the click, when it is set.
    connectHandler(MBut2, &QToolButton::clicked, this, [this] { popUpUnder(PopupMenu1, MBut2); });
    connectHandler(MBut3, &QToolButton::clicked, this, [this] { popUpUnder(PopupMenu2, MBut3); });
    connectHandler(MButAdm, &QToolButton::clicked, this, &TForm3::MButAdmClick);
    connectHandler(ModelF, &QToolButton::clicked, this, &TForm3::ModelFClick);
    connectHandler(AnScolarC, &QComboBox::currentIndexChanged, this, &TForm3::AnScolarCChange);
}

void TForm3::buildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    connectHandler(PopupMenu1->addAction("Anexa 2 - Centralizator prezenta"), &QAction::triggered, this,
            &TForm3::Anexa2Click);
    QMenu* agency = PopupMenu1->addMenu("Raport A.J.P.I.S. - Anexa 4");
    connectHandler(agency->addAction("Conf. HG 626/2016"), &QAction::triggered, this, &TForm3::ElectronicListClick);
    connectHandler(agency->addAction("Conf. L.248/2015"), &QAction::triggered, this, &TForm3::BeneficiaryListClick);
    connectHandler(agency->addAction("Judetul Buzau"), &QAction::triggered, this, &TForm3::CountyListClick);
    connectHandler(PopupMenu1->addAction("Anexa 4 - Situatia tichetelor distribuite"), &QAction::triggered, this,
            &TForm3::Anexa4Click);
    // A disabled item made of dashes serves as the dividing line; it cannot be chosen.
    unofferedItem(PopupMenu1, "---------------------------------------");
    // The lambda keeps the bare pointer to the file name, which stays valid because it points to a
    // string literal. These two models open as copies, so what the user types does not change the
    // file in the data folder.
    for (const auto& [caption, file] : {std::pair{"Model Dispozitie de respingere", "DispRespingere.rtf"},
                                        std::pair{"Model Referat de respingere", "RefRespingere.rtf"}})
        connectHandler(fileItem(PopupMenu1, caption, file), &QAction::triggered, this,
                       [this, file] { OpenModelCopy(file); });
    connectHandler(PopupMenu1->addAction("Anexa 1 - Model de Cerere"), &QAction::triggered, this,
            &TForm3::Anexa1ModeldeCerere1Click);
    // Annexes 1, 2 and 4 have entries of their own above. Number 3 gives "Anexa3.xlsx", which is
    // opened in the data folder itself, not as a copy.
    for (int annex : {3, 5, 6, 7, 8}) {
        const QString file = QString("Anexa%1.xlsx").arg(annex);
        connectHandler(fileItem(PopupMenu1, QString("Anexa %1").arg(annex), file), &QAction::triggered, this,
                [this, file] { OpenModel(file); });
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    QMenu* templates = PopupMenu2->addMenu("Modele de listare");
    // Each entry ends in a submenu with two items for the same file, one to edit it and one to
    // bring the initial model back.
    for (const TemplateEntry& entry : kTemplates) {
        QMenu* leaf = submenuAt(templates, entry.path);
        const QString file = entry.file;
        connectHandler(fileItem(leaf, "Editeaza modelul", file), &QAction::triggered, this, [this, file] { OpenModel(file); });
        connectHandler(fileItem(leaf, "Refa modelul initial", file), &QAction::triggered, this,
                [this, file] { RefaModel(file); });
    }
    connectHandler(PopupMenu2->addAction("Manual de utilizare"), &QAction::triggered, this, &TForm3::ManualShow);
    unofferedItem(PopupMenu2, "_______________________________");
    connectHandler(PopupMenu2->addAction("Salvare / Incarcare baza de date"), &QAction::triggered, this, &TForm3::SaveBClick);
    // This item and the next do no work here: the signal of the menu item is passed on as a signal
    // of this window, for whoever is connected to it.
    connect(PopupMenu2->addAction("Condica de sugestii"), &QAction::triggered, this, &TForm3::suggestionRequested);
    connect(PopupMenu2->addAction("Istoricul modificarii datelor"), &QAction::triggered, this,
            &TForm3::changeLogRequested);
}

// The index is not checked: only 0 and 1 exist, the two labels made in buildStrip.
void TForm3::setPanelText(int panel, const QString& text) { panels_[panel]->setText(text); }

QString TForm3::panelText(int panel) const { return panels_[panel]->text(); }

void TForm3::FillSchoolYears(const QDate& today) {
    {
        // The authority data of the year is loaded by the callers, once.
        const QSignalBlocker quiet(AnScolarC);
        AnScolarC->clear();
        AnScolarC->addItems(schoolYearTexts(today));
        const int stored = storedSchoolYearIndex(*session_.settings);
        // The stored position may no longer fit the list, for instance 7 when there are 5 entries;
        // the first entry is then selected.
        AnScolarC->setCurrentIndex(stored >= 0 && stored < AnScolarC->count() ? stored : 0);
    }
    // With the signals blocked AnScolarCChange did not run, so the session has to be told the year
    // here.
    rememberSchoolYear();
}

void TForm3::rememberSchoolYear() {
    // The index is -1 while the list is empty; the session then keeps the year it had.
    if (AnScolarC->currentIndex() < 0) return;
    // The year comes from the position in the list and not from the text, so the entries must stay
    // in the order schoolYearTexts gives them.
    session_.schoolYear = schoolYearOfIndex(AnScolarC->currentIndex());
    session_.schoolYearText = AnScolarC->currentText();
}

void TForm3::AnScolarCChange() {
    // Must come before loadAuthority, which is given no year and works from the session.
    rememberSchoolYear();
    session_.loadAuthority();
}

// Runs the window from start to finish and returns when the program may end. The year must be in
// the session before loadAuthority, and the window is shown only after both.
void TForm3::RunMainWindow() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    setFixedSize(area.width(), kClientHeight);
    move(area.topLeft());
    AddLog(*session_.db, *session_.settings, session_.state.userIdentity, "Pornire program");
    FillSchoolYears();
    session_.loadAuthority();

    QEventLoop loop;
    // closeEvent emits closed only for a close it has accepted, so a refused close leaves the loop
    // running. The closing steps wait until the loop has ended and so do not run inside the close
    // event.
    connect(this, &TForm3::closed, &loop, &QEventLoop::quit);
    show();
    loop.exec();

    // The program ends whatever the closing steps meet (a dropped share, a read-only folder):
    // each one that fails is said and the next still runs.
    if (!restored_) {
        recordClosing(*session_.db);
    } else {
        // The restore moved the tables the run's connection has open away to DataBAK: the
        // restored ones, which the next start opens, get the entry through a connection of their own.
        runHandler([this] {
            // Opened inside the handler, so that a failure to open is treated like that of any
            // other step, and closed again at the end of the block.
            storage::Database restoredTables(session_.state.dataFolder.toStdString());
            recordClosing(restoredTables);
        });
    }
    // Comes after recordClosing, so the archive is made from tables that already have the closing
    // entry. After a restore save_ is still false, because mayClose returned without a question,
    // and the restored data is not backed up again.
    if (save_) runHandler([this] { form21_.BackupAtClose(); });
    deleteOldManualFiles();
}

// Two separate handlers, so that a failed log entry does not keep the selected year from being
// stored. What is stored is the position in the list, not the year.
void TForm3::recordClosing(storage::Database& db) {
    runHandler([&] { AddLog(db, *session_.settings, session_.state.userIdentity, "Inchidere Program."); });
    runHandler([this] { session_.settings->writeInteger("CONST", "ANCURENT", AnScolarC->currentIndex()); });
}

// Removes Manual.pdf and Pop1.pdf to Pop7.pdf from the program folder. The results are ignored: a
// missing file, or a whole folder already removed by BackupAtClose, is no error.
void TForm3::deleteOldManualFiles() const {
    const QDir program(session_.state.programFolder);
    QFile::remove(program.filePath("Manual.pdf"));
    for (int n = 1; n <= 7; ++n) QFile::remove(program.filePath(QString("Pop%1.pdf").arg(n)));
}

// Opens a menu below a button without waiting for the choice: popup() returns at once, so the
// clean-up of the button has to hang on the menu's signal and be connected before the menu opens.
// The connection is single-shot because the menus are reused and would otherwise collect one more
// at every opening.
void TForm3::popUpUnder(QMenu* menu, QToolButton* button) {
    // The open menu holds the mouse, so the button never hears the pointer leave it and would keep
    // its hover colour: once the menu closes the button forgets the pointer unless it is back on it.
    connect(
        menu, &QMenu::aboutToHide, button,
        [button] {
            if (button->rect().contains(button->mapFromGlobal(QCursor::pos()))) return;
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->update();
        },
        Qt::SingleShotConnection);
    // The point (0, height) is the lower left corner of the button.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Decides what the user may do. Without a stored password, or with the right one, administration
// is unlocked; with an empty answer, or a stored form that cannot be checked, only the working
// buttons appear. Once it is unlocked, a further click opens the administration window.
void TForm3::MButAdmClick() {
    Settings& settings = *session_.settings;
    if (settings.ReadSetting("MANUAL", "Citit").isEmpty()) {
        ManualShow();
        // Written after ManualShow, so if showing the manual throws, it is offered again at the
        // next click.
        settings.WriteSetting("MANUAL", "Citit", "1");
        erori_.Mesaj("Manual de utilizare", "\rManualul de utilizare il gasiti la butonul Utilitare.",
                     MessageKind::Information, MessageButton::OK);
    }
    if (session_.state.administrationUnlocked) {
        form4_.OpenAdmin();
        return;
    }
    const QString storedForm = session_.settings->ReadSetting("INIT", "WIN");
    if (storedForm.isEmpty()) {
        erori_.Mesaj("Administrare", "\r    ATENTIE!\r\nNu aveti nici o parola!", MessageKind::Warning,
                              MessageButton::OK);
        unlockAdministration();
        return;
    }
    // No typed password can be checked against an earlier program's form: asking would only
    // refuse them all. The clerk may still work; administration waits for a new password.
    if (!isCheckableStoredForm(storedForm)) {
        erori_.Mesaj("Administrare",
                     "Parola din Zarnic.set e intr-o forma pe care acest program nu o poate verifica.\r\nStabiliti "
                     "una noua cu comanda:\r\nzarnic-cli password \"" +
                         QDir::toNativeSeparators(settings.dataFolder()) + "\"",
                     MessageKind::Warning, MessageButton::OK);
        showWorkingButtons();
        return;
    }
    QString typed;
    // The question was dropped, which differs from confirming an empty password: nothing changes
    // and the buttons stay as they were.
    if (!form5_.InputQuery2(typed)) return;
    if (typed.isEmpty()) {
        // administrationUnlocked is left unset, so the next click on this button asks for the
        // password again.
        showWorkingButtons();
        erori_.Mesaj("Bine ati venit!", "Nu aveti dreptul sa modificati datele!", MessageKind::Warning,
                              MessageButton::OK);
    } else if (passwordMatches(typed, storedForm)) {
        unlockAdministration();
    } else {
        erori_.Mesaj("Greseala!", "PAROLA INCORECTA !", MessageKind::Error, MessageButton::OK);
    }
}

// The flag lives in the session state, where code outside this window can read it; the picture on
// the button merely follows it.
void TForm3::unlockAdministration() {
    session_.state.administrationUnlocked = true;
    MButAdm->setIcon(unlockedPicture_);
    showWorkingButtons();
}

// From here on mayClose asks before closing, because MBut1 is no longer hidden.
void TForm3::showWorkingButtons() {
    for (QToolButton* working : {MBut1, MBut2, MBut3}) working->show();
}

void TForm3::MBut1Click() {
    form4_.CheckUnitName();
    // Only a warning: the records are requested whatever the selected year.
    if (schoolYearLooksWrong(AnScolarC->currentText(), QDate::currentDate())) {
        erori_.Mesaj("An scolar incorect!", "\rATENTIE!!\rPoate nu ati selectati anul scolar corect!",
                              MessageKind::Warning, MessageButton::OK);
        ShowIndication("De aici se selecteaza Anul scolar in curs!", AnScolarC);
    }
    emit recordsRequested();
}

void TForm3::ModelFClick() { close(); }

void TForm3::SaveBClick() {
    if (!form21_.ShowBackupDialog()) return;
    // Must be set before close(): RunMainWindow reads it after the loop to choose the connection
    // for the closing entry.
    restored_ = true;
    MBut1->hide();  // closes without a question
    close();
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F12:
        close();
        break;
    case Qt::Key_F1:
        // A key press does not come through connectHandler, so the call is wrapped here by hand.
        // The shortcut works only once its button is shown.
        if (!MBut1->isHidden()) runHandler([this] { MBut1Click(); });
        break;
    case Qt::Key_F2:
        if (!MBut2->isHidden()) popUpUnder(PopupMenu1, MBut2);
        break;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

// With yesSaves both answers close the window, Yes with a backup and No without, while any other
// result keeps it open. Without yesSaves only Yes closes, and save_ is left alone.
bool TForm3::closeAfterAsking(const QString& title, const QString& text, bool yesSaves) {
    const int answer =
        erori_.Mesaj(title, text, MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu);
    if (!yesSaves) return answer == MessageResult::Yes;
    save_ = answer == MessageResult::Yes;
    return answer == MessageResult::Yes || answer == MessageResult::No;
}

bool TForm3::mayClose() {
    // Before the administrator step nothing of the day can have changed: no question.
    if (MBut1->isHidden()) return true;
    if (session_.state.backupMode())
        return closeAfterAsking("Salvare modificari", "Doriti sa pastrati modificarile facute?", true);
    // The path must be absolute, since a relative one would depend on the current folder, and the
    // folder must exist. If either fails, or the database is on a server, only the plain closing
    // question is asked.
    const QFileInfo backupFolder(form4_.caleSalvari().trimmed());
    if (!session_.state.serverMode() && backupFolder.isAbsolute() && backupFolder.isDir())
        return closeAfterAsking("Salvare Automata", "\rDoriti sa facem o copie la datele de azi?", true);
    return closeAfterAsking("Inchidere program", "\rDoriti sa inchideti programul?", false);
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Each attempt starts afresh, so a Yes from an earlier one cannot lead to a backup now.
    save_ = false;
    if (!mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

// ---- Templates and documents ----

QString TForm3::dataFile(const QString& name) const { return QDir(session_.state.dataFolder).filePath(name); }

void TForm3::OpenModel(const QString& file) {
    // A template that is not there is simply not opened.
    if (QFileInfo(dataFile(file)).isFile()) platform::openDocument(dataFile(file));
}

void TForm3::OpenModelCopy(const QString& file) {
    if (QFileInfo(dataFile(file)).isFile())
        platform::openDocument(TemporaryCopyOf(session_.state.programFolder, dataFile(file)));
}

// Brings a model back in two steps: the present file is deleted, then ExtractMissingFiles puts
// back what the data folder lacks. The deletion is therefore needed, as a file still in place
// would not count as missing.
void TForm3::RefaModel(const QString& file) {
    const QString title = "Restabilire Model initial";
    if (erori_.Mesaj(title, "\rDoriti sa punem inapoi modelul de listare, cum a fost la inceput?",
                     MessageKind::Confirmation, MessageButton::Da | MessageButton::Nu) != MessageResult::Yes)
        return;
    const QString path = dataFile(file);
    // The test for an open document comes before the deletion, so a file in use is left in place.
    // A model that is already absent goes straight to the extraction.
    if (QFile::exists(path) && (documentHeldOpen(path) || !QFile::remove(path))) {
        erori_.Mesaj(title, "\rNu pot sterge modelul vechi!\rInchideti documentele deschise si reincercati!",
                     MessageKind::Error, MessageButton::OK);
        return;
    }
    try {
        ExtractMissingFiles(session_.state.programFolder, session_.state.dataFolder, *session_.settings);
    } catch (const std::exception& e) {
        erori_.Mesaj(title, "\r" + QString::fromStdString(e.what()), MessageKind::Error, MessageButton::OK);
        return;
    }
    erori_.Mesaj(title, "\rModelul a fost reinitializat!", MessageKind::Information, MessageButton::OK);
}

void TForm3::Anexa2Click() { reports_.selGradi.ShowAnnex2Dialog(); }

// The common path of the Anexa 4 reports: choose a decision in the given mode, make the report,
// and show its nothingListed text if there is one. A negative number means that no decision was
// chosen; 0 is accepted.
void TForm3::reportOfChosenDecision(int mode, const std::function<reports::ReportResult(qint64 decision)>& report) {
    const qint64 decision = reports_.selAnx4.ChooseDecision(mode);
    if (decision < 0) return;
    const QString nothingListed = report(decision).nothingListed;
    if (!nothingListed.isEmpty()) erori_.Mesaj("Anexa 4", nothingListed, MessageKind::Information, MessageButton::OK);
}

void TForm3::Anexa4Click() {
    reportOfChosenDecision(TSelAnx4F::Annex4Mode, [this](qint64 decision) {
        return reports::MakeAnnex4(session_, decision, reports::Annex4Variant::Annex4);
    });
}

// Uses the same maker as Anexa4Click; the mode of the choice and the variant make the difference.
void TForm3::ElectronicListClick() {
    reportOfChosenDecision(TSelAnx4F::ElectronicListMode, [this](qint64 decision) {
        return reports::MakeAnnex4(session_, decision, reports::Annex4Variant::ElectronicList2016);
    });
}

void TForm3::BeneficiaryListClick() {
    reportOfChosenDecision(TSelAnx4F::BeneficiaryListMode,
                           [this](qint64 decision) { return reports::MakeBeneficiaryList(session_, decision); });
}

// Shares the choosing mode with BeneficiaryListClick; only the function that makes the report
// differs.
void TForm3::CountyListClick() {
    reportOfChosenDecision(TSelAnx4F::BeneficiaryListMode,
                           [this](qint64 decision) { return reports::MakeCountyList(session_, decision); });
}

// Unlike the models, these documents do not come from the data folder: a temporary copy is
// extracted at each call and that copy is opened.
void TForm3::showEmbeddedDocument(const QString& resource, const QString& extension) {
    platform::openDocument(ExtractTemporaryCopy(session_.state.programFolder, resource, resource, extension));
}

void TForm3::ManualShow() { showEmbeddedDocument("Manual", ".rtf"); }

void TForm3::Anexa1ModeldeCerere1Click() { showEmbeddedDocument("Anexa1", ".pdf"); }

}  // namespace zarnic
