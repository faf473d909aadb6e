#include "services/LocalShiftStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

LocalShiftStore::LocalShiftStore(QString path) : m_path(std::move(path)) {}

QList<LocalShiftStore::Kept> &LocalShiftStore::shifts()
{
    if (!m_loaded)
        load();
    return m_shifts;
}

void LocalShiftStore::load()
{
    m_loaded = true;
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Never write over what cannot be read: the owner may still want those figures.
        const QString aside = m_path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        qWarning().noquote() << "Shift store Error: unreadable, kept as" << aside;
        return;
    }
    for (const QJsonValue &v : doc.object().value(QLatin1String("shifts")).toArray()) {
        const QJsonObject o = v.toObject();
        auto shift = ShiftRecord::fromJson(o.value(QLatin1String("shift")).toObject());
        if (!shift)
            continue;
        shift->local = true;
        m_shifts.append({*shift, o.value(QLatin1String("shop")).toString(), o.value(QLatin1String("sales")).toArray(),
                         o.value(QLatin1String("returns")).toArray()});
    }
    for (const QJsonValue &v : doc.object().value(QLatin1String("lastSeen")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonObject shift = o.value(QLatin1String("shift")).toObject();
        if (ShiftRecord::fromJson(shift))
            m_lastSeen.insert({o.value(QLatin1String("shop")).toString(), o.value(QLatin1String("user")).toString()}, shift);
    }
}

std::optional<ShiftRecord> LocalShiftStore::lastSeen(const QString &shopId, const QString &userId)
{
    shifts(); // read the file first
    const auto it = m_lastSeen.constFind({shopId, userId});
    if (it == m_lastSeen.constEnd())
        return std::nullopt;
    return ShiftRecord::fromJson(*it);
}

bool LocalShiftStore::setLastSeen(const QString &shopId, const QString &userId, const std::optional<ShiftRecord> &shift)
{
    shifts();
    const QPair<QString, QString> key{shopId, userId};
    if (!shift)
        return m_lastSeen.remove(key) > 0;
    const QJsonObject json = shift->toJson();
    if (m_lastSeen.value(key) == json)
        return false;
    m_lastSeen.insert(key, json);
    return true;
}

QString LocalShiftStore::save()
{
    QJsonArray list;
    for (const Kept &k : std::as_const(m_shifts))
        list.append(QJsonObject{{QStringLiteral("shift"), k.shift.toJson()},
                                {QStringLiteral("shop"), k.shopId},
                                {QStringLiteral("sales"), k.sales},
                                {QStringLiteral("returns"), k.returns}});
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QJsonArray seen;
    for (auto it = m_lastSeen.cbegin(); it != m_lastSeen.cend(); ++it) {
        seen.append(QJsonObject{{QStringLiteral("shop"), it.key().first},
                                {QStringLiteral("user"), it.key().second},
                                {QStringLiteral("shift"), it.value()}});
    }
    QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("shifts"), list}};
    if (!seen.isEmpty())
        root.insert(QStringLiteral("lastSeen"), seen);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return file.errorString();
    return {};
}
