#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A network receipt printer for tests: listens on 127.0.0.1 (a free port) and keeps what each
// connection sent, as one job, once the sender hangs up. Jobs are listed in the order their
// connections came in.
class FakeNetworkPrinter : public QObject {
    Q_OBJECT
public:
    explicit FakeNetworkPrinter(QObject *parent = nullptr);
    quint16 port() const { return m_port; }
    QString address() const; // "127.0.0.1:<port>"
    // The jobs whose sender has hung up.
    QList<QByteArray> jobs() const;
    // Accepts connections but takes no data: a printer out of paper or with its cover open.
    void setStalled(bool stalled) { m_stalled = stalled; }
    // Stops listening on its port: the printer is switched off.
    void switchOff();
    // Listens again on the same port.
    bool switchOn();

signals:
    void jobReceived();

private:
    struct Job {
        QByteArray data;
        bool done = false;
    };
    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_stalled = false;
    QList<Job> m_jobs;
};
