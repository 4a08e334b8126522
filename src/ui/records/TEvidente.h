// TEvidente: the records window. It shows four linked lists — the requests of the selected
// school year, the children of the selected request, the attendance of the selected child and
// the decisions of the selected request — with the request search, sorting by a column title,
// and the buttons of every records operation. The operations gather their data through their
// dialogs and questions here, then write through the headless operations of this folder.
//
// Each list is read once when it is (re)opened; moving through the grids, filtering and
// sorting work on the rows already in memory and run no statement.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "core/records/DecisionData.h"
#include "core/records/RequestOperations.h"
#include "core/services/Session.h"
#include "ui/controls/RecordListModel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zarnic {

class Progress;
class TAddAbsenteF;
class TAddBenefF;
class TAddCerereF;
class TAddDispF;
class TAddDispUF;
class TDispModF;
class TErori;
class TFindCopilF;
class TNumericF;

// The dialogs the records window opens.
struct RecordsDialogs {
    TAddCerereF& request;
    TAddBenefF& child;
    TAddAbsenteF& attendance;
    TAddDispF& individualDecision;
    TDispModF& decisionData;
    TAddDispUF& commonDecision;
    TFindCopilF& childSearch;
};

// The columns of the four grids, with their titles and bands.
const std::vector<ListColumn>& requestColumns();
const std::vector<ListColumn>& childColumns();
const std::vector<ListColumn>& attendanceColumns();
const std::vector<ListColumn>& decisionColumns();

class TEvidente : public QDialog {
    Q_OBJECT
public:
    // The lists an operation rewrites, to be read again once it is done.
    enum List { Requests = 1, Children = 2, Attendance = 4, Decisions = 8, AllLists = 15 };

    // The long common decisions and withdrawals report their advance to `progress`.
    TEvidente(Session& session, TErori& erori, Progress& progress, const RecordsDialogs& dialogs,
              QWidget* parent = nullptr);

    // The statement a list is read with; its one parameter is the school year. The lists below
    // the requests read only the rows of the year's requests, the only ones they can show.
    static std::string listStatement(List list);

    // Prepares the lists for the selected school year, shows the window modally and closes the
    // lists when it is closed.
    void OpenRecords();

    // Parking remembers the current row of every list (-1 for an empty list) and stops the
    // grids repainting and following each other. Restoring reads the given lists again, lets the
    // grids repaint and follow, and moves each list to its remembered row; when that row is gone
    // the requests and children go to their first row, the attendance and decisions to their last.
    // An operation that wants to land on a new row sets its remembered key between the two.
    void ParkLists();
    void RestoreLists(int lists);
    // Parks the lists, runs one operation's writing and restores the given lists. A failed
    // operation has written nothing: the user is told why, every list is read again, and false
    // is returned so the handler stops.
    bool runOperation(int lists, const std::function<void()>& write);

    // What follows a move in each list: the counts, labels, button states and the lists below.
    void AxAfterOpen();
    void BxAfterOpen();
    void SetAbsente();
    void SetDispBut();

    // Handlers.
    void NumeSChange();
    void CereriGridTitleClick(int column);
    void CereriGridDblClick();
    void BenefGridDblClick();
    void CopilFindBClick();
    void AddCerereBClick();
    void EditCerereBClick();
    void DelCerereBClick();
    void AddBenefBClick();
    void EditBenefBClick();
    void DelbenefBClick();
    void AddAbsBClick();
    void DelAbsBClick();
    void AddDispBClick();
    void EditDispBClick();
    void AddDispCBClick();
    void DelDispBClick();
    void ListDispBClick();
    void ListRefBClick();
    void PrintCerereBClick();
    void ExpCereriBClick();

    // The key of the selected row of each list, -1 when none is.
    qint64 selectedRequest() const;
    qint64 selectedChild() const;
    qint64 selectedAttendance() const;
    qint64 selectedDecision() const;

private:
    void buildLayout();
    QWidget* buildRequestsPanel();
    QWidget* buildChildrenPanel();
    QWidget* buildAttendancePanel();
    QWidget* buildDecisionsPanel();
    QPushButton* makeButton(const char* name, const QString& text, void (TEvidente::*handler)(), QWidget* parent);
    // Makes a document and opens it; what failed is shown instead.
    void showDocument(const std::function<QString()>& make);

    void loadList(List list);
    void moveToRequest(qint64 key);
    // Selects the row of `key` in a linked list, else its first or last row.
    void moveInList(QTableView* grid, RecordListModel* list, qint64 key, bool fallbackToLast);
    QVariant requestValue(const char* field) const;
    QVariant childValue(const char* field) const;
    QVariant attendanceValue(const char* field) const;
    QVariant decisionValue(const char* field) const;
    // "NRC / DATAC" and "NUMES PRENUMES" of the selected request, as the dialogs show them.
    QString requestText() const;
    QString applicantText() const;
    // A request has a decision once it left "FARA DISPOZITIE"; it is open while it has one and
    // is not terminated.
    bool requestHasDecision() const;
    bool requestIsOpen() const;
    RequestScope scope() const;
    // Asks for a modification decision's data; none when the user cancels.
    std::optional<DecisionData> askModificationDecision();
    void selectRequestAndChild(qint64 requestId, qint64 childId);

    Session& session_;
    TErori& erori_;
    Progress& progress_;
    RecordsDialogs dialogs_;
    RecordListModel* requests_;
    RequestFilterModel* filtered_;
    RecordListModel* children_;
    RecordListModel* attendance_;
    RecordListModel* decisions_;
    bool filterSuppressed_ = false;
    bool parked_ = false;
    bool following_ = false;  // the window itself is moving the lists: no handler follows
    qint64 rememberedRequest_ = -1;
    qint64 rememberedChild_ = -1;
    qint64 rememberedAttendance_ = -1;
    qint64 rememberedDecision_ = -1;

    QLabel* NrCereriL;
    QLineEdit* NumeS;
    TNumericF* NrC;
    QTableView* CereriGrid;
    QTableView* BenefGrid;
    QTableView* AbsGrid;
    QTableView* DispGrid;
    QLabel* Label8;
    QPushButton* CopilFindB;
    QPushButton* AddCerereB;
    QPushButton* EditCerereB;
    QPushButton* DelCerereB;
    QPushButton* PrintCerereB;
    QPushButton* ExpCereriB;
    QPushButton* AddBenefB;
    QPushButton* EditBenefB;
    QPushButton* DelbenefB;
    QPushButton* AddAbsB;
    QPushButton* DelAbsB;
    QPushButton* AddDispB;
    QPushButton* DelDispB;
    QPushButton* ListDispB;
    QPushButton* AddDispCB;
    QPushButton* ListRefB;
    QPushButton* EditDispB;
};

}  // namespace zarnic
