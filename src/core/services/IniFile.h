// IniFile: one Windows INI file, read and written the way the Windows profile routines do.
//
// On disk at every moment: the whole old file or the whole new one. A write reads the
// current file, changes one line, writes the result to a temporary file beside it and
// renames it over the old one (QSaveFile); a crash before the rename leaves the old file.
// Two programs writing the same file at once would each rewrite it from what they read,
// and the later rename would drop the other's change: writes therefore hold a lock file
// (<file>.lock) from the read to the rename. Reads take no lock: they see one whole file.
// A write that waits for another's more than a moment says so (storage/WaitNotice.h).
//
// Text is Windows-1250 on disk (the code page the files have always been written in) and
// UTF-8 in memory.
#pragma once

#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QString>
#include <stdexcept>
#include <utility>

namespace zarnic {

// A settings file could not be read or written; the message names the file.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of a key in INI text: sections and keys matched without regard to case, only
// the first section of that name consulted, the first occurrence of the key taken, the
// value stripped of surrounding blanks and of one enclosing pair of matching quotes.
// Empty when the section or key is missing.
QString iniValue(const QString& text, const QString& section, const QString& key);

// The INI text with the key set to the value: the key's line is replaced in place, or the
// key is added at the end of its section, or the section is added at the end of the text.
// Every other line, and the line endings, stay as they were.
QString withIniValue(const QString& text, const QString& section, const QString& key, const QString& value);

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // Empty when the file, the section or the key is missing. Throws SettingsError when
    // the file exists but cannot be read.
    QString read(const QString& section, const QString& key) const;
    // Creates the file on the first write; its folder must be there. Throws SettingsError when
    // the file cannot be read or written; the file is then left as it was.
    void write(const QString& section, const QString& key, const QString& value) const;
    // Several keys of one section in one write, in the order given.
    void write(const QString& section, const QList<std::pair<QString, QString>>& values) const;
    // Whether the file holds what no settings file holds: bytes that are not text (the zeros
    // a failed disk leaves), or text without any section. A missing or empty file is not.
    // Throws SettingsError when the file cannot be read.
    bool isDamaged() const;

    // The last good copy of the file, kept beside it under this name.
    QString goodCopyPath() const;
    QString damagedCopyPath() const;  // where a damaged file is put aside
    // At start: a sound file becomes the good copy; a damaged one is put aside and replaced by
    // the good copy when there is one, else the settings start anew (the file goes).
    struct Recovery {
        enum class Outcome { Sound, FromGoodCopy, StartedAnew };
        Outcome outcome = Outcome::Sound;
        QDateTime copyTime;  // of the good copy used
    };
    Recovery keepOrRestoreGoodCopy() const;

    // Returns once no other program is writing the file, waiting as a write waits: for a
    // caller whose write will run where a wait could not be shown.
    void waitForOtherWriters() const;

private:
    QString readText() const;
    QString lockPath() const;
    // Waits up to 40 s for another program's write (reported after a moment, see
    // storage/WaitNotice.h), then throws SettingsError.
    void takeWriteLock(QLockFile& lock) const;

    QString path_;
};

}  // namespace zarnic
