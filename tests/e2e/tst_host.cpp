// The quivo program: it refuses to run without a usable application logic, and starts with one.
#include "TestSupport.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts a copy of the built program in a temporary directory of its own and observes whether it
// stays up or exits with an error. Each data row decides what lies at data/app.so beside the copy,
// then one test body prepares the directory, starts the process and checks the outcome for that
// row.
class Host : public QObject {
    Q_OBJECT
private slots:
    void startUp_data()
    {
        QTest::addColumn<QString>("logic"); // what data/app.so is: none, garbage, real
        QTest::addColumn<bool>("keepsRunning");
        QTest::addColumn<QString>("stderrText");
        QTest::newRow("missing logic") << "none" << false << "cannot load the application logic";
        QTest::newRow("broken logic") << "garbage" << false << "cannot load the application logic";
        // The text stays empty because standard error is not searched in the row where the program
        // keeps running.
        QTest::newRow("real logic") << "real" << true << "";
    }

    void startUp()
    {
        QFETCH(QString, logic);
        QFETCH(bool, keepsRunning);
        QFETCH(QString, stderrText);
        QTemporaryDir dir;
        // A copy and not the built file itself, so the data directory beside the program is the
        // one this test fills.
        const QString program = dir.filePath("quivo");
        QVERIFY(QFile::copy(QStringLiteral(QUIVO_BINARY_DIR "/quivo"), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QVERIFY(QDir(dir.path()).mkdir("data"));
        // "none" matches neither branch and leaves the data directory empty.
        if (logic == "garbage") {
            QFile f(dir.filePath("data/app.so"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a shared library");
        } else if (logic == "real") {
            QVERIFY(QFile::link(QStringLiteral(QUIVO_BINARY_DIR "/data/app.so"), dir.filePath("data/app.so")));
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path()); // its own preferences
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        process.setProcessEnvironment(env);
        process.start(program, {"--from-test", "ünïcode"});
        QVERIFY(process.waitForStarted());
        if (keepsRunning) {
            // waitForFinished gives false when the time runs out, so still running after three
            // seconds is the success here. If the program did exit, its error output becomes the
            // failure message.
            QVERIFY2(!process.waitForFinished(3000), process.readAllStandardError().constData());
            process.terminate();
            // Waits for the end of the process before its directory is removed.
            QVERIFY(process.waitForFinished(5000));
        } else {
            QVERIFY(process.waitForFinished(10000));
            QCOMPARE(process.exitCode(), 1);
            QVERIFY2(process.readAllStandardError().contains(stderrText.toUtf8()), "clear message on stderr");
        }
    }
};

QTEST_MAIN(Host)
#include "tst_host.moc"
