/*
 * Hands out a queued folder once, else shows the system's dialog; a second setNext before ask
 * replaces the first.
 */
#include "FolderChoice.h"

#include <QFileDialog>

namespace zarnic {

std::optional<QString> FolderChoice::next_;

void FolderChoice::setNext(const QString& folder) { next_ = folder; }

QString FolderChoice::ask(QWidget* parent, const QString& title) {
    if (next_) {
        const QString chosen = *next_;
        next_.reset();
        return chosen;
    }
    return QFileDialog::getExistingDirectory(parent, title);
}

}  // namespace zarnic
