/*
 * Shows a message by filling one reusable window: Mesaj sets the texts and colours, sizes the
 * window to the text, places the wanted buttons and runs the dialog until a button or a dismissal
 * calls done with a result. The queued answers and recorded calls are static, shared by every
 * TErori, so a dialog created deep inside a handler can be answered too. The failure functions at
 * the end turn an exception into such a message.
 */
#include "TErori.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "storage/StorageError.h"
#include "ui/kit/GradientPanel.h"

namespace zarnic {

namespace {

constexpr int clientWidth = 339;
constexpr int clientHeight = 171;
constexpr int headerHeight = 49;
constexpr int footerHeight = 42;
constexpr int buttonTop = 138;
// The text's place in the usual window; a longer text widens and lengthens the window around it.
constexpr int textLeft = 8;
constexpr int textTop = 56;
constexpr int textWidth = 321;
constexpr int textHeight = 65;
// The gap under the text: 171 - 42 - 56 - 65 = 8.
constexpr int textToFooter = clientHeight - footerHeight - textTop - textHeight;
// Lines wider than this read badly; a longer text grows downwards instead.
constexpr int widestText = 720;
// Room the window's frame and title bar take around the client area, when the window
// manager has not told yet.
constexpr int frameAllowance = 40;
// The buttons spread over a row a little wider than the window, one pitch apart at least.
constexpr int buttonRowExtra = 3;
constexpr int buttonPitch = 73;
constexpr int buttonWidth = 72;
constexpr int buttonHeight = 25;
constexpr int iconSize = 32;
constexpr int gradientColours = 64;

// One row per button. The constructor, Mesaj and placeButtons all walk this table, and row i
// belongs to buttons_[i], so the table and that array must keep the same length and order.
struct ButtonRole {
    const char* name;
    const char* caption;
    int flag;
    int result;
};

// In tab order, which is also the order from left to right.
constexpr std::array<ButtonRole, 4> buttonRoles{{
    {"BE1", "&Da", MessageButton::Da, MessageResult::Yes},
    {"BE2", "&Nu", MessageButton::Nu, MessageResult::No},
    {"BE3", "&Renunt", MessageButton::Renunt, MessageResult::Cancel},
    {"BE4", "&OK", MessageButton::OK, MessageResult::OK},
}};

// A local static is made at first use, so the queue exists however early an answer is added.
QList<int>& queuedAnswers() {
    static QList<int> answers;
    return answers;
}

QList<TErori::Call>& answeredCalls() {
    static QList<TErori::Call> calls;
    return calls;
}

QString withLineBreaks(QString text) {
    // The pair goes first: replacing single "\r" before it would turn each "\r\n" into two line
    // breaks.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

}  // namespace

QString withNativePaths(const QString& text) {
#ifdef Q_OS_WIN
    static const QRegularExpression path(QStringLiteral("(?<![\\w/\\\\:])([A-Za-z]:[/\\\\]|//[^/\\s]+/)[^:\";\\n]*"));
    QString shown = text;
    for (auto match = path.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // Matches are found in the unchanged text but replaced in the copy. One character replaces
        // one character, so the positions stay valid.
        shown.replace(found.capturedStart(), found.capturedLength(), QString(found.captured()).replace(u'/', u'\\'));
    }
    return shown;
#else
    return text;
#endif
}

MessageKindLook messageKindLook(int kind) {
    switch (kind) {
    case MessageKind::Warning:
        return {"Atentie !", QStyle::SP_MessageBoxWarning, QColor(0xB7B18A), QColor(0x383623), false};
    case MessageKind::Information:
        return {"Informatie", QStyle::SP_MessageBoxInformation, QColor(0xE1DEFA), QColor(0x0000BB), false};
    case MessageKind::Confirmation:
        return {"Confirmare", QStyle::SP_MessageBoxQuestion, QColor(0x81A2D3), QColor(0x365F9C), false};
    // MessageKind::Error has no case of its own and lands here with the unknown kinds.
    default:
        return {"Eroare", QStyle::SP_MessageBoxCritical, QColor(0xFFD5D5), QColor(0xFF0000), true};
    }
}

int messageButtonLeft(int index, int shownCount, int windowWidth) {
    // Shares what the buttons leave free into equal gaps, one before, between and after them. In
    // the usual window two buttons give (339 + 3 - 146) / 3 = 65, so they stand at 65 and 203;
    // four give gaps of 10, the last button at 259.
    const int gap = (windowWidth + buttonRowExtra - buttonPitch * shownCount) / (shownCount + 1);
    return index * (gap + buttonPitch) - buttonPitch;
}

TErori::TErori(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName("Erori");
    setFixedSize(clientWidth, clientHeight);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xEFEFEF));
    setPalette(background);
    setAutoFillBackground(true);

