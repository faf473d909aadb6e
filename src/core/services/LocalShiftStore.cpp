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
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("shifts"), list}}).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return file.errorString();
    return {};
}
