// The token endpoint's answer body (AppleMusicTokenManager::tokenFromReply).
#include "fuzzcommon.h"

#include "catalog/applemusictokenmanager.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    QString error = QStringLiteral("untouched");
    const std::optional<QString> token = AppleMusicTokenManager::tokenFromReply(body, &error);
    // Parsed a second time, apart from the code under test, to judge its answer. A body that is
    // not a JSON object gives an empty one, for which a returned token fails the checks.
    const QJsonObject root = QJsonDocument::fromJson(body).object();

    if (token) {
        FUZZ_CHECK(error == QLatin1String("untouched"));
        FUZZ_CHECK(root.contains(QLatin1String("token")) && !root.contains(QLatin1String("error")));
        FUZZ_CHECK(*token == root.value(QLatin1String("token")).toString());
        FUZZ_CHECK(!token->isEmpty());
        // It goes into the Authorization header as it is: no byte there may end the line.
        const QByteArray header = "Bearer " + token->toUtf8();
        for (const char c : header) {
            // Plain char may be signed: the UTF-8 byte 0xC3 would then be -61 and fail the lower
            // bound, though it is allowed here.
            const auto byte = static_cast<unsigned char>(c);
            FUZZ_CHECK(byte >= 0x20 && byte != 0x7f);
        }
    } else {
        FUZZ_CHECK(error != QLatin1String("untouched"));
        // With an "error" member the message may be empty, but it must still have been written.
        if (!root.contains(QLatin1String("error")))
            FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}
