/*
 * Sends key presses, clipboard shortcuts and mouse clicks to a numeric line edit and checks the
 * text it keeps and the number it reads from that text. Each test gets a fresh field from init(),
 * and the typing tests set the integer and decimal masks before the first key. Keys go through the
 * field's own filtering, while setText() is used to put a starting text in place directly. The
 * focus test builds its own form instead, because it needs two fields in an active window.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "ui/controls/TNumericF.h"

using zarnic::TNumericF;

class NumericEditTest : public QObject {
    Q_OBJECT

private slots:
    void init() { field_ = std::make_unique<TNumericF>(); }
    void cleanup() { field_.reset(); }

    // The masks and the value are read through property(), so this also fixes the property names.
    void startsAsARightAlignedZero() {
        QCOMPARE(field_->text(), QStringLiteral("0"));
        QCOMPARE(field_->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(field_->maxLength(), 10);
        QCOMPARE(field_->property("MaskInt").toInt(), 0);
        QCOMPARE(field_->property("MaskZec").toInt(), 0);
        QCOMPARE(field_->property("Valoare").toDouble(), 0.0);
    }

    // Typing starts behind the initial 0. A refused key is dropped and the rest goes on: with
    // masks 3 and 2, "1334.5" loses the second 4 key's digit only, giving 133.5. A zero MaskInt
    // sets no limit on integer digits and lets a minus in, whereas a zero MaskZec refuses the
    // point, so "12.5" becomes 125.
    void typing_data() {
        QTest::addColumn<int>("maskInt");
        QTest::addColumn<int>("maskZec");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("value");

        QTest::newRow("zero replaced") << 2 << 0 << "7" << "7" << 7.0;
        QTest::newRow("third digit over mask 2") << 2 << 0 << "123" << "12" << 12.0;
        QTest::newRow("two decimals") << 3 << 2 << "133.50" << "133.50" << 133.5;
        QTest::newRow("third decimal") << 3 << 2 << "133.505" << "133.50" << 133.5;
        QTest::newRow("fourth integer digit") << 3 << 2 << "1334.5" << "133.5" << 133.5;
        QTest::newRow("point without decimals") << 10 << 0 << "12.5" << "125" << 125.0;
        QTest::newRow("minus with an integer mask") << 2 << 0 << "-5" << "5" << 5.0;
        QTest::newRow("minus without one") << 0 << 0 << "-5" << "-5" << -5.0;
        QTest::newRow("letters and spaces") << 0 << 0 << "1a 2,b" << "12" << 12.0;
        QTest::newRow("ten characters at most") << 0 << 0 << "123456789012" << "1234567890" << 1234567890.0;
    }

    void typing() {
        QFETCH(int, maskInt);
        QFETCH(int, maskZec);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(double, value);
        field_->setMaskInt(maskInt);
        field_->setMaskZec(maskZec);
        // Puts the caret behind the 0, where the first digit typed has to replace it rather than
        // follow it.
        field_->end(false);
        QTest::keyClicks(field_.get(), typed);
        QCOMPARE(field_->text(), expected);
        QCOMPARE(field_->Valoare(), value);
    }

    // Removing the last digit leaves 0 instead of an empty text. The caret must end at position 1,
    // behind that 0, so that the following 4 gives "4" and not "40" or "04".
    void backspaceBringsTheZeroBack() {
        field_->setMaskInt(2);
        field_->end(false);
        QTest::keyClick(field_.get(), Qt::Key_7);
        QCOMPARE(field_->text(), QStringLiteral("7"));
        QTest::keyClick(field_.get(), Qt::Key_Backspace);
        QCOMPARE(field_->text(), QStringLiteral("0"));
        QCOMPARE(field_->cursorPosition(), 1);
        QTest::keyClick(field_.get(), Qt::Key_4);
        QCOMPARE(field_->text(), QStringLiteral("4"));
    }

    void backspaceOfAWholeSelectionLeavesZero() {
        field_->setText(QStringLiteral("125"));
        field_->selectAll();
        QTest::keyClick(field_.get(), Qt::Key_Backspace);
        QCOMPARE(field_->text(), QStringLiteral("0"));
        QCOMPARE(field_->cursorPosition(), 1);
    }

    // Delete is tried with the caret before the first digit and then with everything selected, the
    // two cases where a plain line edit would lose text.
    void ignoresDelete() {
        field_->setText(QStringLiteral("125"));
        field_->home(false);
        QTest::keyClick(field_.get(), Qt::Key_Delete);
        field_->selectAll();
        QTest::keyClick(field_.get(), Qt::Key_Delete);
        QCOMPARE(field_->text(), QStringLiteral("125"));
    }

    // Keypad keys carry an extra modifier, which must not make the filter drop them. The one
    // decimal allowed by the mask is what lets the point in.
    void countsKeypadDigits() {
        field_->setMaskInt(3);
        field_->setMaskZec(1);
        field_->end(false);
        for (const Qt::Key key : {Qt::Key_4, Qt::Key_Period, Qt::Key_5})
            QTest::keyClick(field_.get(), key, Qt::KeypadModifier);
        QCOMPARE(field_->text(), QStringLiteral("4.5"));
    }

    // Both paste shortcuts are tried. The second one offers digits, which typing would accept, so
    // the unchanged 0 shows that pasting itself is refused and not just letters.
    void refusesPaste() {
        QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
        QTest::keyClick(field_.get(), Qt::Key_V, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("999"));
        QTest::keyClick(field_.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(field_->text(), QStringLiteral("0"));
    }

    // Neither an empty text nor a lone minus is a number, and both must read as 0.
    void anEmptyFieldReadsZero() {
        field_->setText(QString());
        QCOMPARE(field_->Valoare(), 0.0);
        field_->setText(QStringLiteral("-"));
        QCOMPARE(field_->Valoare(), 0.0);
    }

    void enteringSelectsEverything() {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* first = new TNumericF;
        auto* second = new TNumericF;
        layout->addWidget(first);
        layout->addWidget(second);
        second->setText(QStringLiteral("450.00"));
        form.show();
        // Focus changes take effect only in the active window, so the form is activated and waited
        // for before any key is sent.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));

        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QCOMPARE(second->selectedText(), QStringLiteral("450.00"));

        // Typing replaces what entering selected.
        second->setMaskInt(3);
        // 450.00 already fills masks 3 and 2, so ending with "12" shows that the selection was
        // replaced, not added to.
        second->setMaskZec(2);
        QTest::keyClicks(second, QStringLiteral("12"));
        QCOMPARE(second->text(), QStringLiteral("12"));

        first->setText(QStringLiteral("35"));
        QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, first->rect().center());
        QVERIFY(first->hasFocus());
        // Polled, because the selection may be made only after the click has been handled.
        QTRY_COMPARE(first->selectedText(), QStringLiteral("35"));
    }

private:
    std::unique_ptr<TNumericF> field_;
};

QTEST_MAIN(NumericEditTest)
#include "NumericEditTest.moc"
