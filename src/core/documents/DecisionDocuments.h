// The documents of the records window: an individual decision, the report behind any
// decision and the request form, each filled from its RTF template with the values of the
// selected request and decision, the authority's data and the school year.
#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>

#include "core/services/AuthorityData.h"
#include "core/services/RunState.h"
#include "core/services/Session.h"
#include "storage/Database.h"

namespace zarnic {

class TRTFReplace;

struct Placeholder {
    QString name;   // "[NUMES]"
    QString value;
    friend bool operator==(const Placeholder&, const Placeholder&) = default;
};
using Placeholders = std::vector<Placeholder>;

// A document that could not be made, with the sentence the user is shown.
class DocumentError : public std::runtime_error {
public:
    explicit DocumentError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The error of a document or list whose model file is not where the program keeps it.
DocumentError missingModelError(const QString& modelPath);

// "strada Unirii nr.5 bloc A2 ap.12": the parts that are filled in, in this order; a street
// stored with its kind ("STR. UNIRII", "BD. REPUBLICII", "CALEA ...") keeps it instead of "strada".
QString FormatAddress(const QString& street, const QString& number, const QString& block, const QString& staircase,
                      const QString& floor, const QString& apartment);

// A count before its noun, as a clerk writes it: `one` for 1 ("un copil"), otherwise the
// number and the plural, with "de" from twenty on ("2 copii", "20 de copii", "101 copii").
QString countedNoun(qint64 count, const QString& one, const QString& plural);

// The template of a decision's document and of its report, as files of the data folder
// ("DispSuspendare.rtf"); empty for a kind that has none. A termination has two documents:
// with or without the recovery of the vouchers.
QString decisionTemplateFile(const QString& kind, bool recoversVouchers);
QString reportTemplateFile(const QString& kind);
// Whether a decision of this kind is printed as a spreadsheet (the common decisions).
bool isCommonDecision(const QString& kind);

// The decision's kind (TIPD); empty for an unknown decision.
QString decisionKind(storage::Database& db, qint64 decisionId);

// The placeholders each document is filled with, in the order they are supplied.
Placeholders individualDecisionPlaceholders(storage::Database& db, const AuthorityData& authority,
                                            qint64 decisionId, qint64 requestId);
// The first sheet's tags of a common decision's spreadsheet, in the order they are replaced
// (the count of children, [NRBEN], is the list's own).
Placeholders commonDecisionPlaceholders(storage::Database& db, const AuthorityData& authority,
                                        const QString& schoolYearText, qint64 decisionId, qint64 requestId);
Placeholders reportPlaceholders(storage::Database& db, const AuthorityData& authority,
                                const QString& schoolYearText, qint64 decisionId, qint64 requestId);
Placeholders requestFormPlaceholders(storage::Database& db, const AuthorityData& authority,
                                     const QString& schoolYearText, qint64 requestId);

// A document of the records window: the template it is filled from and its values, the same
// whether the window prints it or the command line does.
struct DocumentSource {
    QString templatePath;
    Placeholders placeholders;
};
// "Listeaza Dispozitie" of an individual decision: the data folder's template of its kind (the
// termination's with or without the recovery of the vouchers); none for a common decision,
// whose list is a workbook, or a kind that prints nothing. `requestId` is the request shown
// with the decision.
std::optional<DocumentSource> individualDecisionDocument(const Session& session, qint64 decisionId, qint64 requestId,
                                                        bool recoversVouchers);
// "Listeaza Referat": the report behind the decision; none for a kind without one.
std::optional<DocumentSource> reportDocument(const Session& session, qint64 decisionId, qint64 requestId);
// The request form: the data folder's "Cerere.rtf", or the program's own copied into its
// temporary folder while the data folder has none.
DocumentSource requestFormDocument(const Session& session, qint64 requestId);

// Where the decisions and reports are written: the program folder, or the per-machine folder
// when the program folder cannot be written.
QString documentFolder(const RunState& state);

// Fills `templatePath` into `filler.RTFDest`; throws DocumentError saying what failed.
void fillDocument(TRTFReplace& filler, const QString& templatePath, const Placeholders& placeholders);
// The same into the first free base0.rtf ... base99.rtf; returns the document's path.
QString fillNumberedDocument(const QString& templatePath, const QString& base, const Placeholders& placeholders);

}  // namespace zarnic
