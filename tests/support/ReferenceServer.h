#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// The reference backend (server/) on a free loopback port with a fresh, empty data folder.
class ReferenceServer {
public:
    ReferenceServer();
    ~ReferenceServer();
    bool start(const QString &seed = QStringLiteral("none"), int timeoutMs = 30000);
    // The port the next start() listens on (0, the default: any free one).
    void setPort(quint16 port) { m_port = QString::number(port); }
    // A generated shop added to the data folder before start(), by the backend's seeding tool
    // (e.g. {"--products", "20000", "--customers", "10"}); nothing, with error() set, on failure.
    struct SeededShop {
        QString email;
        QString password;
        QString summary; // the tool's first line: what it made and how long it took
    };
    std::optional<SeededShop> seedShop(const QStringList &args, int timeoutMs = 1800000);
    // Stops the process; restart() brings it back on the same port with the same data.
    void stop();
    bool restart(int timeoutMs = 30000);
    QString url() const { return m_url; } // http://127.0.0.1:<port>
    QString error() const { return m_error; }
    QString dataDir() const { return m_data.path(); }
private:
    QProcess m_process;
    QTemporaryDir m_data;
    QString m_url;
    QString m_port = QStringLiteral("0");
    QString m_error;
};
