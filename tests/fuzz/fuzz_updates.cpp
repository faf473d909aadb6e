// The update check's answers: the build record (version, build number, notes, installer
// address) and what is made of it: the comparison with the installed build, the installer's
// address, type and file name, and the download's progress. Input: a build record, an answer
// holding one in `build`, or a list of them.
#include "FuzzSupport.h"
#include "format/UpdateFormat.h"

namespace {

const QString kServer = QStringLiteral("http://shop.example:3000");

void readBuild(const QJsonObject &build)
{
    for (const char *key : {"_id", "version", "buildNumber", "notes", "fileUrl", "platform"})
        UpdateFormat::memberText(build.value(QLatin1String(key)));
    UpdateFormat::buildNumberValue(build.value(QLatin1String("buildNumber")));
    const QString version = UpdateFormat::memberText(build.value(QLatin1String("version"))).value_or(QString());
    const int order = UpdateFormat::compareVersions(version, QStringLiteral("1.0.0"));
    FUZZ_CHECK(order == -UpdateFormat::compareVersions(QStringLiteral("1.0.0"), version));
    FUZZ_CHECK(UpdateFormat::compareVersions(version, version) == 0);

    const QString address = UpdateFormat::memberText(build.value(QLatin1String("fileUrl"))).value_or(QString());
    UpdateFormat::absoluteAddress(address, kServer);
    const QString type = UpdateFormat::fileTypeOf(address, kServer);
    const QString name = UpdateFormat::installerFileName(UpdateFormat::memberText(build.value(QLatin1String("version"))),
                                                         UpdateFormat::memberText(build.value(QLatin1String("buildNumber"))),
                                                         type);
    // Always one file name inside the downloads folder.
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")));

    // Sizes as a download reports them.
    DownloadProgress progress;
    progress.receivedBytes = UpdateFormat::buildNumberValue(build.value(QLatin1String("received")));
    const QJsonValue total = build.value(QLatin1String("size"));
    if (total.isDouble())
        progress.totalBytes = UpdateFormat::buildNumberValue(total);
    FUZZ_CHECK(progress.progressRatio() >= 0 && progress.progressRatio() <= 1);
    FUZZ_CHECK(progress.percent() >= 0 && progress.percent() <= 100);
    FUZZ_CHECK(!progress.text().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data, size));
    for (const QJsonObject &record : fuzz::records(doc)) {
        readBuild(record);
        readBuild(record.value(QLatin1String("build")).toObject());
    }
    const QStringList versions = QString::fromUtf8(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    if (versions.size() >= 2)
        FUZZ_CHECK(UpdateFormat::compareVersions(versions[0], versions[1])
                   == -UpdateFormat::compareVersions(versions[1], versions[0]));
    return 0;
}
