#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class AppState;
class ScreenModel;
struct QMetaObject;

// What a feature contributes: its pages, its dialogs and how its screen models are wired.
// Each feature folder declares these in one QUIVO_FEATURE block of its own; the registry of
// application-wide holders never lists screens.
class FeatureRegistry {
public:
    using Registration = void (*)(FeatureRegistry &);
    // Called at load time by QUIVO_FEATURE; the registrations run when the application starts.
    static bool declare(const char *feature, Registration registration);
    // The declared features, registered into a fresh registry: all of them, or only those named.
    static FeatureRegistry collect(const QStringList &only = {});
    // The features named in QUIVO_FEATURES (comma-separated); empty, the variable unset: all.
    // Lets the start-up timing compare a run with every feature against one with the first page's only.
    static QStringList selectedByEnvironment();

    // Paths are relative to the features folder ("auth/LoginScreen.qml").
    void page(const QString &name, const QString &qmlFile);
    void dialog(const QString &kind, const QString &qmlFile);
    template<typename Model>
    void model(std::function<void(Model &, AppState &)> wire)
    {
        addWiring(&Model::staticMetaObject,
                  [wire](ScreenModel *m, AppState &app) { wire(*static_cast<Model *>(m), app); });
    }

    struct Entry {
        QString name;
        QString url;
    };
    const QList<Entry> &pages() const { return m_pages; }
    const QList<Entry> &dialogs() const { return m_dialogs; }
    QStringList features() const { return m_features; }
    // Hands a model declared in QML what it reads; false when no feature knows its class.
    bool wire(ScreenModel *model, AppState &app) const;

private:
    void addWiring(const QMetaObject *type, std::function<void(ScreenModel *, AppState &)> wire);
    QList<Entry> m_pages;
    QList<Entry> m_dialogs;
    QStringList m_features;
    QHash<const QMetaObject *, std::function<void(ScreenModel *, AppState &)>> m_wiring;
};

#define QUIVO_FEATURE(name)                                                                                   \
    static void quivoRegisterFeature_##name(FeatureRegistry &features);                                       \
    [[maybe_unused]] static const bool quivoFeatureDeclared_##name =                                          \
        FeatureRegistry::declare(#name, quivoRegisterFeature_##name);                                         \
    static void quivoRegisterFeature_##name(FeatureRegistry &features)
