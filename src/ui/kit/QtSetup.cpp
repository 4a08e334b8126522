/*
 * Applies three application-wide settings in turn: a translator for Qt's own texts, a style
 * wrapped around the current one, and the tooltip colours.
 */
#include "QtSetup.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QTranslator>

namespace zarnic {

namespace {

// The style the platform chose, with every password box shown as a row of "*" instead of
// the style's bullets.
class StarPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void installRomanianQtTexts(QApplication& app) {
    // Owned by the application, because installTranslator does not take ownership and the
    // translator must outlive this function.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/translations/qt_ro.qm")))
        QApplication::installTranslator(translator);
    else
        qWarning("Qt's Romanian texts are missing from the program");
}

void useWhiteHints() {
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, Qt::white);
    hints.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hints);
}

}  // namespace

void setUpQt(QApplication& app) {
    installRomanianQtTexts(app);
    // The proxy wraps a new instance made from the current style's name, since setStyle deletes
    // the style it replaces. The application then owns the proxy, and the proxy its base.
    QApplication::setStyle(new StarPasswordStyle(QStyleFactory::create(QApplication::style()->name())));
    useWhiteHints();
}

}  // namespace zarnic
