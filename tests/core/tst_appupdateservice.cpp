/*
 * Runs the app update service against a local fake HTTP server, with scripted fakes for the
 * installed version, the folders, the installer and the dialogs. A test builds a fresh Env,
 * registers the server answers, awaits a service call, and then compares the requests, the files
 * on disk, the stored preferences, the dialog calls and the shown messages. Answers, preferences
 * and fake settings have to be in place before the call, because the service reads them while it
 * runs. Messages and the final quit arrive through the event loop, so tests let it run before they
 * look at them.
 */
#include <QtTest>
#include "TestSupport.h"
#include "providers/AuthProvider.h"
#include "services/AppUpdateService.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {
// Preference key that holds the suppressed build ids. Tests both seed and read the list through
// it, so it has to equal the key the service uses.
const QString kSuppressed = QStringLiteral("suppressed_update_build_ids");
// Matches the default FakePackageInfo, 1.2.0 and 10. The whole string is compared, so the order of
// the parameters counts too.
const QString kCheckQuery = QStringLiteral("platform=windows&channel=production&version=1.2.0&buildNumber=10");
const QString kFound = QStringLiteral("New Windows update found. Downloading Windows installer...");
const QString kStarted = QStringLiteral("Update downloaded. Installer started automatically.");

// The installed version and build number against which offered builds are compared. The fields can
// be changed before a check, as installedVersionIsQueryEncoded does.
struct FakePackageInfo : PackageInfo {
    QString v = QStringLiteral("1.2.0");
    QString b = QStringLiteral("10");
    QString version() const override { return v; }
    QString buildNumber() const override { return b; }
};

// Both paths are empty until Env fills them in. Returning a path does not create the folder.
struct FakeFolders : Folders {
    QString downloadsPath;
    QString documentsPath;
    QString downloads() const override { return downloadsPath; }
    QString documents() const override { return documentsPath; }
};

// Records each call and answers with the configured flags. A test sets the flags before the check
// and reads the lists afterwards.
struct FakeInstaller : InstallerRunner {
    bool signatureValid = true;
    bool startWorks = true;
    QStringList verified;
    QStringList started;
    // A counter rather than a flag, so that a second quit would fail the comparison with 1.
    int quits = 0;
    bool verifySignature(const QString &path) override
    {
        // Recorded before the result is known, so a file whose signature fails is listed here as
        // well.
        verified << path;
        return signatureValid;
    }
    bool start(const QString &path) override
    {
        // Only a verified file may be started.
        if (!verified.contains(path) || !signatureValid)
            qFatal("installer started without a verified signature");
        // Recorded even when startWorks is false: the list means "start was attempted", not "start
        // succeeded".
        started << path;
        return startWorks;
    }
    void quitApplication() override { ++quits; }
};

// Answers the offer with a preset choice and logs what the service asks the dialogs to show.
struct FakeDialogs : UpdateDialogs {
    UpdateChoice choice = UpdateChoice::Download;
    // Runs while the offer is open, before the choice is returned, so a test can change the
    // surroundings at that moment.
    std::function<void()> duringOffer;
    QList<UpdateOffer> offers;
    int opened = 0;
    int closed = 0;
    QList<DownloadProgress> progress;
    // The offer is passed by value, so the coroutine holds its own copy. The choice is read after
    // the hook has run.
    QCoro::Task<UpdateChoice> offerUpdate(UpdateOffer offer) override
    {
        offers << offer;
        if (duringOffer)
            duringOffer();
        co_return choice;
    }
    void openProgress() override { ++opened; }
    void updateProgress(const DownloadProgress &p) override { progress << p; }
    void closeProgress() override { ++closed; }
};

// Version and build number are JSON values, so a row can pass a number, text or something
// malformed. An empty fileUrl is still written, whereas an empty id is left out.
QJsonObject build(const QString &id, const QJsonValue &version, const QJsonValue &buildNumber,
                  const QString &fileUrl = QStringLiteral("/files/quivo.exe"))
{
    QJsonObject b{{QStringLiteral("version"), version}, {QStringLiteral("buildNumber"), buildNumber},
                  {QStringLiteral("fileUrl"), fileUrl}, {QStringLiteral("platform"), QStringLiteral("windows")}};
    if (!id.isEmpty())
        b.insert(QStringLiteral("_id"), id);
    return b;
}

// The flag is a JSON value so that a row can send the text "true" in place of the boolean.
QByteArray checkAnswer(const QJsonObject &b, const QJsonValue &available = true)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("updateAvailable"), available}, {QStringLiteral("build"), b}}).toJson();
}

// Fills the array with a xorshift sequence from a fixed start value, so every run serves the same
// bytes. The start must not be zero, because shifts and xors would then yield zeros forever.
// Varied content lets a lost, repeated or misplaced chunk show up when the written file is
// compared.
QByteArray installerBytes(int size)
{
    // Leaving the memory uninitialized is fine because the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Keeps the low eight bits of the state.
        c = char(x);
    }
    return bytes;
}

