#include "Counters.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "IniFile.h"
#include "core/services/Schema.h"

namespace zarnic {

namespace {

const QString kCounterSection = QStringLiteral("INDEX");
constexpr qint64 kOne = 10000;  // the scaled form of 1

qint64 counterValue(const Settings& settings, const QString& key) {
    const qint64 value = settings.ReadSettingNum(kCounterSection, key);
    return value == 0 ? kOne : value;
}

// The next values of the counters the running operation of a connection has taken or set,
// written to the settings file in one write when the operation commits, before its tables
// (so a crash can only leave a gap, never hand an identifier out twice). The operation's
// commit action owns them; when the operation ends, either way, the action and the values
// go, and the entry below expires.
using PendingCounters = std::map<QString, qint64>;
std::map<std::pair<const storage::Database*, QString>, std::weak_ptr<PendingCounters>> pendingByOperation;

// Runs inside the caller's operation.
PendingCounters& pendingCounters(const Settings& settings, storage::Database& db) {
    const QString file = settings.sharedFilePath();
    std::weak_ptr<PendingCounters>& slot = pendingByOperation[{&db, file}];
    if (const auto running = slot.lock()) return *running;
    auto pending = std::make_shared<PendingCounters>();
    slot = pending;
    db.atCommit("counters " + file.toStdString(), [pending, file] {
        QList<std::pair<QString, QString>> values;
        for (const auto& [key, scaled] : *pending) values.append({key, textFromScaled(scaled)});
        IniFile(file).write(kCounterSection, values);
    });
    return *pending;
}

qint64 takeNext(const Settings& settings, storage::Database& db, const QString& key) {
    qint64 value = 0;
    db.atomically([&] {
        PendingCounters& pending = pendingCounters(settings, db);
        const auto [at, added] = pending.try_emplace(key, 0);
        if (added) at->second = counterValue(settings, key);
        value = at->second;
        at->second += kOne;
    });
    return value;
}

}  // namespace

QString NextId(const Settings& settings, storage::Database& db, const QString& key) {
    return textFromScaled(takeNext(settings, db, key));
}

qint64 NextIdNumber(const Settings& settings, storage::Database& db, const QString& key) {
    return takeNext(settings, db, key) / kOne;
}

QString PeekId(const Settings& settings, const QString& key) {
    return textFromScaled(counterValue(settings, key));
}

void SetCounter(const Settings& settings, storage::Database& db, const QString& key, qint64 scaled) {
    db.atomically([&] { pendingCounters(settings, db)[key] = scaled; });
}

void SetCounterText(const Settings& settings, storage::Database& db, const QString& key, const QString& text) {
    db.atomically([&] { settings.WriteSetting(kCounterSection, key, text); });
}

void ResetIdCounters(const Settings& settings, storage::Database& db) {
    // A key outlives its live row: removed children keep their attendance, snapshots and decision
    // child lists keep copies that a withdrawal puts back. Every table that carries the key counts.
    static const char* const keys[] = {"IDCERERE", "IDBENEF", "IDABS", "IDDISP"};
    // One operation: no identifier is taken between reading a maximum and setting its counter.
    db.atomically([&] {
        for (const char* key : keys) {
            std::string highestOfEveryTable;
            for (const std::string& table : schema::tableList()) {
                const auto& columns = schema::definitionOf(table).columns;
                if (std::none_of(columns.begin(), columns.end(), [&](const auto& c) { return c.first == key; }))
                    continue;
                highestOfEveryTable += std::string(highestOfEveryTable.empty() ? "" : " UNION ALL ") + "SELECT MAX(" +
                                       key + ") AS M FROM " + table;
            }
            const auto result = db.query("SELECT MAX(M) FROM (" + highestOfEveryTable + ")");
            const qint64 next = scaledFromText(QString::fromStdString(result.rows.at(0).at(0).toText())) + kOne;
            const QString counter = QString::fromLatin1(key);
            // A counter never goes back: a key it handed out may still be named outside the tables
            // (a saved printed form), and no key is handed out twice.
            SetCounter(settings, db, counter, std::max(next, counterValue(settings, counter)));
        }
    });
}

}  // namespace zarnic
