#pragma once
#include <QString>
#include <optional>

class KeyValueStore;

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
