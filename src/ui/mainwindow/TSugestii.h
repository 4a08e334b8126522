// TSugestii: "Trimitere sugestie", a suggestion with the user's contact data sent to the
// supplier, and whether it arrived.
#pragma once

#include <QDialog>
#include <QUrl>
#include <chrono>

#include "core/net/SuggestionExchange.h"
#include "core/services/Session.h"

class QLineEdit;
class QPlainTextEdit;

namespace zarnic {

class TContor;
class TErori;

class TSugestii : public QDialog {
    Q_OBJECT
public:
    // The exchange goes to the build's endpoint; tests give a server of their own.
    TSugestii(Session& session, TErori& erori, TContor& contor, SuggestionExchange exchange = SuggestionExchange());

    // Shows the window with the stored contact data; once a sending was tried, tells the user
    // whether it arrived and, when it did, keeps the contact data for the next time. Returns
    // whether it arrived.
    bool ShowSuggestionDialog();
    // "&Trimite sugestia": checks the fields in order, stopping at the first wrong one with a
    // balloon on it, then sends and closes the window.
    void MemoButClick();

private:
    Session& session_;
    TErori& erori_;
    TContor& contor_;
    SuggestionExchange exchange_;
    bool sent_ = false;
    bool delivered_ = false;

    QLineEdit* nume;
    QLineEdit* telefon_fax;
    QLineEdit* mail;
    QLineEdit* comuna;
    QPlainTextEdit* produs;
};

}  // namespace zarnic
