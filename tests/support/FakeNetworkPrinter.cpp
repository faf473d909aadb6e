#include "FakeNetworkPrinter.h"

#include <QHostAddress>

FakeNetworkPrinter::FakeNetworkPrinter(QObject *parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            if (m_stalled) {
                // Qt stops reading from the system once its buffer is full; the sender's fills.
                socket->setReadBufferSize(1);
                continue;
            }
            const qsizetype slot = m_jobs.size();
            m_jobs.append(Job{});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, slot] { m_jobs[slot].data += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, slot] {
                m_jobs[slot].data += socket->readAll();
                m_jobs[slot].done = true;
                socket->deleteLater();
                emit jobReceived();
            });
        }
    });
}

QString FakeNetworkPrinter::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QList<QByteArray> FakeNetworkPrinter::jobs() const
{
    QList<QByteArray> out;
    for (const Job &job : m_jobs)
        if (job.done)
            out << job.data;
    return out;
}

void FakeNetworkPrinter::switchOff()
{
    m_server.close();
}

bool FakeNetworkPrinter::switchOn()
{
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}
