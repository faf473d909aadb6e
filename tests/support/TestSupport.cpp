#include "TestSupport.h"
#include "errors/AppException.h"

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

ApiFixture::ApiFixture()
{
    ApiService::resetForTesting();
    SessionToken::setStore(&credentials);
    prefs.setValue(QStringLiteral("api_server_base_url"), server.url());
    QCoro::waitFor(ApiService::hydrateFromPrefs(&prefs));
}

ApiFixture::~ApiFixture()
{
    SessionToken::setStore(nullptr);
    ApiService::resetForTesting();
}

void ApiFixture::signIn(const QString &token)
{
    QCoro::waitFor(SessionToken::save(token));
}
