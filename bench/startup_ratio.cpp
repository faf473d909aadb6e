// Start-up figure: time from process start to the first drawn frame, quivo against a bare
// Qt Quick Controls window, in the same run and alternating, so a busy machine weighs on all.
// quivo also runs with only the first page's feature registered (QUIVO_FEATURES=setup): the
// two quivo figures should match, since start-up must not grow with the number of features.
// Usage: startup_ratio [runs]   (needs a display; under CI: xvfb-run -a build/bench/startup_ratio)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
// Milliseconds until the program reports its first frame; none when it never does.
std::optional<double> timeToFirstFrame(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray out;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        if (out.contains("first-frame")) {
            const double ms = clock.nsecsElapsed() / 1e6;
            process.waitForFinished(5000);
            if (process.state() != QProcess::NotRunning)
                process.kill();
            return ms;
        }
        if (clock.elapsed() > 30000)
            break;
    }
    process.kill();
    process.waitForFinished();
    std::fprintf(stderr, "%s gave no first frame: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    return std::nullopt;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QDir benchDir(QCoreApplication::applicationDirPath());
    const QString bare = benchDir.filePath(QStringLiteral("bare_window"));
    const QString quivo = benchDir.filePath(QStringLiteral("../quivo"));

    // quivo starts on its server setup screen with fresh preferences and no stored session.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QUIVO_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));

    // The first page on a first start is the server setup; its feature is the one kept.
    QProcessEnvironment firstPageOnly = env;
    firstPageOnly.insert(QStringLiteral("QUIVO_FEATURES"), QStringLiteral("setup"));

    std::vector<double> bareTimes, quivoTimes, fewTimes;
    timeToFirstFrame(bare, env); // warm the file cache for all
    timeToFirstFrame(quivo, env);
    for (int i = 0; i < runs; ++i) {
        const auto b = timeToFirstFrame(bare, env);
        const auto q = timeToFirstFrame(quivo, env);
        const auto f = timeToFirstFrame(quivo, firstPageOnly);
        if (!b || !q || !f)
            return 1;
        bareTimes.push_back(*b);
        quivoTimes.push_back(*q);
        fewTimes.push_back(*f);
    }
    const double b = median(bareTimes), q = median(quivoTimes), f = median(fewTimes);
    std::printf("first frame, median of %d runs: bare window %.1f ms, quivo %.1f ms, ratio %.2f\n", runs, b, q,
                q / b);
    std::printf("quivo with only the first page's feature registered: %.1f ms, ratio %.2f "
                "(all features against it: %.2f)\n", f, f / b, q / f);
    return 0;
}
