// FolderChoice: the system's folder dialog, with the seam tests answer it through.
#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace zarnic {

class FolderChoice {
public:
    // The chosen folder, or an empty text when the user cancelled.
    static QString ask(QWidget* parent, const QString& title);
    // The folder the next ask() returns instead of showing the dialog; an empty text answers
    // as a cancelled choice. Consumed by that ask().
    static void setNext(const QString& folder);

private:
    static std::optional<QString> next_;
};

}  // namespace zarnic
