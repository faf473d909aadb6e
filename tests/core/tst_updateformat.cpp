#include <QtTest>
#include "format/UpdateFormat.h"

using namespace UpdateFormat;

class UpdateFormatTest : public QObject {
    Q_OBJECT
private slots:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "1.2.0" << "1.2.0" << 0;
        QTest::newRow("missing part counts as 0") << "1.2" << "1.2.0" << 0;
        QTest::newRow("numeric, not text order") << "1.10" << "1.9" << 1;
        QTest::newRow("patch smaller") << "1.2.0" << "1.2.1" << -1;
        QTest::newRow("longer and greater") << "1.2.0.1" << "1.2" << 1;
        QTest::newRow("non-numeric part is 0") << "1.x.5" << "1.0.4" << 1;
        QTest::newRow("suffix makes part 0") << "1.2.3-beta" << "1.2.1" << -1;
        QTest::newRow("empty equals zeros") << "" << "0.0.0" << 0;
        QTest::newRow("first difference decides") << "2.0" << "1.99.99" << 1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(UpdateFormat::compareVersions(a, b), expected);
        QCOMPARE(UpdateFormat::compareVersions(b, a), -expected);
    }

    void buildNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text"); // "<none>" when there is no text
        QTest::newRow("text") << QJsonValue(QStringLiteral("11")) << qint64(11) << "11";
        QTest::newRow("number") << QJsonValue(12) << qint64(12) << "12";
        QTest::newRow("not a number") << QJsonValue(QStringLiteral("abc")) << qint64(0) << "abc";
        QTest::newRow("fraction") << QJsonValue(11.5) << qint64(0) << "11.5";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0) << "<none>";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(0) << "<none>";
    }
    void buildNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, number);
        QFETCH(QString, text);
        QCOMPARE(buildNumberValue(value), number);
        QCOMPARE(memberText(value).value_or(QStringLiteral("<none>")), text);
    }

    void fileType_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("absolute");
        QTest::addColumn<QString>("type");
        const QString server = QStringLiteral("http://shop.example:3000");
        QTest::newRow("absolute exe") << "https://cdn.example/quivo.exe" << "https://cdn.example/quivo.exe" << ".exe";
        QTest::newRow("relative msi") << "/uploads/builds/Quivo.MSI" << server + "/uploads/builds/Quivo.MSI" << ".msi";
        QTest::newRow("relative without slash") << "uploads/q.apk" << server + "/uploads/q.apk" << ".apk";
        QTest::newRow("query is not the path") << "https://cdn.example/get?f=q.msi" << "https://cdn.example/get?f=q.msi" << ".exe";
        QTest::newRow("dmg") << "https://cdn.example/q.dmg?sig=1" << "https://cdn.example/q.dmg?sig=1" << ".dmg";
        QTest::newRow("unknown type") << "https://cdn.example/q.zip" << "https://cdn.example/q.zip" << ".exe";
        QTest::newRow("empty") << "" << server << ".exe";
    }
    void fileType()
    {
        QFETCH(QString, address);
        QFETCH(QString, absolute);
        QFETCH(QString, type);
        const QString server = QStringLiteral("http://shop.example:3000");
        QCOMPARE(absoluteAddress(address, server), absolute);
        QCOMPARE(fileTypeOf(address, server), type);
    }

    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("500") << qint64(500) << "500 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("5 MB") << qint64(5) * 1024 * 1024 << "5.0 MB";
        QTest::newRow("GB") << qint64(3) * 1024 * 1024 * 1024 / 2 << "1.5 GB";
        QTest::newRow("no TB unit") << qint64(2048) * 1024 * 1024 * 1024 << "2048.0 GB";
    }
    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(UpdateFormat::formatBytes(bytes), text);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total"); // -1: no stated length
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("indeterminate");
        QTest::addColumn<QString>("text");
        QTest::newRow("no length") << qint64(1536) << qint64(-1) << 0.0 << true << "Downloaded 1.5 KB";
        QTest::newRow("partway") << qint64(400) << qint64(1000) << 0.4 << false << "40% (400 B / 1000 B)";
        QTest::newRow("rounded percent") << qint64(2) << qint64(3) << 2.0 / 3.0 << false << "67% (2 B / 3 B)";
        QTest::newRow("more than stated") << qint64(2048) << qint64(1024) << 1.0 << false << "100% (2.0 KB / 1.0 KB)";
        QTest::newRow("zero length") << qint64(0) << qint64(0) << 0.0 << false << "0% (0 B / 0 B)";
    }
    void progress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, ratio);
        QFETCH(bool, indeterminate);
        QFETCH(QString, text);
        const DownloadProgress p{received, total < 0 ? std::nullopt : std::optional<qint64>(total)};
        QCOMPARE(p.progressRatio(), ratio);
        QCOMPARE(p.indeterminate(), indeterminate);
        QCOMPARE(p.text(), text);
    }

    void installerFileName_data()
    {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<QJsonValue>("buildNumber");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        const QJsonValue missing(QJsonValue::Undefined);
        QTest::newRow("plain") << QJsonValue("1.2.1") << QJsonValue(11) << ".exe" << "quivo-1.2.1+11.exe";
        QTest::newRow("missing parts") << missing << missing << ".msi" << "quivo-unknown+0.msi";
        QTest::newRow("parent path") << QJsonValue("../../x.exe") << QJsonValue("11") << ".exe" << "quivo-unknown+11.exe";
        QTest::newRow("slash") << QJsonValue("a/b.exe") << QJsonValue("11") << ".exe" << "quivo-unknown+11.exe";
        QTest::newRow("backslash") << QJsonValue("a\\b") << QJsonValue("11") << ".exe" << "quivo-unknown+11.exe";
        QTest::newRow("dot dot") << QJsonValue("..") << QJsonValue("11") << ".exe" << "quivo-unknown+11.exe";
        QTest::newRow("drive colon") << QJsonValue("C:x") << QJsonValue("11") << ".exe" << "quivo-unknown+11.exe";
        QTest::newRow("control character") << QJsonValue("1.2\n") << QJsonValue("11") << ".exe" << "quivo-unknown+11.exe";
        QTest::newRow("hostile build number") << QJsonValue("1.2.1") << QJsonValue("../7") << ".exe" << "quivo-1.2.1+0.exe";
        QTest::newRow("empty version") << QJsonValue("") << QJsonValue("") << ".exe" << "quivo-unknown+0.exe";
        QTest::newRow("unknown type") << QJsonValue("1.0") << QJsonValue(1) << "/../x" << "quivo-1.0+1.exe";
    }
    void installerFileName()
    {
        QFETCH(QJsonValue, version);
        QFETCH(QJsonValue, buildNumber);
        QFETCH(QString, type);
        QFETCH(QString, name);
        const QString result = UpdateFormat::installerFileName(memberText(version), memberText(buildNumber), type);
        QCOMPARE(result, name);
        QCOMPARE(QFileInfo(result).fileName(), result);
    }
};

QTEST_MAIN(UpdateFormatTest)
#include "tst_updateformat.moc"
