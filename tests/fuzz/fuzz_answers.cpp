// The REST client's answer handling: status, content type and body of a finished answer
// turned into a value or a failure, the shapes operations expect of it, and the stored server
// address that requests and the socket are sent to. Input: a first line "<status> <content
// type>", the body after it.
#include "FuzzSupport.h"
#include "errors/AppException.h"
#include "services/ApiService.h"
#include "services/ReplyShape.h"
#include "services/SocketIoClient.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QByteArray head = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);
    const qsizetype blank = head.indexOf(' ');
    const int status = (blank < 0 ? head : head.left(blank)).toInt();
    const QString contentType = blank < 0 ? QString() : QString::fromLatin1(head.mid(blank + 1));

    ApiService api;
    for (bool tokenSent : {false, true}) {
        try {
            const QJsonValue value = api.readAnswer(status, body, contentType, tokenSent);
            FUZZ_CHECK(status >= 200 && status <= 299);
            for (auto shape : {&ReplyShape::object, &ReplyShape::objectOrNull}) {
                try {
                    shape(value);
                } catch (const ApiException &) {
                }
            }
            try {
                ReplyShape::list(value);
            } catch (const ApiException &) {
            }
        } catch (const AppException &e) {
            FUZZ_CHECK(!e.message().isEmpty());
        } catch (const std::exception &e) {
            // Only an unreadable success body is a plain failure.
            FUZZ_CHECK(status >= 200 && status <= 299 && *e.what() != '\0');
        }
    }

    // The body as a server address someone typed or a preference kept.
    const QString address = QString::fromUtf8(body);
    const QString normalized = ApiService::normalizeServerUrl(address);
    if (ApiService::validateServerUrl(normalized))
        FUZZ_CHECK(SocketIoClient::endpointFor(normalized).isValid());
    ApiService::regionOfLocaleName(address);
    ApiService::countryCodeForRegion(address);
    ApiService::isUnauthorizedResponse(status, address);
    return 0;
}
