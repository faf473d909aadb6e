/*
 * Decides whether the dark theme applies, from the user's mode and the system's preference. A
 * ColorSchemeSource reports changes, setSystemPrefersDark caches them in m_systemDark, and isDark
 * combines that cache with the mode. The cache is kept current in light and dark mode too, so
 * switching to system mode needs no new query.
 */
#include "providers/ThemeProvider.h"
#include "services/KeyValueStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

PaletteColorScheme::PaletteColorScheme(QObject *parent) : ColorSchemeSource(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool PaletteColorScheme::prefersDark() const
{
    // A palette exists only in a GUI application; under a plain QCoreApplication the answer is
    // light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255: a window grey of 32 counts as dark, one of 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool PaletteColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        emit changed();
    // The filter only watches; returning true would keep the event from the application.
    return false;
}

ThemeProvider::ThemeProvider(Mode initial, KeyValueStore *prefs, QObject *parent, ColorSchemeSource *systemScheme)
    : QObject(parent), m_mode(initial), m_prefs(prefs)
{
    setSystemScheme(systemScheme ? systemScheme : new PaletteColorScheme(this));
}

void ThemeProvider::setSystemScheme(ColorSchemeSource *source)
{
    // Without this, the former source would still trigger updates after being replaced.
    if (m_scheme)
        disconnect(m_scheme, nullptr, this, nullptr);
    m_scheme = source;
    if (!source)
        return;
    connect(source, &ColorSchemeSource::changed, this, [this] {
        if (m_scheme)
            setSystemPrefersDark(m_scheme->prefersDark());
    });
    setSystemPrefersDark(source->prefersDark());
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
    // In a fixed mode the system's preference does not alter isDark, so listeners are not woken.
    if (m_mode == Mode::System)
        emit changed();
}
