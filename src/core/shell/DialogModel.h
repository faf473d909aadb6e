#pragma once
#include <QObject>
#include <QPointer>
#include <QVariantMap>

// The model of an open dialog. It lives until the flow that opened the dialog has read the
// result, then goes with the event loop: QML may still be reading it as the dialog closes.
template<typename T = QObject>
class DialogModel {
public:
    explicit DialogModel(T *model) : m_model(model) {}
    ~DialogModel()
    {
        if (m_model)
            m_model->deleteLater();
    }
    DialogModel(const DialogModel &) = delete;
    DialogModel &operator=(const DialogModel &) = delete;

    T *operator->() const { return m_model; }
    T *get() const { return m_model; }
    // What the dialog is opened with: {"model": the model}.
    QVariantMap properties() const { return {{QStringLiteral("model"), QVariant::fromValue<QObject *>(m_model.data())}}; }

private:
    QPointer<T> m_model;
};
