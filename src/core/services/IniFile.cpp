#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSaveFile>
#include <QStringList>
#include <QThread>

#include "storage/CodePage.h"
#include "storage/FileIo.h"
#include "storage/Value.h"
#include "storage/WaitNotice.h"

namespace zarnic {

namespace {

// How long a write waits for another program's write of the same file; a write takes
// milliseconds, a lock left by a crashed program is taken over after QLockFile's 30 s.
constexpr int kLockWaitMs = 40000;
constexpr int kLockPollMs = 20;
constexpr int kReplaceAttempts = 40;
constexpr int kReplacePauseMs = 50;

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\r';
}

QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

bool enclosedInQuotes(QStringView value) {
    return value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
}

// One line of an INI text as the profile routines see it.
struct IniLine {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    QStringView name;   // section or key name, without surrounding blanks
    QStringView value;  // key value, without surrounding blanks
};

IniLine parseLine(QStringView line) {
    const QStringView content = trimBlanks(line);
    if (content.isEmpty() || content.front() == u';') return {};
    if (content.front() == u'[') {
        // The name ends at the first closing bracket, or at the end of the line without one.
        const qsizetype close = content.indexOf(u']');
        const QStringView name = close < 0 ? content.mid(1) : content.mid(1, close - 1);
        return {IniLine::Kind::Section, trimBlanks(name), {}};
    }
    const qsizetype equals = content.indexOf(u'=');
    if (equals < 0) return {};
    return {IniLine::Kind::Key, trimBlanks(content.left(equals)), trimBlanks(content.mid(equals + 1))};
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key stands in the lines of a text: its section's header, the key's own line and
// the last non-blank line of the section (-1 for what is missing). Only the first section
// of the name counts, as with the profile routines.
struct KeyPlace {
    qsizetype header = -1;
    qsizetype keyLine = -1;
    qsizetype lastContent = -1;
};

KeyPlace findKey(const QStringList& lines, QStringView section, QStringView key) {
    KeyPlace place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const IniLine line = parseLine(lines[i]);
        if (line.kind == IniLine::Kind::Section) {
            if (place.header >= 0) break;
            if (sameName(line.name, section)) place.header = place.lastContent = i;
            continue;
        }
        if (place.header < 0) continue;
        if (!trimBlanks(lines[i]).isEmpty()) place.lastContent = i;
        if (line.kind == IniLine::Kind::Key && place.keyLine < 0 && sameName(line.name, key)) place.keyLine = i;
    }
    return place;
}

// The value as it is stored: on one line (a line break would end the value and start
// whatever line the rest of it spells), and wrapped in one more pair of quotes when a
// reader would otherwise strip the quotes that belong to it.
QString storedValue(const QString& value) {
    QString oneLine = value;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QStringView trimmed = trimBlanks(oneLine);
    if (enclosedInQuotes(trimmed)) return u'"' + trimmed.toString() + u'"';
    return oneLine;
}

QString failure(const QString& path, const char* what, const QString& reason) {
    return QStringLiteral("Fisierul de setari %1 nu poate fi %2: %3")
        .arg(QDir::toNativeSeparators(path), QLatin1String(what), reason);
}

}  // namespace

QString iniValue(const QString& text, const QString& section, const QString& key) {
    const QStringList lines = text.split(u'\n');
    const KeyPlace place = findKey(lines, trimBlanks(section), trimBlanks(key));
    if (place.keyLine < 0) return {};
    const QStringView value = parseLine(lines[place.keyLine]).value;
    return (enclosedInQuotes(value) ? value.mid(1, value.size() - 2) : value).toString();
}

QString withIniValue(const QString& text, const QString& section, const QString& key, const QString& value) {
    QStringList lines = text.split(u'\n');
    // New lines follow the text's own line ending; a new file gets the Windows one.
    const QString cr = text.isEmpty() || text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r") : QString();
    // Every line ends with a line break, so that a line can be added after any of them.
    if (!lines.last().isEmpty()) {
        lines.last() += cr;
        lines.append(QString());
    }
    const QString sectionName = trimBlanks(section).toString();
    const QString keyName = trimBlanks(key).toString();
    const QString stored = storedValue(value);
    const KeyPlace place = findKey(lines, sectionName, keyName);
    if (place.keyLine >= 0) {
        QString& line = lines[place.keyLine];
        const QString ending = line.endsWith(u'\r') ? QStringLiteral("\r") : QString();
        line = parseLine(line).name.toString() + u'=' + stored + ending;
    } else if (place.header >= 0) {
        lines.insert(place.lastContent + 1, keyName + u'=' + stored + cr);
    } else {
        lines.insert(lines.size() - 1, u'[' + sectionName + u']' + cr);
        lines.insert(lines.size() - 1, keyName + u'=' + stored + cr);
    }
    return lines.join(u'\n');
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::lockPath() const { return path_ + QStringLiteral(".lock"); }

void IniFile::takeWriteLock(QLockFile& lock) const {
    storage::Waiting waiting(("Astept eliberarea fisierului " + QFileInfo(path_).fileName() + "...").toStdString(),
                             std::chrono::milliseconds(kLockWaitMs));
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(kLockPollMs)) {
        if (lock.error() != QLockFile::LockFailedError)
            throw SettingsError(failure(path_, "scris", QStringLiteral("nu se poate bloca")).toStdString());
        if (waited.elapsed() >= kLockWaitMs)
            throw SettingsError(
                failure(path_, "scris", QStringLiteral("este folosit de alt calculator; incercati din nou peste cateva momente"))
                    .toStdString());
        waiting.tick();
    }
}

