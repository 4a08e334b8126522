#include "CnpRules.h"

#include <QStringView>
#include <array>
#include <cmath>

namespace zarnic {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isAllDigits(QStringView text) {
    for (const QChar c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

int digitAt(const QString& code, int index) { return code.at(index).unicode() - u'0'; }

int twoDigitsAt(const QString& code, int index) { return digitAt(code, index) * 10 + digitAt(code, index + 1); }

// The yymmdd of characters 2 to 7, which must be digits; invalid when it names no day.
QDate writtenBirthDate(const QString& code) {
    const int century = code.at(0) == u'5' || code.at(0) == u'6' ? 2000 : 1900;
    return QDate(century + twoDigitsAt(code, 1), twoDigitsAt(code, 3), twoDigitsAt(code, 5));
}

int cnpControlValue(const QString& code) {
    static constexpr std::array<int, 12> kWeights = {2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += digitAt(code, i) * kWeights[i];
    const int remainder = sum % 11;
    return remainder == 10 ? 1 : remainder;
}

}  // namespace

bool isCnpValid(const QString& code, bool acceptEmpty) {
    if (code.isEmpty()) return acceptEmpty;
    // The field lets only digits in, but a code set from a table may hold anything.
    if (code.size() != kCnpLength || !isAllDigits(code)) return false;
    if (!QStringView(u"1256789").contains(code.at(0))) return false;
    if (!writtenBirthDate(code).isValid()) return false;
    return digitAt(code, 12) == cnpControlValue(code);
}

QDate cnpBirthDate(const QString& code) {
    if (code.size() <= 6 || !isAllDigits(QStringView(code).mid(1, 6))) return {};
    const QDate date = writtenBirthDate(code);
    return date.isValid() ? date : QDate(1900, 1, 1);
}

QString cnpSex(const QString& code) {
    return code.isEmpty() || QStringView(u"1579").contains(code.at(0)) ? QStringLiteral("masculin")
                                                                       : QStringLiteral("feminin");
}

bool fitsNumericMask(const QString& candidate, int maskInt, int maskZec) {
    const QStringView number = candidate.startsWith(u'-') ? QStringView(candidate).mid(1) : QStringView(candidate);
    if (number.startsWith(u"00")) return false;
    if (maskInt == 0 && maskZec == 0) return true;
    const qsizetype separator = number.indexOf(u'.');
    const qsizetype integerDigits = separator < 0 ? number.size() : separator;
    if (maskInt > 0 && integerDigits > maskInt) return false;
    return separator < 0 || number.size() - separator - 1 <= maskZec;
}

double numericValue(const QString& text) {
    // toDouble reads ".5" and "-.5" as they are and never looks at the desktop's separator.
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? value : 0.0;
}

EditState cnpKeystroke(const EditState& before, QChar key) {
    QString text = before.text;
    if (key == kBackspaceKey || key == kDeleteKey) {
        if (before.length > 0) return {text.remove(before.start, before.length), before.start};
        const int removed = key == kBackspaceKey ? before.start - 1 : before.start;
        if (removed < 0 || removed >= text.size()) return before;
        return {text.remove(removed, 1), removed};
    }
    if (!isAsciiDigit(key)) return before;

    text.remove(before.start, before.length);
    int caret = before.start;
    if (text == u"0") {
        text.clear();
        caret = 0;
    }
    if (text.size() >= kCnpLength || QStringView(text).mid(caret).startsWith(u'-')) return {text, caret};
    return {text.insert(caret, key), caret + 1};
}

NumericKeyResult numericKeystroke(const EditState& before, QChar key, int maskInt, int maskZec, int maxLength) {
    const NumericKeyResult refused{before, true};
    if (key == kDeleteKey) return {before, false};
    const bool isDigit = isAsciiDigit(key);
    if (!isDigit && key != kBackspaceKey && key != u'-' && key != u'.') return refused;

    // The rules look at the field without its selection; a refused key keeps the selection.
    QString text = before.text;
    text.remove(before.start, before.length);
    const int caret = before.start;

    if (key == u'.' && maskZec == 0) return refused;
    if ((key == u'.' || key == u'-') && text.contains(key)) return refused;
    if (key == u'-') {
        if (maskInt > 0) return refused;
        // Typed right after a leading zero, the minus starts the number afresh.
        if (caret > 0)
            return caret == 1 && text.startsWith(u'0') ? NumericKeyResult{{QStringLiteral("-"), 1}, false} : refused;
    }
    if ((isDigit || key == u'-') && text == u"0") return {{QString(key), 1}, false};
    if (caret == 0 && text.contains(u'-')) return refused;
    // No zero in front of the first significant digit. The caret can stand at most one place in,
    // after a minus, so it is always before the separator.
    const bool atIntegerStart = caret == 0 || (caret == 1 && text.startsWith(u'-'));
    if (key == u'0' && atIntegerStart && caret < text.size() && text.at(caret) >= u'1' && text.at(caret) <= u'9')
        return refused;

    if (key == kBackspaceKey) {
        const bool hadSelection = before.length > 0;
        if (!hadSelection) {
            if (caret == 0) return {before, false};
            text.remove(caret - 1, 1);
        }
        if (!fitsNumericMask(text, maskInt, maskZec)) return refused;
        // A field emptied by Backspace shows the zero it started with.
        if (text.isEmpty()) return {{QStringLiteral("0"), 1}, true};
        return {{text, hadSelection ? caret : caret - 1}, false};
    }

    text.insert(caret, key);
    if (text.size() > maxLength || !fitsNumericMask(text, maskInt, maskZec)) return refused;
    return {{text, caret + 1}, false};
}

}  // namespace zarnic
