/*
 * Tells a scanner's fast typing from a person's by the time between keys. Each key either extends
 * the pending code or, after too long a pause, replaces it; Enter then judges the length and the
 * last gap and empties the code. Timestamps must come from one clock, as only their differences
 * count.
 */
#include "input/ScanDetector.h"
#include "services/KeyValueStore.h"


namespace {
int positiveSetting(const KeyValueStore &prefs, const QString &key, int fallback)
{
    if (!prefs.contains(key))
        return fallback;
    bool ok = false;
    // INI files hand numbers back as text.
    const int value = prefs.value(key).toString().trimmed().toInt(&ok);
    return ok && value >= 1 ? value : fallback;
}

} // namespace

ScanSettings ScanSettings::fromPreferences(const KeyValueStore &prefs)
{
    ScanSettings s;
    s.minLength = positiveSetting(prefs, kMinLengthKey, s.minLength);
    s.maxGapMs = positiveSetting(prefs, kMaxGapMsKey, s.maxGapMs);
    return s;
}

void ScanBurst::key(const QString &text, qint64 atMs)
{
    if (!m_code.isEmpty() && atMs - m_lastMs > m_settings.maxGapMs)
        m_code.clear();
    m_code += text;
    m_lastMs = atMs;
}

std::optional<QString> ScanBurst::enter(qint64 atMs)
{
    // A gap equal to the limit still counts: with the defaults, four quick keys ending at 30 ms
    // make a scan for Enter at 80 but not at 81.
    const bool scan = m_code.size() >= m_settings.minLength && atMs - m_lastMs <= m_settings.maxGapMs;
    const QString code = m_code;
    m_code.clear();
    if (!scan)
        return std::nullopt;
    return code;
}
