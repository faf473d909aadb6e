#include "services/OrderedJson.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace {
QByteArray encodeValue(const QJsonValue &value)
{
    // QJsonDocument only writes objects and arrays; wrap and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}
}

OrderedJson::OrderedJson(const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        add(it.key(), it.value());
}

OrderedJson &OrderedJson::add(const QString &key, const QJsonValue &value)
{
    m_members.append({key, encodeValue(value)});
    return *this;
}

OrderedJson &OrderedJson::add(const QString &key, const OrderedJson &object)
{
    m_members.append({key, object.toJson()});
    return *this;
}

OrderedJson &OrderedJson::add(const QString &key, const QList<OrderedJson> &array)
{
    QByteArray text = "[";
    for (int i = 0; i < array.size(); ++i) {
        if (i)
            text += ',';
        text += array[i].toJson();
    }
    text += ']';
    m_members.append({key, text});
    return *this;
}

QByteArray OrderedJson::toJson() const
{
    QByteArray text = "{";
    for (int i = 0; i < m_members.size(); ++i) {
        if (i)
            text += ',';
        text += encodeValue(m_members[i].first) + ':' + m_members[i].second;
    }
    text += '}';
    return text;
}

QJsonObject OrderedJson::toObject() const
{
    return QJsonDocument::fromJson(toJson()).object();
}

QStringList OrderedJson::keys() const
{
    QStringList out;
    for (const auto &m : m_members)
        out << m.first;
    return out;
}
