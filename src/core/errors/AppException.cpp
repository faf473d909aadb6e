#include "errors/AppException.h"

QString errorText(const std::exception &e)
{
    if (auto app = dynamic_cast<const AppException *>(&e))
        return app->message();
    if (auto plain = dynamic_cast<const PlainError *>(&e))
        return QStringLiteral("Exception: ") + plain->message();
    return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

QString errorText(std::exception_ptr e)
{
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return errorText(ex);
    } catch (...) {
    }
    return QStringLiteral("Exception: unknown error");
}

QString errorTextWithoutPrefix(std::exception_ptr e)
{
    QString text = errorText(e);
    const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

bool isSessionRejection(const std::exception &e)
{
    return dynamic_cast<const UnauthorizedException *>(&e) != nullptr;
}

bool isSessionRejection(std::exception_ptr e)
{
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const UnauthorizedException &) {
        return true;
    } catch (...) {
    }
    return false;
}

bool isUnreachable(const std::exception &e)
{
    return dynamic_cast<const NetworkException *>(&e) || dynamic_cast<const ServerException *>(&e);
}
