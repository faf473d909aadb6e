// A till in a process of its own, for tests that kill it: the real checkout, hold and sale queue
// over a shop database in a given folder. Reads one command a line on stdin and answers on
// stdout once the command is done:
//   sale <product> <price> <qty> <method> <paid> [<customerId> <mobile> <name>]
//        → "kept <reference> <soldAt>" (queued, receipt shown) | "booked <orderId>" | "refused <text>"
//   hold <product> <price> <qty>  → "held" | "refused <text>"
//   send                          → "sending <reference>" as each goes, then "round <unsent> <attention>"
//   rows                          → "row <reference> <state> <message>" each, then "end"
// Arguments: <dataFolder> <serverUrl> <token> <shopId>; QUIVO_TEST_TIMEOUT_MS bounds a request.
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "pos/CartProvider.h"
#include "pos/PosDialogs.h"
#include "pos/PosScreenModel.h"
#include "providers/OrderProvider.h"
#include "shell/MessageBar.h"
#include "store/SaleQueue.h"
#include <QCoreApplication>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

struct Till {
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService api;
    std::unique_ptr<ShopDatabase> db;
    std::unique_ptr<SaleQueue> queue;
    std::unique_ptr<OrderProvider> orders;
    QSet<QString> announced;

    bool open(const QStringList &args)
    {
        api.token().setStore(&credentials);
        prefs.setValue(QStringLiteral("api_server_base_url"), args[1]);
        QCoro::waitFor(api.hydrateFromPrefs(&prefs));
        QCoro::waitFor(api.token().save(args[2]));
        api.setTimeout(std::chrono::milliseconds(qEnvironmentVariableIntValue("QUIVO_TEST_TIMEOUT_MS") > 0
                                                     ? qEnvironmentVariableIntValue("QUIVO_TEST_TIMEOUT_MS") : 3000));
        QString error;
        db = ShopDatabase::open(args[0], args[3], {SaleQueue::schema()}, &error);
        if (!db) {
            say(QStringLiteral("error ") + error);
            return false;
        }
        queue = std::make_unique<SaleQueue>(api);
        queue->setBackoff(std::chrono::hours(1), std::chrono::hours(1)); // rounds only when asked
        queue->setDatabase(db.get());
        orders = std::make_unique<OrderProvider>(api);
        QObject::connect(queue.get(), &SaleQueue::changed, queue.get(), [this] {
            for (const QueuedSale &r : queue->rows())
                if (r.state == QueuedSale::State::Sending && !announced.contains(r.reference)) {
                    announced.insert(r.reference);
                    say(QStringLiteral("sending ") + r.reference);
                }
        });
        return true;
    }

    // A till screen of its own per command, as a cashier opens the till, with the command's line
    // (product, price, quantity) in the cart.
    struct Screen {
        ScriptedDialogs dialogs;
        MessageBar messages;
        PosScreenModel model;
        Screen(Till &till, const QStringList &w)
        {
            model.setOrders(till.orders.get());
            model.setSaleQueue(till.queue.get());
            model.setContext({.messages = &messages, .dialogs = &dialogs});
            model.cart()->addItem(PosProduct(w[1], QStringLiteral("Item ") + w[1], std::nullopt, std::nullopt, w[2].toDouble(),
                                             std::nullopt, QStringLiteral("Goods"), 1000000, 0));
            model.cart()->updateQty(0, w[3].toInt() - 1);
        }
    };

