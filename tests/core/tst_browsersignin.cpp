// The desktop Google sign-in (browser, loopback redirect, PKCE) against a fake Google: a flow
// can be abandoned, and a failed code exchange is reported rather than waited out.
#include "TestSupport.h"
#include "platform/DesktopPlatform.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

namespace {
// Stands in for the system browser: remembers the addresses it was asked to open.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // This has to be a slot because QDesktopServices finds it by the name "open" through the
    // meta-object.
    void open(const QUrl &url) { opened << url; }
};

// What one sign-in left behind. On success the code and message stay empty, and on failure the
// token does.
struct Outcome {
    bool done = false;
    QString idToken;
    QString code;
    QString message;
};

// The coroutine keeps both pointers across its wait, so the flow and the outcome must outlive it.
// Setting done last, on either path, means the other fields are complete once a test sees it.
QCoro::Task<void> signIn(BrowserSignIn *flow, Outcome *outcome)
{
    try {
        outcome->idToken = co_await flow->googleIdToken(QStringLiteral("client-1"));
    } catch (const GoogleSignInError &e) {
        outcome->code = e.code;
        outcome->message = e.message;
    }
    outcome->done = true;
}
} // namespace

class TstBrowserSignIn : public QObject {
    Q_OBJECT
    FakeHttpServer m_google;
    Browser m_browser;
    std::unique_ptr<BrowserSignIn> m_flow;

private slots:
    void init()
    {
        // Without this handler the flow would open the real system browser. It covers the http
        // scheme because the fake server's addresses use it.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        m_browser.opened.clear();
        m_google.clear();
        m_flow = makeDesktopBrowserSignIn({QUrl(m_google.url() + "/auth"), QUrl(m_google.url() + "/token")});
    }
    void cleanup()
    {
        // The flow goes first, so nothing is left that could open an address once the handler is
        // removed.
        m_flow.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void abandonedFlowEndsAsCancelled()
    {
        Outcome outcome;
        auto task = signIn(m_flow.get(), &outcome);
        // An opened address shows that the flow has got as far as waiting for the redirect, the
        // state in which it is to be abandoned.
        QTRY_COMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().path(), QStringLiteral("/auth"));
        QVERIFY(!outcome.done);
        m_flow->abandon();
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.code, QStringLiteral("CANCELED"));
        m_flow->abandon(); // nothing waiting: nothing happens
    }

    void startingAgainAbandonsTheWaitingFlow()
    {
        Outcome first;
        Outcome second;
        auto a = signIn(m_flow.get(), &first);
        QTRY_COMPARE(m_browser.opened.size(), 1);
        // One flow object runs one sign-in at a time: the second start ends the first as
        // cancelled, then opens an address of its own.
        auto b = signIn(m_flow.get(), &second);
        QTRY_VERIFY(first.done);
        QCOMPARE(first.code, QStringLiteral("CANCELED"));
        QTRY_COMPARE(m_browser.opened.size(), 2);
        QVERIFY(!second.done);
        // The second sign-in must finish before the test returns, because its coroutine writes
        // into a local variable.
        m_flow->abandon();
        QTRY_VERIFY(second.done);
    }

    // Google answered the browser, but the code exchange failed: say so with Google's words.
    void failedCodeExchangeIsReported()
    {
        m_google.on("POST", "/token",
                    FakeHttpServer::Response::json(400, R"({"error":"invalid_grant","error_description":"Bad Request"})"));
        Outcome outcome;
        auto task = signIn(m_flow.get(), &outcome);
        QTRY_COMPARE(m_browser.opened.size(), 1);
        const QUrlQuery asked(m_browser.opened.first());
        QCOMPARE(asked.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        // The redirect address travels as an encoded query value, so it is fully decoded before
        // being parsed as an address.
        QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QUrlQuery back;
        back.addQueryItem("code", "code-1");
        // The state goes back unchanged, which ties this redirect to the sign-in that asked for
        // it.
        back.addQueryItem("state", asked.queryItemValue("state", QUrl::FullyDecoded));
        redirect.setQuery(back);
        QNetworkAccessManager user;
        // Plays the browser following the redirect. The reply is kept because deleting it would
        // abort the request.
        std::unique_ptr<QNetworkReply> page(user.get(QNetworkRequest(redirect)));

        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.code, QStringLiteral("invalid_grant"));
        QCOMPARE(outcome.message, QStringLiteral("Bad Request"));
        const auto exchange = m_google.requestsTo("POST", "/token");
        QCOMPARE(exchange.size(), 1);
        const QUrlQuery sent(QString::fromUtf8(exchange.first().body));
        QCOMPARE(sent.queryItemValue("code"), QStringLiteral("code-1"));
        // The verifier differs from run to run, so only its presence is checked.
        QVERIFY(!sent.queryItemValue("code_verifier").isEmpty());
    }
};

QTEST_MAIN(TstBrowserSignIn)
#include "tst_browsersignin.moc"
