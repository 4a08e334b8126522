/*
 * Gives a window the dark palette of the records screens and makes the bold titles that stand out
 * on it.
 */
#include "RecordsStyle.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace zarnic {

void applyRecordsPalette(QWidget* window) {
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x3a, 0x4a));
    dark.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(dark);
    // A child widget does not paint its Window colour by itself; without this the dark background
    // would not show there.
    window->setAutoFillBackground(true);
}

QLabel* panelTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

}  // namespace zarnic
