#include "setup/ServerUrlSetupModel.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "services/ApiService.h"
#include "shell/Navigator.h"
#include <QPointer>

ServerUrlSetupModel::ServerUrlSetupModel(QObject *parent) : ScreenModel(parent) {}

QString ServerUrlSetupModel::initialAddress() const { return ApiService::defaultServerUrl(); }

QString ServerUrlSetupModel::validate(const QString &text) const
{
    return text.isEmpty() ? QStringLiteral("Please enter a server URL") : QString();
}

void ServerUrlSetupModel::save(const QString &text) { saveAsync(text); }

QCoro::Task<void> ServerUrlSetupModel::saveAsync(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_errorText = QStringLiteral("Please enter a server URL");
        emit changed();
        co_return;
    }
    m_busy = true;
    m_errorText.clear();
    emit changed();
    QPointer<ServerUrlSetupModel> self(this);
    QString failure;
    try {
        co_await api().persistUserServerUrl(trimmed);
    } catch (const AppException &e) {
        failure = e.message();
    } catch (...) {
        failure = QStringLiteral("Invalid server URL");
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // Busy stays set: the screen is on its way out.
        if (m_navigator)
            m_navigator->replace(Page::Splash);
        co_return;
    }
    m_errorText = failure;
    m_busy = false;
    emit changed();
}
