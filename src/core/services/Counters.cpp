#include "Counters.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    static const std::vector<std::string> keys = {"IDCERERE", "IDBENEF", "IDABS", "IDDISP"};
    // One operation: no identifier is taken between reading a maximum and setting its counter.
    db.atomically([&] {
        std::map<std::string, std::optional<qint64>> highest;  // scaled; empty while no row holds the key
        for (const std::string& table : schema::tableList()) {
            std::vector<std::string> carried;
            for (const auto& column : schema::definitionOf(table).columns)
                if (std::find(keys.begin(), keys.end(), column.first) != keys.end()) carried.push_back(column.first);
            if (carried.empty()) continue;
            // The engine reads the key columns alone, without loading the tables.
            const std::vector<storage::Value> largest = db.largestNumbers(table, carried);
            for (std::size_t i = 0; i < carried.size(); ++i) {
                if (largest[i].isNull()) continue;
                const qint64 scaled = scaledFromText(QString::fromStdString(largest[i].toText()));
                std::optional<qint64>& key = highest[carried[i]];
                key = std::max(key.value_or(scaled), scaled);
            }
        }
        for (const std::string& key : keys) {
            const QString counter = QString::fromStdString(key);
            // A counter never goes back: a key it handed out may still be named outside the tables
            // (a saved printed form), and no key is handed out twice.
            SetCounter(settings, db, counter, std::max(highest[key].value_or(0) + kOne, counterValue(settings, counter)));
        }
    });
}

}  // namespace zarnic
