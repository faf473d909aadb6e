#pragma once
#include "errors/AppException.h"
#include "print/PrinterSettings.h"
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

class QObject;
class RawSpooler;

// A printer that could not take a job: off, unplugged, unreachable, or set up wrong. The
// message says which, in the cashier's words.
class PrinterError : public AppException {
public:
    using AppException::AppException;
};

// Sends ESC/POS bytes to the till's direct printer: a network printer (raw TCP, port 9100),
// a device file, or a Windows printer by name through the spooler. Nothing here blocks the
// window: waits are bounded by the time-outs. Jobs go one after another, in the order they
// were sent (a receipt, then the drawer opened while it printed): most printers take one
// connection at a time.
struct PrinterTimeouts {
    int connectMs = 5000;
    int writeMs = 15000; // a long receipt on a slow printer
};

class RawPrinter {
public:
    using Timeouts = PrinterTimeouts;

    RawPrinter(PrinterSettings settings, RawSpooler *spooler, Timeouts timeouts = {});
    ~RawPrinter();

    const PrinterSettings &settings() const { return m_settings; }
    // Raises PrinterError; the job is sent whole or the error says it was not.
    QCoro::Task<void> send(QByteArray data, QString jobName);

private:
    QCoro::Task<void> sendNow(QByteArray data, QString jobName);
    QCoro::Task<void> sendToNetwork(QByteArray data);
    QCoro::Task<void> sendToDevice(QByteArray data);

    PrinterSettings m_settings;
    RawSpooler *m_spooler;
    Timeouts m_timeouts;
    // Jobs waiting behind the one being sent, by ticket.
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
    std::unique_ptr<QObject> m_turn; // signals when a job is done
};
