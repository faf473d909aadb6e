#pragma once
// The dialogs of the update flow. The window implements them; tests script them.
#include "format/UpdateFormat.h"
#include <QCoro/QCoroTask>
#include <QString>

// What the user answered to the offer of a new build.
enum class UpdateChoice { Later, Download, Dismissed };

// The offer dialog's content, ready to show.
struct UpdateOffer {
    QString buildId;
    QString version;     // "unknown" when the build names none
    QString buildNumber; // "0" when the build names none
    QString notes;       // trimmed; empty hides the notes
    QString title() const { return QStringLiteral("New Version Available"); }
    QString message() const { return QStringLiteral("Version %1+%2 is available.").arg(version, buildNumber); }
    QString question() const { return QStringLiteral("Do you want to download it now?"); }
    QString laterLabel() const { return QStringLiteral("Later"); }
    QString downloadLabel() const { return QStringLiteral("Download"); }
};

class UpdateDialogs {
public:
    virtual ~UpdateDialogs() = default;

    // Shows the offer and resolves when it closes.
    virtual QCoro::Task<UpdateChoice> offerUpdate(UpdateOffer offer) = 0;

    // The download dialog ("Downloading Update"), which the user cannot dismiss. It opens
    // before the request showing DownloadProgress{} (nothing yet, no total), follows every
    // chunk and is closed by the flow when the download ends, however it ends.
    virtual void openProgress() = 0;
    virtual void updateProgress(const DownloadProgress &progress) = 0;
    virtual void closeProgress() = 0;

    static QString progressTitle() { return QStringLiteral("Downloading Update"); }
};
