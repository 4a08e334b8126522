#include "TRTFReplace.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "RtfScanner.h"

namespace zarnic {

namespace {

using Kind = RtfToken::Kind;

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

QByteArray folded(QByteArray text) {
    for (char& c : text) c = foldedLetter(c);
    return text;
}

// The brackets count towards the length: "[NUMES]" has 7 characters and qualifies, "[NR]" has 4
// and leaves its value's case alone. Digits and signs do not speak against capitals, only a letter
// a to z does.
bool writtenInCapitals(const QByteArray& occurrence) {
    if (occurrence.size() <= 4) return false;
    return std::none_of(occurrence.begin(), occurrence.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool writeLine(QFile& file, const QByteArray& line) {
    return file.write(line) == line.size() && file.write("\n", 1) == 1;
}

// A placeholder of the fill and its values: those of the first run of its name the caller
// supplied (a later run of a name already given is not used). Several values make it a list.
struct Field {
    QByteArray name;  // letters a to z folded
    QStringList values;
    qsizetype used = 0;  // values taken since the stretch of the list being written began

    bool isList() const { return values.size() > 1; }
    // The next value; once a list's values are all taken, its last one again.
    const QString& take() { return values[std::min(used++, values.size() - 1)]; }
    bool listUnfinished() const { return isList() && used > 0 && used < values.size(); }
};

std::vector<Field> fieldsOf(const QList<QByteArray>& placeholders, const QStringList& values) {
    std::vector<Field> fields;
    QSet<QByteArray> known;
    for (qsizetype i = 0; i < placeholders.size();) {
        qsizetype run = 1;
        while (i + run < placeholders.size() && placeholders[i + run] == placeholders[i]) ++run;
        const QByteArray name = folded(placeholders[i]);
        if (!name.isEmpty() && !known.contains(name)) {
            known.insert(name);
            fields.push_back({name, values.mid(i, run)});
        }
        i += run;
    }
    return fields;
}

// Follows the characters of the text for the fields' names, letters a to z compared without
// regard to case. Only characters of the text are fed to it: formatting between two letters
// does not part them, a character written as a control or a paragraph end does (reset).
class NameMatcher {
public:
    enum class Step { Outside, Inside, Complete };

    explicit NameMatcher(const std::vector<Field>& fields) : fields_(fields), alive_(fields.size()) {
        for (const Field& field : fields) begins_[static_cast<unsigned char>(field.name[0])] = true;
    }

    bool active() const { return length_ > 0; }
    void reset() { length_ = 0; }
    // The index of the field the last Complete step finished.
    qsizetype completed() const { return completed_; }

    // The next character. `abandoned` tells that it ended a name begun before it without
    // finishing it; the character may then begin another.
    Step feed(char c, bool& abandoned) {
        const char letter = foldedLetter(c);
        abandoned = false;
        if (active()) {
            if (advance(letter)) return finished();
            abandoned = true;
            length_ = 0;
        }
        if (!begins_[static_cast<unsigned char>(letter)]) return Step::Outside;
        std::fill(alive_.begin(), alive_.end(), true);
        advance(letter);
        return finished();
    }

private:
    // Keeps the names whose next letter is `letter`; false when none is left.
    bool advance(char letter) {
        bool any = false;
        for (size_t i = 0; i < fields_.size(); ++i) {
            const QByteArray& name = fields_[i].name;
            alive_[i] = alive_[i] && name.size() > length_ && name[length_] == letter;
            any = any || alive_[i];
        }
        if (any) ++length_;
        return any;
    }
    Step finished() {
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (alive_[i] && fields_[i].name.size() == length_) {
                completed_ = static_cast<qsizetype>(i);
                length_ = 0;
                return Step::Complete;
            }
        }
        return Step::Inside;
    }

    const std::vector<Field>& fields_;
    std::vector<bool> alive_;  // the names that go on as the letters followed so far
    std::array<bool, 256> begins_{};
    qsizetype length_ = 0;
    qsizetype completed_ = -1;
};

// The body of a template as the filler reads it: from the first "\pard" to the brace that
// closes the document, a line at a time, each with "\n" after it and empty lines left out,
// with the line's tokens. Offsets count from the body's first byte, the same in every reading.
// Where the body begins on a line, given the scanner that has read the lines before it; -1
// when the line holds no "\\pard". The body begins at the first "\\pard", or earlier, at a
// group opened inside the document before it on that line and still open there: a paragraph
// the body repeats may close that group, so it must be part of the body.
qsizetype bodyStart(const QByteArray& line, RtfScanner scanner) {
    const qsizetype pard = line.indexOf(kBodyStart);
    if (pard < 0) return -1;
    std::vector<qsizetype> opened;
    for (const RtfToken& t : scanner.scan(line.left(pard))) {
        if (t.kind == Kind::GroupOpen && t.depth >= 2) opened.push_back(t.begin);
        if (t.kind == Kind::GroupClose && !opened.empty()) opened.pop_back();
    }
    return opened.empty() ? pard : opened.front();
}

class TemplateBody {
public:
    explicit TemplateBody(const QString& path) : file_(path) {}

    // False when the template cannot be read or has no "\pard".
    bool open() {
        if (!file_.open(QIODevice::ReadOnly)) return false;
        while (!file_.atEnd()) {
            const QByteArray line = withoutLineEnd(file_.readLine());
            const qsizetype begin = bodyStart(line, scanner_);
            if (begin < 0) {
                scanner_.scan(line + '\n');  // for the depth the body begins at
                continue;
            }
            scanner_.scan(line.left(begin));
            firstLine_ = line.mid(begin);
            return true;
        }
        return false;
    }
    // The depth of groups where the body begins.
    int depth() const { return scanner_.depth(); }

    // Moves to the next line; false after the last.
    bool next() {
        offset_ += line_.size();
        line_.clear();
        tokens_.clear();
        while (!closed_) {
            QByteArray raw;
            if (!firstLine_.isEmpty()) raw = std::exchange(firstLine_, QByteArray());
            else if (file_.atEnd()) return false;
            else raw = withoutLineEnd(file_.readLine());
            if (raw.isEmpty()) continue;
            line_ = raw + '\n';
            tokens_ = scanner_.scan(line_);
            const auto closing = std::find_if(tokens_.begin(), tokens_.end(), [](const RtfToken& t) {
                return t.kind == Kind::GroupClose && t.depth == 0;
            });
            if (closing == tokens_.end()) return true;
            // The document's closing brace: what follows it is no part of the document, and
            // the brace itself is the one FinishDocument writes.
            closed_ = true;
            const qsizetype at = closing->begin;
            const int depth = closing->depth + 1;
            tokens_.erase(closing, tokens_.end());
            line_.truncate(at);
            if (trimmed(line_).isEmpty()) {
                line_.clear();
                tokens_.clear();
                return false;
            }
            line_ += '\n';
            tokens_.push_back({Kind::Formatting, at, at + 1, depth});
            return true;
        }
        return false;
    }
    const QByteArray& line() const { return line_; }
    const std::vector<RtfToken>& tokens() const { return tokens_; }
    // Where the current line begins; after the last line, the body's end.
    qint64 offset() const { return offset_; }
    // Groups besides the document's that a template ending before its closing brace leaves open.
    int unclosedGroups() const { return closed_ ? 0 : std::max(0, scanner_.openGroups() - 1); }

private:
    QFile file_;
    RtfScanner scanner_;
    QByteArray firstLine_;  // from "\pard" on, until next() takes it
    QByteArray line_;
    std::vector<RtfToken> tokens_;
    qint64 offset_ = 0;
    bool closed_ = false;
};

// A stretch of the body that a list repeats, once per value.
struct Stretch {
    qint64 begin;
    qint64 end;
};

// Stretches that overlap are one: the union of two spans that each close every group they
// open does so too.
void addStretch(std::vector<Stretch>& stretches, Stretch stretch) {
    while (!stretches.empty() && stretches.back().end > stretch.begin) {
        stretch.begin = std::min(stretch.begin, stretches.back().begin);
        stretches.pop_back();
    }
    stretches.push_back(stretch);
}

// The stretches the lists repeat, in order and apart. For each place of a list's
// placeholder: its paragraph, from where it begins (after the paragraph end before it at the
// same depth, or after the brace that opened its group) to its paragraph end, widened
// outwards until it holds whole every group it opens or closes, so that each copy is whole.
std::vector<Stretch> listStretches(TemplateBody& body, const std::vector<Field>& fields) {
    std::vector<Stretch> stretches;
    NameMatcher matcher(fields);
    // A malformed template may close more groups than it opened; depths below the body's
    // outermost group count as that group.
    const auto inBody = [](int depth) { return std::max(depth, 0); };
    int depth = inBody(body.depth());
    // Where the paragraph being read at each depth began.
    std::vector<qint64> paragraphStart(static_cast<size_t>(depth) + 1, 0);
    int nameDepth = 0;  // the lowest depth the name being followed has reached
    bool inList = false;  // inside a stretch whose end is still ahead
    int listDepth = 0;
    qint64 listBegin = 0;
    // The stretch holds everything down to depth `lowest`: it begins where the paragraph
    // being read at that depth began.
    const auto widenTo = [&](int lowest) {
        if (inList && lowest >= listDepth) return;
        inList = true;
        listDepth = lowest;
        listBegin = paragraphStart[lowest];
    };
    while (body.next()) {
        const qint64 line = body.offset();
        for (const RtfToken& t : body.tokens()) {
            switch (t.kind) {
            case Kind::GroupOpen:
                depth = inBody(t.depth);
                if (paragraphStart.size() <= static_cast<size_t>(depth)) paragraphStart.resize(depth + 1);
                paragraphStart[depth] = line + t.end;
                break;
            case Kind::GroupClose:
                depth = inBody(t.depth);
                nameDepth = std::min(nameDepth, depth);
                if (inList) widenTo(depth);
                break;
            case Kind::ParagraphEnd:
                matcher.reset();
                if (inList && depth == listDepth) {
                    addStretch(stretches, {listBegin, line + t.end});
                    inList = false;
                }
                paragraphStart[depth] = line + t.end;
                break;
            case Kind::Symbol:
                matcher.reset();
                break;
            case Kind::Formatting:
                break;
            case Kind::Text:
                for (qsizetype i = t.begin; i < t.end; ++i) {
                    const bool following = matcher.active();
                    bool abandoned = false;
                    const NameMatcher::Step step = matcher.feed(body.line()[i], abandoned);
                    if (step == NameMatcher::Step::Outside) continue;
                    if (!following || abandoned) nameDepth = depth;
                    if (step == NameMatcher::Step::Complete && fields[matcher.completed()].isList()) widenTo(nameDepth);
                }
                break;
            }
        }
    }
    if (inList) addStretch(stretches, {listBegin, body.offset()});
    return stretches;
}

// Writes the body with its placeholders replaced. A placeholder whose letters formatting
// parts ("[NU}{\b MES]") takes its value in place of its first letter, in that letter's
// formatting; what stands between its letters stays, so every group it opens or closes
// still does.
class BodyWriter {
public:
    BodyWriter(QFile& document, std::vector<Field>& fields)
        : document_(document), fields_(fields), matcher_(fields) {}

    void write(const QByteArray& bytes, const RtfToken& t) {
        const QByteArrayView piece = QByteArrayView(bytes).sliced(t.begin, t.end - t.begin);
        switch (t.kind) {
        case Kind::Text:
            for (qsizetype i = t.begin; i < t.end; ++i) character(bytes[i], i == t.begin && t.followsControlWord);
            break;
        case Kind::Symbol:
        case Kind::ParagraphEnd:
            flush();
            put(piece);
            break;
        case Kind::GroupOpen:
        case Kind::GroupClose:
        case Kind::Formatting:
            if (matcher_.active()) held_ += piece;
            else put(piece);
            break;
        }
    }
    // Gives up the name being followed: what was held for it is written as it stands.
    void flush() {
        release();
        matcher_.reset();
    }
    void put(QByteArrayView bytes) { ok_ = ok_ && document_.write(bytes.data(), bytes.size()) == bytes.size(); }
    bool ok() const { return ok_; }

private:
    void release() {
        put(held_);
        held_.clear();
        letters_.clear();
    }
    void character(char c, bool followsControlWord) {
        const bool following = matcher_.active();
        bool abandoned = false;
        const NameMatcher::Step step = matcher_.feed(c, abandoned);
        if (abandoned) release();
        if (step == NameMatcher::Step::Outside) {
            put(QByteArrayView(&c, 1));
            return;
        }
        if (!following || abandoned) firstFollowsControlWord_ = followsControlWord;
        letters_.push_back(held_.size());
        held_ += c;
        if (step == NameMatcher::Step::Complete) replace();
    }
    void replace() {
        QByteArray written;
        for (const qsizetype at : letters_) written += held_[at];
        const QString& value = fields_[matcher_.completed()].take();
        // A value put right after a control word would lengthen it if it began with a letter.
        QByteArray text = firstFollowsControlWord_ ? QByteArrayLiteral(" ") : QByteArray();
        text += TRTFReplace::rtfText(writtenInCapitals(written) ? value.toUpper() : value);
        for (size_t k = 1; k < letters_.size(); ++k)
            text += QByteArrayView(held_).sliced(letters_[k - 1] + 1, letters_[k] - letters_[k - 1] - 1);
        put(text);
        held_.clear();
        letters_.clear();
    }

    QFile& document_;
    std::vector<Field>& fields_;
    NameMatcher matcher_;
    QByteArray held_;                 // from the first letter of the name being followed on
    std::vector<qsizetype> letters_;  // where its letters are in held_
    bool firstFollowsControlWord_ = false;
    bool ok_ = true;
};

// Writes a stretch once per value of its lists, each copy from their next values.
void writeList(BodyWriter& writer, std::vector<Field>& fields, const QByteArray& stretch,
               const std::vector<RtfToken>& tokens) {
    for (Field& field : fields) field.used = 0;
    for (bool first = true;; first = false) {
        // A line end between two copies keeps the control word ending one from running into
        // the text beginning the next, and is nothing to a reader.
        if (!first && !stretch.startsWith('\n')) writer.put("\n");
        for (const RtfToken& t : tokens) writer.write(stretch, t);
        writer.flush();
        if (std::none_of(fields.begin(), fields.end(), [](const Field& f) { return f.listUnfinished(); })) return;
    }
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
    RtfScanner header;
    while (ok && !source.atEnd()) {
        const QByteArray line = withoutLineEnd(source.readLine());
        const qsizetype body = bodyStart(line, header);
        if (body < 0) {
            header.scan(line + '\n');
            ok = writeLine(document, line);
            continue;
        }
        const QByteArray beforeBody = trimmed(line.left(body));
        if (!beforeBody.isEmpty()) ok = writeLine(document, beforeBody);
        bodyFound = true;
        break;
    }
    document.close();
    // A template with nothing to fill (empty, or without a paragraph) makes no document.
    if (!ok || !bodyFound || document.error() != QFileDevice::NoError) {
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


// Two readings of the template: the first finds the stretches the lists repeat, the second
// writes the body. Only a line, and the stretch of a list while it is being written, are
// held at a time.
bool TRTFReplace::ProcessBody() {
    std::vector<Field> fields = fieldsOf(placeholders_, values_);
    clear();
    std::vector<Stretch> lists;
    {
        TemplateBody body(RTFSursa);
        if (!body.open()) return false;
        lists = listStretches(body, fields);
    }
    TemplateBody body(RTFSursa);
    QFile document(RTFDest);
    if (!body.open() || !document.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    BodyWriter writer(document, fields);
    auto list = lists.cbegin();
    bool holding = false;  // inside the stretch *list
    QByteArray stretch;
    std::vector<RtfToken> stretchTokens;
    while (body.next()) {
        const qint64 line = body.offset();
        for (const RtfToken& t : body.tokens()) {
            if (!holding && list != lists.cend() && line + t.begin == list->begin) {
                writer.flush();
                holding = true;
            }
            if (!holding) {
                writer.write(body.line(), t);
                continue;
            }
            RtfToken moved = t;
            moved.begin = stretch.size();
            stretch += QByteArrayView(body.line()).sliced(t.begin, t.end - t.begin);
            moved.end = stretch.size();
            stretchTokens.push_back(moved);
            if (line + t.end == list->end) {
                writeList(writer, fields, stretch, stretchTokens);
                stretch.clear();
                stretchTokens.clear();
                holding = false;
                ++list;
            }
        }
    }
    if (holding) writeList(writer, fields, stretch, stretchTokens);
    writer.flush();
    // A template cut short leaves groups open; the document closes them.
    if (body.unclosedGroups() > 0) writer.put(QByteArray(body.unclosedGroups(), '}') + '\n');
    document.close();
    return writer.ok() && document.error() == QFileDevice::NoError;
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
