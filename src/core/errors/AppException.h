#pragma once
#include <QString>
#include <QByteArray>
#include <QJsonValue>
#include <exception>
#include <stdexcept>

// The application's error family. The text form of each is its message, unchanged.
class AppException : public std::exception {
public:
    explicit AppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
private:
    QString m_message;
    QByteArray m_utf8;
};

// 1xx/3xx/4xx answers, empty success bodies, invalid addresses, unexpected failures.
class ApiException : public AppException {
public:
    using AppException::AppException;
    // An HTTP answer: its status and decoded body travel along for callers that read more.
    ApiException(QString message, int status, QJsonValue body)
        : AppException(std::move(message)), m_status(status), m_body(std::move(body)) {}
    int status() const noexcept { return m_status; }
    const QJsonValue &body() const noexcept { return m_body; }
private:
    int m_status = 0;
    QJsonValue m_body;
};
// The server could not be reached (connection failure, time-out, HTTP client failure).
class NetworkException : public AppException { using AppException::AppException; };
// 5xx answers.
class ServerException : public AppException { using AppException::AppException; };
// The backend rejected the session token.
class UnauthorizedException : public AppException { using AppException::AppException; };

// A failure that is not an application error; its text form is "Exception: " + message.
class PlainError : public std::runtime_error {
public:
    explicit PlainError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }
private:
    QString m_message;
};

// What a screen shows when it turns a failure into text.
QString errorText(const std::exception &e);
QString errorText(std::exception_ptr e);
// The text form with a leading "Exception: " removed (several screens strip it).
QString errorTextWithoutPrefix(std::exception_ptr e);
// The backend refused the session. The session-expiry handler signs out and says so; a screen
// shows no message of its own for such a failure.
bool isSessionRejection(const std::exception &e);
bool isSessionRejection(std::exception_ptr e);
// The backend could not be reached or failed on its side (network failure, time-out, 5xx):
// what was asked may be kept on this machine and sent later under the same key.
bool isUnreachable(const std::exception &e);
