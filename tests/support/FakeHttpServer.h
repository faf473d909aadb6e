#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>

// An in-process HTTP/1.1 server for tests: records every request and answers from a script.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;   // without the query
        QString query;  // raw query text, without '?'
        QString target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        QJsonValue json() const;
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool hang = false; // never answer (time-out tests)
        QList<QPair<QByteArray, QByteArray>> headers; // extra answer headers (e.g. Location)
        int dropAfter = -1; // >= 0: send the head and only this many bytes of the body, then hang up
        static Response json(int status, const QByteArray &body) { return {status, body}; }
    };
    using Handler = std::function<Response(const Request &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;
    QString url() const; // http://127.0.0.1:<port>
    quint16 port() const { return m_server.serverPort(); }

    // Answers for "METHOD /path" (path without query); the fallback answers the rest (default 404).
    void on(const QByteArray &method, const QString &path, Response response);
    void on(const QByteArray &method, const QString &path, Handler handler);
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    const QList<Request> &requests() const { return m_requests; }
    Request last() const { return m_requests.isEmpty() ? Request{} : m_requests.last(); }
    QList<Request> requestsTo(const QByteArray &method, const QString &path) const;
    void clear() { m_requests.clear(); }

    // Requests answered with `hang` wait here. answerHung answers the oldest one still connected
    // (to make an earlier request finish after a later one); false when none is waiting.
    bool answerHung(const Response &response);
    // The same for the newest one still connected.
    bool answerNewestHung(const Response &response);
    int hungCount() const;

signals:
    void requestReceived();

private:
    void onConnection();
    void tryParse(QTcpSocket *socket);
    static void write(QTcpSocket *socket, const Response &response);
    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_hung;
};
