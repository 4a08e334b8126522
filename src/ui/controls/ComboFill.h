// Filling and choosing in the drop-down lists of the dialogs.
#pragma once

#include <QComboBox>
#include <QString>

#include "storage/Database.h"

namespace zarnic {

// Appends the distinct non-blank values of a column (in the column's order) to the combo's
// items and selects the first item. condition is written by the program, never by the user.
void FillDistinct(QComboBox* combo, storage::Database& db, const QString& table, const QString& condition,
                  const QString& column);
// Selects the item whose text is exactly text, or no item.
void SelectComboText(QComboBox* combo, const QString& text);

}  // namespace zarnic
