// TFindCopilF: the child search. It lists every child of the selected school year with its
// request, applicant and combined status, narrows the list by the applicant's and the child's
// names, sorts it by a column title, and returns the request of the chosen child.
//
// The list is read once per search; filtering and sorting work on the rows in memory.
#pragma once

#include <QDialog>

#include "core/services/Session.h"

class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zarnic {

class RecordListModel;
class TErori;

class TFindCopilF : public QDialog {
    Q_OBJECT
public:
    TFindCopilF(Session& session, TErori& erori, QWidget* parent = nullptr);

    // Shows the children of the selected school year modally; returns the IDCERERE of the
    // chosen child's request, -1 when the dialog was closed without a choice.
    qint64 RunSearch();

    void Filtreaza();
    void MemoButClick();
    // The list as shown, into the children's export workbook.
    void ExportBClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ChildFilter;

    void buildLayout();
    QLineEdit* makeSearchField(const char* name);
    // A title over the surname and first-name fields, from `column` of the search grid.
    void addSearchPair(QGridLayout* layout, int column, const QString& title, QLineEdit* surname,
                       QLineEdit* firstName);

    // The choice follows the list: it is possible exactly while the list shows a child.
    void CxAfterOpen();
    void BenefGridDblClick();
    // Enter chooses the selected child; returns whether the key was taken.
    bool BenefGridKeyDown(QKeyEvent* event);
    void BenefGridTitleClick(int column);

    qint64 selectedChild() const;  // IDBENEF, -1 when none is selected
    // Selects the row of the child, else the first row.
    void moveToChild(qint64 childId);

    Session& session_;
    TErori& erori_;
    RecordListModel* children_;
    ChildFilter* filtered_;
    qint64 result_ = -1;

    QTableView* BenefGrid;
    QLineEdit* NumeS;
    QLineEdit* PrenumeS;
    QLineEdit* NumeB;
    QLineEdit* PrenumeB;
    QPushButton* MemoBut;
    QPushButton* ExportB;
};

}  // namespace zarnic
