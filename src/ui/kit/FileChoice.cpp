/*
 * Both choices first look for an answer queued by setNext and run Qt's file dialog through ask
 * only when there is none. They share one slot, so whichever of save and open is called first uses
 * the answer up.
 */
#include "FileChoice.h"

#include <QFileDialog>
#include <utility>

namespace zarnic {

namespace {

QString ask(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& filter,
            const QString& suffix) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(mode);
    // AnyFile lets the user name a file that does not exist yet; ExistingFile does not.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

std::optional<QString> FileChoice::next_;

void FileChoice::setNext(const QString& file) { next_ = file; }

QString FileChoice::save(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
    // The test is on the optional, not on its text, so a queued empty string still counts as an
    // answer.
    if (next_) return std::exchange(next_, std::nullopt).value();
    return ask(parent, QFileDialog::AcceptSave, title, filter, suffix);
}

QString FileChoice::open(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
    if (next_) return std::exchange(next_, std::nullopt).value();
    return ask(parent, QFileDialog::AcceptOpen, title, filter, suffix);
}

}  // namespace zarnic
