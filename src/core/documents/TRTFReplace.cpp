/*
 * Fills an RTF template in two passes over the same source file. BeginDocument copies the part
 * before the first "\pard", ProcessBody finds that place again and appends the filled rest, and
 * FinishDocument appends the closing brace. Callers set RTFSursa and RTFDest (ChooseDest picks the
 * latter) before BeginDocument, and add the pairs after it, because it empties them; ProcessBody
 * empties them again when it ends. The pairs lie in two parallel lists, and groupCursor_ remembers
 * between calls of replaced() which value of a list comes next.
 */
#include "TRTFReplace.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zarnic {

namespace {

const QByteArray kBodyStart = QByteArrayLiteral("\\pard");
const QByteArray kEmptyValue = QByteArrayLiteral("..........");
constexpr int kDocumentNumbers = 100;

QByteArray withoutLineEnd(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return line;
}

// Blanks and control characters (codes 32 and below) off both ends.
QByteArray trimmed(const QByteArray& line) {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && static_cast<unsigned char>(line[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= 32) --last;
    return line.mid(first, last - first);
}

char foldedLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first place of `needle` in `line` at or after `from`, letters a to z compared without
// regard to case; -1 when there is none.
qsizetype indexOfFolded(const QByteArray& line, const QByteArray& needle, qsizetype from) {
    // An empty needle would match at every position, and the loop in replaced() would then find no
    // end.
    if (needle.isEmpty()) return -1;
    for (qsizetype at = from; at + needle.size() <= line.size(); ++at) {
        qsizetype k = 0;
        while (k < needle.size() && foldedLetter(line[at + k]) == foldedLetter(needle[k])) ++k;
        if (k == needle.size()) return at;
    }
    return -1;
}

// The brackets count towards the length: "[NUMES]" has 7 characters and qualifies, "[NR]" has 4
// and leaves its value's case alone. Digits and signs do not speak against capitals, only a letter
// a to z does.
bool writtenInCapitals(const QByteArray& occurrence) {
    if (occurrence.size() <= 4) return false;
    return std::none_of(occurrence.begin(), occurrence.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

qsizetype braceBalance(const QByteArray& line) { return line.count('{') - line.count('}'); }

bool writeLine(QFile& file, const QByteArray& line) {
    return file.write(line) == line.size() && file.write("\n", 1) == 1;
}

}  // namespace

bool documentHeldOpen(const QString& path) {
    const QFileInfo document(path);
    const QDir folder = document.dir();
    return QFileInfo::exists(folder.filePath(".~lock." + document.fileName() + "#")) ||
           QFileInfo::exists(folder.filePath("~$" + document.fileName()));
}

QByteArray TRTFReplace::rtfText(const QString& value) {
    if (value.isEmpty()) return kEmptyValue;
    QByteArray out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        const char16_t unit = ch.unicode();
        if (unit == u'{') out += '(';
        else if (unit == u'}') out += ')';
        else if (unit == u'\\') out += "\\\\";
        else if (unit < 32) out += ' ';
        else if (unit < 128) out += static_cast<char>(unit);
        // RTF's \u takes a signed 16-bit number; the "?" is what a reader without Unicode shows.
        else out += "\\u" + QByteArray::number(static_cast<qint16>(unit)) + '?';
    }
    return out;
}

void TRTFReplace::clear() {
    placeholders_.clear();
    values_.clear();
    groupCursor_ = -1;
}

bool TRTFReplace::ChooseDest(const QString& base) {
    for (int k = 0; k < kDocumentNumbers; ++k) {
        const QString name = base + QString::number(k) + ".rtf";
        const QFileInfo document(name);
        // exists() follows links and is false for a link whose target is gone; isSymLink() keeps
        // such a name from passing as free, so the link is removed first or the next number tried.
        if (!document.exists() && !document.isSymLink()) {
            RTFDest = name;
            return true;
        }
        if (!documentHeldOpen(name) && QFile::remove(name)) {
            RTFDest = name;
            return true;
        }
    }
    return false;
}

bool TRTFReplace::BeginDocument() {
    if (RTFSursa.isEmpty() || !QFileInfo(RTFSursa).isFile()) return false;
    QFile source(RTFSursa);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QFile document(RTFDest);
    if (!document.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    bool ok = true;
    bool bodyFound = false;
    while (ok && !source.atEnd()) {
        const QByteArray line = withoutLineEnd(source.readLine());
        const qsizetype body = line.indexOf(kBodyStart);
        if (body < 0) {
            ok = writeLine(document, line);
            continue;
        }
        // The line is split at "\pard": what stands before it still belongs to the header, and
        // ProcessBody starts with the rest.
        const QByteArray beforeBody = trimmed(line.left(body));
        if (!beforeBody.isEmpty()) ok = writeLine(document, beforeBody);
        bodyFound = true;
        break;
    }
    document.close();
    // A template with nothing to fill (empty, or without a paragraph) makes no document.
    if (!ok || !bodyFound || document.error() != QFileDevice::NoError) {
        // A partial document is removed, so its number is free again for ChooseDest.
        QFile::remove(RTFDest);
        return false;
    }
    clear();
    return true;
}

// Order matters: equal placeholders form a list only when added one right after the other. Latin-1
// gives one byte per character, to compare with the template's raw bytes.
void TRTFReplace::AddPair(const QString& placeholder, const QString& value) {
    placeholders_.append(placeholder.toLatin1());
    values_.append(value);
}

// For a list A, A, A with values x, y, z, the first call writes x and sets groupCursor_ to 1, the
// second writes y and sets it to 2, the third writes z and resets it to -1. The caller passes the
// unfilled template line each time. Two occurrences in one line take two values in that one call.
QByteArray TRTFReplace::replaced(QByteArray line) {
    bool holdsPlaceholder = false;
    const qsizetype count = placeholders_.size();
    for (qsizetype i = 0; i < count; ++i) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = indexOfFolded(line, placeholders_[i], from);
            if (at < 0) break;
            holdsPlaceholder = true;
            // Inside a list, the occurrence takes the list's next value.
            if (groupCursor_ != -1 && placeholders_[groupCursor_] == placeholders_[i]) i = groupCursor_;
            const QByteArray written = line.mid(at, placeholders_[i].size());
            const QString& value = values_[i];
            const QByteArray text = rtfText(writtenInCapitals(written) ? value.toUpper() : value);
            line.replace(at, placeholders_[i].size(), text);
            // Counts the pairs of this list from the current one on, itself included; 1 means its
            // last value was just written.
            qsizetype run = 1;
            while (i + run < count && placeholders_[i + run] == placeholders_[i]) ++run;
            if (run == 1 && groupCursor_ != -1 && placeholders_[groupCursor_] == placeholders_[i]) {
                groupCursor_ = -1;  // the list is used up
            } else if (run > 1) {
                groupCursor_ = static_cast<int>(i + 1);
                // Moves to the list's last pair, so the outer loop goes on behind the list instead
                // of searching for the same placeholder again.
                i += run - 1;
            }
            // The search goes on behind the inserted text, so a value that holds its own
            // placeholder is not replaced over and over.
            from = at + text.size();
        }
    }
    if (!holdsPlaceholder) groupCursor_ = -1;
    return line;
}

bool TRTFReplace::ProcessBody() {
    QFile source(RTFSursa);
    QFile document(RTFDest);
    if (!source.open(QIODevice::ReadOnly) || !document.open(QIODevice::WriteOnly | QIODevice::Append)) {
        clear();
        return false;
    }
    QByteArray line;
    while (!source.atEnd()) {
        line = withoutLineEnd(source.readLine());
        const qsizetype body = line.indexOf(kBodyStart);
        if (body >= 0) {
            line = line.mid(body);
            break;
        }
    }
    bool ok = true;
    qsizetype balance = 1 + braceBalance(line);  // 1: the document's group, opened in the header
    // The loop runs one line behind its reading: it writes the line held, then reads the next.
    // When the balance reaches 0, the line that closes the document is therefore still unwritten
    // in `line`.
    while (ok && !source.atEnd() && balance != 0) {
        if (!line.isEmpty()) {
            ok = writeLine(document, replaced(line));
            while (ok && groupCursor_ != -1) ok = writeLine(document, replaced(line));
        }
        line = withoutLineEnd(source.readLine());
        balance += braceBalance(line);
    }
    // The line that closes the document: everything but its closing brace, which
    // FinishDocument writes.
    QByteArray last = trimmed(line);
    if (!last.isEmpty()) last.chop(1);
    if (ok && !last.isEmpty()) ok = writeLine(document, replaced(last));
    document.close();
    clear();
    // close() flushes what is still buffered, so a full disk may show only in the error read after
    // it.
    return ok && document.error() == QFileDevice::NoError;
}

bool TRTFReplace::FinishDocument() {
    clear();
    QFile document(RTFDest);
    if (!document.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const bool ok = writeLine(document, "}");
    document.close();
    return ok && document.error() == QFileDevice::NoError;
}

}  // namespace zarnic
