#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHash>

// Local preferences (text, bool and text-list values).
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual bool contains(const QString &key) const = 0;
    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    QString string(const QString &key) const { return contains(key) ? value(key).toString() : QString(); }
    bool boolean(const QString &key, bool fallback = false) const;
    QStringList stringList(const QString &key) const { return contains(key) ? value(key).toStringList() : QStringList(); }
};

// QSettings under organisation and application "Quivo".
class SettingsStore : public KeyValueStore {
public:
    SettingsStore();
    ~SettingsStore() override;
    bool contains(const QString &key) const override;
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
private:
    struct Impl;
    Impl *d;
};

// In-memory store for tests and tools.
class MemoryStore : public KeyValueStore {
public:
    bool contains(const QString &key) const override { return m_values.contains(key); }
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }
    QHash<QString, QVariant> m_values;
};
