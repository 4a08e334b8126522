#include "TErori.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "ui/kit/GradientPanel.h"

namespace zarnic {

namespace {

constexpr int clientWidth = 339;
constexpr int clientHeight = 171;
constexpr int headerHeight = 49;
constexpr int footerHeight = 42;
constexpr int buttonTop = 138;
// The buttons spread over a row a little wider than the window, one pitch apart at least.
constexpr int buttonRowWidth = 342;
constexpr int buttonPitch = 73;
constexpr int buttonWidth = 72;
constexpr int buttonHeight = 25;
constexpr int iconSize = 32;
constexpr int gradientColours = 64;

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

QList<int>& queuedAnswers() {
    static QList<int> answers;
    return answers;
}

QList<TErori::Call>& answeredCalls() {
    static QList<TErori::Call> calls;
    return calls;
}

QString withLineBreaks(QString text) {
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
    default:
        return {"Eroare", QStyle::SP_MessageBoxCritical, QColor(0xFFD5D5), QColor(0xFF0000), true};
    }
}

int messageButtonLeft(int index, int shownCount) {
    const int gap = (buttonRowWidth - buttonPitch * shownCount) / (shownCount + 1);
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

    text_ = new QLabel(this);
    text_->setObjectName("EroText");
    text_->setTextFormat(Qt::PlainText);
    text_->setGeometry(8, 56, 321, 65);
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_->setWordWrap(true);

    footer_ = new GradientPanel(GradientPanel::Direction::RightToLeft, gradientColours, this);
    footer_->setObjectName("FooterPanel");
    footer_->setGeometry(0, clientHeight - footerHeight, clientWidth, footerHeight);

    for (std::size_t i = 0; i < buttonRoles.size(); ++i) {
        const ButtonRole& role = buttonRoles[i];
        auto* button = new QPushButton(QString::fromLatin1(role.caption), footer_);
        button->setObjectName(role.name);
        button->setGeometry(0, buttonTop - footer_->y(), buttonWidth, buttonHeight);
        const int result = role.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons_[i] = button;
    }
}

int TErori::Mesaj(const QString& title, const QString& text, int kind, int buttons) {
    const bool anyButton = std::any_of(buttonRoles.begin(), buttonRoles.end(),
                                       [buttons](const ButtonRole& role) { return buttons & role.flag; });
    if (!anyButton)
        return MessageResult::Cancel;
    if (!queuedAnswers().isEmpty()) {
        answeredCalls().append({title, text, kind, buttons});
        return queuedAnswers().takeFirst();
    }

    title_->setText(title);
    text_->setText(withLineBreaks(withNativePaths(text)));
    applyKind(kind);
    placeButtons(buttons);

    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (messageKindLook(kind).beeps)
        QApplication::beep();
    return exec();
}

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
        buttons_[i]->setDefault(false);
        if (inSet)
            shown.append(buttons_[i]);
    }
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->move(messageButtonLeft(i + 1, int(shown.size())), shown[i]->y());
    // Enter answers with the first button unless the user moved the focus to another one.
    shown.first()->setDefault(true);
    shown.first()->setFocus();
}

void TErori::reject() {
    done(MessageResult::Cancel);
}

void TErori::queueAnswer(int result) {
    queuedAnswers().append(result);
}

QList<TErori::Call> TErori::takeCalls() {
    return std::exchange(answeredCalls(), {});
}

void TErori::clearAnswers() {
    queuedAnswers().clear();
    answeredCalls().clear();
}

bool runShowingErrors(TErori& erori, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        erori.Mesaj("Eroare", "\r" + QString::fromStdString(e.what()), MessageKind::Error, MessageButton::OK);
        return false;
    }
}

}  // namespace zarnic
