#pragma once
#include "ReferenceServer.h"
#include "TestSupport.h"
#include "services/ApiService.h"
#include "services/CredentialStore.h"
#include "services/KeyValueStore.h"

// The client pointed at a freshly started reference backend: its address in the preferences,
// the session token kept in memory. start() in initTestCase, finish() in cleanupTestCase.
struct ReferenceBackend {
    ReferenceServer server;
    MemoryStore prefs;
    MemoryCredentialStore credentials;
    ApiService client;

    bool start(const QString &seed = QStringLiteral("none"))
    {
        if (!server.start(seed))
            return false;
        client.token().setStore(&credentials);
        prefs.setValue(QStringLiteral("api_server_base_url"), server.url());
        await(client.hydrateFromPrefs(&prefs));
        return true;
    }
    // On the first port of the range that is free (the machine's share for such servers).
    bool startInRange(quint16 first, quint16 last)
    {
        for (quint16 port = first; port <= last; ++port) {
            server.setPort(port);
            if (start())
                return true;
        }
        return false;
    }
    void finish()
    {
        client.token().setStore(nullptr);
    }
    QString error() const { return server.error(); }
};
