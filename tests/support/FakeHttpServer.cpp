/*
 * Accepts loopback connections, cuts the incoming bytes into requests, records each one and
 * answers it from the handler set for its method and path, or from the fallback. Bytes collect per
 * socket in m_buffers until a request is whole, so it may arrive in pieces or together with
 * others. A response marked to hang parks its socket in m_hung until a test answers it. Everything
 * is driven by socket signals, so the owning thread's event loop must run for requests to be
 * served.
 */
#include "FakeHttpServer.h"
#include <QTcpSocket>
#include <QJsonArray>
#include <QJsonObject>

// A body that is empty or does not parse gives a null value.
QJsonValue FakeHttpServer::Request::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return {};
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent)
{
    m_fallback = [](const Request &) { return Response{404, R"({"message":"Not found"})"}; };
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    // Port 0 lets the system pick a free port, so servers can run side by side; url() reports the
    // one chosen.
    m_server.listen(QHostAddress::LocalHost, 0);
}

// Members are destroyed in reverse order, so m_buffers is gone before m_server deletes its
// sockets; a disconnected signal at that point would reach a dead hash.
FakeHttpServer::~FakeHttpServer()
{
    // Sockets are children of the server; drop their signal links before the members go.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

QString FakeHttpServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

void FakeHttpServer::on(const QByteArray &method, const QString &path, Response response)
{
    // The key is the method, a space and the path, such as "GET /items"; a second call for the
    // same key replaces the first answer.
    m_routes.insert(QString::fromLatin1(method) + ' ' + path, [response](const Request &) { return response; });
}

void FakeHttpServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.insert(QString::fromLatin1(method) + ' ' + path, std::move(handler));
}

QList<FakeHttpServer::Request> FakeHttpServer::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<Request> out;
    for (const auto &r : m_requests)
        if (r.method == method && r.path == path)
            out << r;
    return out;
}

void FakeHttpServer::onConnection()
{
    // One newConnection signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { tryParse(socket); });
        // The signal comes from the socket itself, so deletion is put off until control is back in
        // the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::tryParse(QTcpSocket *socket)
{
    // This reference is held through the whole loop, so entries of m_buffers must not be added or
    // removed while it runs.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        // value() gives an empty array for a missing part, so a short request line leaves fields
        // empty instead of reading out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = QString::fromUtf8(first.value(1));
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QString() : request.target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = request.headers.value("content-length", "0").toInt();
        // The body is still arriving: nothing has been removed, so the next read parses the head
        // again. With headEnd 60 and a length of 10, 74 bytes are needed.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        // Recorded before the handler runs and the signal goes out, so both can already find the
        // request in requests().
        m_requests.append(request);

        const QString key = QString::fromLatin1(request.method) + ' ' + request.path;
        const Response response = m_routes.contains(key) ? m_routes.value(key)(request) : m_fallback(request);
        emit requestReceived();
        if (response.hang) {
            // Nothing is written, but the loop goes on to further requests already in this
            // socket's buffer.
            m_hung.append(socket);
            continue;
        }
        write(socket, response);
    }
}

void FakeHttpServer::write(QTcpSocket *socket, const Response &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // The full size is announced even when dropAfter cuts the body: with 100 bytes and dropAfter
    // 40, the client is promised 100 and gets 40.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (response.dropAfter >= 0) {
        socket->write(out + response.body.left(response.dropAfter));
        // Queued: the parse loop that called us still uses this socket's buffer.
        QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
        return;
    }
    socket->write(out + response.body);
}

bool FakeHttpServer::answerHung(const Response &response)
{
    while (!m_hung.isEmpty()) {
        QPointer<QTcpSocket> socket = m_hung.takeFirst();
        // Sockets deleted or closed since they were parked are discarded, and the search moves on
        // to the next.
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            write(socket, response);
            return true;
        }
    }
    return false;
}

bool FakeHttpServer::answerNewestHung(const Response &response)
{
    while (!m_hung.isEmpty()) {
        QPointer<QTcpSocket> socket = m_hung.takeLast();
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            write(socket, response);
            return true;
        }
    }
    return false;
}

int FakeHttpServer::hungCount() const
{
    int n = 0;
    // Counts only live connections and leaves the dead entries in the list.
    for (const auto &socket : m_hung)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}
