// How long the till takes to hold the whole catalogue of a large shop, against the reference
// backend on loopback: from opening (first page) until the last page is in, with several
// requests in flight against one request at a time. A timing tool, not a test:
//   till_catalogue_load [products]      (default 20000; seeding takes a while)
#include "ReferenceServer.h"
#include "TestSupport.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;

    ReferenceServer server;
    const auto shop = server.seedShop({"--products", QString::number(count), "--customers", "10", "--days", "1"}, 600000);
    if (!shop || !server.start()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
        return 1;
    }
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService api;
    api.token().setStore(&credentials);
    prefs.setValue("api_server_base_url", server.url());
    await(api.hydrateFromPrefs(&prefs));
    AuthProvider auth(api, &prefs, nullptr);
    await(auth.login(shop->email, shop->password));

    struct Run { const char *name; int limit; int inFlight; };
    // The first run warms the server (its caches, the JIT) and is not reported.
    for (const Run run : {Run{nullptr, 200, 1}, Run{"4 in flight, 200 a page", 200, 4}, Run{"2 in flight, 200 a page", 200, 2},
                          Run{"1 in flight, 200 a page", 200, 1}, Run{"1 in flight, 20 a page", 20, 1},
                          Run{"4 in flight, 200 a page", 200, 4}}) {
        ProductProvider products{api};
        QElapsedTimer t;
        t.start();
        await(products.fetchProducts(true, auth.userId()));
        const qint64 first = t.elapsed();
        await(products.fetchAllPages(auth.userId(), false, run.limit, run.inFlight));
        if (run.name)
            std::printf("%-26s first page %4lld ms, all %d products %6lld ms\n", run.name, first, products.productCount(),
                    t.elapsed());
    }
    return 0;
}
