// The look the records window and the child search share: a dark window with white titles.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace zarnic {

// Dark background and white texts for the window and its labels.
void applyRecordsPalette(QWidget* window);
// A bold panel title in that style.
QLabel* panelTitle(const QString& text, QWidget* parent);

}  // namespace zarnic
