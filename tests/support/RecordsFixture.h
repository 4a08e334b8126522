// A data folder for the records operations' tests: empty tables, shared settings, and rows put
// straight into the state a case starts from (identifiers taken from the counters, as the
// program takes them). Also what those tests share besides: names for table cases, a progress
// that records what it is told, and readable counters in failure messages.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDate>
#include <QString>

#include "core/records/DomainRules.h"
#include "core/records/RequestOperations.h"
#include "core/records/RowValues.h"
#include "core/services/Counters.h"
#include "core/services/Progress.h"
#include "core/services/Schema.h"
#include "core/services/Settings.h"
#include "storage/Database.h"
#include "support/TestFolder.h"

namespace zarnic {

// How GoogleTest shows a request's counters when a comparison fails.
inline void PrintTo(const RequestCounters& c, std::ostream* os) {
    *os << "{" << c.status.toStdString() << ", '" << c.pending.toStdString() << "', declared " << c.declaredChildren
        << ", in payment " << c.childrenInPayment << ", aid " << c.aid << ", aid in payment " << c.aidInPayment
        << ", voucher " << c.voucherValue << "}";
}

}  // namespace zarnic

namespace zarnic::testing {

// Names a case of a parameterised test after its `name` field, in the letters GoogleTest allows.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        std::string text = info.param.name;
        for (char& ch : text)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return text;
    }
};

// Records what a long operation reports, one text a call; it can fail at a given position to stop
// the operation halfway.
class RecordingProgress : public Progress {
public:
    explicit RecordingProgress(int failingPosition = -1) : failingPosition_(failingPosition) {}
    void begin(const QString& description, int steps) override {
        calls.push_back("begin " + description + " " + QString::number(steps));
    }
    void setPosition(int position) override {
        if (position == failingPosition_) throw std::runtime_error("stopped");
        calls.push_back("position " + QString::number(position));
    }
    void end() override { calls.push_back("end"); }

    std::vector<QString> calls;

private:
    int failingPosition_;
};

// The calls of a stretch of `steps` steps run to its end, as RecordingProgress records them.
inline std::vector<QString> completedProgress(const QString& description, int steps) {
    std::vector<QString> calls = {"begin " + description + " " + QString::number(steps)};
    for (int position = 1; position <= steps; ++position) calls.push_back("position " + QString::number(position));
    calls.push_back("end");
    return calls;
}

// A request as a case wants it; the amounts follow the counts at the voucher value unless given.
struct RequestRow {
    qint64 number = 1;                           // NRC
    int schoolYear = 2015;                       // ANSCOLAR
    QString status = RequestStatus::Acordare;    // STATUT
    QString pending = kNoPendingDecision;        // DISPSUSP
    qint64 declared = 2;                         // NRBENEF
    qint64 inPayment = 2;                        // NRBENEFP
    qint64 voucherValue = 133;                   // VALTIC
    qint64 aid = -1;                             // TAJUTOR; -1: declared x value
    qint64 aidInPayment = -1;                    // TAJUTORP; -1: in payment x value (0 without a decision)
    QString surname = "POPESCU";                 // NUMES
    QString firstName = "ION";                   // PRENUMES
    QDate date = QDate(2015, 9, 14);             // DATAC
};

class RecordsFolder {
public:
    RecordsFolder()
        : settings_(QString::fromStdString(folder_.path()), QString::fromStdString(folder_.path())),
          db_(std::make_unique<storage::Database>(folder_.path())) {
        schema::CreateTables(*db_);
    }

    storage::Database& db() { return *db_; }
    Settings& settings() { return settings_; }
    const std::string& path() const { return folder_.path(); }
    RequestScope scope(int schoolYear = 2015) { return RequestScope{*db_, settings_, "PC - ana", schoolYear}; }

    qint64 addRequest(const RequestRow& r) {
        const qint64 id = NextIdNumber(settings_, *db_, "IDCERERE");
        const qint64 aid = r.aid >= 0 ? r.aid : r.declared * r.voucherValue;
        const qint64 paid = r.aidInPayment >= 0 ? r.aidInPayment
                            : r.status == RequestStatus::FaraDispozitie ? 0
                                                                        : r.inPayment * r.voucherValue;
        db_->execute("INSERT INTO Cereri (IDCERERE, ANSCOLAR, STATUT, DISPSUSP, NRC, DATAC, NRMEMBRI, NRBENEF, "
                     "NRBENEFP, VALTIC, TVENIT, VENITM, TAJUTOR, TAJUTORP, NUMES, PRENUMES, CNPS) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1000, 250, ?, ?, ?, ?, '1800101123453')",
                     {whole(id), Value::of(r.schoolYear), text(r.status), text(r.pending), whole(r.number),
                      date(r.date), whole(r.declared + 2), whole(r.declared), whole(r.inPayment),
                      whole(r.voucherValue), whole(aid), whole(paid), text(r.surname), text(r.firstName)});
        return id;
    }

