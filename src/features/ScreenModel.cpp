#include "ScreenModel.h"
#include "platform/Platform.h"
#include "services/ApiService.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

namespace {
ScreenModel::Wiring &wiring()
{
    static ScreenModel::Wiring w;
    return w;
}
}

void ScreenModel::setWiring(Wiring w) { wiring() = std::move(w); }

void ScreenModel::setContext(const ScreenContext &context)
{
    m_navigator = context.navigator;
    m_messages = context.messages;
    m_dialogs = context.dialogs;
    m_clock = context.clock;
    m_launcher = context.urlLauncher;
    m_folders = context.folders;
    m_api = context.api;
    contextChanged();
}

ScreenContext ScreenModel::context() const
{
    return {m_navigator, m_messages, m_dialogs, m_clock, m_launcher, m_folders, m_api};
}

QDateTime ScreenModel::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

QString ScreenModel::documentsFolder() const
{
    return m_folders ? m_folders->documents() : QString();
}

void ScreenModel::componentComplete()
{
    if (wiring())
        wiring()(this);
    // Bindings read the model before it was wired.
    emit changed();
}

ApiService &ScreenModel::api() const
{
    if (!m_api)
        throw std::runtime_error("this screen has no connection to the backend");
    return *m_api;
}

QString ScreenModel::serverUrl() const
{
    return m_api ? m_api->serverUrl() : ApiService::defaultServerUrl();
}