    header_ = new GradientPanel(GradientPanel::Direction::RightToLeft, gradientColours, this);
    header_->setObjectName("HeaderPanel");
    header_->setGeometry(0, 0, clientWidth, headerHeight);

    icon_ = new QLabel(header_);
    icon_->setObjectName("KindIcon");
    icon_->setGeometry(8, 8, iconSize, iconSize);

    title_ = new QLabel(header_);
    title_->setObjectName("Label1");
    title_->setTextFormat(Qt::PlainText);
    title_->setGeometry(48, 16, clientWidth - 48 - 8, headerHeight - 16 - 8);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    title_->setFont(titleFont);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);

    // The text scrolls only when even the whole screen cannot hold it.
    textArea_ = new QScrollArea(this);
    textArea_->setObjectName("EroTextArea");
    textArea_->setFrameShape(QFrame::NoFrame);
    // Lets the area set the label's width, so that its lines wrap to the width fitToText chooses.
    textArea_->setWidgetResizable(true);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textArea_->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below takes ownership of it.
    text_ = new QLabel;
    text_->setObjectName("EroText");
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_->setWordWrap(true);
    textArea_->setWidget(text_);

    footer_ = new GradientPanel(GradientPanel::Direction::RightToLeft, gradientColours, this);
    footer_->setObjectName("FooterPanel");
    footer_->setGeometry(0, clientHeight - footerHeight, clientWidth, footerHeight);

    for (std::size_t i = 0; i < buttonRoles.size(); ++i) {
        const ButtonRole& role = buttonRoles[i];
        auto* button = new QPushButton(QString::fromLatin1(role.caption), footer_);
        button->setObjectName(role.name);
        // buttonTop counts from the top of the window, but the button's parent is the footer: 138
        // - 129 = 9. The left position waits for placeButtons.
        button->setGeometry(0, buttonTop - (clientHeight - footerHeight), buttonWidth, buttonHeight);
        const int result = role.result;
        // done closes the dialog and makes exec in Mesaj return this result.
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons_[i] = button;
    }
}

int TErori::Mesaj(const QString& title, const QString& text, int kind, int buttons) {
    const bool anyButton = std::any_of(buttonRoles.begin(), buttonRoles.end(),
                                       [buttons](const ButtonRole& role) { return buttons & role.flag; });
    // Tested before the queue, so an empty set uses up no queued answer and records no call. It
    // also guarantees placeButtons at least one button.
    if (!anyButton)
        return MessageResult::Cancel;
    if (!queuedAnswers().isEmpty()) {
        // Records the text as the caller gave it, before paths and line breaks are converted.
        answeredCalls().append({title, text, kind, buttons});
        return queuedAnswers().takeFirst();
    }

    title_->setText(title);
    text_->setText(withLineBreaks(withNativePaths(text)));
    applyKind(kind);

    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    // Sizing comes before the buttons and the centring, as both depend on the window's final size.
    fitToText(screen ? screen->availableGeometry() : QRect());
    placeButtons(buttons);
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (messageKindLook(kind).beeps)
        QApplication::beep();
    return exec();
}

