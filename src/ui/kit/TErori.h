// TErori: the one modal dialog through which the program tells and asks the user anything.
// Mesaj shows a title, a text, the look of a message kind and a set of buttons, and returns
// the result of the button pressed.
//
// Tests and scripted runs answer it without a screen: while answers are queued with
// queueAnswer(), Mesaj shows nothing, records the call and returns the next queued answer.
#pragma once

#include <array>
#include <exception>
#include <functional>

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStyle>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zarnic {

class GradientPanel;

namespace MessageKind {
inline constexpr int Warning = 0, Error = 1, Information = 2, Confirmation = 3;
}

// Flags of a button set; a set is their sum (Da | Nu asks a yes/no question).
namespace MessageButton {
inline constexpr int Da = 1, Nu = 2, OK = 4, Renunt = 8;
}

namespace MessageResult {
inline constexpr int OK = 1, Cancel = 2, Yes = 6, No = 7;
}

// How a message kind looks; every kind outside the four known ones looks like an error.
struct MessageKindLook {
    QString caption;
    QStyle::StandardPixmap icon;
    QColor gradientFrom;  // at the right edge of the header and footer
    QColor gradientTo;    // at their left edge
    bool beeps;
};
MessageKindLook messageKindLook(int kind);

// Left position of the index-th (from 1) of `shownCount` buttons spread over the footer of a
// window `windowWidth` wide (the usual window is 339).
int messageButtonLeft(int index, int shownCount, int windowWidth = 339);

class TErori : public QDialog {
    Q_OBJECT
public:
    struct Call {
        QString title;
        QString text;
        int kind;
        int buttons;
        bool operator==(const Call&) const = default;
    };

    explicit TErori(QWidget* parent = nullptr);

    // Returns the pressed button's result, or MessageResult::Cancel for Escape, the close box
    // and an empty button set (which shows nothing). A "\r" in the text starts a new line.
    // The window keeps its usual size for a text that fits it; a longer one widens it (up to a
    // comfortable line length) and lengthens it (up to the screen), and scrolls beyond that.
    int Mesaj(const QString& title, const QString& text, int kind, int buttons);

    static void queueAnswer(int result);
    // The calls answered from the queue since the last takeCalls(), oldest first.
    static QList<Call> takeCalls();
    // Forgets the queued answers and the recorded calls.
    static void clearAnswers();

    void reject() override;

private:
    void applyKind(int kind);
    // Sizes the window and places its panels around the text, within `available` (a screen's
    // free area; any size when invalid).
    void fitToText(const QRect& available);
    void placeButtons(int buttons);

    GradientPanel* header_;
    GradientPanel* footer_;
    QLabel* icon_;
    QLabel* title_;
    QScrollArea* textArea_;
    QLabel* text_;
    // In tab order, which is also their order from left to right.
    std::array<QPushButton*, 4> buttons_;
};

// The text as the clerk reads it: on Windows the paths in it with the system's separators
// ("C:\\Zarnic\\Data\\Cereri.dbf"), as the program builds them with "/" inside; elsewhere as
// it stands. A path runs from its drive ("C:/") or server ("//server/") to the first ':',
// '"', ';' or line end.
QString withNativePaths(const QString& text);

// A failure as the clerk reads it: an engine error's sentence, then its technical detail set
// apart under "Detalii tehnice:"; any other failure's text as it is (by the program's
// convention its sentence for the clerk, with the technical detail on the lines after it).
QString failureText(const std::exception& failure);

// Runs `action`; what it throws is shown (failureText) as an error message titled "Eroare"
// instead of going on. True when the action went through.
bool runShowingErrors(TErori& erori, const std::function<void()>& action);

}  // namespace zarnic
