#include "ChangeLog.h"

#include <QDateTime>

#include "core/services/Counters.h"

namespace zarnic {

using storage::Value;

void AddLog(storage::Database& db, const Settings& settings, const QString& userIdentity, const QString& action) {
    const QDateTime now = QDateTime::currentDateTime();  // one moment for both date and time
    db.atomically([&] {
        const qint64 id = NextIdNumber(settings, db, QStringLiteral("IDLOG"));
        db.execute("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) VALUES (?, ?, ?, ?, ?)",
                   {Value::of(static_cast<std::int64_t>(id)), Value::of(now.date().toString(Qt::ISODate).toStdString()),
                    Value::of(now.time().toString(QStringLiteral("HH:mm:ss")).toStdString()),
                    Value::of(action.left(kLogActionLength).toStdString()),
                    Value::of(userIdentity.left(kLogUserLength).toStdString())});
    });
}

void TrimLog(storage::Database& db) {
    db.atomically([&] {
        // File order: the last row is the one appended last, whatever its IDLOG.
        const auto rows = db.query("SELECT IDLOG FROM Log").rows;
        if (rows.size() < static_cast<std::size_t>(kLogRetention)) return;
        const Value& last = rows.back().at(0);
        if (last.kind != Value::Kind::Integer) return;  // a blank IDLOG gives no limit
        db.execute("DELETE FROM Log WHERE IDLOG < ?", {Value::of(last.integer - kLogRetention)});
    });
}

}  // namespace zarnic