void IniFile::waitForOtherWriters() const {
    if (!QFileInfo::exists(lockPath())) return;
    QLockFile lock(lockPath());
    takeWriteLock(lock);
}

namespace {

// The settings file of a shared folder is that folder's own: a link planted in its place by
// another account is neither read nor written through.
bool isLink(const QString& path) {
    const QFileInfo info(path);
    return info.isSymbolicLink() || info.isJunction();
}

}  // namespace

QString IniFile::readText() const {
    if (isLink(path_))
        throw SettingsError(failure(path_, "citit", QStringLiteral("este o legatura catre alt fisier; mutati-o din dosar")).toStdString());
    if (!QFile::exists(path_)) return {};
    if (QFileInfo(path_).isDir())
        throw SettingsError(failure(path_, "citit", QStringLiteral("este un dosar")).toStdString());
    // Read as the engine reads its files: on Windows a reader never stops another
    // workstation from replacing the file.
    std::string bytes;
    try {
        bytes = storage::fileio::readWhole(path_.toStdString());
    } catch (const storage::StorageError& e) {
        throw SettingsError(failure(path_, "citit", QString::fromStdString(e.what())).toStdString());
    }
    return QString::fromStdString(storage::CodePage::windows1250().decode(bytes));
}

namespace {

bool isDamagedText(const QString& text) {
    bool anySection = false;
    bool anyContent = false;
    for (const QString& line : text.split(u'\n')) {
        for (const QChar c : line)
            if (c < u' ' && c != u'\t' && c != u'\r') return true;
        const IniLine parsed = parseLine(line);
        anySection = anySection || parsed.kind == IniLine::Kind::Section;
        anyContent = anyContent || !trimBlanks(line).isEmpty();
    }
    return anyContent && !anySection;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void replaceWith(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SettingsError(failure(path, "scris", file.errorString()).toStdString());
}

}  // namespace

bool IniFile::isDamaged() const { return isDamagedText(readText()); }

QString IniFile::goodCopyPath() const { return path_ + QStringLiteral(".bak"); }

QString IniFile::damagedCopyPath() const { return path_ + QStringLiteral(".deteriorat"); }

IniFile::Recovery IniFile::keepOrRestoreGoodCopy() const {
    if (!QFileInfo::exists(path_)) return {};
    // Under the write lock: no other workstation writes the file meanwhile.
    QLockFile lock(lockPath());
    takeWriteLock(lock);
    if (!isDamaged()) {
        const QByteArray sound = fileBytes(path_);
        if (fileBytes(goodCopyPath()) != sound) replaceWith(goodCopyPath(), sound);
        return {};
    }
    QFile::remove(damagedCopyPath());
    if (!QFile::rename(path_, damagedCopyPath()))
        throw SettingsError(failure(path_, "inlocuit", QStringLiteral("nu poate fi mutat deoparte")).toStdString());
    const IniFile copy(goodCopyPath());
    if (!QFileInfo::exists(goodCopyPath()) || copy.isDamaged()) return {Recovery::Outcome::StartedAnew, {}};
    replaceWith(path_, fileBytes(goodCopyPath()));
    return {Recovery::Outcome::FromGoodCopy, QFileInfo(goodCopyPath()).lastModified()};
}

QString IniFile::read(const QString& section, const QString& key) const {
    return iniValue(readText(), section, key);
}

void IniFile::write(const QString& section, const QString& key, const QString& value) const {
    write(section, {{key, value}});
}

void IniFile::write(const QString& section, const QList<std::pair<QString, QString>>& values) const {
    // A folder that is gone stays gone: the data folder on a share that dropped must not come
    // back as an empty local one holding nothing but settings.
    if (!QFileInfo(QFileInfo(path_).absolutePath()).isDir())
        throw SettingsError(failure(path_, "scris", QStringLiteral("dosarul lui nu exista")).toStdString());
    QLockFile lock(lockPath());
    takeWriteLock(lock);
    if (isLink(path_))
        throw SettingsError(failure(path_, "scris", QStringLiteral("este o legatura catre alt fisier; mutati-o din dosar")).toStdString());
    QString text = readText();
    for (const auto& [key, value] : values) text = withIniValue(text, section, key, value);
    const std::string bytes = storage::CodePage::windows1250().encode(text.toStdString());
    // The file is replaced whole. A reader of an earlier program on another workstation may
    // hold it open without letting it be replaced (Windows refuses the rename then): such a
    // read ends within moments, so the replacement is tried again for a while.
    const auto size = static_cast<qint64>(bytes.size());
    QString problem;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (attempt > 0) QThread::msleep(kReplacePauseMs);
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), size) != size) {
            problem = file.errorString();
            break;  // not the replacement: trying again changes nothing
        }
        if (file.commit()) return;
        problem = file.errorString();
    }
    throw SettingsError(failure(path_, "scris", problem).toStdString());
}

}  // namespace zarnic
