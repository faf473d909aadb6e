#include "shell/MessageBar.h"

MessageBar::MessageBar(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBar::dismiss);
}

void MessageBar::show(const QString &text, Kind kind, int durationMs, bool replace)
{
    if (replace) {
        // Brief till messages: the newest one counts, five taps are not five bars in a row.
        m_queue.removeIf([](const Message &m) { return m.replaceable; });
        m_queue.append({text, kind, durationMs, true});
        if (m_current && m_current->replaceable) {
            m_timer.stop();
            next();
            return;
        }
    } else {
        m_queue.append({text, kind, durationMs, false});
    }
    if (!m_current)
        next();
}

void MessageBar::dismiss()
{
    m_timer.stop();
    m_current.reset();
    if (!m_queue.isEmpty())
        next();
    else
        emit changed();
}

void MessageBar::next()
{
    m_current = m_queue.takeFirst();
    m_timer.start(m_current->durationMs);
    emit changed();
}

QString MessageBar::kind() const
{
    if (!m_current)
        return {};
    switch (m_current->kind) {
    case Kind::Success: return QStringLiteral("success");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Info: break;
    }
    return QStringLiteral("info");
}
