/*
 * Collects a suggestion and the user's contact data, checks them, sends them and reports the
 * outcome. ShowSuggestionDialog fills the fields from the machine settings and blocks in exec;
 * MemoButClick runs inside that call and passes its result back through sent_ and delivered_. The
 * outcome messages and the saving of contact data come after exec returns, when the window has
 * closed.
 */
#include "TSugestii.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/TextRules.h"
#include "ui/controls/CapitalsValidator.h"
#include "ui/controls/DialogParts.h"
#include "ui/kit/BalloonHint.h"
#include "ui/kit/TContor.h"
#include "ui/kit/TErori.h"

namespace zarnic {

namespace {

// Counted over the cleaned lines together, line breaks left out.
constexpr int kMinimumSuggestion = 10;

QLineEdit* field(const char* name, int maxLength, bool capitals, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    // The validator is owned by the field it checks and goes with it.
    if (capitals) edit->setValidator(new CapitalsValidator(edit));
    return edit;
}

// Cleans a field's text and shows it cleaned.
QString cleanedIn(QLineEdit* edit) {
    edit->setText(CleanText(edit->text()));
    return edit->text();
}

}  // namespace

TSugestii::TSugestii(Session& session, TErori& erori, TContor& contor, SuggestionExchange exchange)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session),
      erori_(erori),
      contor_(contor),
      exchange_(std::move(exchange)) {
    setObjectName("Sugestii");
    setWindowTitle("Trimitere sugestie");
    QLabel* header = makeDialogHeader("Trimitere sugestie", "Header", this);
    nume = field("nume", 60, false, this);
    telefon_fax = field("telefon_fax", 10, true, this);
    mail = field("mail", 60, false, this);
    comuna = field("comuna", 60, true, this);
    produs = new QPlainTextEdit(this);
    produs->setObjectName("produs");
    produs->setTabChangesFocus(true);
    produs->setMinimumHeight(150);
    moveFocusOnEnter({nume, telefon_fax, mail, comuna});

    auto* grid = new QGridLayout;
    addLabelledField(grid, "Numele dvs.", nume, 0, 0, 2);
    addLabelledField(grid, "Telefon", telefon_fax, 1, 0);
    auto* example = new QLabel("exemplu. 0722222777", this);
    example->setEnabled(false);
    grid->addWidget(example, 1, 2);
    addLabelledField(grid, "Email", mail, 2, 0, 2);
    addLabelledField(grid, "Localitate / Judet", comuna, 3, 0, 2);
    auto* textLabel = new QLabel("Sugestia dvs.", this);
    textLabel->setBuddy(produs);
    grid->addWidget(textLabel, 4, 0, 1, 3);
    grid->addWidget(produs, 5, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 130);
    grid->setColumnStretch(2, 1);

    layOutDialog(this, header, grid, makeDialogButtons(this, "&Trimite sugestia", [this] { MemoButClick(); }).row);
    setMinimumWidth(520);
}

bool TSugestii::ShowSuggestionDialog() {
    // The object can be shown repeatedly, so the outcome of the previous run must not leak into
    // this one.
    sent_ = false;
    delivered_ = false;
    const Settings& settings = *session_.settings;
    telefon_fax->setText(settings.ReadMachineSetting("Telefon_fax"));
    mail->setText(settings.ReadMachineSetting("Mail"));
    nume->setText(settings.ReadMachineSetting("SugestieNume"));
    comuna->setText(settings.ReadMachineSetting("SugestieComuna"));
    // With no place stored yet, the field proposes the session's own, as locality / county.
    if (comuna->text().trimmed().isEmpty())
        comuna->setText(session_.authority().locality + " / " + session_.authority().county());
    nume->setFocus();
    exec();
    // Closed without an attempt: no message and nothing stored, unlike an attempt that failed.
    if (!sent_) return false;
    const QString title = "Transmitere Sugestie";
    if (delivered_) {
        settings.WriteMachineSetting("SugestieNume", nume->text());
        settings.WriteMachineSetting("Telefon_fax", telefon_fax->text());
        settings.WriteMachineSetting("Mail", mail->text());
        settings.WriteMachineSetting("SugestieComuna", comuna->text());
        // Emptied after delivery alone; a text that failed to go is still there when the window
        // opens again.
        produs->clear();
        erori_.Mesaj(title,
                     "Mesajul a fost transmis!\rRaspunsul il veti primi in curand in emailul dvs. sau la telefon.\rVa "
                     "multumim!",
                     MessageKind::Information, MessageButton::OK);
    } else {
        erori_.Mesaj(title,
                     "Mesajul nu poate fi transmis!\rVerificati daca aveti internet sau daca nu ati restrictionat "
                     "accesul la internet al programului!",
                     MessageKind::Error, MessageButton::OK);
    }
    return delivered_;
}

// A failed check returns before sent_ is set and leaves the window open for correction. Name and
// phone are cleaned in place, so what is checked is also what is shown, sent and stored.
void TSugestii::MemoButClick() {
    if (cleanedIn(nume).size() <= 2) return ShowProblem("Nume incorect!", nume);
    if (!CheckPhone(cleanedIn(telefon_fax))) return ShowProblem("Telefon incorect!", telefon_fax);
    if (!CheckEmail(mail->text())) return ShowProblem("Email incorect!", mail);
    QStringList lines;
    qsizetype characters = 0;
    // Each line is cleaned by itself so that the line breaks survive. Lines of 4, 0 and 6 cleaned
    // characters add up to 10 and pass; 4, 0 and 5 are refused.
    for (const QString& line : produs->toPlainText().split('\n')) {
        lines << CleanText(line);
        characters += lines.last().size();
    }
    if (characters < kMinimumSuggestion) return ShowProblem("Sugestia dvs este prea scurta!", produs);

    const Suggestion suggestion{nume->text(), comuna->text(), telefon_fax->text(), mail->text(),
                                "Zarnic: " + lines.join("\r\n")};
    {
        // progress lives in this block alone, so it is destroyed before accept() closes the
        // window.
        ProgressStretch progress(&contor_, "Transmit mesajul...", 2);
        progress.setPosition(1);
        sent_ = true;
        delivered_ = exchange_.send(suggestion);
        progress.setPosition(2);
        // Handles pending events so that the last position can be painted.
        QCoreApplication::processEvents();
    }
    // Also reached when delivery failed: closing is what lets ShowSuggestionDialog go on and
    // report it.
    accept();
}

}  // namespace zarnic
