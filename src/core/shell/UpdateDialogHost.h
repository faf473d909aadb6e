#pragma once
#include "services/UpdateDialogs.h"
#include <QObject>
#include <QPointer>
#include <functional>

class DialogHost;

// The download dialog's live content: what it shows and how the user stops it.
class UpdateProgress : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(double ratio READ ratio NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)
public:
    using QObject::QObject;
    void set(const DownloadProgress &progress);
    QString text() const { return m_progress.text(); }
    double ratio() const { return m_progress.progressRatio(); }
    bool indeterminate() const { return m_progress.indeterminate(); }
    bool cancelling() const { return m_cancelling; }
    void setCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }
    Q_INVOKABLE void cancel();

signals:
    void changed();

private:
    DownloadProgress m_progress;
    std::function<void()> m_cancel;
    bool m_cancelling = false;
};

// The update flow's dialogs, opened through the window's dialog host: the offer
// ("updateOffer") and the download progress ("updateProgress", stoppable).
class UpdateDialogHost : public UpdateDialogs {
public:
    explicit UpdateDialogHost(DialogHost *host);
    // What the progress dialog's Cancel button does (stops the running download).
    void setCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }

    QCoro::Task<UpdateChoice> offerUpdate(UpdateOffer offer) override;
    void openProgress() override;
    void updateProgress(const DownloadProgress &progress) override;
    void closeProgress() override;

    UpdateProgress *progress() const { return m_progress; }

private:
    QPointer<DialogHost> m_host;
    QPointer<UpdateProgress> m_progress;
    std::function<void()> m_cancel;
};
