#include "print/RawPrinter.h"
#include "platform/Platform.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// One signal that any of the awaited events raise, so a wait ends on the first of them.
class Wake : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void woke();
};

// Until `done` holds or the deadline passes; false on time-out.
QCoro::Task<bool> waitUntil(Wake *wake, std::function<bool()> done, QDeadlineTimer deadline)
{
    const QPointer<Wake> alive(wake);
    while (alive && !done()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            co_return false;
        const auto woke = co_await qCoro(wake, &Wake::woke, std::chrono::milliseconds(left < 0 ? -1 : left));
        if (!woke && alive)
            co_return done();
    }
    co_return alive != nullptr;
}

QString seconds(int ms)
{
    return QString::number((ms + 999) / 1000);
}
} // namespace

RawPrinter::RawPrinter(PrinterSettings settings, RawSpooler *spooler, Timeouts timeouts)
    : m_settings(std::move(settings)), m_spooler(spooler), m_timeouts(timeouts), m_turn(std::make_unique<Wake>())
{
}

RawPrinter::~RawPrinter() = default;

QCoro::Task<void> RawPrinter::send(QByteArray data, QString jobName)
{
    auto *turn = static_cast<Wake *>(m_turn.get());
    const quint64 ticket = m_nextTicket++;
    while (m_serving != ticket)
        co_await qCoro(turn, &Wake::woke);
    // The next job's turn comes however this one ends.
    struct Done {
        RawPrinter *printer;
        ~Done()
        {
            ++printer->m_serving;
            emit static_cast<Wake *>(printer->m_turn.get())->woke();
        }
    } done{this};
    co_await sendNow(std::move(data), std::move(jobName));
}

QCoro::Task<void> RawPrinter::sendNow(QByteArray data, QString jobName)
{
    if (const QString problem = m_settings.problem(); !problem.isEmpty())
        throw PrinterError(QStringLiteral("Printer not set up: ") + problem);
    switch (m_settings.kind) {
    case PrinterSettings::Kind::Network:
        co_await sendToNetwork(std::move(data));
        co_return;
    case PrinterSettings::Kind::Device:
        co_await sendToDevice(std::move(data));
        co_return;
    case PrinterSettings::Kind::Spooler: {
        if (!m_spooler)
            throw PrinterError(QStringLiteral("Printing to a printer by name works on Windows only: choose a network "
                                              "printer or a device here"));
        const QString error = m_spooler->sendRaw(m_settings.spoolerPrinter, jobName, data);
        if (!error.isEmpty())
            throw PrinterError(error);
        co_return;
    }
    case PrinterSettings::Kind::System:
        break;
    }
    throw PrinterError(QStringLiteral("The system printer takes no direct jobs"));
}

