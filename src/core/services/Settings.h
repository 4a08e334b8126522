// Settings: the shared settings file of the data folder and the per-machine settings file.
//
// Every operation opens its file, does one read or one write and closes it again; nothing
// is cached, so a value another workstation wrote a moment ago is the one read.
#pragma once

#include <QDate>
#include <QString>

namespace zarnic {

// A number of the settings files in memory: the value times 10000, to the nearest integer
// (ties to even). 0 for a text that is not a decimal number with "." as separator.
qint64 scaledFromText(const QString& text);
// The shortest plain decimal text of a scaled number: 557, 1.0046, -0.5.
QString textFromScaled(qint64 scaled);
// A value in the scaled form, and its shortest plain text (612.5 -> "612.5").
inline qint64 scaledFromValue(double value) { return qRound64(value * 10000.0); }
inline QString plainNumber(double value) { return textFromScaled(scaledFromValue(value)); }

// The key that keeps the working days of a month: "Z" + MMyyyy (Z122026).
QString workingDaysKey(const QDate& month);

// What TIPEXCEL holds when it is missing: the "2017" workbook format.
inline constexpr int kDefaultExcelFormat = 1;

class Settings {
public:
    // The shared file is Zarnic.set in the data folder; the per-machine file is GMT.dII in
    // the per-machine folder.
    Settings(QString dataFolder, QString machineFolder);

    const QString& dataFolder() const { return dataFolder_; }
    const QString& machineFolder() const { return machineFolder_; }
    QString sharedFilePath() const;
    QString machineFilePath() const;

    QString ReadSetting(const QString& section, const QString& key) const;
    void WriteSetting(const QString& section, const QString& key, const QString& text) const;
    qint64 ReadSettingNum(const QString& section, const QString& key) const;
    void WriteSettingNum(const QString& section, const QString& key, qint64 scaled) const;
    QString ReadMachineSetting(const QString& key) const;
    void WriteMachineSetting(const QString& key, const QString& text) const;

    // Integers kept in the scaled form (item indexes, day numbers, counters): read back as
    // the scaled number / 10000 cut to an integer.
    qint64 readInteger(const QString& section, const QString& key) const;
    void writeInteger(const QString& section, const QString& key, qint64 value) const;
    // Integers read back as text (ANCURENT, the working-days keys): 0 when missing or not
    // an integer.
    qint64 readIntegerText(const QString& section, const QString& key) const;
    // Dates kept as "dd.MM.yyyy" (REFDATA, DATADISPU): today when missing or invalid.
    QDate readDate(const QString& section, const QString& key) const;
    void writeDate(const QString& section, const QString& key, const QDate& date) const;
    // CONST/TIPEXCEL: 0 for "2003", 1 for "2017"; kDefaultExcelFormat when missing.
    int readExcelFormat() const;

private:
    QString dataFolder_;
    QString machineFolder_;
};

}  // namespace zarnic
