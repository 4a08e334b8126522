#include "Counters.h"

#include <array>
#include <utility>

namespace zarnic {

namespace {

const QString kCounterSection = QStringLiteral("INDEX");
constexpr qint64 kOne = 10000;  // the scaled form of 1

// The counter's value; advanced when asked to. Runs inside the caller's operation.
qint64 counterValue(const Settings& settings, const QString& key) {
    const qint64 value = settings.ReadSettingNum(kCounterSection, key);
    return value == 0 ? kOne : value;
}

qint64 takeNext(const Settings& settings, storage::Database& db, const QString& key) {
    qint64 value = 0;
    db.atomically([&] {
        value = counterValue(settings, key);
        settings.WriteSettingNum(kCounterSection, key, value + kOne);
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
    db.atomically([&] { settings.WriteSettingNum(kCounterSection, key, scaled); });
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
