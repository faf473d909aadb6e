/*
 * Runs the Node backend as a child process and learns its address from the ready line it prints.
 * The process and the seeding tool share one temporary data folder, so a shop seeded before
 * start() is there when the server comes up. The port from the first start is kept and asked for
 * again, which lets restart() return at the same address. Calls block until they succeed, fail or
 * time out, and failures in starting or seeding leave their reason in m_error.
 */
#include "ReferenceServer.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>

ReferenceServer::ReferenceServer() = default;

void ReferenceServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Killed outright, with no chance to shut down in order; the data folder stays for restart().
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool ReferenceServer::restart(int timeoutMs)
{
    stop();
    // The seed is "none" because the folder still holds the earlier data.
    return start(QStringLiteral("none"), timeoutMs);
}

// The process must end here, since m_data is destroyed before m_process and would otherwise remove
// the folder under a running server.
ReferenceServer::~ReferenceServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool ReferenceServer::start(const QString &seed, int timeoutMs)
{
    const QString serverDir = QStringLiteral(QUIVO_SOURCE_DIR "/server");
    if (!QDir(serverDir + "/node_modules").exists()) {
        m_error = QStringLiteral("server/node_modules is missing: run scripts/setup.sh");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOST", "127.0.0.1");
    // "0" on the first start, leaving the choice of port to the system; afterwards the port read
    // from the ready line.
    env.insert("PORT", m_port);
    env.insert("QUIVO_DATA_DIR", m_data.path());
    env.insert("QUIVO_SEED", seed);
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(serverDir);
    // Keeps error output apart, so it cannot break up the ready line and can be quoted if the
    // server exits.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("node"), {QStringLiteral("src/index.js")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("node did not start: ") + m_process.errorString();
        return false;
    }
    QByteArray out;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Checked on each turn, so an early exit is reported at once instead of after the whole
        // time-out.
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("server exited: ") + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
        const int at = out.indexOf("QUIVO_SERVER_READY ");
        // Output can arrive in pieces, so the address is taken only once its line break is there.
        if (at >= 0 && out.indexOf('\n', at) > at) {
            m_url = QString::fromUtf8(out.mid(at + 19, out.indexOf('\n', at) - at - 19)).trimmed();
            m_port = QString::number(QUrl(m_url).port());
            return true;
        }
    }
    m_error = QStringLiteral("no ready line from the server");
    return false;
}

std::optional<ReferenceServer::SeededShop> ReferenceServer::seedShop(const QStringList &args, int timeoutMs)
{
    QProcess seed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIVO_DATA_DIR", m_data.path());
    seed.setProcessEnvironment(env);
    seed.setWorkingDirectory(QStringLiteral(QUIVO_SOURCE_DIR "/server"));
    seed.start(QStringLiteral("node"), QStringList{QStringLiteral("src/cli/seed.js")} + args);
    // The wait also fails when the tool never started or ran past the time-out.
    if (!seed.waitForFinished(timeoutMs) || seed.exitCode() != 0) {
        m_error = QStringLiteral("seeding failed: ") + QString::fromUtf8(seed.readAllStandardError());
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(seed.readAllStandardOutput());
    // The sign-in details are read from the tool's output, so its "perf owner: email / password"
    // wording must match this pattern.
    const auto m = QRegularExpression(QStringLiteral("perf owner: (\\S+) / (\\S+)")).match(out);
    if (!m.hasMatch()) {
        m_error = QStringLiteral("the seeding tool named no owner: ") + out;
        return std::nullopt;
    }
    return SeededShop{m.captured(1), m.captured(2), out.section(QLatin1Char('\n'), 0, 0)};
}
