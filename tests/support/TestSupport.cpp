#include "TestSupport.h"
#include "errors/AppException.h"
#include <QTcpServer>

Failure failureOf(std::function<void()> body)
{
    try {
        body();
    } catch (const UnauthorizedException &e) {
        return {QStringLiteral("UnauthorizedException"), e.message()};
    } catch (const NetworkException &e) {
        return {QStringLiteral("NetworkException"), e.message()};
    } catch (const ServerException &e) {
        return {QStringLiteral("ServerException"), e.message()};
    } catch (const ApiException &e) {
        return {QStringLiteral("ApiException"), e.message()};
    } catch (const PlainError &e) {
        return {QStringLiteral("PlainError"), errorText(e)};
    } catch (const std::exception &e) {
        return {QStringLiteral("std::exception"), errorText(e)};
    }
    return {};
}

QStringList topLevelKeys(const QByteArray &json)
{
    QStringList keys;
    int depth = 0;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            int end = i + 1;
            while (end < json.size() && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            int next = end + 1;
            while (next < json.size() && json[next] == ' ')
                ++next;
            if (depth == 1 && next < json.size() && json[next] == ':')
                keys << QString::fromUtf8(json.mid(i + 1, end - i - 1));
            i = end;
        }
    }
    return keys;
}

ApiFixture::ApiFixture()
{
    client.token().setStore(&credentials);
    prefs.setValue(QStringLiteral("api_server_base_url"), server.url());
    QCoro::waitFor(client.hydrateFromPrefs(&prefs));
}

void ApiFixture::signIn(const QString &token)
{
    QCoro::waitFor(client.token().save(token));
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