QCoro::Task<void> RawPrinter::sendToNetwork(QByteArray data)
{
    const NetworkAddress address = *NetworkAddress::parse(m_settings.networkAddress);
    const QString where = address.text();
    auto socket = std::make_unique<QTcpSocket>();
    auto wake = std::make_unique<Wake>();
    Wake *w = wake.get();
    QObject::connect(socket.get(), &QAbstractSocket::stateChanged, w, &Wake::woke);
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, w, &Wake::woke);
    QObject::connect(socket.get(), &QIODevice::bytesWritten, w, &Wake::woke);
    QTcpSocket *s = socket.get();

    socket->connectToHost(address.host, address.port);
    const bool settled = co_await waitUntil(
        w, [s] { return s->state() == QAbstractSocket::ConnectedState || s->state() == QAbstractSocket::UnconnectedState; },
        QDeadlineTimer(m_timeouts.connectMs));
    if (!settled) {
        socket->abort();
        throw PrinterError(QStringLiteral("The printer at %1 did not answer within %2 s: is it switched on and on this "
                                          "network?").arg(where, seconds(m_timeouts.connectMs)));
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        switch (socket->error()) {
        case QAbstractSocket::ConnectionRefusedError:
            throw PrinterError(QStringLiteral("The printer at %1 refused the connection: is it switched on, and is the "
                                              "port right (usually 9100)?").arg(where));
        case QAbstractSocket::HostNotFoundError:
            throw PrinterError(QStringLiteral("No printer named %1 was found on the network: check the address")
                                   .arg(address.host));
        case QAbstractSocket::NetworkError:
            throw PrinterError(QStringLiteral("No route to the printer at %1: check the network cable or Wi-Fi").arg(where));
        case QAbstractSocket::SocketTimeoutError:
            throw PrinterError(QStringLiteral("The printer at %1 did not answer within %2 s: is it switched on and on "
                                              "this network?").arg(where, seconds(m_timeouts.connectMs)));
        default:
            throw PrinterError(QStringLiteral("The printer at %1 could not be reached: %2").arg(where, socket->errorString()));
        }
    }

    socket->write(data);
    const bool written = co_await waitUntil(
        w, [s] { return s->bytesToWrite() == 0 || s->state() != QAbstractSocket::ConnectedState; },
        QDeadlineTimer(m_timeouts.writeMs));
    if (!written || socket->bytesToWrite() > 0) {
        const bool stalled = !written;
        socket->abort();
        if (stalled)
            throw PrinterError(QStringLiteral("The printer at %1 stopped taking the receipt: check its paper and cover")
                                   .arg(where));
        throw PrinterError(QStringLiteral("The printer at %1 closed the connection before the receipt was sent")
                               .arg(where));
    }
    // A printer that keeps the connection open has what it needs once the data has left.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        co_await waitUntil(w, [s] { return s->state() == QAbstractSocket::UnconnectedState; }, QDeadlineTimer(2000));
    socket->abort();
}

QCoro::Task<void> RawPrinter::sendToDevice(QByteArray data)
{
    const QString path = m_settings.devicePath;
#ifdef Q_OS_UNIX
    const QByteArray native = path.toLocal8Bit();
    const auto unavailable = [&path](int error) -> PrinterError {
        switch (error) {
        case ENOENT:
            return PrinterError(QStringLiteral("The printer %1 is not there: is it plugged in and switched on?").arg(path));
        case EACCES:
        case EPERM:
        case EROFS:
            return PrinterError(QStringLiteral("Quivo may not write to %1: give this user access to the printer (on "
                                               "Linux, the lp or dialout group)").arg(path));
        case ENXIO:
        case ENODEV:
            return PrinterError(QStringLiteral("The printer %1 is not answering: is it switched on?").arg(path));
        case EBUSY:
            return PrinterError(QStringLiteral("The printer %1 is in use by another program").arg(path));
        case EIO:
            return PrinterError(QStringLiteral("The printer %1 stopped: check that it is on, and its paper and cover")
                                    .arg(path));
        default:
            return PrinterError(QStringLiteral("Could not print on %1: %2").arg(path, QString::fromLocal8Bit(strerror(error))));
        }
    };
    // Only a device (or a pipe to a print program): never append receipts to an ordinary file.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        throw unavailable(errno);
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode))
        throw PrinterError(QStringLiteral("%1 is not a printer device").arg(path));
    const int fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw unavailable(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    auto wake = std::make_unique<Wake>();
    QSocketNotifier notifier(qintptr(fd), QSocketNotifier::Write);
    QObject::connect(&notifier, &QSocketNotifier::activated, wake.get(), &Wake::woke);
    notifier.setEnabled(false);
    const QDeadlineTimer deadline(m_timeouts.writeMs);
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + sent, size_t(data.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw unavailable(errno);
        // Full: wait until the device takes more.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            throw PrinterError(QStringLiteral("The printer %1 stopped taking the receipt: check its paper and cover").arg(path));
        notifier.setEnabled(true);
        const auto woke = co_await qCoro(wake.get(), &Wake::woke, std::chrono::milliseconds(left));
        notifier.setEnabled(false);
        if (!woke)
            throw PrinterError(QStringLiteral("The printer %1 stopped taking the receipt: check its paper and cover").arg(path));
    }
    co_return;
#else
    Q_UNUSED(data)
    throw PrinterError(QStringLiteral("%1: device files are for Linux; on Windows choose the printer by its name").arg(path));
#endif
}

#include "RawPrinter.moc"
