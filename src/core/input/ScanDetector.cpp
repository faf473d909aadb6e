#include "input/ScanDetector.h"
#include "services/KeyValueStore.h"

#include <QKeyEvent>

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

bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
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
    const bool scan = m_code.size() >= m_settings.minLength && atMs - m_lastMs <= m_settings.maxGapMs;
    const QString code = m_code;
    m_code.clear();
    if (!scan)
        return std::nullopt;
    return code;
}

ScanDetector::ScanDetector(ScanSettings settings, QObject *parent) : QObject(parent), m_burst(settings)
{
    m_clock.start();
}

void ScanDetector::watch(QObject *target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    m_burst.reset();
    if (target)
        target->installEventFilter(this);
}

void ScanDetector::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    m_burst.reset();
    emit enabledChanged();
}

bool ScanDetector::eventFilter(QObject *watched, QEvent *event)
{
    if (m_enabled && watched == m_target && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<const QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool ScanDetector::handleKey(const QKeyEvent *event)
{
    const qint64 now = m_clock.elapsed();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (const auto code = m_burst.enter(now)) {
            emit scanned(*code);
            return true;
        }
        return false;
    }
    if (isModifierOnly(key))
        return false; // scanners press Shift for capitals
    // Held-down keys repeat faster than people type; shortcuts are never part of a code.
    const auto shortcutMods = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->isAutoRepeat() || (event->modifiers() & shortcutMods) || !isPrintable(event->text()))
        m_burst.reset();
    else
        m_burst.key(event->text(), now);
    return false;
}
