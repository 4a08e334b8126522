// What the record dialog and window tests share: valid codes, a data folder with the services a
// dialog is made with, finding controls by name, typing into them as a user does, showing a modal
// dialog from a test and reading the balloon it shows.
#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "core/services/Session.h"
#include "support/RecordsFixture.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/TErori.h"

namespace zarnic::testing {

// A valid personal numeric code: the twelve digits given and their control digit.
inline QString validCnp(const QString& twelve) {
    static const int weights[] = {2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += twelve[i].digitValue() * weights[i];
    const int rest = sum % 11;
    return twelve + QString::number(rest == 10 ? 1 : rest);
}

// The code with another control digit: wrong only in that digit.
inline QString withWrongControlDigit(QString code) {
    code[12] = QChar('0' + (code[12].digitValue() + 1) % 10);
    return code;
}

// A fresh data folder, the message window and the session a dialog is made with. No
// balloon and no queued answer outlives it, so one test case cannot leak into the next.
class DialogServices {
public:
    explicit DialogServices(int schoolYear) {
        TErori::clearAnswers();
        session.settings = &folder.settings();
        session.db = &folder.db();
        session.schoolYear = schoolYear;
        session.loadAuthority();
    }
    ~DialogServices() {
        delete BalloonHint::current();
        TErori::clearAnswers();
    }
    DialogServices(const DialogServices&) = delete;
    DialogServices& operator=(const DialogServices&) = delete;

    RecordsFolder folder;
    TErori erori;
    Session session;
};

template <typename T>
T* child(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

// Makes current the first row of a grid whose cell in `column` shows `text`; false when none does.
inline bool selectRowShowing(QTableView* view, int column, const QString& text) {
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, column).data().toString() == text) {
            view->setCurrentIndex(view->model()->index(row, 0));
            return true;
        }
    return false;
}

inline QString fieldText(QWidget* window, const char* name) { return child<QLineEdit>(window, name)->text(); }
inline QDate dateIn(QWidget* window, const char* name) { return child<QDateEdit>(window, name)->date(); }
inline void setDate(QWidget* window, const char* name, const QDate& date) {
    child<QDateEdit>(window, name)->setDate(date);
}

// Types into a field after selecting its text; an empty text clears the field. Letters beyond
// ASCII ("ș", "Ţ") arrive as the text of a key a keyboard layout gives them by.
inline void typeInto(QWidget* window, const char* name, const QString& text) {
    QWidget* widget = child<QWidget>(window, name);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    if (text.isEmpty()) QTest::keyClick(widget, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types a date as a clerk does: into the field clicked at the start of its text in the active
// window, the keys as they come ("01112026", "1.11.2026"), then Enter to move on.
inline void typeDate(QWidget* window, const char* name, const QString& keys) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* field = child<QDateEdit>(window, name);
    auto* text = field->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
    QTest::keyClicks(field, keys);
    QTest::keyClick(field, Qt::Key_Return);
}

inline void press(QWidget* window, const char* button) {
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}
inline void pressMemoBut(QWidget* dialog) { press(dialog, "MemoBut"); }

// Leaves a dialog the way a user gives up on it: Escape in one of its fields, or its "Renunt".
inline void cancel(QWidget* dialog, bool byEscape, const char* field) {
    if (byEscape)
        QTest::keyClick(child<QWidget>(dialog, field), Qt::Key_Escape);
    else
        press(dialog, "CloseBut");
}
// The two ways of cancelling as rows of a test's data table (column "escape").
inline void addCancelRows() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Renunt") << false;
}

// The balloon on screen: its text and the name of the control it points into.
inline QString balloonText() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon ? balloon->findChild<QLabel*>("BalloonText")->text() : QString();
}
inline QString balloonField() {
    BalloonHint* balloon = BalloonHint::current();
    return balloon && balloon->control() ? balloon->control()->objectName() : QString();
}

// One saving check of a dialog: what spoils a validly filled dialog, and the balloon that must
// then keep it open.
struct SavingCheck {
    const char* name;
    std::function<void(QWidget*)> spoil;
    QString message;
    QString field;
};

// The checks as rows of a test's data table: one row a check, its index in column "caseIndex".
inline void addSavingCheckRows(const std::vector<SavingCheck>& checks) {
    QTest::addColumn<int>("caseIndex");
    for (int i = 0; i < int(checks.size()); ++i) QTest::newRow(checks[i].name) << i;
}

using DialogRun = std::function<bool(const std::function<void(QDialog*)>& whileOpen)>;

// A saving-check test: the dialog `run` shows is filled validly by `fillValid`, spoiled by the
// check and saved. It must refuse: stay open with the check's balloon on the check's field, ask
// nothing in a message box, and return false.
inline void expectSavingRefused(const SavingCheck& check, const DialogRun& run,
                                const std::function<void(QWidget*)>& fillValid) {
    const bool saved = run([&](QDialog* d) {
        fillValid(d);
        check.spoil(d);
        pressMemoBut(d);
        QVERIFY(d->isVisible());
    });
    QVERIFY(!saved);
    QCOMPARE(balloonText(), check.message);
    QCOMPARE(balloonField(), check.field);
    QVERIFY(TErori::takeCalls().isEmpty());
}

// Shows a modal dialog through `show` (its RunDialog or the like) and lets `whileOpen` act on it
// once it is up; a dialog the actions leave open is then cancelled. Returns what `show` returned;
// `stayedOpen`, when given, tells whether the actions left the dialog open. A dialog that never
// showed fails the test.
template <typename Show>
auto runDialog(QDialog* dialog, Show show, const std::function<void(QDialog*)>& whileOpen,
               bool* stayedOpen = nullptr) {
    bool acted = false;
    QTimer::singleShot(0, dialog, [&] {
        whileOpen(dialog);
        acted = true;
        if (stayedOpen) *stayedOpen = dialog->isVisible();
        if (dialog->isVisible()) dialog->reject();
    });
    // The check QVERIFY makes, which cannot return from here with the dialog's result.
    auto shown = [&] { QTest::qVerify(acted, "acted", "the dialog never showed", __FILE__, __LINE__); };
    if constexpr (std::is_void_v<decltype(show())>) {
        show();
        shown();
    } else {
        const auto result = show();
        shown();
        return result;
    }
}

// Acts on a dialog some later step of the test opens, as soon as it shows; a dialog the action
// leaves open is cancelled. It waits for the dialog to be up, not for the first pass of the event
// loop, since other windows may open and close before it.
inline void actWhenShown(QDialog* dialog, const std::function<void(QDialog*)>& act) {
    auto* poll = new QTimer(dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, act, poll] {
        if (!dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    poll->start();
}

}  // namespace zarnic::testing
