#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object that keeps its members in the order they were added, so request bodies go out
// exactly as the backend contract lists them (QJsonObject would sort the keys).
class OrderedJson {
public:
    OrderedJson() = default;
    OrderedJson(const QJsonObject &object); // members in QJsonObject's (sorted) order
    OrderedJson &add(const QString &key, const QJsonValue &value);
    OrderedJson &add(const QString &key, const OrderedJson &object);
    OrderedJson &add(const QString &key, const QList<OrderedJson> &array);
    QByteArray toJson() const;
    QJsonObject toObject() const;
    QStringList keys() const;
    bool isEmpty() const { return m_members.isEmpty(); }
private:
    QList<QPair<QString, QByteArray>> m_members; // key, encoded value
};