    qint64 addChild(qint64 requestId, const QString& status = ChildStatus::InPlata, const QString& surname = "POPESCU",
                    const QString& firstName = "ANA", const QString& cnp = "5150101123456",
                    const QString& kindergarten = "GRADINITA 1") {
        const qint64 id = NextIdNumber(settings_, *db_, "IDBENEF");
        db_->execute("INSERT INTO Benef (IDBENEF, IDCERERE, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {whole(id), whole(requestId), text(status), text(surname), text(firstName), text(cnp),
                      text(kindergarten)});
        return id;
    }

    // One month of attendance stored as it is, under LUNA paidMonth ("MM.yyyy").
    qint64 addAttendanceRow(qint64 requestId, qint64 childId, const QString& paidMonth, int code,
                            const AttendanceFigures& f = {20, 0, 0, 0}) {
        const qint64 id = NextIdNumber(settings_, *db_, "IDABS");
        db_->execute("INSERT INTO Absente (IDABS, IDCERERE, IDBENEF, LUNA, ZILEACTIV, ABSNEMOTIV, ABSMOTIV, ABSMED, "
                     "GRAV) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {whole(id), whole(requestId), whole(childId), text(paidMonth), whole(f.workingDays),
                      whole(f.unexcusedAbsences), whole(f.excusedAbsences), whole(f.medicalAbsences), whole(code)});
        return id;
    }

    // One decision row as it is.
    qint64 addDecisionRow(qint64 requestId, const QString& kind, qint64 number, const QDate& decisionDate,
                          qint64 vouchers = 0, qint64 value = 0, qint64 decisionId = -1) {
        const qint64 id = decisionId >= 0 ? decisionId : NextIdNumber(settings_, *db_, "IDDISP");
        db_->execute("INSERT INTO Dispozitii (IDDISP, IDCERERE, NRD, DATAD, TIPD, STARTDATA, NRTIC, VALOARE, MOTIV, "
                     "REFERAT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', '/')",
                     {whole(id), whole(requestId), whole(number), date(decisionDate), text(kind), date(decisionDate),
                      whole(vouchers), whole(value)});
        return id;
    }

    // Writes the request's children into a decision's child list, as the decisions do.
    void listChildren(qint64 decisionId, qint64 requestId) {
        db_->execute("INSERT INTO DispBenef (IDDISP, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA) "
                     "SELECT ?, IDCERERE, IDBENEF, STATUTB, NUMEB, PRENUMEB, CNPB, GRADINITA FROM Benef "
                     "WHERE IDCERERE = ?",
                     {whole(decisionId), whole(requestId)});
    }
    // The children a decision lists, by key.
    std::vector<qint64> listedChildren(qint64 decisionId) {
        std::vector<qint64> listed;
        for (const auto& r : rows("SELECT IDBENEF FROM DispBenef WHERE IDDISP = ? ORDER BY IDBENEF", {whole(decisionId)}))
            listed.push_back(integerOf(r.at(0)));
        return listed;
    }

    // Gives a column of an empty table a width too small for what the operations write there, so
    // that an operation fails halfway through. The connection is opened anew: take db() and
    // scope() after this.
    void narrowColumn(const std::string& table, const std::string& column) {
        if (count(table) != 0) throw std::logic_error("only an empty table is made anew");
        const std::string file = db_->tablePath(table);
        db_.reset();
        std::filesystem::remove(file);
        db_ = std::make_unique<storage::Database>(folder_.path());
        schema::TableDefinition narrowed = schema::definitionOf(table);
        for (auto& declared : narrowed.columns)
            if (declared.first == column) declared.second = "DECIMAL(1,0)";
        db_->execute(schema::createStatement(narrowed, table));
    }

    // Opens the folder anew, as a program starting on it does, re-aligning the identifier
    // counters with the tables. Take db() and scope() after this.
    void restart() {
        db_.reset();
        db_ = std::make_unique<storage::Database>(folder_.path());
        ResetIdCounters(settings_, *db_);
    }

    RequestCounters counters(qint64 requestId) {
        const auto r = row("SELECT STATUT, DISPSUSP, NRBENEF, NRBENEFP, TAJUTOR, TAJUTORP, VALTIC FROM Cereri "
                           "WHERE IDCERERE = ?",
                           {whole(requestId)});
        if (r.empty()) return {};
        return {textOf(r[0]), textOf(r[1]), integerOf(r[2]), integerOf(r[3]),
                integerOf(r[4]), integerOf(r[5]), integerOf(r[6])};
    }
    QString childStatus(qint64 childId) {
        const auto r = row("SELECT STATUTB FROM Benef WHERE IDBENEF = ?", {whole(childId)});
        return r.empty() ? QString() : textOf(r[0]);
    }

    std::vector<storage::Value> row(const std::string& sql, const std::vector<storage::Value>& params = {}) {
        const auto rows = db_->query(sql, params).rows;
        return rows.empty() ? std::vector<storage::Value>{} : rows.front();
    }
    std::vector<std::vector<storage::Value>> rows(const std::string& sql,
                                                  const std::vector<storage::Value>& params = {}) {
        return db_->query(sql, params).rows;
    }
    qint64 count(const std::string& sqlFromWhere, const std::vector<storage::Value>& params = {}) {
        return integerOf(row("SELECT COUNT(*) FROM " + sqlFromWhere, params).at(0));
    }
    // Every row of a table, or of those `where` picks, as text, in a fixed order.
    std::vector<std::string> tableRows(const std::string& table, const std::string& where = "") {
        std::vector<std::string> texts;
        for (const auto& r : rows("SELECT * FROM " + table + (where.empty() ? "" : " WHERE " + where))) {
            std::string line;
            for (const storage::Value& v : r) line += v.toText() + "|";
            texts.push_back(line);
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    std::vector<QString> logActions() {
        std::vector<QString> actions;
        for (const auto& r : rows("SELECT ACTIUNE FROM Log ORDER BY IDLOG")) actions.push_back(textOf(r.at(0)));
        return actions;
    }

private:
    using Value = storage::Value;
    TestFolder folder_;
    Settings settings_;
    std::unique_ptr<storage::Database> db_;
};

}  // namespace zarnic::testing
