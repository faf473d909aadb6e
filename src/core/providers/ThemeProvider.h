#pragma once
#include <QObject>
#include <QString>

class KeyValueStore;

// Light, dark or system theme; the choice is kept in preferences under "themeMode".
class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeModeName WRITE setThemeModeName NOTIFY changed)
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
public:
    enum class Mode { Light, Dark, System };
    ThemeProvider(Mode initial, KeyValueStore *prefs, QObject *parent = nullptr);

    static Mode modeFromName(const QString &name); // "light", "dark"; anything else: system
    static QString nameOf(Mode mode);

    Mode themeMode() const { return m_mode; }
    void setThemeMode(Mode mode);
    QString themeModeName() const { return nameOf(m_mode); }
    Q_INVOKABLE void setThemeModeName(const QString &name) { setThemeMode(modeFromName(name)); }

    // Whether the dark palette is in use (system mode follows the platform's colour scheme).
    bool isDark() const;
    void setSystemPrefersDark(bool dark);

signals:
    void changed();

private:
    Mode m_mode;
    KeyValueStore *m_prefs;
    bool m_systemDark = false;
};
