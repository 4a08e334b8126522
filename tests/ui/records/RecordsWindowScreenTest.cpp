// The records window as a clerk meets it on a 1024x768 screen, the main strip docked at the top:
// the window opens below the strip and whole, every button in view, and its grids show their key
// columns without scrolling sideways.
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "support/RecordsWindows.h"
#include "ui/kit/WindowPlacement.h"

using namespace zarnic;
using namespace zarnic::testing;

namespace {

constexpr int kSchoolYear = 2016;

// True when the whole of the control shows inside its window.
bool wholeInView(QWidget* control) {
    const QRect inWindow(control->mapTo(control->window(), QPoint(0, 0)), control->size());
    return control->isVisible() && control->window()->rect().contains(inWindow);
}

}  // namespace

class RecordsWindowScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> strip_;
    std::unique_ptr<RecordsWindows> windows_;

    // A request in payment with one child, a suspension month among its attendance and a decision.
    void addPaidRequestWithHistory() {
        RecordsFolder& folder = windows_->folder();
        const qint64 request = folder.addRequest({.number = 1, .schoolYear = kSchoolYear,
                                                  .status = RequestStatus::Acordare, .surname = "CONSTANTINESCU",
                                                  .firstName = "ALEXANDRA-MIHAELA"});
        const qint64 child = folder.addChild(request, ChildStatus::InPlata, "CONSTANTINESCU", "ANDREI-ALEXANDRU",
                                             "5160101123456", "GRADINITA CU PROGRAM PRELUNGIT NR. 12");
        folder.addAttendanceRow(request, child, "10.2016", 0, {21, 0, 0, 0});
        folder.addAttendanceRow(request, child, "11.2016", 2, {20, 12, 1, 115});
        folder.addDecisionRow(request, DecisionKind::Acordare, 1234, QDate(2016, 11, 3), 2, 210);
    }

    // Each column of the grid lies inside its viewport when the grid is scrolled to its start.
    static QStringList columnsOutOfView(QTableView* grid, int columns) {
        grid->horizontalScrollBar()->setValue(0);
        QStringList out;
        for (int column = 0; column < columns; ++column) {
            const int right = grid->horizontalHeader()->sectionViewportPosition(column) +
                              grid->horizontalHeader()->sectionSize(column);
            if (right > grid->viewport()->width())
                out << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
        return out;
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 768));
        WindowPlacement::placeEveryWindow();
        strip_ = std::make_unique<QWidget>();
        strip_->setGeometry(0, 0, 1024, 112);
        WindowPlacement::setMainStrip(strip_.get());
        strip_->show();
        QVERIFY(QTest::qWaitForWindowExposed(strip_.get()));
    }

    void init() {
        windows_ = std::make_unique<RecordsWindows>(kSchoolYear);
        addPaidRequestWithHistory();
    }
    void cleanup() { windows_.reset(); }

    void opensBelowTheStripWithEveryButtonInView() {
        TEvidente& evidente = windows_->evidente;
        windows_->whileOpen([&] {
            QVERIFY(QTest::qWaitForWindowExposed(&evidente));
            const QRect area = WindowPlacement::openingArea(&evidente);
            QVERIFY(area.top() > strip_->frameGeometry().bottom());
            const QRect frame = evidente.frameGeometry();
            QVERIFY2(area.contains(frame), qPrintable(QString("frame %1,%2 %3x%4, smallest %5x%6")
                                                           .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                           .arg(frame.height()).arg(evidente.minimumSizeHint().width())
                                                           .arg(evidente.minimumSizeHint().height())));
            QStringList hidden;
            for (QPushButton* button : evidente.findChildren<QPushButton*>())
                if (!wholeInView(button)) hidden << button->text();
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
        });
    }

    void gridsShowTheirKeyColumns_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("keyColumns");
        // The requests: state, pending mark, number, date, applicant's names and code.
        QTest::newRow("requests") << "CereriGrid" << 7;
        QTest::newRow("children") << "BenefGrid" << 5;
        // The attendance, "Suspen- dat" (where "!" and "X" show) included.
        QTest::newRow("attendance") << "AbsGrid" << 6;
        // The decisions up to the date they take effect from.
        QTest::newRow("decisions") << "DispGrid" << 6;
    }
    void gridsShowTheirKeyColumns() {
        QFETCH(QString, grid);
        QFETCH(int, keyColumns);
        windows_->whileOpen([&] {
            QVERIFY(QTest::qWaitForWindowExposed(&windows_->evidente));
            auto* view = child<QTableView>(&windows_->evidente, grid.toLatin1().constData());
            QVERIFY(view->model()->rowCount() > 0);
            const QStringList out = columnsOutOfView(view, keyColumns);
            QVERIFY2(out.isEmpty(), qPrintable(out.join(", ")));
        });
    }

    // A title without a band has both header rows: "Fara disp" over its one-letter marks breaks
    // onto two lines rather than widening its column.
    void aTwoLineTitleWraps() {
        windows_->whileOpen([&] {
            auto* view = child<QTableView>(&windows_->evidente, "CereriGrid");
            const int width = view->columnWidth(1);
            QVERIFY(width < view->fontMetrics().horizontalAdvance("Fara disp"));
            QVERIFY(width > view->fontMetrics().horizontalAdvance("Fara"));
        });
    }

    // A press on a row dragged down into the empty part of the grid leaves the row highlighted: it
    // is still the row the buttons act on.
    void aPressDraggedOffTheRowsKeepsTheRowHighlighted() {
        windows_->whileOpen([&] {
            QVERIFY(QTest::qWaitForWindowExposed(&windows_->evidente));
            auto* view = child<QTableView>(&windows_->evidente, "CereriGrid");
            QWidget* rows = view->viewport();
            const QPoint onRow = view->visualRect(view->model()->index(0, 2)).center();
            const QPoint belowRows(onRow.x(), rows->height() - 4);
            QVERIFY(!view->indexAt(belowRows).isValid());
            QTest::mousePress(rows, Qt::LeftButton, {}, onRow);
            QTest::mouseMove(rows, belowRows);
            QTest::mouseRelease(rows, Qt::LeftButton, {}, belowRows);
            QCOMPARE(view->currentIndex().row(), 0);
            QVERIFY(view->selectionModel()->isRowSelected(0, {}));
        });
    }

    // The first opening lands on the last month and the last decision of the first request, and
    // shows them: the grids settle their size only as the window opens on the screen.
    void theLastMonthAndDecisionShowAtTheFirstOpening() {
        RecordsFolder& folder = windows_->folder();
        const auto sample = folder.rows("SELECT IDCERERE, IDBENEF FROM Benef").at(0);
        const qint64 request = sample[0].integer;
        for (int month = 0; month < 30; ++month) {
            const QDate paid = QDate(2016, 12, 1).addMonths(month);
            folder.addAttendanceRow(request, sample[1].integer, paid.toString("MM.yyyy"), 0);
            folder.addDecisionRow(request, DecisionKind::Acordare, 2000 + month, paid);
        }
        windows_->whileOpen([&] {
            QVERIFY(QTest::qWaitForWindowExposed(&windows_->evidente));
            for (const char* name : {"AbsGrid", "DispGrid"}) {
                auto* view = child<QTableView>(&windows_->evidente, name);
                QCOMPARE(view->currentIndex().row(), view->model()->rowCount() - 1);
                const QRect row = view->visualRect(view->currentIndex());
                QVERIFY2(row.top() >= 0 && row.bottom() < view->viewport()->height(), name);
            }
        });
    }

    // Every value fits its column: none is cut or hidden behind the scroll bar.
    void valuesFitTheirColumns() {
        windows_->whileOpen([&] {
            for (const char* name : {"CereriGrid", "BenefGrid", "AbsGrid", "DispGrid"}) {
                auto* view = child<QTableView>(&windows_->evidente, name);
                for (int column = 0; column < view->model()->columnCount(); ++column)
                    for (int row = 0; row < view->model()->rowCount(); ++row) {
                        const QString shown = view->model()->index(row, column).data().toString();
                        QVERIFY2(view->fontMetrics().horizontalAdvance(shown) < view->columnWidth(column),
                                 qPrintable(QString("%1 column %2: %3").arg(name).arg(column).arg(shown)));
                    }
            }
        });
    }
};

QTEST_MAIN(RecordsWindowScreenTest)
#include "RecordsWindowScreenTest.moc"
