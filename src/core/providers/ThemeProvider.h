#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class KeyValueStore;

// Whether the operating system prefers a dark colour scheme, and when that changes.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool prefersDark() const = 0;
signals:
    void changed();
};

// Qt 6.4 has no colour-scheme hint: a dark application palette means a dark system. Follows
// the palette the platform sets when the user switches the scheme while the app runs.
class PaletteColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PaletteColorScheme(QObject *parent = nullptr);
    bool prefersDark() const override;
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Light, dark or system theme; the choice is kept in preferences under "themeMode".
class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeModeName WRITE setThemeModeName NOTIFY changed)
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
public:
    enum class Mode { Light, Dark, System };
    // Without a scheme source the system mode follows the application palette.
    ThemeProvider(Mode initial, KeyValueStore *prefs, QObject *parent = nullptr,
                  ColorSchemeSource *systemScheme = nullptr);

    static Mode modeFromName(const QString &name); // "light", "dark"; anything else: system
    static QString nameOf(Mode mode);

    Mode themeMode() const { return m_mode; }
    void setThemeMode(Mode mode);
    QString themeModeName() const { return nameOf(m_mode); }
    Q_INVOKABLE void setThemeModeName(const QString &name) { setThemeMode(modeFromName(name)); }

    // Whether the dark palette is in use (system mode follows the platform's colour scheme).
    bool isDark() const;
    void setSystemPrefersDark(bool dark);
    // Follows this source from now on (read at once, then on every change).
    void setSystemScheme(ColorSchemeSource *source);

signals:
    void changed();

private:
    Mode m_mode;
    KeyValueStore *m_prefs;
    bool m_systemDark = false;
    QPointer<ColorSchemeSource> m_scheme;
};
