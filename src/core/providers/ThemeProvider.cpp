#include "providers/ThemeProvider.h"
#include "services/KeyValueStore.h"

ThemeProvider::ThemeProvider(Mode initial, KeyValueStore *prefs, QObject *parent)
    : QObject(parent), m_mode(initial), m_prefs(prefs)
{
}

ThemeProvider::Mode ThemeProvider::modeFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return Mode::Light;
    if (name == QLatin1String("dark"))
        return Mode::Dark;
    return Mode::System;
}

QString ThemeProvider::nameOf(Mode mode)
{
    switch (mode) {
    case Mode::Light: return QStringLiteral("light");
    case Mode::Dark: return QStringLiteral("dark");
    case Mode::System: break;
    }
    return QStringLiteral("system");
}

void ThemeProvider::setThemeMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit changed();
    if (m_prefs)
        m_prefs->setValue(QStringLiteral("themeMode"), nameOf(mode));
}

bool ThemeProvider::isDark() const
{
    return m_mode == Mode::Dark || (m_mode == Mode::System && m_systemDark);
}

void ThemeProvider::setSystemPrefersDark(bool dark)
{
    if (m_systemDark == dark)
        return;
    m_systemDark = dark;
    if (m_mode == Mode::System)
        emit changed();
}
