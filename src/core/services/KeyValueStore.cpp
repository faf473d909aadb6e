#include "services/KeyValueStore.h"
#include <QSettings>

bool KeyValueStore::boolean(const QString &key, bool fallback) const
{
    if (!contains(key))
        return fallback;
    const QVariant v = value(key);
    // QSettings hands bools back as the text "true"/"false" from INI files.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("true");
    return v.toBool();
}

struct SettingsStore::Impl {
    QSettings settings{QStringLiteral("Quivo"), QStringLiteral("Quivo")};
};

SettingsStore::SettingsStore() : d(new Impl) {}
SettingsStore::~SettingsStore() { delete d; }
bool SettingsStore::contains(const QString &key) const { return d->settings.contains(key); }
QVariant SettingsStore::value(const QString &key) const { return d->settings.value(key); }
void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    d->settings.setValue(key, value);
    d->settings.sync();
}
void SettingsStore::remove(const QString &key)
{
    d->settings.remove(key);
    d->settings.sync();
}
