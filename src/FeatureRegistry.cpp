#include "FeatureRegistry.h"
#include "ScreenModel.h"
#include <QDebug>

// Generated with the screen models' QML module (Quivo.Features, a static library).
void qml_register_types_Quivo_Features();

namespace {
struct Declared {
    const char *name;
    FeatureRegistry::Registration registration;
};
QList<Declared> &declared()
{
    static QList<Declared> list;
    return list;
}
const QString kFeatureRoot = QStringLiteral("qrc:/Quivo/features/");
}

bool FeatureRegistry::declare(const char *feature, Registration registration)
{
    declared().append({feature, registration});
    return true;
}

FeatureRegistry FeatureRegistry::collect(const QStringList &only)
{
    // Naming the module's registration links it into the app; it then runs when QML first
    // imports the module (as a QML plugin keeps its own).
    volatile auto registration = &qml_register_types_Quivo_Features;
    Q_UNUSED(registration);
    FeatureRegistry registry;
    for (const Declared &d : declared()) {
        const QString name = QString::fromLatin1(d.name);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        registry.m_features << name;
        d.registration(registry);
    }
    return registry;
}

QStringList FeatureRegistry::selectedByEnvironment()
{
    return qEnvironmentVariable("QUIVO_FEATURES").split(u',', Qt::SkipEmptyParts);
}

void FeatureRegistry::page(const QString &name, const QString &qmlFile) { m_pages.append({name, kFeatureRoot + qmlFile}); }

void FeatureRegistry::dialog(const QString &kind, const QString &qmlFile)
{
    m_dialogs.append({kind, kFeatureRoot + qmlFile});
}

void FeatureRegistry::addWiring(const QMetaObject *type, std::function<void(ScreenModel *, AppState &)> wire)
{
    m_wiring.insert(type, std::move(wire));
}

bool FeatureRegistry::wire(ScreenModel *model, AppState &app) const
{
    for (const QMetaObject *type = model->metaObject(); type; type = type->superClass()) {
        const auto it = m_wiring.constFind(type);
        if (it != m_wiring.constEnd()) {
            it.value()(model, app);
            return true;
        }
    }
    qWarning().noquote() << "No feature wires the screen model" << model->metaObject()->className();
    return false;
}
