/*
 * Fills combo boxes from database columns and picks their items by text.
 */
#include "ComboFill.h"

namespace zarnic {

void FillDistinct(QComboBox* combo, storage::Database& db, const QString& table, const QString& condition,
                  const QString& column) {
    QString sql = "SELECT DISTINCT " + column + " FROM " + table;
    if (!condition.trimmed().isEmpty()) sql += " WHERE " + condition;
    sql += " ORDER BY " + column + " COLLATE RO";
    db.forEachRow(sql.toStdString(), {}, nullptr, [&](const std::vector<storage::Value>& row) {
        const QString value = QString::fromStdString(row.at(0).toText());
        if (!value.trimmed().isEmpty()) combo->addItem(value);
    });
    // Items the combo held before the call count too, so index 0 may be one of them; -1 leaves an
    // empty combo without a choice.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// findText gives -1 when nothing matches, which clears the choice.
void SelectComboText(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly)); }

}  // namespace zarnic
