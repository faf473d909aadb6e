#pragma once
// The host's raw print queue on Windows: the Qt side of RawSpooler.h, registered as the
// application's RawSpooler.
#include "RawSpooler.h"
#include "platform/Platform.h"

#include <QString>

class WindowsRawSpooler : public RawSpooler {
public:
    QString sendRaw(const QString &printer, const QString &document, const QByteArray &data) override
    {
        const quivo::win::SpoolResult result =
            quivo::win::sendRawJob(printer.toStdWString(), document.toStdWString(), data.constData(), std::size_t(data.size()));
        return result.ok() ? QString() : QString::fromStdString(quivo::win::spoolMessage(printer.toStdString(), result));
    }
};
