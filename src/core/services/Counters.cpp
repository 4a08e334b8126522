#include "Counters.h"

#include <array>
#include <map>
#include <memory>
#include <utility>

#include "IniFile.h"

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
    static const std::array<std::pair<const char*, const char*>, 4> tables = {{
        {"Cereri", "IDCERERE"},
        {"Benef", "IDBENEF"},
        {"Absente", "IDABS"},
        {"Dispozitii", "IDDISP"},
    }};
    // One operation: no identifier is taken between reading a maximum and setting its counter.
    db.atomically([&] {
        for (const auto& [table, column] : tables) {
            const auto result = db.query(std::string("SELECT MAX(") + column + ") AS MAX1 FROM " + table);
            const qint64 highest = scaledFromText(QString::fromStdString(result.rows.at(0).at(0).toText()));
            SetCounter(settings, db, QString::fromLatin1(column), highest + kOne);
        }
    });
}

}  // namespace zarnic
