/*
 * Turns one request or decision record into a finished document file. The kind and ID are checked
 * before the database is opened; the record then gives the request and school year that fill a
 * Session, and the kind picks the core function that supplies the template and its values, or for
 * a list the workbook. The result is made in a scratch folder and put at the output path as the
 * last step, so a refusal on the way leaves that path untouched.
 */
#include "DocumentCommand.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

#include "core/documents/DecisionDocuments.h"
#include "core/documents/TRTFReplace.h"
#include "core/records/DomainRules.h"
#include "core/records/RowValues.h"
#include "core/reports/SpreadsheetReports.h"
#include "core/services/Session.h"
#include "core/services/Settings.h"
#include "storage/Database.h"

namespace zarnic::cli {

namespace {

using storage::Value;

[[noreturn]] void refuse(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

// Surrounding spaces are dropped, but the whole remainder must be a number that is not negative: "
// 12 " gives 12, while "12a", an empty text and "-1" are refused.
qint64 recordId(const QString& id) {
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        refuse("ID-ul " + id + " nu este un numar: dati IDDISP-ul dispozitiei sau IDCERERE-ul cererii.");
    return value;
}

// The request a decision is printed with and the school year of its values.
struct PrintedRecord {
    qint64 requestId = -1;
    int schoolYear = 0;
};

// Several rows of Dispozitii may share one IDDISP; the one with the lowest IDCERERE is taken, so
// repeated runs print the same request. Because of the LEFT JOIN, a decision whose request is
// absent from Cereri still yields a row, with a null year, and is not reported as a missing
// decision.
PrintedRecord decisionRecord(storage::Database& db, qint64 decisionId) {
    const auto rows = db.query("SELECT D.IDCERERE, C.ANSCOLAR FROM Dispozitii D LEFT JOIN Cereri C "
                               "ON C.IDCERERE = D.IDCERERE WHERE D.IDDISP = ? ORDER BY D.IDCERERE LIMIT 1",
                               {whole(decisionId)})
                          .rows;
    if (rows.empty()) refuse(QString("Nu exista dispozitia cu IDDISP %1 in tabela Dispozitii.").arg(decisionId));
    return {integerOf(rows.front()[0]), static_cast<int>(integerOf(rows.front()[1]))};
}

PrintedRecord requestRecord(storage::Database& db, qint64 requestId) {
    const auto rows = db.query("SELECT ANSCOLAR FROM Cereri WHERE IDCERERE = ?", {whole(requestId)}).rows;
    if (rows.empty()) refuse(QString("Nu exista cererea cu IDCERERE %1 in tabela Cereri.").arg(requestId));
    return {requestId, static_cast<int>(integerOf(rows.front()[0]))};
}

// The RTF document of `source` made in `folder`; its path.
QString filledDocument(const DocumentSource& source, const QString& folder) {
    TRTFReplace filler;
    filler.RTFDest = QDir(folder).filePath("document.rtf");
    fillDocument(filler, source.templatePath, source.placeholders);
    return filler.RTFDest;
}

// The finished file in place of `output` at once: a failed write leaves `output` as it was.
void publish(const QString& made, const QString& output) {
    QFile in(made);
    QSaveFile out(output);
    // The steps run in order and stop at the first failure, so commit() is reached only after
    // every byte was written. Until then QSaveFile keeps the data in a temporary file, which it
    // discards when it is destroyed uncommitted.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() ||
        !out.commit())
        refuse("Nu pot scrie documentul " + QDir::toNativeSeparators(output) + ": " + out.errorString() +
               ". Verificati ca dosarul exista si ca aveti drept de scriere in el.");
}

}  // namespace

void writeDocument(const QString& dataFolder, const QString& kind, const QString& id, const QString& output) {
    const QStringList kinds = {"decision", "decision-recovery", "report", "request", "list"};
    // After this check the last branch below needs no test of its own: only "decision" and
    // "decision-recovery" can reach it.
    if (!kinds.contains(kind))
        refuse("Nu cunosc documentul " + kind + ": scrieti unul dintre " + kinds.join(", ") + ".");
    const qint64 record = recordId(id);
    storage::Database db(dataFolder.toStdString());
    Settings settings(dataFolder, QString());
    // The program's temporary files (a carried template, the workbook being filled) go to a
    // scratch folder, so that the command leaves nothing behind but the document.
    const QTemporaryDir scratch;
    // The folder is deleted when this function returns, so the made file has to be published
    // before that.
    if (!scratch.isValid()) refuse("Nu pot face un dosar temporar: " + scratch.errorString());

    const bool isRequest = kind == "request";
    const PrintedRecord printed = isRequest ? requestRecord(db, record) : decisionRecord(db, record);
    // The session holds plain pointers to settings and db, which are declared before it and so
    // outlive it.
    Session session;
    session.state.dataFolder = session.state.localDataFolder = dataFolder;
    session.state.programFolder = scratch.path();
    session.settings = &settings;
    session.db = &db;
    session.schoolYear = printed.schoolYear;
    // For the year 2023 the text is "2023 - 2024".
    session.schoolYearText = QString("%1 - %2").arg(printed.schoolYear).arg(printed.schoolYear + 1);
    session.loadAuthority();

    const QString decisionType = isRequest ? QString() : decisionKind(db, record);
    // refuse() throws, so a call to this never comes back; the branches below rely on that when
    // they dereference source right after testing it.
    const auto wrongKind = [&](const QString& instead) {
        refuse(QString("Dispozitia cu IDDISP %1 este de %2: ").arg(record).arg(decisionType) + instead);
    };
    QString made;
    if (isRequest) {
        made = filledDocument(requestFormDocument(session, record), scratch.path());
    } else if (kind == "list") {
        if (!isCommonDecision(decisionType)) wrongKind("numai o dispozitie comuna are lista; folositi decision.");
        made = reports::SaveCommonDecisionList(session, record, printed.requestId, nullptr);
    } else if (kind == "report") {
        const std::optional<DocumentSource> source = reportDocument(session, record, printed.requestId);
        if (!source) wrongKind("ea nu are referat.");
        made = filledDocument(*source, scratch.path());
    } else {
        const bool recovers = kind == "decision-recovery";
        if (recovers && decisionType != DecisionKind::Incetare)
            wrongKind("numai o dispozitie de incetare poate fi cu recuperarea tichetelor; folositi decision.");
        const std::optional<DocumentSource> source =
            individualDecisionDocument(session, record, printed.requestId, recovers);
        if (!source && isCommonDecision(decisionType)) wrongKind("ea se listeaza ca registru; folositi list.");
        if (!source) wrongKind("ea nu are document.");
        made = filledDocument(*source, scratch.path());
    }
    publish(made, output);
}

}  // namespace zarnic::cli
