// FileChoice: the system's dialogs that choose a file to write or to open, with the seam
// tests answer them through.
#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace zarnic {

class FileChoice {
public:
    // The chosen file, or an empty text when the user cancelled. filter is in the dialog's
    // form ("Salvare Zarnic (*.zrn)"); a name typed without an extension gets suffix. The
    // save dialog asks nothing itself about replacing a file: the caller does.
    static QString save(QWidget* parent, const QString& title, const QString& filter, const QString& suffix);
    // An existing file.
    static QString open(QWidget* parent, const QString& title, const QString& filter, const QString& suffix);
    // The file the next save() or open() returns instead of showing the dialog; an empty text
    // answers as a cancelled choice. Consumed by that call.
    static void setNext(const QString& file);

private:
    static std::optional<QString> next_;
};

}  // namespace zarnic
