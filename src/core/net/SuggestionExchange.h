// Sending a suggestion to the supplier: one HTTP GET of "/sugestii.php" on the suggestion
// endpoint, its contact fields and text in the query, and the answer read in memory.
//
// The request goes through the system's proxy settings, names its agent "Sugestii" and never
// takes an answer from a cache. It is delivered only when a complete answer of at most
// kSuggestionAnswerLimit bytes arrives within the time-out and holds "SUCCES"; a longer
// answer is cut off as not delivered rather than read to its end.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>

namespace zarnic {

inline constexpr qint64 kSuggestionAnswerLimit = 64 * 1024;
inline constexpr std::chrono::milliseconds kSuggestionTimeout{30000};

// The endpoint of the build: scheme, host and port.
QUrl defaultSuggestionEndpoint();

// A value as an HTML form on a Romanian Windows sends it: the text in Windows-1250 (the
// comma-below "ș", "ț" as the page's cedilla "ş", "ţ", other letters it lacks as their
// nearest or "?"), then a space as "+", letters, digits and "-", "_", ".", "*" as they are,
// every other byte as "%" and two capital hexadecimal digits; so no value can add a key
// ("&") or split one ("=").
QByteArray formEncoded(const QString& value);

struct Suggestion {
    QString name;
    QString locality;
    QString phone;
    QString mail;
    QString text;  // as sent, "Zarnic: " and the joined lines
};

// The query of a suggestion: nume, comuna, telefon_fax, mail and produs, in this order, each
// value cleaned (CleanText) and form-encoded.
QByteArray suggestionQuery(const Suggestion& suggestion);

class SuggestionExchange {
public:
    explicit SuggestionExchange(QUrl endpoint = defaultSuggestionEndpoint(),
                                std::chrono::milliseconds timeout = kSuggestionTimeout);

    // The whole address a suggestion is sent to.
    QUrl address(const Suggestion& suggestion) const;
    // Sends it and waits for the answer, handling other events meanwhile; true when the
    // supplier confirmed it.
    bool send(const Suggestion& suggestion) const;

private:
    QUrl endpoint_;
    std::chrono::milliseconds timeout_;
};

}  // namespace zarnic
