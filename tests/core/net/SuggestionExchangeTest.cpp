// Sending a suggestion against a server on the loopback address: the request it makes, the
// answers that count as delivered, and the ways an exchange ends undelivered.
#include <QElapsedTimer>
#include <QUrlQuery>
#include <QtTest>

#include "core/net/SuggestionExchange.h"
#include "storage/CodePage.h"
#include "support/LoopbackHttpServer.h"

using namespace zarnic;
using zarnic::testing::LoopbackHttpServer;

namespace {

// The values have no spare blanks, so cleaning leaves them alone and a test can change just the
// one field it looks at.
Suggestion someSuggestion() {
    return {"Ana Pop", "Cluj / Cluj", "0712345678", "ana@mail.primaria.ro", "Zarnic: merge bine"};
}

// The query of a request line as it travelled, its keys in their order.
QList<std::pair<QByteArray, QByteArray>> rawQuery(const QByteArray& requestHead) {
    // The target is the second word of "GET /path?query HTTP/1.1"; what follows its "?" is the
    // query.
    const QByteArray target = requestHead.split(' ').value(1);
    QList<std::pair<QByteArray, QByteArray>> fields;
    // Split before anything is decoded: an "&" or "=" inside a value still travels as %26 or %3D
    // here and cannot be taken for a separator.
    for (const QByteArray& pair : target.mid(target.indexOf('?') + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        fields.append({pair.left(equals), pair.mid(equals + 1)});
    }
    return fields;
}

// The same decoded as the supplier's page reads a form: "+" a space, then every %XX a byte,
// the bytes Windows-1250.
QList<std::pair<QString, QString>> decodedQuery(const QByteArray& requestHead) {
    QList<std::pair<QString, QString>> fields;
    // Takes its argument by value because replace() changes it in place. "+" has to be turned into
    // a space first: in "d%2Be" the plus appears only after percent decoding, and the other order
    // would make it a space too.
    const auto decode = [](QByteArray part) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(part.replace('+', ' '));
        return QString::fromStdString(storage::CodePage::windows1250().decode(bytes.toStdString()));
    };
    for (const auto& [key, value] : rawQuery(requestHead)) fields.append({decode(key), decode(value)});
    return fields;
}

}  // namespace

// QtTest runs each private slot as a test and calls the slot of the same name ending in _data
// first, to fill its rows. Q_OBJECT in a .cpp file needs the .moc included at the end.
class SuggestionExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void valuesArriveUnchangedUnderTheirOwnKeys() {
        LoopbackHttpServer server;
        server.answerEveryPath(200, "<html><body>SUCCES</body></html>");
        // Holds the characters that have a meaning in a query, next to Romanian letters. The
        // cedilla forms are used because they decode back to themselves; comma-below letters share
        // their bytes and would come back as cedilla ones.
        const QString tricky = QString::fromUtf8("a&b=c%d+e ăâî ĂÂÎ şţ ŞŢ *-_.");
        Suggestion suggestion{tricky, "x=1&y=2", "07 1234 5678", "ion@x.info", "Zarnic: rand 1\r\nrand 2 100%"};

        // send() returns once the exchange is over, so the server's list of requests can be read
        // right after it.
        QVERIFY(SuggestionExchange(server.endpoint()).send(suggestion));

