/*
 * Turns settings texts into typed values and back, over two ini files: one in the data folder and
 * one per machine. Each call builds an IniFile for its path, so calls share nothing but the two
 * folder names. The typed methods sit on ReadSetting and WriteSetting: fractional numbers travel
 * as integers scaled by 10000 through scaledFromText and textFromScaled, while dates and some
 * integers are parsed straight from the text. A text that does not parse gives a fallback value
 * instead of an error.
 */
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "core/services/IniFile.h"

namespace zarnic {

namespace {

// Equal to 10 to the power kScaleDigits, and repeated as 10000.0 in the header's scaledFromValue,
// so all three have to change together.
constexpr qint64 kScale = 10000;
constexpr int kScaleDigits = 4;
const QString kMachineSection = QStringLiteral("71");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

// Collects the digits without their point and works out where the scaled number ends among them.
// "1.00465" gives digits 100465 and point 1 + 4 = 5, so the magnitude is 10046 and the rounding
// digit 5; nothing follows it and 10046 is even, so the result stays 10046.
qint64 scaledFromText(const QString& text) {
    // Parsed exactly in decimal, so that four decimals are exact and a tie really is one.
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    const bool negative = i < n && t[i] == u'-';
    if (i < n && (t[i] == u'-' || t[i] == u'+')) ++i;
    QString digits;
    qint64 wholeDigits = 0;
    for (; i < n && isAsciiDigit(t[i]); ++i, ++wholeDigits) digits += t[i];
    if (i < n && t[i] == u'.')
        for (++i; i < n && isAsciiDigit(t[i]); ++i) digits += t[i];
    if (digits.isEmpty()) return 0;
    qint64 exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        const bool negativeExponent = i < n && t[i] == u'-';
        if (i < n && (t[i] == u'-' || t[i] == u'+')) ++i;
        if (i == n || !isAsciiDigit(t[i])) return 0;
        // The cap keeps a long exponent from overflowing; 1000000 is already far beyond what the
        // result can hold.
        for (; i < n && isAsciiDigit(t[i]); ++i)
            exponent = std::min<qint64>(exponent * 10 + t[i].digitValue(), 1000000);
        if (negativeExponent) exponent = -exponent;
    }
    // Anything left over refuses the whole text, so "12,5" is 0 and not 12.
    if (i != n) return 0;

    // Leading zeros change nothing but the place of the point among the digits.
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0') ++zeros;
    // Past this point the first digit is not zero, so a huge exponent soon ends the loop below
    // through its overflow check instead of running through a million places.
    if (zeros == digits.size()) return 0;
    digits.remove(0, zeros);
    // The scaled value's integer part is the digits before this position.
    const qint64 point = wholeDigits - zeros + exponent + kScaleDigits;
    const auto digitAt = [&](qint64 k) { return k >= 0 && k < digits.size() ? digits[k].digitValue() : 0; };

    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 magnitude = 0;
    for (qint64 k = 0; k < point; ++k) {
        const int d = digitAt(k);
        if (magnitude > (kMax - d) / 10) return 0;  // too large to hold: not a number for us
        magnitude = magnitude * 10 + d;
    }
    const int roundingDigit = digitAt(point);
    bool beyondHalf = false;
    // For a very small number point is negative, and the search then starts at the first digit.
    for (qint64 k = std::max<qint64>(point + 1, 0); k < digits.size() && !beyondHalf; ++k) beyondHalf = digitAt(k) != 0;
    const bool up = roundingDigit > 5 || (roundingDigit == 5 && (beyondHalf || magnitude % 2 == 1));
    if (up) {
        if (magnitude == kMax) return 0;
        ++magnitude;
    }
    return negative ? -magnitude : magnitude;
}

QString textFromScaled(qint64 scaled) {
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude = scaled < 0 ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    QString text = QString::number(magnitude / kScale);
    if (const quint64 fraction = magnitude % kScale) {
        // The padding keeps the zeros after the point: 10046 leaves the fraction 46, written
        // "0046", which gives "1.0046".
        QString decimals = QStringLiteral("%1").arg(fraction, kScaleDigits, 10, QLatin1Char('0'));
        while (decimals.endsWith(u'0')) decimals.chop(1);
        text += u'.' + decimals;
    }
    return scaled < 0 ? u'-' + text : text;
}

QString workingDaysKey(const QDate& month) {
    return u'Z' + month.toString(QStringLiteral("MMyyyy"));
}

Settings::Settings(QString dataFolder, QString machineFolder)
    : dataFolder_(std::move(dataFolder)), machineFolder_(std::move(machineFolder)) {}

QString Settings::sharedFilePath() const {
    return QDir(dataFolder_).filePath(QStringLiteral("Zarnic.set"));
}

QString Settings::machineFilePath() const {
    return QDir(machineFolder_).filePath(QStringLiteral("GMT.dII"));
}

QString Settings::ReadSetting(const QString& section, const QString& key) const {
    return IniFile(sharedFilePath()).read(section, key);
}

void Settings::WriteSetting(const QString& section, const QString& key, const QString& text) const {
    IniFile(sharedFilePath()).write(section, key, text);
}

qint64 Settings::ReadSettingNum(const QString& section, const QString& key) const {
    return scaledFromText(ReadSetting(section, key));
}

void Settings::WriteSettingNum(const QString& section, const QString& key, qint64 scaled) const {
    WriteSetting(section, key, textFromScaled(scaled));
}

QString Settings::ReadMachineSetting(const QString& key) const {
    return IniFile(machineFilePath()).read(kMachineSection, key);
}

void Settings::WriteMachineSetting(const QString& key, const QString& text) const {
    // The per-machine folder is the program's own and made when first needed.
    QDir().mkpath(QFileInfo(machineFilePath()).absolutePath());
    IniFile(machineFilePath()).write(kMachineSection, key, text);
}

// The division cuts toward zero: a stored "2.9" is read as 2 and "-2.9" as -2.
qint64 Settings::readInteger(const QString& section, const QString& key) const {
    return ReadSettingNum(section, key) / kScale;
}

void Settings::writeInteger(const QString& section, const QString& key, qint64 value) const {
    WriteSettingNum(section, key, value * kScale);
}

// Stricter than readInteger: "3.5" is not an integer text and gives 0 here, where readInteger
// gives 3.
qint64 Settings::readIntegerText(const QString& section, const QString& key) const {
    bool ok = false;
    const qint64 value = ReadSetting(section, key).toLongLong(&ok);
    return ok ? value : 0;
}

// A caller cannot tell a missing date from a stored one that happens to be today's.
QDate Settings::readDate(const QString& section, const QString& key) const {
    // One-digit days and months are read too, as the old short date format allowed them.
    const QDate date = QDate::fromString(ReadSetting(section, key), QStringLiteral("d.M.yyyy"));
    return date.isValid() ? date : QDate::currentDate();
}

void Settings::writeDate(const QString& section, const QString& key, const QDate& date) const {
    WriteSetting(section, key, date.toString(kDateFormat));
}

// Every integer is passed on as stored, without a range check.
int Settings::readExcelFormat() const {
    bool ok = false;
    const int format = ReadSetting(QStringLiteral("CONST"), QStringLiteral("TIPEXCEL")).toInt(&ok);
    return ok ? format : kDefaultExcelFormat;
}

}  // namespace zarnic