    QCoro::Task<void> sale(QStringList w)
    {
        Screen screen(*this, w);
        ScriptedDialogs &dialogs = screen.dialogs;
        MessageBar &messages = screen.messages;
        PosScreenModel &model = screen.model;
        if (w.size() >= 9)
            model.cart()->setCustomer(PosCustomer::fromMap(QJsonObject{{"_id", w[6]}, {"mobile", w[7]}, {"name", w[8]}}));
        const QString method = w[4], paid = w[5];
        SaleReceipt::Receipt receipt;
        bool receiptShown = false;
        dialogs.script = {[=](const QVariantMap &a) {
                              auto *checkout = ScriptedDialogs::modelOf<PosCheckoutModel>(a);
                              checkout->setPaymentMethod(method);
                              checkout->setReceivedText(paid);
                              return QVariant(QStringLiteral("complete"));
                          },
                          [&](const QVariantMap &a) {
                              if (auto *r = ScriptedDialogs::modelOf<PosReceiptModel>(a)) {
                                  receipt = r->receipt();
                                  receiptShown = true;
                              }
                              return QVariant();
                          }};
        const QString reference = model.cart()->saleReference();
        co_await model.checkoutFlow();
        if (!receiptShown)
            say(QStringLiteral("refused ") + messages.text());
        else if (receipt.pending())
            say(QStringLiteral("kept %1 %2").arg(reference, queue->rows().last().soldAt.toString(Qt::ISODateWithMs)));
        else
            say(QStringLiteral("booked ") + receipt.orderId);
    }

    QCoro::Task<void> hold(QStringList w)
    {
        Screen screen(*this, w);
        ScriptedDialogs &dialogs = screen.dialogs;
        MessageBar &messages = screen.messages;
        PosScreenModel &model = screen.model;
        bool held = false;
        dialogs.script = {[&held](const QVariantMap &a) {
            auto *m = ScriptedDialogs::modelOf<PosHoldModel>(a);
            m->setReference(QStringLiteral("Table 4"));
            QObject::connect(m, &PosHoldModel::held, [&held] { held = true; });
            await(m->holdAsync()); // the dialog's own action, run while it is open
            return QVariant(held ? QStringLiteral("held") : QString());
        }};
        co_await model.holdFlow();
        say(held ? QStringLiteral("held") : QStringLiteral("refused ") + messages.text());
    }

    QCoro::Task<void> send()
    {
        co_await queue->sendAll();
        say(QStringLiteral("round %1 %2").arg(queue->unsentCount()).arg(queue->attentionCount()));
    }

    void rows()
    {
        for (const QueuedSale &r : queue->rows())
            say(QStringLiteral("row %1 %2 %3").arg(r.reference, QueuedSale::stateName(r.state), r.message));
        say(QStringLiteral("end"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4) {
        say(QStringLiteral("error usage"));
        return 2;
    }
    Till till;
    if (!till.open(args))
        return 1;
    QList<QStringList> pending;
    bool running = false;
    std::function<void()> next;
    next = [&]() {
        if (running || pending.isEmpty())
            return;
        running = true;
        const QStringList w = pending.takeFirst();
        auto done = [&]() { running = false; QMetaObject::invokeMethod(&app, [&] { next(); }, Qt::QueuedConnection); };
        if (w.value(0) == QLatin1String("sale") && w.size() >= 6) {
            [](Till *t, QStringList w, std::function<void()> done) -> QCoro::Task<void> { co_await t->sale(w); done(); }(&till, w, done);
        } else if (w.value(0) == QLatin1String("hold") && w.size() >= 4) {
            [](Till *t, QStringList w, std::function<void()> done) -> QCoro::Task<void> { co_await t->hold(w); done(); }(&till, w, done);
        } else if (w.value(0) == QLatin1String("send")) {
            [](Till *t, std::function<void()> done) -> QCoro::Task<void> { co_await t->send(); done(); }(&till, done);
        } else if (w.value(0) == QLatin1String("rows")) {
            till.rows();
            done();
        } else if (w.value(0) == QLatin1String("quit")) {
            app.quit();
        } else {
            say(QStringLiteral("error unknown command"));
            done();
        }
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray buffer;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        buffer.append(chunk, n);
        for (qsizetype nl; (nl = buffer.indexOf('\n')) >= 0;) {
            pending << QString::fromUtf8(buffer.left(nl)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            buffer.remove(0, nl + 1);
        }
        next();
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
