#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class KeyValueStore;
class QKeyEvent;

// Timing thresholds of the barcode detector, kept in the preferences.
struct ScanSettings {
    static inline const QString kMinLengthKey = QStringLiteral("scanner/minLength");
    static inline const QString kMaxGapMsKey = QStringLiteral("scanner/maxGapMs");

    int minLength = 4; // characters before Enter
    int maxGapMs = 50; // between two keys, and between the last key and Enter

    // A key that is missing, not a whole number or below 1 keeps its default.
    static ScanSettings fromPreferences(const KeyValueStore &prefs);
};

// The timing rule alone, fed with key timestamps in milliseconds (recorded or live).
// A USB scanner is a keyboard that types its code in a fast burst and ends with Enter.
class ScanBurst {
public:
    explicit ScanBurst(ScanSettings settings = {}) : m_settings(settings) {}

    // A printable text typed at `atMs`. A gap longer than the threshold starts a new burst.
    void key(const QString &text, qint64 atMs);
    // Enter at `atMs`: the code when the burst before it is a scan. Always starts afresh.
    std::optional<QString> enter(qint64 atMs);
    // Any other key (arrows, Backspace, shortcuts) breaks a burst.
    void reset() { m_code.clear(); }

    const QString &pending() const { return m_code; }
    ScanSettings settings() const { return m_settings; }
    void setSettings(ScanSettings settings) { m_settings = settings; reset(); }

private:
    ScanSettings m_settings;
    QString m_code;
    qint64 m_lastMs = 0;
};

// Watches the key events of a window (or any object) and reports scans.
//
// Every key passes through untouched: whether a burst is a scan is known only at its Enter,
// so the characters have already reached the focused field by then. Only the Enter that
// completes a scan is consumed (a text field does not submit it); a screen that accepts
// scans removes the code from whatever field received it when `scanned` arrives.
class ScanDetector : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit ScanDetector(ScanSettings settings = {}, QObject *parent = nullptr);

    // Filters `target`'s events (normally the screen's QQuickWindow); stops watching the
    // previous target. Null stops watching.
    Q_INVOKABLE void watch(QObject *target);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    ScanSettings settings() const { return m_burst.settings(); }
    void setSettings(ScanSettings settings) { m_burst.setSettings(settings); }

signals:
    void scanned(const QString &code);
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(const QKeyEvent *event);

    ScanBurst m_burst;
    QElapsedTimer m_clock; // monotonic: wall-clock jumps must not split or join bursts
    QPointer<QObject> m_target;
    bool m_enabled = true;
};