// Folders and hidden entries are listed as well, so a leftover temporary file or an unexpected
// subfolder makes a comparison fail.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A signed-in user with automatic updates on, a temporary downloads folder and scripted dialogs.
struct Env {
    ApiFixture api;
    QTemporaryDir tmp;
    FakePackageInfo package;
    FakeFolders folders;
    FakeInstaller installer;
    FakeDialogs dialogs;
    MessageBar bar;
    QStringList messages;
    // Held on the heap so that a test can destroy it in the middle of a check;
    // screenGoneDuringOffer does this.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    // Members are initialized in the order they are declared, so api has to stay above this line.
    AuthProvider auth{api.client, &api.prefs, nullptr};
    // The service is given pointers to the fakes, the preferences and the bar. Declared after
    // them, it is destroyed before them.
    std::unique_ptr<AppUpdateService> service;
    // 512 KiB, big enough to arrive in several pieces; the progress test requires more than one
    // report.
    QByteArray body = installerBytes(512 * 1024);

    // Passing an undefined value leaves the preference out of the stored user, which is a
    // different case from false.
    explicit Env(const QJsonValue &autoUpdate = true, bool signedIn = true)
    {
        // The folders are only named here, not created. Tests that find a file in the downloads
        // folder therefore also show that the service creates it when needed.
        folders.downloadsPath = tmp.path() + QStringLiteral("/Downloads");
        folders.documentsPath = tmp.path() + QStringLiteral("/Documents");
        if (signedIn)
            api.signIn(QStringLiteral("tok-123"));
        QJsonObject user{{QStringLiteral("_id"), QStringLiteral("u1")}};
        if (!autoUpdate.isUndefined())
            user.insert(QStringLiteral("autoUpdateEnabled"), autoUpdate);
        // The user has to be stored before checkAuth runs, since the sign-in state and the update
        // preference come from the preferences here. No request may result from it:
        // noCheckWithoutConsent expects the server to have seen none at all.
        api.prefs.setValue(QStringLiteral("user"), QString::fromUtf8(QJsonDocument(user).toJson()));
        await(auth.checkAuth());
        service = newService();
        // Every message shown, in order; each is dismissed at once so the next one follows.
        QObject::connect(&bar, &MessageBar::changed, &bar, [this] {
            // A change that leaves the bar hidden brings no message to record.
            if (!bar.visible())
                return;
            messages << bar.text();
            // The zero timer postpones the dismissal to the event loop, so the bar is not changed
            // from within its own signal.
            QTimer::singleShot(0, &bar, &MessageBar::dismiss);
        });
        // The body is read when the request arrives, not when the handler is registered. Tests
        // that need a failing download register the same path again, and the later registration
        // applies.
        api.server.on("GET", "/files/quivo.exe", [this](const FakeHttpServer::Request &) {
            return FakeHttpServer::Response{200, body, "application/octet-stream"};
        });
    }
    // Builds a service on the same preferences and fakes. Replacing the old one models a restart:
    // what the service kept in memory is gone, what it stored remains.
    std::unique_ptr<AppUpdateService> newService()
    {
        return std::make_unique<AppUpdateService>(
            api.client, AppUpdateService::Services{&api.prefs, &package, &folders, &installer, &dialogs, &bar});
    }
    void answerCheck(const QByteArray &answer)
    {
        api.server.on("GET", "/api/app-updates/check", FakeHttpServer::Response::json(200, answer));
    }
    // Returns only when the whole check has finished, including a download. With forcePrompt the
    // user is asked first; without it a newer build is downloaded straight away.
    void check(bool forcePrompt = false) { await(service->checkForAvailableUpdate(screen.get(), &auth, forcePrompt)); }
    QString downloads() const { return folders.downloadsPath; }
    // Counts requests for the default installer path on the backend; downloads from other paths or
    // hosts are not included.
    int fileRequests() const { return int(api.server.requestsTo("GET", QStringLiteral("/files/quivo.exe")).size()); }
    QStringList suppressed() const { return api.prefs.stringList(kSuppressed); }
    // Lets queued message-bar work run, then returns what was shown.
    QStringList shown()
    {
        // Each message is dismissed by a timer before the next one follows, so the event loop has
        // to turn. The wait also gives an unwanted message time to appear where none is expected.
        QTest::qWait(20);
        return messages;
    }
};
} // namespace

class AppUpdateServiceTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is compared with the installed 1.2.0, build 10. The last column says whether an
    // unforced check downloads the offered build.
    void checkDecides_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("suppressed");
        QTest::addColumn<bool>("downloads");
        const QJsonValue yes(true);
        QTest::newRow("same build") << checkAnswer(build("b1", "1.2.0", 10)) << QStringList() << false;
        QTest::newRow("newer version") << checkAnswer(build("b1", "1.2.1", 10)) << QStringList() << true;
        // With equal versions the build number decides, and the text "11" counts as the number 11,
        // which is above 10.
        QTest::newRow("newer build number as text") << checkAnswer(build("b1", "1.2.0", "11")) << QStringList() << true;
        QTest::newRow("older") << checkAnswer(build("b1", "1.1.9", 9)) << QStringList() << false;
        // Parts are compared as numbers: 10 is greater than 2, so 1.10 is newer although its build
        // number 1 is below 10. Compared as text, "1.10" would sort before "1.2".
        QTest::newRow("version 1.10 over 1.2") << checkAnswer(build("b1", "1.10", 1)) << QStringList() << true;
        // The version already decides, 1.3.0 over 1.2.0, so the unreadable build number does not
        // matter.
        QTest::newRow("build number not a number, version newer")
            << checkAnswer(build("b1", "1.3.0", "abc")) << QStringList() << true;
        // The server's flag wins: 2.0.0 with build 99 would be newer, but nothing is downloaded.
        QTest::newRow("no update available") << checkAnswer(build("b1", "2.0.0", 99), false) << QStringList() << false;
        QTest::newRow("available only as text")
            << checkAnswer(build("b1", "2.0.0", 99), QStringLiteral("true")) << QStringList() << false;
        QTest::newRow("answer not an object") << QByteArray("[]") << QStringList() << false;
        QTest::newRow("suppressed") << checkAnswer(build("b1", "2.0.0", 99)) << QStringList{"b0", "b1"} << false;
        QTest::newRow("other build suppressed") << checkAnswer(build("b1", "2.0.0", 99)) << QStringList{"b0"} << true;
        // An automatic check skips a build without an address silently. The same build passed to
        // downloadBuild raises an error, see downloadBuildFailures.
        QTest::newRow("no installer address") << checkAnswer(build("b1", "2.0.0", 99, QString())) << QStringList() << false;
    }
    void checkDecides()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, suppressed);
        QFETCH(bool, downloads);
        Env env;
        // Stored before the check, since the list decides whether the build is skipped.
        env.api.prefs.setValue(kSuppressed, suppressed);
        env.answerCheck(answer);
        env.check();

        const auto checks = env.api.server.requestsTo("GET", QStringLiteral("/api/app-updates/check"));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks[0].query, kCheckQuery);
        QCOMPARE(checks[0].header("Authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(env.fileRequests(), downloads ? 1 : 0);
        QCOMPARE(env.installer.started.size(), downloads ? 1 : 0);
        // A check that finds nothing to install stays silent; a download shows both messages in
        // this order.
        QCOMPARE(env.shown(), (downloads ? QStringList{kFound, kStarted} : QStringList()));
        QVERIFY(env.dialogs.offers.isEmpty()); // unforced checks never ask
        QVERIFY(!env.service->checkInProgress());
    }

    // The version contains characters with a meaning in a query. "+" must become %2B because it is
    // often read as a space, and "&" must become %26 because it would otherwise begin a new
    // parameter. The space becomes %20.
    void installedVersionIsQueryEncoded()
    {
        Env env;
        env.package.v = QStringLiteral("1.2.0+rc 1&x");
        env.package.b = QStringLiteral("10");
        // Reporting no update keeps the check as the last request, which the comparisons below
        // rely on.
        env.answerCheck(checkAnswer(build("b1", "1.2.0", 10), false));
        env.check();
        QCOMPARE(env.api.server.last().path, QStringLiteral("/api/app-updates/check"));
        QCOMPARE(env.api.server.last().query,
                 QStringLiteral("platform=windows&channel=production&version=1.2.0%2Brc%201%26x&buildNumber=10"));
    }

    // Only a signed-in user whose preference is the boolean true gets a check; missing, false and
    // the text "true" all count as no.
    void noCheckWithoutConsent_data()
    {
        QTest::addColumn<QJsonValue>("autoUpdate");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("preference missing") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("preference off") << QJsonValue(false) << true;
        QTest::newRow("preference as text") << QJsonValue(QStringLiteral("true")) << true;
        QTest::newRow("signed out") << QJsonValue(true) << false;
    }
    void noCheckWithoutConsent()
    {
        QFETCH(QJsonValue, autoUpdate);
        QFETCH(bool, signedIn);
        Env env(autoUpdate, signedIn);
        env.answerCheck(checkAnswer(build("b1", "9.0.0", 99)));
        // Forced on purpose: asking for the prompt does not get round the missing consent or
        // sign-in.
        env.check(true);
        QVERIFY(env.api.server.requests().isEmpty());
        QVERIFY(env.dialogs.offers.isEmpty());
        QCOMPARE(env.dialogs.opened, 0);
        QVERIFY(env.shown().isEmpty());
    }

    void offerChoice_data()
    {
        QTest::addColumn<UpdateChoice>("choice");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("Download") << UpdateChoice::Download << true;
        QTest::newRow("Later") << UpdateChoice::Later << false;
        QTest::newRow("dismissed") << UpdateChoice::Dismissed << false;
    }
    void offerChoice()
    {
        QFETCH(UpdateChoice, choice);
        QFETCH(bool, downloads);
        Env env;
        QJsonObject b = build("b7", "1.2.1", 11);
        // The surrounding spaces and the line break are expected to be gone from the offer's
        // notes.
        b.insert(QStringLiteral("notes"), QStringLiteral("  Faster checkout\n"));
        env.answerCheck(checkAnswer(b));
        env.dialogs.choice = choice;
        env.check(true);

        QCOMPARE(env.dialogs.offers.size(), 1);
        const UpdateOffer offer = env.dialogs.offers[0];
        QCOMPARE(offer.title(), QStringLiteral("New Version Available"));
        QCOMPARE(offer.message(), QStringLiteral("Version 1.2.1+11 is available."));
        QCOMPARE(offer.question(), QStringLiteral("Do you want to download it now?"));
        QCOMPARE(offer.notes, QStringLiteral("Faster checkout"));
        QCOMPARE(env.fileRequests(), downloads ? 1 : 0);
        QCOMPARE(env.shown(), (downloads ? QStringList{kFound, kStarted} : QStringList()));
        // The build is suppressed whatever the user chose, including "Later" and a dismissed
        // dialog.
        QCOMPARE(env.suppressed(), QStringList{"b7"});

        // Not offered again, also after a restart.
        env.service = env.newService();
        env.check(true);
        QCOMPARE(env.dialogs.offers.size(), 1);
        QCOMPARE(env.fileRequests(), downloads ? 1 : 0);
    }

    void offerShowsFallbacksForMissingMembers()
    {
        Env env;
        // Written out by hand because build() always adds a version and a platform. The build is
        // accepted without them: build 11 is above 10, and the version is shown as "unknown".
        QJsonObject b{{QStringLiteral("_id"), QStringLiteral("b1")}, {QStringLiteral("buildNumber"), 11},
                      {QStringLiteral("fileUrl"), QStringLiteral("/files/quivo.exe")}};
        env.answerCheck(checkAnswer(b));
        env.dialogs.choice = UpdateChoice::Later;
        env.check(true);
        QCOMPARE(env.dialogs.offers.size(), 1);
        QCOMPARE(env.dialogs.offers[0].message(), QStringLiteral("Version unknown+11 is available."));
        QVERIFY(env.dialogs.offers[0].notes.isEmpty());
    }

    // The list starts with 52 entries: two blank ones and b1 to b50. Adding x and dropping the
    // blanks gives 51, one over the limit, so the oldest, b1, goes and b2 to b50 plus x remain.
    void suppressionKeepsTheLast50()
    {
        Env env;
        QStringList stored{QString(), QStringLiteral("  ")};
        for (int i = 1; i <= 50; ++i)
            stored << QStringLiteral("b%1").arg(i);
        env.api.prefs.setValue(kSuppressed, stored);
        // The id has spaces around it; it must be stored trimmed, as "x".
        env.answerCheck(checkAnswer(build(" x ", "1.2.1", 11)));
        env.dialogs.choice = UpdateChoice::Later;
        env.check(true);

        const QStringList after = env.suppressed();
        QCOMPARE(after.size(), 50);
        QCOMPARE(after.first(), QStringLiteral("b2"));
        QCOMPARE(after.last(), QStringLiteral("x"));
        QVERIFY(!after.contains(QString()) && !after.contains(QStringLiteral("  ")));
        QCOMPARE(env.service->suppressedBuildIds().size(), 50);
    }

    void downloadWritesExactBytesWithProgress()
    {
        Env env;
        env.answerCheck(checkAnswer(build("b2", "1.2.1", 11)));
        // Created here because the older file has to exist before the check; other tests leave
        // this to the service.
        QVERIFY(QDir().mkpath(env.downloads()));
        const QString target = env.downloads() + QStringLiteral("/quivo-1.2.1+11.exe");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 800 KiB against the new 512 KiB: writing over it without truncating would leave 288
            // KiB of old data at the end. The enclosing block closes the file before the service
            // writes to it.
            old.write(QByteArray(800 * 1024, 'x')); // an older, longer file of the same name
        }
        env.check();

        // The relative address is below the server address, not below /api.
        const auto gets = env.api.server.requestsTo("GET", QStringLiteral("/files/quivo.exe"));
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].header("Authorization"), QByteArray("Bearer tok-123"));

        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == env.body);
        // The final name is the sole entry, so no temporary file stays behind.
        QCOMPARE(filesIn(env.downloads()), QStringList{"quivo-1.2.1+11.exe"});

        QCOMPARE(env.dialogs.opened, 1);
        QCOMPARE(env.dialogs.closed, 1);
        QVERIFY2(env.dialogs.progress.size() > 1, "written in chunks as they arrive");
        qint64 previous = 0;
        for (const DownloadProgress &p : env.dialogs.progress) {
            // Strictly greater, starting from 0, so neither an empty nor a repeated report passes.
            QVERIFY(p.receivedBytes > previous);
            QCOMPARE(p.totalBytes, std::optional<qint64>(env.body.size()));
            previous = p.receivedBytes;
        }
        QCOMPARE(previous, qint64(env.body.size()));

        QCOMPARE(env.installer.verified, QStringList{target});
        QCOMPARE(env.installer.started, QStringList{target});
        QCOMPARE(env.installer.quits, 0); // the success message is shown first
        QCOMPARE(env.shown(), (QStringList{kFound, kStarted}));
        // The quit follows after a delay, so this keeps the event loop running until the counter
        // reaches 1.
        QTRY_COMPARE(env.installer.quits, 1);
        QCOMPARE(env.suppressed(), QStringList{"b2"});
    }

    // Names come from the server's answer. A version that could form a path is replaced by
    // "unknown", and an unusable build number by 0, so "../7" gives "quivo-9.0.0+0.exe".
    void hostileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<QJsonValue>("buildNumber");
        QTest::addColumn<QString>("name");
        QTest::newRow("parent path") << QJsonValue("../../x.exe") << QJsonValue(11) << "quivo-unknown+11.exe";
        QTest::newRow("sub folder") << QJsonValue("a/b.exe") << QJsonValue(11) << "quivo-unknown+11.exe";
        QTest::newRow("dot dot") << QJsonValue("..") << QJsonValue(11) << "quivo-unknown+11.exe";
        QTest::newRow("backslash") << QJsonValue("..\\..\\x") << QJsonValue(11) << "quivo-unknown+11.exe";
        QTest::newRow("build number") << QJsonValue("9.0.0") << QJsonValue("../7") << "quivo-9.0.0+0.exe";
    }
    void hostileNamesStayInTheFolder()
    {
        QFETCH(QJsonValue, version);
        QFETCH(QJsonValue, buildNumber);
        QFETCH(QString, name);
        Env env;
        // With a failing signature the installer is not started and the downloaded file can be
        // examined in place.
        env.installer.signatureValid = false;
        env.answerCheck(checkAnswer(build("b3", version, buildNumber)));
        // Has to be registered before the check. The test also fails if the expected message does
        // not appear.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to launch installer: "));
        env.check();

        // Looks one level above the downloads folder, where a name with ".." could have put a
        // file.
        QCOMPARE(filesIn(env.tmp.path()), QStringList{"Downloads"});
        QCOMPARE(filesIn(env.downloads()), QStringList{name});
        QCOMPARE(QFileInfo(env.downloads() + '/' + name).size(), qint64(env.body.size()));
    }

    void installerStart_data()
    {
        QTest::addColumn<bool>("signatureValid");
        QTest::addColumn<bool>("startWorks");
        // Means that the user is told of success and the application quits. It differs from the
        // fake's list of the same name, which also records an attempt that failed.
        QTest::addColumn<bool>("started");
        QTest::newRow("signature verified") << true << true << true;
        QTest::newRow("signature fails") << false << true << false;
        QTest::newRow("process start fails") << true << false << false;
    }
    void installerStart()
    {
        QFETCH(bool, signatureValid);
        QFETCH(bool, startWorks);
        QFETCH(bool, started);
        Env env;
        env.installer.signatureValid = signatureValid;
        env.installer.startWorks = startWorks;
        env.answerCheck(checkAnswer(build("b4", "1.2.1", 11)));
        if (!started)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to launch installer: Exception: "));
        env.check();

        const QString file = env.downloads() + QStringLiteral("/quivo-1.2.1+11.exe");
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(env.installer.verified, QStringList{file});
        // Depends on the signature, not on the outcome: a verified file is handed to start() even
        // in the row where starting fails.
        QCOMPARE(env.installer.started, signatureValid ? QStringList{file} : QStringList());
        // Both kinds of failure end in the same message, which names the file so that the user can
        // run it by hand.
        const QString result = started ? kStarted
                                       : QStringLiteral("Downloaded build 1.2.1+11 to %1. Install manually.")
                                             .arg(QDir::toNativeSeparators(file));
        QCOMPARE(env.shown(), (QStringList{kFound, result}));
        // Waits 200 ms beyond the quit delay, so that a quit in a failing row would be noticed.
        QTest::qWait(int(AppUpdateService::kQuitDelay.count()) + 200);
        QCOMPARE(env.installer.quits, started ? 1 : 0);
        QCOMPARE(env.suppressed(), QStringList{"b4"}); // downloaded either way
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("failing");   // "check" or the installer answer
        QTest::addColumn<QString>("message");   // expected text, or its beginning when it ends in "*"
        QTest::newRow("check fails") << "check" << "App update failed: boom";
        QTest::newRow("installer 404") << "404" << "App update failed: Exception: Failed to download update: 404";
        QTest::newRow("installer 500") << "500" << "App update failed: Exception: Failed to download update: 500";
        // The rest of the text comes from the network layer, so only the beginning is compared.
        QTest::newRow("connection refused") << "refused" << "App update failed: Exception: Failed to download update: *";
        QTest::newRow("stalled") << "stalled" << "App update failed: Exception: Failed to download update: *";
        QTest::newRow("folder cannot be made") << "folder" << "App update failed: Exception: Cannot create the folder *";
    }
    void failuresAreReported()
    {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        Env env;
        QString fileUrl = QStringLiteral("/files/quivo.exe");
        if (failing == QLatin1String("check")) {
            env.api.server.on("GET", "/api/app-updates/check", FakeHttpServer::Response::json(500, R"({"message":"boom"})"));
        } else if (failing == QLatin1String("refused")) {
            // Listening on a free port and closing the socket at the end of this block gives an
            // address where nobody is expected to answer.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            fileUrl = QStringLiteral("http://127.0.0.1:%1/quivo.exe").arg(closed.serverPort());
        } else if (failing == QLatin1String("folder")) {
            // The file takes the path of the downloads folder, and the path is then extended below
            // it, so the folder cannot be created. The blocker must be made first, because
            // downloads() returns the changed path afterwards.
            QFile blocker(env.downloads()); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            env.folders.downloadsPath += QStringLiteral("/Quivo");
        } else if (failing == QLatin1String("stalled")) {
            // A short limit keeps the test quick. The answer is held back, so the download ends
            // through this timeout.
            env.service->setStallTimeout(std::chrono::milliseconds(300));
            env.api.server.on("GET", "/files/quivo.exe", FakeHttpServer::Response{200, "", "", true});
        } else {
            env.api.server.on("GET", "/files/quivo.exe",
                              FakeHttpServer::Response::json(failing.toInt(), R"({"message":"gone"})"));
        }
        // Registering an answer in the "check" row would replace the 500 set above.
        if (failing != QLatin1String("check"))
            env.answerCheck(checkAnswer(build("b5", "1.2.1", 11, fileUrl)));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^App update check failed: "));
        env.check();

        const QStringList shown = env.shown();
        // When the check itself fails, no update has been found yet, so the error is the only
        // message. In the other rows it follows kFound.
        QCOMPARE(shown.size(), failing == QLatin1String("check") ? 1 : 2);
        if (message.endsWith('*'))
            QVERIFY2(shown.last().startsWith(message.chopped(1)), qPrintable(shown.last()));
        else
            QCOMPARE(shown.last(), message);
        // Compared with each other rather than with a number, so a failure before the progress
        // dialog opens is accepted, but an open dialog left behind is not.
        QCOMPARE(env.dialogs.opened, env.dialogs.closed);
        QVERIFY(env.installer.verified.isEmpty());
        QVERIFY(!QDir(env.downloads()).exists() || filesIn(env.downloads()).isEmpty()); // nothing partial left
        // A failed build is not stored as suppressed; otherwise it could not be tried again after
        // a restart.
        QVERIFY(env.suppressed().isEmpty());
        QVERIFY(!env.service->checkInProgress());
    }

    // A failed build is held back only in the service's memory: a second check, even a forced one,
    // neither offers nor downloads it. A new service has forgotten the failure and tries again.
    void failedBuildIsRetriedOnlyAfterRestart()
    {
        Env env;
        env.answerCheck(checkAnswer(build("b6", "1.2.1", 11)));
        env.api.server.on("GET", "/files/quivo.exe", FakeHttpServer::Response::json(404, "{}"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^App update check failed: "));
        env.check();
        env.check(true);
        QCOMPARE(env.fileRequests(), 1);
        QVERIFY(env.dialogs.offers.isEmpty());

        env.service = env.newService();
        // One registration covers one message, so the second failure needs its own.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^App update check failed: "));
        env.check();
        QCOMPARE(env.fileRequests(), 2);
    }

    // The offered build is unusable in every row, so the service must ask for the latest one and
    // judge that by the same rules.
    void incompatibleBuildFallsBackToLatest_data()
    {
        QTest::addColumn<QJsonObject>("offered");
        QTest::addColumn<QByteArray>("latest");
        QTest::addColumn<bool>("downloads");
        // build() still sets the platform to windows here, so the .apk address alone marks it as
        // incompatible.
        QJsonObject android = build("a1", "1.3.0", 20, QStringLiteral("/files/quivo.apk"));
        QJsonObject otherPlatform = build("m1", "1.3.0", 20, QStringLiteral("/files/quivo.exe"));
        // The reverse case: the address ends in .exe and only the platform is wrong.
        otherPlatform.insert(QStringLiteral("platform"), QStringLiteral("macos"));
        const QByteArray windows = QJsonDocument(QJsonObject{{"build", build("w1", "1.3.0", 20)}}).toJson();
        const QByteArray apk = QJsonDocument(QJsonObject{{"build", android}}).toJson();
        QTest::newRow("apk replaced by latest") << android << windows << true;
        QTest::newRow("other platform replaced") << otherPlatform << windows << true;
        QTest::newRow("latest is an apk too") << android << apk << false;
        QTest::newRow("no latest build") << android << QByteArray(R"({"build":null})") << false;
    }
    void incompatibleBuildFallsBackToLatest()
    {
        QFETCH(QJsonObject, offered);
        QFETCH(QByteArray, latest);
        QFETCH(bool, downloads);
        Env env;
        env.answerCheck(checkAnswer(offered));
        env.api.server.on("GET", "/api/app-updates/latest", FakeHttpServer::Response::json(200, latest));
        if (!downloads)
            QTest::ignoreMessage(QtDebugMsg, "App update check failed: Exception: No compatible Windows update build found");
        env.check();

        const auto latestRequests = env.api.server.requestsTo("GET", QStringLiteral("/api/app-updates/latest"));
        QCOMPARE(latestRequests.size(), 1);
        QCOMPARE(latestRequests[0].query, QStringLiteral("platform=windows&channel=production"));
        QVERIFY(env.api.server.requestsTo("GET", QStringLiteral("/files/quivo.apk")).isEmpty());
        QCOMPARE(env.fileRequests(), downloads ? 1 : 0);
        const QStringList expected = downloads
            ? QStringList{kFound, kStarted}
            : QStringList{"App update failed: Exception: No compatible Windows update build found"};
        QCOMPARE(env.shown(), expected);
        // The id of the build that was really installed is stored, not that of the incompatible
        // offer.
        if (downloads)
            QCOMPARE(env.suppressed(), QStringList{"w1"});
    }

    void tokenGoesOnlyToTheBackend_data()
    {
        QTest::addColumn<QString>("start");    // where "fileUrl" points: "backend", "cdn" or "moved"
        QTest::addColumn<QString>("redirect"); // where "/files/moved.exe" on the backend redirects to
        QTest::addColumn<bool>("onCdn");       // the installer finally comes from the other host
        QTest::addColumn<bool>("tokenSent");   // to the host that serves the installer
        QTest::newRow("absolute address on the backend") << "backend" << "" << false << true;
        QTest::newRow("another host") << "cdn" << "" << true << false;
        QTest::newRow("redirect within the backend") << "moved" << "/files/quivo.exe" << false << true;
        QTest::newRow("redirect to another host") << "moved" << "cdn" << true << false;
    }
    void tokenGoesOnlyToTheBackend()
    {
        QFETCH(QString, start);
        QFETCH(QString, redirect);
        QFETCH(bool, onCdn);
        QFETCH(bool, tokenSent);
        Env env;
        FakeHttpServer cdn;
        // Runs alongside the backend at an address of its own, so the service has to treat it as a
        // different host.
        cdn.on("GET", "/files/quivo.exe", FakeHttpServer::Response{200, env.body, "application/octet-stream"});
        // A redirect to the other host needs a full address; within the backend the relative path
        // is used as it is.
        const QString location = redirect == QLatin1String("cdn") ? cdn.url() + QStringLiteral("/files/quivo.exe") : redirect;
        // The fake server has no header list of its own: the Location line rides on the content type.
        env.api.server.on("GET", "/files/moved.exe",
                          FakeHttpServer::Response{302, "", "text/plain\r\nLocation: " + location.toUtf8()});
        const QString fileUrl = start == QLatin1String("moved") ? QStringLiteral("/files/moved.exe")
            : (start == QLatin1String("cdn") ? cdn.url() : env.api.server.url()) + QStringLiteral("/files/quivo.exe");
        env.answerCheck(checkAnswer(build("b8", "1.2.1", 11, fileUrl)));
        env.check();

        if (start == QLatin1String("moved")) {
            const auto moved = env.api.server.requestsTo("GET", QStringLiteral("/files/moved.exe"));
            QCOMPARE(moved.size(), 1);
            // The first request goes to the backend and carries the token, even if the redirect
            // then leads elsewhere.
            QCOMPARE(moved[0].header("Authorization"), QByteArray("Bearer tok-123"));
        }
        // The conditional yields a reference to one of the two servers, so no server is copied.
        const auto gets = (onCdn ? cdn : env.api.server).requestsTo("GET", QStringLiteral("/files/quivo.exe"));
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].hasHeader("Authorization"), tokenSent);
        QFile written(env.downloads() + QStringLiteral("/quivo-1.2.1+11.exe"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // After a redirect this also shows that the final body was saved, not that of the 302
        // answer.
        QVERIFY(written.readAll() == env.body);
        QCOMPARE(env.installer.started.size(), 1);
    }

    // The dialog's choice is Download by default, so the vanished screen is the one reason why
    // nothing is downloaded. The check must still end properly and reset its running state.
    void screenGoneDuringOffer()
    {
        Env env;
        env.answerCheck(checkAnswer(build("b9", "1.2.1", 11)));
        env.dialogs.duringOffer = [&env] { env.screen.reset(); };
        await(env.service->checkForAvailableUpdate(env.screen.get(), &env.auth, true));
        QCOMPARE(env.dialogs.offers.size(), 1);
        QCOMPARE(env.fileRequests(), 0);
        QCOMPARE(env.dialogs.opened, 0);
        QVERIFY(env.shown().isEmpty());
        QVERIFY(!env.service->checkInProgress());
    }

    void oneCheckAtATime()
    {
        Env env;
        // Lets the unanswered first check end by itself soon; it must be set before that request
        // is sent.
        env.api.client.setTimeout(std::chrono::milliseconds(300));
        env.api.server.on("GET", "/api/app-updates/check", FakeHttpServer::Response{200, "", "", true});
        // Not awaited yet, so the check stays pending on its request while the second one is
        // tried.
        auto first = env.service->checkForAvailableUpdate(env.screen.get(), &env.auth, false);
        QTRY_COMPARE(env.api.server.requests().size(), 1);
        QVERIFY(env.service->checkInProgress());
        // Returns without sending a request although it is forced, because the first check is
        // still running.
        await(env.service->checkForAvailableUpdate(env.screen.get(), &env.auth, true));
        QCOMPARE(env.api.server.requests().size(), 1);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^App update check failed: "));
        // The first check now ends through the client timeout, and the running state must be
        // cleared after this failure too.
        await(std::move(first));
        QVERIFY(!env.service->checkInProgress());
        QCOMPARE(env.api.server.requests().size(), 1);
    }

    // Downloading a given build skips both the update check and the suppression list: b1 is
    // already suppressed and is fetched all the same. The call returns the path of the written
    // file.
    void downloadBuildOnDemand()
    {
        Env env;
        env.api.prefs.setValue(kSuppressed, QStringList{"b1"});
        const QString file = await(env.service->downloadBuild(env.screen.get(), build("b1", "1.2.1", 11)));
        QCOMPARE(file, env.downloads() + QStringLiteral("/quivo-1.2.1+11.exe"));
        QCOMPARE(env.fileRequests(), 1);
        QCOMPARE(env.installer.started, QStringList{file});
        QCOMPARE(env.shown(), (QStringList{kFound, kStarted}));
        // Still one entry: an id that is already stored is not added again.
        QCOMPARE(env.suppressed(), QStringList{"b1"});
        QVERIFY(!env.service->lastOfferedBuildId());
        QVERIFY(env.api.server.requestsTo("GET", QStringLiteral("/api/app-updates/check")).isEmpty());
    }

    void downloadBuildFailures_data()
    {
        QTest::addColumn<QJsonObject>("offered");
        QTest::addColumn<QString>("error");
        QTest::newRow("no address") << build("b1", "1.2.1", 11, QString())
                                    << "Exception: Build download link is unavailable for Windows";
        QTest::newRow("no windows build") << build("b1", "1.2.1", 11, QStringLiteral("/x.apk"))
                                          << "Exception: No compatible Windows update build found";
    }
    // Here errors are raised to the caller instead of appearing in the message bar, and they occur
    // before the progress dialog opens.
    void downloadBuildFailures()
    {
        QFETCH(QJsonObject, offered);
        QFETCH(QString, error);
        Env env;
        // An empty object means there is no latest build, so the .apk row finds no replacement.
        env.api.server.on("GET", "/api/app-updates/latest", FakeHttpServer::Response::json(200, "{}"));
        const Failure failure = failureOf([&] { await(env.service->downloadBuild(env.screen.get(), offered)); });
        QCOMPARE(failure.type, QStringLiteral("PlainError"));
        QCOMPARE(failure.text, error);
        QCOMPARE(env.dialogs.opened, 0);
        QVERIFY(env.shown().isEmpty());
    }

    // Whatever is not an object under "build" gives an empty result rather than an error.
    void fetchLatestBuild_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("id"); // empty: no build
        QTest::newRow("build") << QByteArray(R"({"build":{"_id":"w9","version":"2.0.0"}})") << "w9";
        QTest::newRow("null build") << QByteArray(R"({"build":null})") << "";
        QTest::newRow("build not an object") << QByteArray(R"({"build":"w9"})") << "";
        QTest::newRow("array") << QByteArray("[]") << "";
    }
    void fetchLatestBuild()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, id);
        Env env;
        env.api.server.on("GET", "/api/app-updates/latest", FakeHttpServer::Response::json(200, answer));
        const std::optional<QJsonObject> latest = await(env.service->fetchLatestBuild());
        QCOMPARE(env.api.server.last().query, QStringLiteral("platform=windows&channel=production"));
        QCOMPARE(latest.has_value(), !id.isEmpty());
        if (latest)
            QCOMPARE(latest->value("_id").toString(), id);
    }

    // An HTTP failure is raised with the server's own message, so the caller can tell it from the
    // empty result for "no build".
    void fetchLatestBuildRaisesFailures()
    {
        Env env;
        env.api.server.on("GET", "/api/app-updates/latest", FakeHttpServer::Response::json(503, R"({"message":"down"})"));
        const Failure failure = failureOf([&] { await(env.service->fetchLatestBuild()); });
        QCOMPARE(failure.type, QStringLiteral("ServerException"));
        QCOMPARE(failure.text, QStringLiteral("down"));
    }
};

// Creates the application with its event loop, which the waits above need, and runs the slots. The
// .moc include after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(AppUpdateServiceTest)
#include "tst_appupdateservice.moc"
