// The app information screen and the update dialogs against a recording fake server: what the
// screen says for each published build, and what a download leaves in the downloads folder when
// it succeeds, fails half-way or is cancelled by the user.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "appinfo/AppInfoScreenModel.h"
#include "providers/AuthProvider.h"
#include "services/AppUpdateService.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/UpdateDialogHost.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using Response = FakeHttpServer::Response;

namespace {
// The installed build in these tests is 1.2.0+10. The rows of published builds are chosen around
// it, so changing either value changes which of them count as newer.
struct Package : PackageInfo {
    QString version() const override { return QStringLiteral("1.2.0"); }
    QString buildNumber() const override { return QStringLiteral("10"); }
};
// Both folders answer with the same path, which stays empty until the Screen constructor fills it
// in.
struct TempFolders : Folders {
    QString path;
    QString downloads() const override { return path; }
    QString documents() const override { return path; }
};
// Verifies and starts only what it is told is signed; records both.
struct Installer : InstallerRunner {
    // A true value lets verification pass, so a verified file may go on to be started. The tests
    // here leave it at true.
    bool signedOk = true;
    // Kept as two lists so that a test can compare the paths that were checked with the paths that
    // were launched.
    QStringList verified, started;
    bool verifySignature(const QString &p) override { verified << p; return signedOk; }
    bool start(const QString &p) override { started << p; return true; }
    void quitApplication() override {}
};

// An empty argument means nothing is published and gives a null build. Any other text is pasted
// into the answer unchanged, so it must already be a valid JSON object.
QByteArray latestAnswer(const QByteArray &build)
{
    return build.isEmpty() ? QByteArray(R"({"build":null})") : QByteArray(R"({"build":)" + build + "}");
}

// Member order matters. The service holds pointers to the fakes declared above it and the model
// points to the service, so destruction in reverse order takes down the model first, then the
// service, then what they use. The dialogs member must also precede updateDialogs, which receives
// its address.
struct Screen {
    ApiFixture api;
    QTemporaryDir tmp;
    Package package;
    TempFolders folders;
    Installer installer;
    ScriptedDialogs dialogs;
    UpdateDialogHost updateDialogs{&dialogs};
    MessageBar messages;
    QStringList shown;
    std::unique_ptr<AppUpdateService> service;
    AppInfoScreenModel model;
    Screen()
    {
        api.signIn();
        // Nothing here creates this subfolder of the temporary directory. A test that downloads
        // nothing may therefore list a folder that does not exist, which QDir reports as empty.
        folders.path = tmp.path() + QStringLiteral("/Downloads");
        service = std::make_unique<AppUpdateService>(
            api.client, AppUpdateService::Services{&api.prefs, &package, &folders, &installer, &updateDialogs, &messages});
        // The dialog host is built before the service, so the cancel hook can only be joined up
        // here. It looks up the service when called, not now.
        updateDialogs.setCancel([this] { service->cancelDownload(); });
        model.setUpdates(service.get());
        model.setPackageInfo(&package);
        model.setContext({.messages = &messages, .dialogs = &dialogs});
        // Records each visible message and then clears the bar. The dismissal goes through a zero
        // timer so that it runs after the current signal has been delivered, and it needs a
        // running event loop. The visibility check skips changes that leave the bar hidden, which
        // have no text worth recording.
        QObject::connect(&messages, &MessageBar::changed, &messages, [this] {
            if (!messages.visible())
                return;
            shown << messages.text();
            QTimer::singleShot(0, &messages, &MessageBar::dismiss);
        });
    }
    // Must be called before the model loads. The route is given without the query string; the test
    // of the published builds checks the query separately on the recorded request.
    void publish(const QByteArray &build)
    {
        api.server.on("GET", "/api/app-updates/latest", Response::json(200, latestAnswer(build)));
    }
    // Hidden files are listed too, so a partial download left under a dot name would still make a
    // test fail. Subfolders are not counted.
    QStringList leftOnDisk() const
    {
        return QDir(folders.path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// The file expected on disk takes its name from version 1.3.0 and build 11, not from the last part
// of fileUrl. The build number is a JSON number here, while other rows give it as a string.
const QByteArray kBuild = R"({"_id":"b11","version":"1.3.0","buildNumber":11,"platform":"windows","fileUrl":"/files/quivo-setup.exe","notes":" Faster till "})";
} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Every run
// builds its own fixture, so no server, preference or file carries over from one row to the next.
class TstUpdateScreens : public QObject {
    Q_OBJECT
private slots:
    // What the screen says for each answer of the backend.
    void screenForEachPublishedBuild_data()
    {
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("update");
        QTest::newRow("newer build") << kBuild << "Version 1.3.0+11" << true;
        // The build number is the string "10" here, and it must still count as equal to the
        // installed build 10.
        QTest::newRow("same build") << QByteArray(R"({"version":"1.2.0","buildNumber":"10","fileUrl":"/f.exe"})")
                                    << "Version 1.2.0+10" << false;
        // With "beta" the build numbers cannot be compared, so the version decides. 1.10 is newer
        // than 1.2.0 because 10 is greater than 2; a plain text comparison would order them the
        // other way round.
        QTest::newRow("build number not a number, version greater")
            << QByteArray(R"({"version":"1.10","buildNumber":"beta","fileUrl":"/f.exe"})") << "Version 1.10+beta" << true;
        // Without a version the text shows a dash in its place, and build 12 against the installed
        // 10 is enough to offer an update.
        QTest::newRow("only a higher build number") << QByteArray(R"({"buildNumber":12,"fileUrl":"/f.exe"})")
                                                    << "Version -+12" << true;
        QTest::newRow("nothing published") << QByteArray() << "No build available on server" << false;
    }
    void screenForEachPublishedBuild()
    {
        QFETCH(QByteArray, build);
        QFETCH(QString, latest);
        QFETCH(bool, update);
        Screen s;
        s.publish(build);
        // The model must report loading before load() is even called, so the screen does not start
        // out claiming that there is no build.
        QVERIFY(s.model.loading());
        await(s.model.load());
        QVERIFY(!s.model.loading());
        QCOMPARE(s.api.server.last().target, QStringLiteral("/api/app-updates/latest?platform=windows&channel=production"));
        QCOMPARE(s.model.currentVersionText(), QStringLiteral("Version 1.2.0+10"));
        QCOMPARE(s.model.latestVersionText(), latest);
        // Having a latest build and having an update are separate facts: the "same build" row has
        // the first without the second.
        QCOMPARE(s.model.hasLatest(), !build.isEmpty());
        QCOMPARE(s.model.hasUpdate(), update);
        // Comparing with the flag checks both directions: the sentence must be there for a newer
        // build and must be absent otherwise.
        QCOMPARE(s.model.statusText().startsWith(QStringLiteral("A newer version is available.")), update);
        QVERIFY(s.model.errorText().isEmpty());
    }

    // An unreachable backend: the error card, and what was shown before stays.
    void unreachableBackendKeepsEarlierValues()
    {
        Screen s;
        s.publish(kBuild);
        await(s.model.load());
        // The first load has filled the model, so now the address is moved to a port where nothing
        // listens. Writing the preference is not enough for the client, which takes it over in
        // hydrateFromPrefs.
        s.api.prefs.setValue("api_server_base_url", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        await(s.api.client.hydrateFromPrefs(&s.api.prefs));
        await(s.model.load());
        QCOMPARE(s.model.errorText(), s.api.client.unreachableMessage());
        QCOMPARE(s.model.latestVersionText(), QStringLiteral("Version 1.3.0+11"));
        QVERIFY(!s.model.loading());
    }

    // The download from the screen: a complete one is verified before it starts; one that
    // breaks off or is cancelled leaves nothing in the downloads folder, a failure opens the
    // failure dialog, a cancel does not.
    void downloadLeavesOnlyACompleteInstaller_data()
    {
        // The ending column picks the server's or the user's behaviour in the test body. The
        // dialogs column lists dialog kinds in the order they open, so an extra or missing dialog
        // fails the row.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("complete") << "complete" << QStringList{"quivo-1.3.0+11.exe"}
                                  << QStringList{"updateProgress"};
        QTest::newRow("connection lost half-way") << "dropped" << QStringList{}
                                                  << QStringList{"updateProgress", "updateFailed"};
        QTest::newRow("not found") << "404" << QStringList{} << QStringList{"updateProgress", "updateFailed"};
        QTest::newRow("cancelled by the user") << "cancelled" << QStringList{} << QStringList{"updateProgress"};
    }
    void downloadLeavesOnlyACompleteInstaller()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, dialogs);
        Screen s;
        s.publish(kBuild);
        // The body is 6 MB so that progress is reported while data is still on its way. A tiny
        // file could be complete before the cancel has any effect. The dropped case ends after 256
        // KB, about 4 percent of it.
        const QByteArray body(6 * 1024 * 1024, 'x');
        Response file{200, body, "application/octet-stream"};
        if (ending == "dropped")
            file.dropAfter = 256 * 1024;
        if (ending == "404")
            file = Response::json(404, R"({"message":"gone"})");
        s.api.server.on("GET", "/files/quivo-setup.exe", file);
        // The progress dialog: the user presses Cancel once the first bytes have arrived.
        QList<DownloadProgress> seen;
        // Script entries answer dialogs in the order they open: this one serves the progress
        // dialog, the next one the failure dialog. Rows that end without a failure leave the
        // second entry unused. The lambdas capture locals by reference, so those must outlive the
        // download.
        s.dialogs.script << [&](const QVariantMap &args) {
            auto *progress = qobject_cast<UpdateProgress *>(args.value("progress").value<QObject *>());
            if (progress && ending == "cancelled")
                QObject::connect(progress, &UpdateProgress::changed, progress, [progress] {
                    // A change can be signalled before any byte has arrived. Waiting for a ratio
                    // above zero makes this a cancel in the middle of a download.
                    if (progress->ratio() > 0)
                        progress->cancel();
                });
            return QVariant();
        };
        QString failureText;
        // Answering false declines another attempt. A true here would start a second download and
        // open a further progress dialog.
        s.dialogs.script << [&](const QVariantMap &args) {
            failureText = args.value("message").toString();
            return QVariant(false);
        };
        // The load has to come first, because it gives the model the build whose file is then
        // downloaded.
        await(s.model.load());
        await(s.model.downloadAsync());

        QCOMPARE(s.dialogs.opened, dialogs);
        QCOMPARE(s.leftOnDisk(), onDisk);
        QVERIFY(!s.model.downloading());
        QVERIFY(!s.service->downloading());
        if (ending == "complete") {
            // The path must be verified exactly once under its final name, and the same path must
            // then be started.
            QCOMPARE(s.installer.verified, QStringList{s.folders.path + "/quivo-1.3.0+11.exe"});
            QCOMPARE(s.installer.started, s.installer.verified);
        } else {
            QVERIFY(s.installer.started.isEmpty());
        }
        if (ending == "404")
            QCOMPARE(failureText, QStringLiteral("Download failed: Exception: Failed to download update: 404"));
        // Only the prefix is compared, since the rest describes a network error; the 404 above has
        // a fixed text and is compared in full.
        if (ending == "dropped")
            QVERIFY2(failureText.startsWith(QStringLiteral("Download failed: ")), qPrintable(failureText));
        if (ending == "cancelled") {
            // Gives the event loop time to bring up and record the message before the list is
            // read.
            QTest::qWait(20);
            QVERIFY(s.shown.contains(QStringLiteral("Download cancelled. Nothing was kept.")));
        }
    }

    // "Try Again" in the failure dialog downloads again.
    void failureDialogTriesAgain()
    {
        Screen s;
        s.publish(kBuild);
        int asked = 0;
        // The first request gets a 503 and every later one a complete file of 1000 bytes, so the
        // outcome depends on a second request really being made.
        s.api.server.on("GET", "/files/quivo-setup.exe", [&](const FakeHttpServer::Request &) {
            return ++asked == 1 ? Response::json(503, "{}") : Response{200, QByteArray(1000, 'y'), "application/octet-stream"};
        });
        // Three answers for three dialogs: the first progress dialog, the failure dialog answered
        // with true to try again, and the second progress dialog.
        s.dialogs.script << ScriptedDialogs::reply(QVariant()) << ScriptedDialogs::reply(true)
                         << ScriptedDialogs::reply(QVariant());
        await(s.model.load());
        await(s.model.downloadAsync());
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        QCOMPARE(s.dialogs.opened, (QStringList{"updateProgress", "updateFailed", "updateProgress"}));
        QCOMPARE(s.leftOnDisk(), QStringList{"quivo-1.3.0+11.exe"});
    }

    // A cancelled automatic download declines the build like "Later": not offered again.
    void cancelledAutomaticDownloadIsNotOfferedAgain()
    {
        Screen s;
        QJsonObject user{{"_id", "u1"}, {"autoUpdateEnabled", true}};
        // The stored user carries the automatic update setting, so it has to be written before
        // checkAuth() runs and the flow asks the provider.
        s.api.prefs.setValue("user", QString::fromUtf8(QJsonDocument(user).toJson()));
        AuthProvider auth(s.api.client, &s.api.prefs, nullptr);
        await(auth.checkAuth());
        s.api.server.on("GET", "/api/app-updates/check",
                        Response::json(200, R"({"updateAvailable":true,"build":)" + kBuild + "}"));
        s.api.server.on("GET", "/files/quivo-setup.exe", Response{200, QByteArray(6 * 1024 * 1024, 'z'), "application/octet-stream"});
        // The single scripted dialog is the progress one: with automatic updates on, the download
        // begins without an offer dialog.
        s.dialogs.script << [&](const QVariantMap &args) {
            auto *progress = qobject_cast<UpdateProgress *>(args.value("progress").value<QObject *>());
            QObject::connect(progress, &UpdateProgress::changed, progress, [progress] {
                if (progress->ratio() > 0)
                    progress->cancel();
            });
            return QVariant();
        };
        QObject screen;
        await(s.service->checkForAvailableUpdate(&screen, &auth));
        QVERIFY(s.leftOnDisk().isEmpty());
        // Suppression goes by the build's _id, "b11", not by its version or build number.
        QCOMPARE(s.api.prefs.stringList("suppressed_update_build_ids"), QStringList{"b11"});
        QTest::qWait(20);
        QCOMPARE(s.shown.last(), QStringLiteral("Update download cancelled."));
    }

    // The offer dialog's answers as the flow reads them, and what the dialog is given.
    void offerAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("choice");
        QTest::newRow("download") << QVariant("download") << int(UpdateChoice::Download);
        QTest::newRow("later") << QVariant("later") << int(UpdateChoice::Later);
        // Closing the dialog without an answer gives an invalid QVariant, which must read as
        // Dismissed and stay distinct from an explicit "later".
        QTest::newRow("escape") << QVariant() << int(UpdateChoice::Dismissed);
    }
    void offerAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, choice);
        ScriptedDialogs host;
        UpdateDialogHost dialogs(&host);
        QVariantMap given;
        // Keeps a copy of the arguments, so they can be checked after the dialog has been
        // answered.
        host.script << [&](const QVariantMap &args) {
            given = args;
            return answer;
        };
        UpdateOffer offer{"b1", "1.3.0", "11", "Faster till"};
        QCOMPARE(int(await(dialogs.offerUpdate(offer))), choice);
        QCOMPARE(host.opened, QStringList{"updateOffer"});
        QCOMPARE(given.value("title").toString(), QStringLiteral("New Version Available"));
        QCOMPARE(given.value("message").toString(), QStringLiteral("Version 1.3.0+11 is available."));
        QCOMPARE(given.value("question").toString(), QStringLiteral("Do you want to download it now?"));
        QCOMPARE(given.value("notes").toString(), QStringLiteral("Faster till"));
    }

    // The progress dialog's content follows each chunk: bytes only without a length,
    // percentage and bytes with one.
    void progressText_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total"); // -1: no length
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("indeterminate");
        // 1536 / 1024 gives 1.5 KB. With no total there is no percentage to show, so the bar is
        // indeterminate.
        QTest::newRow("no length") << qint64(1536) << qint64(-1) << "Downloaded 1.5 KB" << true;
        // 400 of 1000 is 40%. Both figures stay in bytes because they are below 1024.
        QTest::newRow("with length") << qint64(400) << qint64(1000) << "40% (400 B / 1000 B)" << false;
        QTest::newRow("megabytes") << qint64(3 * 1024 * 1024) << qint64(6 * 1024 * 1024) << "50% (3.0 MB / 6.0 MB)" << false;
    }
    void progressText()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QFETCH(bool, indeterminate);
        // Uses the real host instead of the scripted one, so the dialog stays open while its
        // content is examined.
        DialogHost host;
        UpdateDialogHost dialogs(&host);
        dialogs.openProgress();
        QCOMPARE(host.kind(), QStringLiteral("updateProgress"));
        UpdateProgress *progress = dialogs.progress();
        QVERIFY(progress);
        QCOMPARE(host.arguments().value("progress").value<QObject *>(), progress);
        // Turns the table's -1 into an absent total, which is how the download reports an unknown
        // length.
        dialogs.updateProgress(DownloadProgress{received, total < 0 ? std::nullopt : std::optional<qint64>(total)});
        QCOMPARE(progress->text(), text);
        QCOMPARE(progress->indeterminate(), indeterminate);
        dialogs.closeProgress();
        QVERIFY(!host.active());
    }

    // A progress dialog that waits behind another dialog goes with its download: it never
    // opens bound to a download that has ended or been replaced.
    void queuedProgressGoesWithItsDownload_data()
    {
        QTest::addColumn<bool>("restarted"); // a second download began while the first waited
        QTest::newRow("download ended") << false;
        QTest::newRow("download replaced") << true;
    }
    void queuedProgressGoesWithItsDownload()
    {
        QFETCH(bool, restarted);
        DialogHost host;
        UpdateDialogHost dialogs(&host);
        std::optional<bool> answer;
        // The lambda captures nothing and takes pointers as parameters on purpose. Parameters are
        // copied into the coroutine's frame, while captures would live in the temporary lambda and
        // be gone once this statement ends. The coroutine starts running at once, so the question
        // is already on screen when openProgress() is called.
        auto question = [](DialogHost *h, std::optional<bool> *out) -> QCoro::Task<void> {
            *out = co_await h->confirm("Exit", "Leave the till?", {}, {});
        }(&host, &answer);
        dialogs.openProgress();
        if (restarted)
            dialogs.openProgress();
        else
            dialogs.closeProgress();
        // The question keeps the screen whatever happened to the progress dialog waiting behind
        // it.
        QCOMPARE(host.kind(), QStringLiteral("confirm"));
        host.finish(true);
        // Lets the coroutine resume and store the answer before it is compared.
        await(std::move(question));
        QCOMPARE(answer, std::optional<bool>(true));
        if (restarted) {
            QCOMPARE(host.kind(), QStringLiteral("updateProgress"));
            QVERIFY(dialogs.progress());
            QCOMPARE(host.arguments().value("progress").value<QObject *>(), dialogs.progress());
            // One close must be enough although openProgress() was called twice. If the first
            // request were still queued, its dialog would open now and the host would remain
            // active.
            dialogs.closeProgress();
        }
        QVERIFY(!host.active());
    }
};

// Supplies main() with an application object and event loop. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TstUpdateScreens)
#include "tst_updatescreens.moc"