void TErori::fitToText(const QRect& available) {
    // A hidden window's frame may not be known yet, so the allowance stands in for it.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(frameAllowance, frameAllowance);
    const int roomBeside = clientWidth - textWidth;
    // Everything but the text takes 56 + 8 + 42 = 106, so the usual 65 of text gives the usual
    // 171, and 200 of text gives a window 306 high.
    const int roomAboveAndBelow = textTop + textToFooter + footerHeight;
    // On a screen 1920 wide the limit is 720; on one 640 wide it is 640 - 40 - 18 = 582.
    const int widest = available.isValid() ? std::min(widestText, available.width() - frame.width() - roomBeside) : widestText;
    const int tallest = available.isValid() ? available.height() - frame.height() - roomAboveAndBelow : QWIDGETSIZE_MAX;

    // The usual size while the text fits it; else as wide as the label would like its lines
    // (and its longest word) to be, within the widest, and as tall as the lines then take.
    int width = textWidth;
    int height = text_->heightForWidth(width);
    if (height > textHeight) {
        // The upper bound is never below textWidth, even on a very narrow screen, because
        // std::clamp needs its bounds in order.
        width = std::clamp(std::max(text_->sizeHint().width(), text_->minimumSizeHint().width()), textWidth,
                           std::max(textWidth, widest));
        height = text_->heightForWidth(width);
    }
    height = std::max(height, textHeight);
    if (height > tallest) {
        height = std::max(textHeight, tallest);
        // Adds the scroll bar's width so that it does not narrow the lines and wrap them again, as
        // far as the widest text allows.
        width = std::min(width + textArea_->verticalScrollBar()->sizeHint().width(), std::max(textWidth, widest));
    }

    const int windowWidth = width + roomBeside;
    const int windowHeight = height + roomAboveAndBelow;
    setFixedSize(windowWidth, windowHeight);
    header_->setGeometry(0, 0, windowWidth, headerHeight);
    title_->setGeometry(48, 16, windowWidth - 48 - 8, headerHeight - 16 - 8);
    textArea_->setGeometry(textLeft, textTop, width, height);
    footer_->setGeometry(0, windowHeight - footerHeight, windowWidth, footerHeight);
}

// The kind gives the title bar its caption; the title passed to Mesaj stands in the header
// instead.
void TErori::applyKind(int kind) {
    const MessageKindLook look = messageKindLook(kind);
    setWindowTitle(look.caption);
    icon_->setPixmap(style()->standardIcon(look.icon).pixmap(iconSize, iconSize));
    header_->setColours(look.gradientFrom, look.gradientTo);
    footer_->setColours(look.gradientFrom, look.gradientTo);
}

void TErori::placeButtons(int buttons) {
    QList<QPushButton*> shown;
    for (std::size_t i = 0; i < buttonRoles.size(); ++i) {
        const bool inSet = buttons & buttonRoles[i].flag;
        buttons_[i]->setVisible(inSet);
        // The dialog can be used again, so the default button of the previous message is cleared
        // along with its visibility.
        buttons_[i]->setDefault(false);
        if (inSet)
            shown.append(buttons_[i]);
    }
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->move(messageButtonLeft(i + 1, int(shown.size()), width()), shown[i]->y());
    // Enter answers with the first button unless the user moved the focus to another one.
    shown.first()->setDefault(true);
    // The focus may still be on a button from the previous message, so it moves to the first one
    // shown.
    shown.first()->setFocus();
}

void TErori::reject() {
    // Escape and the close box arrive here. QDialog's own reject would end with 0, which is none
    // of the MessageResult values.
    done(MessageResult::Cancel);
}

void TErori::queueAnswer(int result) {
    // The result is returned as given, without a check against the buttons of the message it
    // answers.
    queuedAnswers().append(result);
}

QList<TErori::Call> TErori::takeCalls() {
    // Hands over the list and leaves an empty one, so each call is reported once.
    return std::exchange(answeredCalls(), {});
}

void TErori::clearAnswers() {
    queuedAnswers().clear();
    answeredCalls().clear();
}

QString failureText(const std::exception& failure) {
    if (const auto* storage = dynamic_cast<const storage::StorageError*>(&failure)) {
        const QString clerkText = QString::fromStdString(storage->clerkText());
        if (storage->detail().empty()) return clerkText;
        // The "\r" marks become line breaks in Mesaj: the sentence, an empty line, the heading,
        // then the detail.
        return clerkText + "\r\rDetalii tehnice:\r" + QString::fromStdString(storage->detail());
    }
    return QString::fromStdString(failure.what());
}

bool runShowingErrors(TErori& erori, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        // The leading "\r" leaves an empty line above the text, and a recorded call contains it
        // too.
        erori.Mesaj("Eroare", "\r" + failureText(e), MessageKind::Error, MessageButton::OK);
        return false;
    }
}

}  // namespace zarnic
