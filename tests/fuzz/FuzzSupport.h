#pragma once
// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput and calls fuzz::init from
// LLVMFuzzerInitialize. The same sources build the libFuzzer programs (clang, QUIVO_FUZZ) and
// the replay programs that run the saved inputs as CTest tests.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Timers, locale and time-zone look-ups want an application object; debug lines (logged
// failures) would only slow the run down.
inline void init(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg || type == QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The records an input holds: the object it is, or the objects of the list it is.
inline QList<QJsonObject> records(const QJsonDocument &doc)
{
    QList<QJsonObject> out;
    if (doc.isObject())
        out << doc.object();
    for (const QJsonValue &v : doc.array())
        if (v.isObject())
            out << v.toObject();
    return out;
}

[[noreturn]] inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
    std::abort();
}

inline bool finite(double d) { return std::isfinite(d); }

} // namespace fuzz

// A rule the readers promise; the fuzzer keeps the input that breaks it.
#define FUZZ_CHECK(cond)                                                                                       \
    do {                                                                                                       \
        if (!(cond))                                                                                           \
            fuzz::fail(#cond, __FILE__, __LINE__);                                                             \
    } while (0)
