// zarnic-cli document: a record's document made from a script, filled from the same template
// with the same values as the records window prints it.
#pragma once

#include <QString>

namespace zarnic::cli {

// Writes into `output` the document of `kind` for the record `id` of the data folder:
// "decision" (an individual decision; a termination without the recovery of the vouchers),
// "decision-recovery" (a termination with it), "report", "list" (a common decision's
// workbook), each with the decision's IDDISP, and "request" (the request form) with the
// request's IDCERERE. A decision's values are those of its first request, as the window
// gives them with that request selected. Throws std::runtime_error with the Romanian
// sentence the user is shown; `output` is then left as it was.
void writeDocument(const QString& dataFolder, const QString& kind, const QString& id, const QString& output);

}  // namespace zarnic::cli