        QCOMPARE(server.requests().size(), 1);
        const QByteArray head = server.requests().first();
        // Checked on the raw head, since the decoded list would not show the method or the path.
        QVERIFY2(head.startsWith("GET /sugestii.php?nume="), head.constData());
        const QList<std::pair<QString, QString>> expected = {
            {"nume", tricky},
            {"comuna", "x=1&y=2"},
            {"telefon_fax", "07 1234 5678"},
            {"mail", "ion@x.info"},
            {"produs", "Zarnic: rand 1\r\nrand 2 100%"},
        };
        QCOMPARE(decodedQuery(head), expected);
        // The line break inside the value must travel encoded: a bare one would end the request
        // line in the middle of the query.
        QVERIFY2(head.contains("%0D%0A"), head.constData());
        QVERIFY2(head.contains("\r\nUser-Agent: Sugestii\r\n"), head.constData());
    }

    // Each character travels as its byte in the clerk's code page, Windows-1250, whose
    // cedilla letters stand for the comma-below ones it lacks; a character it has no letter
    // for is a "?", still one character of its value.
    void charactersTravelAsWindows1250Bytes_data() {
        // `sent` is the raw text of the query, compared without decoding, so the exact bytes
        // count. The euro sign is three bytes in UTF-8 but must travel as the single %80, and "✓",
        // which the code page lacks, as %3F.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("a, i with their marks") << QString::fromUtf8("ăâî ĂÂÎ") << QByteArray("%E3%E2%EE+%C3%C2%CE");
        QTest::newRow("comma below") << QString::fromUtf8("șț ȘȚ") << QByteArray("%BA%FE+%AA%DE");
        QTest::newRow("cedilla") << QString::fromUtf8("şţ ŞŢ") << QByteArray("%BA%FE+%AA%DE");
        QTest::newRow("euro and quotes") << QString::fromUtf8("5€ „da”") << QByteArray("5%80+%84da%94");
        QTest::newRow("not in the page") << QString::fromUtf8("a✓b") << QByteArray("a%3Fb");
        QTest::newRow("form characters") << QString("a&b=c%d+e") << QByteArray("a%26b%3Dc%25d%2Be");
    }
    void charactersTravelAsWindows1250Bytes() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        LoopbackHttpServer server;
        server.answerEveryPath(200, "SUCCES");
        Suggestion suggestion = someSuggestion();
        suggestion.locality = typed;
        QVERIFY(SuggestionExchange(server.endpoint()).send(suggestion));
        QCOMPARE(server.requests().size(), 1);
        const auto fields = rawQuery(server.requests().first());
        // The count is checked first, as the next line reads the second field by its index.
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[1], (std::pair<QByteArray, QByteArray>("comuna", sent)));
    }

    void valuesAreCleanedBeforeTheyAreSent() {
        LoopbackHttpServer server;
        server.answerEveryPath(200, "SUCCES");
        Suggestion suggestion = someSuggestion();
        // Blanks at both ends go and each run inside shrinks to one, which gives "Ana Pop".
        suggestion.name = "  Ana   Pop  ";
        QVERIFY(SuggestionExchange(server.endpoint()).send(suggestion));
        QCOMPARE(decodedQuery(server.requests().first()).first().second, QString("Ana Pop"));
    }

    void theAnswerDecides_data() {
        // Delivery takes three things together: a successful status, SUCCES somewhere in the body,
        // and a body within the size limit. The 500 row has the word and still fails, and so does
        // the 10 MB row, which even starts with it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("SUCCES") << 200 << QByteArray("SUCCES") << true;
        QTest::newRow("SUCCES inside a page, over lines") << 200 << QByteArray("<p>\r\n  Mesaj: SUCCES  \r\n</p>") << true;
        QTest::newRow("refused") << 200 << QByteArray("EROARE: date incomplete") << false;
        QTest::newRow("empty answer") << 200 << QByteArray() << false;
        QTest::newRow("server error page saying SUCCES") << 500 << QByteArray("SUCCES") << false;
        QTest::newRow("10 MB starting with SUCCES") << 200 << QByteArray("SUCCES") + QByteArray(10 << 20, 'x') << false;
        // The word has 6 letters, so with the blanks the body is exactly kSuggestionAnswerLimit
        // bytes long: the limit itself is still accepted.
        QTest::newRow("just within the bound")
            << 200 << QByteArray("SUCCES") + QByteArray(kSuggestionAnswerLimit - 6, ' ') << true;
    }
    void theAnswerDecides() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, delivered);
        LoopbackHttpServer server;
        server.answerEveryPath(status, body);
        QCOMPARE(SuggestionExchange(server.endpoint()).send(someSuggestion()), delivered);
    }

    void noServerIsNotDelivered() {
        QUrl closed;
        {
            // The server is destroyed at the end of this block, so the address kept in `closed`
            // points at a port where nothing listens any more.
            LoopbackHttpServer gone;
            closed = gone.endpoint();
        }
        QVERIFY(!SuggestionExchange(closed).send(someSuggestion()));
    }

    void aServerThatNeverAnswersEndsAtTheTimeOut() {
        LoopbackHttpServer server;
        server.neverAnswer();
        QElapsedTimer clock;
        clock.start();
        // A time-out of 300 ms replaces the default, to keep the test short.
        QVERIFY(!SuggestionExchange(server.endpoint(), std::chrono::milliseconds(300)).send(someSuggestion()));
        // The request did arrive, so the failure comes from the wait for an answer and not from
        // the connection. The bound of 10 seconds below leaves wide room for a slow machine.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY2(clock.elapsed() < 10000, "the exchange waited far past its time-out");
    }

    void theBuildsEndpointIsHttps() {
        const QUrl endpoint = defaultSuggestionEndpoint();
        QCOMPARE(endpoint.scheme(), QString("https"));
        QVERIFY(!endpoint.host().isEmpty());
        // address() builds the URL without sending, so the build's real endpoint is not contacted.
        QCOMPARE(SuggestionExchange().address(someSuggestion()).path(), QString("/sugestii.php"));
    }

    // A build that names no endpoint sends nowhere: its default cannot resolve, as the update
    // server's cannot.
    void theDefaultEndpointReachesNobody() {
        // QSKIP leaves the test here, so the host is checked only when the build kept the default
        // endpoint.
        if (!SUGGESTION_ENDPOINT_LEFT_AT_DEFAULT) QSKIP("this build names an endpoint of its own");
        // ".invalid" is a reserved top-level domain that is guaranteed not to exist in the public
        // DNS.
        QVERIFY2(defaultSuggestionEndpoint().host().endsWith(".invalid"), qPrintable(defaultSuggestionEndpoint().host()));
    }
};

// Gives the tests a QCoreApplication, which Qt networking needs for its event loop, without
// requiring a display.
QTEST_GUILESS_MAIN(SuggestionExchangeTest)
#include "SuggestionExchangeTest.moc"
