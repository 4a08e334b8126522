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

// The largest value of each key column of a table as ResetIdCounters last read it, with the
// table's mark (Database::tableMark) then: "mark|IDCERERE=25000|IDBENEF=" (empty: no row
// holds the key). While the mark holds, the table is not read again.
const QString kLargestKeysSection = QStringLiteral("CHEI");

QString largestKeysText(const std::string& mark, const std::vector<std::string>& columns, const std::vector<QString>& values) {
    QString text = QString::fromStdString(mark);
    for (std::size_t i = 0; i < columns.size(); ++i) text += "|" + QString::fromStdString(columns[i]) + "=" + values[i];
    return text;
}

// The identifier keys ResetIdCounters brings their counters up to. The change log's too: a
// settings file put back from an older copy must not hand out a log key a row already has.
const std::vector<std::string> kIdKeys = {"IDCERERE", "IDBENEF", "IDABS", "IDDISP", "IDLOG"};

std::vector<QString> valueTexts(const std::vector<storage::Value>& values) {
    std::vector<QString> texts;
    for (const storage::Value& value : values) texts.push_back(value.isNull() ? QString() : QString::fromStdString(value.toText()));
    return texts;
}

// The values kept for the table while its mark is still `mark`, for these columns.
std::optional<std::vector<QString>> keptLargestKeys(const QString& text, const std::string& mark,
                                                    const std::vector<std::string>& columns) {
    const QStringList parts = text.split('|');
    if (mark.empty() || parts.size() != static_cast<qsizetype>(columns.size()) + 1 || parts[0] != QString::fromStdString(mark))
        return std::nullopt;
    std::vector<QString> values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString& part = parts[static_cast<qsizetype>(i) + 1];
        const QString name = QString::fromStdString(columns[i]) + "=";
        if (!part.startsWith(name)) return std::nullopt;
        values.push_back(part.mid(name.size()));
    }
    return values;
}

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
    // The write runs beside the journal's, on a thread that cannot show a wait: a wait for
    // another program's write of the file is waited here.
    IniFile(file).waitForOtherWriters();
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

std::vector<std::string> IdKeyColumns(const std::string& table) {
    // A key outlives its live row: removed children keep their attendance, snapshots and decision
    // child lists keep copies that a withdrawal puts back. Every table that carries the key counts.
    std::vector<std::string> carried;
    for (const auto& column : schema::definitionOf(table).columns)
        if (std::find(kIdKeys.begin(), kIdKeys.end(), column.first) != kIdKeys.end()) carried.push_back(column.first);
    return carried;
}

void ResetIdCounters(const Settings& settings, storage::Database& db) {
    // One operation: no identifier is taken between reading a maximum and setting its counter.
    db.atomically([&] {
        std::map<std::string, std::optional<qint64>> highest;  // scaled; empty while no row holds the key
        QList<std::pair<QString, QString>> readNow;            // kept together: one write of the settings
        for (const std::string& table : schema::tableList()) {
            const std::vector<std::string> carried = IdKeyColumns(table);
            // A table that cannot be opened holds no key anyone can read; start-up names it.
            if (carried.empty() || !db.hasTable(table)) continue;
            const QString name = QString::fromStdString(table);
            const std::string mark = db.tableMark(table);
            std::optional<std::vector<QString>> largest =
                keptLargestKeys(settings.ReadSetting(kLargestKeysSection, name), mark, carried);
            if (!largest) {
                // The engine reads the key columns alone, without loading the tables.
                largest = valueTexts(db.largestNumbers(table, carried));
                if (!mark.empty()) readNow.append({name, largestKeysText(mark, carried, *largest)});
            }
            for (std::size_t i = 0; i < carried.size(); ++i) {
                if ((*largest)[i].isEmpty()) continue;
                const qint64 scaled = scaledFromText((*largest)[i]);
                std::optional<qint64>& key = highest[carried[i]];
                key = std::max(key.value_or(scaled), scaled);
            }
        }
        if (!readNow.isEmpty()) IniFile(settings.sharedFilePath()).write(kLargestKeysSection, readNow);
        for (const std::string& key : kIdKeys) {
            const QString counter = QString::fromStdString(key);
            // A counter never goes back: a key it handed out may still be named outside the tables
            // (a saved printed form), and no key is handed out twice.
            SetCounter(settings, db, counter, std::max(highest[key].value_or(0) + kOne, counterValue(settings, counter)));
        }
    });
}

void KeepLargestKeys(const Settings& settings, const std::vector<storage::Database::PackRequest>& tables,
                     const std::vector<storage::Database::PackOutcome>& outcomes) {
    QList<std::pair<QString, QString>> found;
    for (std::size_t i = 0; i < tables.size() && i < outcomes.size(); ++i) {
        const storage::Database::PackOutcome& outcome = outcomes[i];
        if (tables[i].largestOf.empty() || outcome.largest.size() != tables[i].largestOf.size() || outcome.cleanMark.empty())
            continue;
        found.append({QString::fromStdString(tables[i].table),
                      largestKeysText(outcome.cleanMark, tables[i].largestOf, valueTexts(outcome.largest))});
    }
    if (!found.isEmpty()) IniFile(settings.sharedFilePath()).write(kLargestKeysSection, found);
}

}  // namespace zarnic
