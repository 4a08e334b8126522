// The documents of the records window: an individual decision, the report behind any
// decision and the request form, each filled from its RTF template with the values of the
// selected request and decision, the authority's data and the school year.
#pragma once

#include <stdexcept>
#include <vector>

#include <QString>

#include "core/services/AuthorityData.h"
#include "core/services/RunState.h"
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

// "strada Unirii nr.5 bloc A2 ap.12": the parts that are filled in, in this order.
QString FormatAddress(const QString& street, const QString& number, const QString& block, const QString& staircase,
                      const QString& floor, const QString& apartment);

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

// Where the decisions and reports are written: the program folder, or the per-machine folder
// when the program folder cannot be written.
QString documentFolder(const RunState& state);

// Fills `templatePath` into `filler.RTFDest`; throws DocumentError saying what failed.
void fillDocument(TRTFReplace& filler, const QString& templatePath, const Placeholders& placeholders);
// The same into the first free base0.rtf ... base99.rtf; returns the document's path.
QString fillNumberedDocument(const QString& templatePath, const QString& base, const Placeholders& placeholders);

}  // namespace zarnic
