// The host's installer runner through the InstallerRunner interface, with the Windows calls
// replaced by a scripted fake: which downloads start, and how.
#include "PinnedInstallerRunner.h"

#include <QTest>

using namespace quivo::win;

namespace {
struct FakeSystem : InstallerSystem {
    SignatureCheck next;
    int inspections = 0;
    struct Spawn { std::wstring program, commandLine, folder; };
    std::vector<Spawn> spawned;
    bool spawnWorks = true;

    SignatureCheck inspect(const std::wstring &) override
    {
        ++inspections;
        return next;
    }
    bool spawn(const std::wstring &program, const std::wstring &commandLine, const std::wstring &folder, std::string &error) override
    {
        if (!spawnWorks) {
            error = "The system cannot find the file specified.";
            return false;
        }
        spawned.push_back({program, commandLine, folder});
        return true;
    }
    std::wstring systemDirectory() override { return L"C:\\Windows\\system32"; }
};

const SignatureCheck kQuivo{SignatureState::Valid, "CN=Quivo Retail Pvt Ltd, O=Quivo Retail Pvt Ltd, L=Pune, C=IN", "Quivo Retail Pvt Ltd"};
} // namespace

class TestPinnedInstallerRunner : public QObject {
    Q_OBJECT
private slots:
    void decisionTable_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("starts");
        const QString pins[] = {QStringLiteral("Quivo Retail Pvt Ltd"), QStringLiteral("Quivo"), QString()};
        const char *pinNames[] = {"pinned", "other publisher", "no pin"};
        const char *stateNames[] = {"absent", "invalid", "valid"};
        for (int state = 0; state < 3; ++state)
            for (int pin = 0; pin < 3; ++pin)
                for (const QString &file : {QStringLiteral("quivo-1.2.0+11.exe"), QStringLiteral("quivo-1.2.0+11.msi")}) {
                    const bool starts = state == int(SignatureState::Valid) && pin == 0;
                    QTest::addRow("%s, %s, %s", stateNames[state], pinNames[pin], qPrintable(file.right(3)))
                        << state << pins[pin] << file << starts;
                }
        // The whole subject pins it too; a common name that merely contains the pin does not.
        QTest::addRow("subject pin") << int(SignatureState::Valid)
                                     << QString::fromStdString(kQuivo.subject) << QStringLiteral("q.exe") << true;
        QTest::addRow("subject pin of another") << int(SignatureState::Valid)
                                                << QStringLiteral("CN=Quivo Retail Pvt Ltd, O=Else, C=IN")
                                                << QStringLiteral("q.exe") << false;
        QTest::addRow("pin is a prefix") << int(SignatureState::Valid) << QStringLiteral("Quivo Retail")
                                         << QStringLiteral("q.exe") << false;
        QTest::addRow("other file type") << int(SignatureState::Valid) << QStringLiteral("Quivo Retail Pvt Ltd")
                                         << QStringLiteral("q.bat") << false;
    }

    void decisionTable()
    {
        QFETCH(int, state);
        QFETCH(QString, publisher);
        QFETCH(QString, file);
        QFETCH(bool, starts);
        FakeSystem system;
        system.next = kQuivo;
        system.next.state = SignatureState(state);
        PinnedInstallerRunner runner(system, publisher.toStdString(), [] {});
        InstallerRunner &installer = runner;

        const QString path = QDir::temp().filePath(QStringLiteral("My Downloads/") + file);
        QCOMPARE(installer.verifySignature(path), starts);
        QCOMPARE(installer.start(path), starts);
        QCOMPARE(system.spawned.size(), size_t(starts ? 1 : 0));
        if (!starts)
            return;
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        const std::wstring quoted = L"\"" + native + L"\"";
        const FakeSystem::Spawn &spawn = system.spawned.front();
        if (file.endsWith(QLatin1String(".msi"))) {
            QCOMPARE(spawn.program, std::wstring(L"C:\\Windows\\system32\\msiexec.exe"));
            QCOMPARE(spawn.commandLine, L"C:\\Windows\\system32\\msiexec.exe /i " + quoted);
        } else {
            QCOMPARE(spawn.program, native);
            QCOMPARE(spawn.commandLine, quoted);
        }
        QCOMPARE(spawn.folder, QDir::toNativeSeparators(QFileInfo(path).absolutePath()).toStdWString());
    }

    // Starting checks again: a file replaced after the first check is not run.
    void startChecksAgain()
    {
        FakeSystem system;
        system.next = kQuivo;
        PinnedInstallerRunner runner(system, "Quivo Retail Pvt Ltd", [] {});
        QVERIFY(runner.verifySignature(QStringLiteral("/tmp/q.exe")));
        system.next.state = SignatureState::Invalid;
        QVERIFY(!runner.start(QStringLiteral("/tmp/q.exe")));
        QCOMPARE(system.inspections, 2);
        QVERIFY(system.spawned.empty());
    }

    void failedStartAndQuit()
    {
        FakeSystem system;
        system.next = kQuivo;
        system.spawnWorks = false;
        int quits = 0;
        PinnedInstallerRunner runner(system, "Quivo Retail Pvt Ltd", [&] { ++quits; });
        QVERIFY(!runner.start(QStringLiteral("/tmp/q.exe")));
        QCOMPARE(quits, 0);
        runner.quitApplication();
        QCOMPARE(quits, 1);
    }
};

QTEST_APPLESS_MAIN(TestPinnedInstallerRunner)
#include "tst_pinnedinstallerrunner.moc"
