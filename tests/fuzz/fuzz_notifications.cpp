// The notification channel: Engine.IO / Socket.IO frames as they arrive on the socket (one a
// line: "0{…}" opens, "42[…]" carries an event), the events they carry, and the feed those
// events keep. The feed is checked against the plain rule it keeps in O(log n) per push:
// replace the notification with that id or put it in front, then sort (stable) active first,
// newest first.
#include "FuzzSupport.h"
#include "models/AppNotification.h"
#include "providers/NotificationProvider.h"
#include "services/ApiService.h"
#include "services/SocketIoClient.h"

#include <algorithm>

namespace {

class CapturedChannel : public NotificationSocketService {
public:
    Handlers handlers;
    void connect(QString, Handlers h) override { handlers = std::move(h); }
    void disconnect() override { handlers = {}; }
};

struct PlainFeed {
    QList<AppNotification> list;

    void upsert(const AppNotification &n)
    {
        const auto same = std::find_if(list.begin(), list.end(), [&](const AppNotification &o) { return o.id == n.id; });
        if (same != list.end())
            *same = n;
        else
            list.prepend(n);
        std::stable_sort(list.begin(), list.end(), [](const AppNotification &a, const AppNotification &b) {
            if (a.isActive != b.isActive)
                return a.isActive;
            return a.sortDate() > b.sortDate();
        });
    }
    void clear(const QString &type)
    {
        for (AppNotification &n : list)
            if (n.type == type)
                n = n.cleared();
    }
};

bool sameNotification(const AppNotification &a, const AppNotification &b)
{
    return a.id == b.id && a.type == b.type && a.title == b.title && a.isRead == b.isRead && a.isActive == b.isActive
        && a.createdAt == b.createdAt && a.updatedAt == b.updatedAt;
}

void checkFeed(const NotificationProvider &provider, const PlainFeed &plain)
{
    const QList<AppNotification> &feed = provider.notifications();
    FUZZ_CHECK(feed.size() == plain.list.size());
    for (qsizetype i = 0; i < feed.size(); ++i)
        FUZZ_CHECK(sameNotification(feed[i], plain.list[i]));
    FUZZ_CHECK(provider.unreadCount()
               == std::count_if(feed.cbegin(), feed.cend(), [](const AppNotification &n) { return !n.isRead; }));
}

void onEvent(const QString &name, const QJsonArray &args, CapturedChannel &channel, PlainFeed &plain)
{
    // As NotificationSocketService hands events on.
    const QJsonValue payload = args.isEmpty() ? QJsonValue() : args.first();
    if (!payload.isObject())
        return;
    const QJsonObject object = payload.toObject();
    if (name == QLatin1String("notifications:upsert")) {
        const QJsonValue member = object.value(QLatin1String("notification"));
        if (member.isObject()) {
            try {
                plain.upsert(AppNotification::fromJson(member.toObject()));
            } catch (const std::exception &) {
            }
        }
        channel.handlers.onNotificationUpsert(object);
    } else if (name == QLatin1String("notifications:clear")) {
        const QString type = notification_readers::textOrEmpty(object.value(QLatin1String("type")));
        if (!type.isEmpty())
            plain.clear(type);
        channel.handlers.onNotificationsClear(object);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto *channel = new CapturedChannel;
    ApiService api;
    NotificationProvider provider{api, std::unique_ptr<NotificationSocketService>(channel)};
    provider._connectSocket(QStringLiteral("token"));
    PlainFeed plain;

    const QList<QByteArray> frames = fuzz::bytes(data, size).split('\n');
    for (const QByteArray &bytes : frames) {
        const QString frame = QString::fromUtf8(bytes);
        if (frame.startsWith(QLatin1Char('0'))) {
            const int window = SocketIoClient::heartbeatWindow(frame.mid(1));
            FUZZ_CHECK(window >= 2);
        } else if (frame.startsWith(QLatin1Char('4'))) {
            const auto packet = SocketIoClient::readPacket(frame.mid(1));
            if (!packet || packet->type != QLatin1Char('2') || !packet->data.isArray())
                continue;
            QJsonArray args = packet->data.array();
            if (args.isEmpty() || !args.first().isString())
                continue;
            const QString name = args.takeAt(0).toString();
            onEvent(name, args, *channel, plain);
            checkFeed(provider, plain);
        }
    }
    return 0;
}
