/*
 * Cleans, checks and formats short texts such as names, filters, fiscal codes, phone numbers and
 * e-mail addresses. The functions keep no changing state and leave their argument as it was,
 * returning a new text or a yes or no. The checks share the small ASCII helpers at the top, and
 * FormatMonth takes its name from the fixed month list through monthName.
 */
#include "TextRules.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

#include "storage/CodePage.h"

namespace zarnic {

namespace {

// Limited to 0 to 9 on purpose of the checks below: QChar::isDigit also accepts the digits of
// other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (isAsciiDigit(c)) digits += c;
    return digits;
}

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool isEmailCharacter(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'.' || c == u'_'; }

bool allEmailCharacters(QStringView part) {
    return std::all_of(part.begin(), part.end(), isEmailCharacter);
}

}  // namespace

QString StoredText(const QString& text) {
    // The program writes its tables in Windows-1250, as the existing data folders are.
    return QString::fromStdString(storage::CodePage::windows1250().storedForm(text.toStdString()));
}

QString CleanText(const QString& text) {
    static const QRegularExpression spaceRuns(QStringLiteral(" {2,}"));
    QString clean = text.trimmed();
    // Quotes become blanks before the runs are shortened, so the blanks they leave are merged too:
    // a "b" c turns into a b c with single blanks.
    clean.replace(u'"', u' ');
    clean.replace(spaceRuns, QStringLiteral(" "));
    return clean;
}

// "(A=1)(B=2)" becomes "(A=1) AND (B=2)". The brackets must touch; a pair with a blank between
// them is left as it is.
QString JoinFilters(const QString& text) {
    QString joined = text.trimmed();
    joined.replace(QStringLiteral(")("), QStringLiteral(") AND ("));
    return joined;
}

QString ReplaceAll(const QString& text, const QString& searched, const QString& replacement) {
    // Qt finds an empty search text at every position and would put the replacement between all
    // the characters.
    if (searched.isEmpty()) return text;
    QString replaced = text;
    replaced.replace(searched, replacement);
    return replaced;
}

// Checks the last digit against a weighted sum of the others. "RO 124" is reduced to 124 and
// padded to 0000000124; the sum is 1*3 + 2*2 = 7, and 70 % 11 = 4 equals the last digit, so it
// passes.
bool CheckFiscalCode(const QString& text) {
    QString code = text.toUpper();
    code.remove(u' ');
    if (code.size() < 3) return false;
    qsizetype prefix = 0;
    while (prefix < code.size() && !isAsciiDigit(code[prefix])) ++prefix;
    // Whatever stands before the first digit is dropped, not just a country prefix; a non-digit
    // after that point fails the check.
    code.remove(0, prefix);
    if (!std::all_of(code.begin(), code.end(), isAsciiDigit)) return false;
    if (code.size() < 3 || code.size() > 10) return false;
    // The weights are tied to positions in a ten-digit code, so shorter codes are filled with
    // zeros on the left, which add nothing to the sum.
    code = code.rightJustified(10, u'0');
    static constexpr std::array<int, 9> key = {7, 5, 3, 2, 1, 7, 5, 3, 2};
    int sum = 0;
    for (std::size_t i = 0; i < key.size(); ++i) sum += code[static_cast<qsizetype>(i)].digitValue() * key[i];
    int control = sum * 10 % 11;
    // A remainder of 10 does not fit in one digit and counts as 0: for 230 the sum is 2*3 + 3*2 =
    // 12, 120 % 11 = 10, and the final 0 matches.
    if (control == 10) control = 0;
    return code[9].digitValue() == control;
}

// Separators and letters are ignored, as only the digits count. A number written with +40 in place
// of its leading 0 has eleven digits and fails.
bool CheckPhone(const QString& text) {
    const QString digits = digitsOf(text);
    static const QStringList prefixes = {QStringLiteral("07"), QStringLiteral("03"), QStringLiteral("02"),
                                         QStringLiteral("01")};
    return digits.size() == 10 && prefixes.contains(digits.left(2));
}

bool CheckEmail(const QString& text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 3) return false;  // fewer than three characters before it, or none at all
    const QStringView local = QStringView(text).left(at);
    const QStringView domain = QStringView(text).mid(at + 1);
    // The split is at the first @, so a second one lands in the domain and fails the label test.
    // The domain needs five characters: "a.ro" is too short.
    if (domain.size() < 5 || !allEmailCharacters(local)) return false;
    // The domain as mail servers take it: labels of letters, digits and inner hyphens, and
    // a last label of letters alone, two or more ("mail.primaria.ro", "x.info").
    const QList<QStringView> labels = domain.split(u'.');
    if (labels.size() < 2) return false;
    for (const QStringView label : labels) {
        // Two dots in a row, or one at either end of the domain, produce an empty label; isEmpty
        // comes first because front and back need a character.
        const bool sound = !label.isEmpty() && label.front() != u'-' && label.back() != u'-' &&
                           std::all_of(label.begin(), label.end(),
                                       [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-'; });
        if (!sound) return false;
    }
    return labels.back().size() >= 2 && std::all_of(labels.back().begin(), labels.back().end(), isAsciiLetter);
}

const QStringList& monthNames() {
    static const QStringList names = {
        QStringLiteral("Ianuarie"),  QStringLiteral("Februarie"), QStringLiteral("Martie"),
        QStringLiteral("Aprilie"),   QStringLiteral("Mai"),       QStringLiteral("Iunie"),
        QStringLiteral("Iulie"),     QStringLiteral("August"),    QStringLiteral("Septembrie"),
        QStringLiteral("Octombrie"), QStringLiteral("Noiembrie"), QStringLiteral("Decembrie"),
    };
    return names;
}

QString monthName(int month) {
    // Months count from 1 and the list from 0; a number outside 1 to 12 gives an empty text
    // instead of an index outside the list.
    return month >= 1 && month <= 12 ? monthNames()[month - 1] : QString();
}

// March 2024 gives "Martie.2024"; an invalid date gives an empty text.
QString FormatMonth(const QDate& date) {
    if (!date.isValid()) return {};
    return monthName(date.month()) + u'.' + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

}  // namespace zarnic
