/*
 * Turns a suggestion into the address of one GET, fetches it and decides from the answer whether
 * it was delivered. suggestionQuery cleans each field and passes it to formEncoded, address sets
 * that query on the endpoint, and send waits in a local event loop until the reply finishes.
 * Time-out, oversized answer and network error all end in that same finished signal, so the loop
 * has one way out.
 */
#include "SuggestionExchange.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "core/services/TextRules.h"
#include "storage/CodePage.h"

namespace zarnic {

namespace {

// Plain ranges, so the locale has no say, and a byte above 0x7F fails them whether char is signed
// or not.
bool keptAsItIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '*';
}

}  // namespace

QUrl defaultSuggestionEndpoint() { return QUrl(QStringLiteral(ZARNIC_SUGGESTION_ENDPOINT)); }

QByteArray formEncoded(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    // The supplier's page has always read the bytes of the clerk's Windows code page.
    for (const char c : storage::CodePage::windows1250().encode(value.toStdString())) {
        if (c == ' ') {
            encoded += '+';
        } else if (keptAsItIs(c)) {
            encoded += c;
        } else {
            // Made unsigned before the shift: as a signed char, 0xBA ("ş") would be negative and
            // index outside hex. Here it gives "%BA".
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

QByteArray suggestionQuery(const Suggestion& suggestion) {
    // The pairs refer to the suggestion's own strings, so nothing is copied and the array must not
    // outlive the call.
    const std::pair<const char*, const QString&> fields[] = {
        {"nume", suggestion.name},         {"comuna", suggestion.locality}, {"telefon_fax", suggestion.phone},
        {"mail", suggestion.mail},         {"produs", suggestion.text},
    };
    QByteArray query;
    for (const auto& [key, value] : fields) {
        if (!query.isEmpty()) query += '&';
        query += key;
        query += '=';
        query += formEncoded(CleanText(value));
    }
    return query;
}

SuggestionExchange::SuggestionExchange(QUrl endpoint, std::chrono::milliseconds timeout)
    : endpoint_(std::move(endpoint)), timeout_(timeout) {}

QUrl SuggestionExchange::address(const Suggestion& suggestion) const {
    QUrl url = endpoint_;
    url.setPath(QStringLiteral("/sugestii.php"));
    // Already encoded: taken byte for byte.
    url.setQuery(QString::fromLatin1(suggestionQuery(suggestion)), QUrl::StrictMode);
    return url;
}

bool SuggestionExchange::send(const Suggestion& suggestion) const {
    // Applies to the whole application, not just this request.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager network;
    QNetworkRequest request(address(suggestion));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Sugestii"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = network.get(request);
    QByteArray answer;
    bool tooLong = false;
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Asks for one byte past the limit, 65537 in all, so that an answer of exactly 65536 bytes
        // can be told from a longer one.
        answer += reply->read(kSuggestionAnswerLimit + 1 - answer.size());
        if (answer.size() > kSuggestionAnswerLimit) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    deadline.start(timeout_);
    // A reply finished already has sent its signal, and exec would then wait for a quit that never
    // comes.
    if (!reply->isFinished()) wait.exec();
    deadline.stop();
    // Takes up bytes still buffered when the reply finished.
    if (!tooLong && reply->error() == QNetworkReply::NoError) answer += reply->read(kSuggestionAnswerLimit + 1 - answer.size());
    const bool answered = reply->error() == QNetworkReply::NoError && !tooLong && answer.size() <= kSuggestionAnswerLimit;
    // Deleted only after its error is read, and before the manager that owns it goes.
    delete reply;
    if (!answered) return false;
    // Cleaned line by line and joined, as the confirmation was always looked for.
    QString joined;
    for (const QString& line : QString::fromUtf8(answer).split('\n')) joined += CleanText(line);
    return joined.contains(QStringLiteral("SUCCES"));
}

}  // namespace zarnic
