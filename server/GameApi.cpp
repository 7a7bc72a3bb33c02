/*
 * Answers one encrypted request in two steps. admit() decrypts and parses the body and adds a
 * journal record; handle() then applies a fault if one is due, checks the envelope, and runs the
 * command's handler under the state lock. The sequence number from admit() lets handle() write the
 * result code back into the same record. envelope() takes the state lock itself, so handle() calls
 * it only outside its own locked section.
 */
#include "server/GameApi.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "server/CommandTable.h"
#include "server/GameRules.h"
#include "server/ReplyParts.h"
#include "server/ResultCode.h"

namespace loopback {

namespace {

// A gzip header without optional fields takes 10 bytes. A stored deflate block opens with 5: one
// for the block bits, then the length and its complement at two bytes each.
constexpr size_t kGzipHeaderBytes = 10;
constexpr size_t kStoredBlockHeaderBytes = 5;

std::string writeEnvelope(int resultCode, int apiCode, int64_t serverTime, const rapidjson::Value* result) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("result_code");
    writer.Int(resultCode);
    writer.Key("api_code");
    writer.Int(apiCode);
    writer.Key("server_time");
    writer.Int64(serverTime);
    // A null result leaves the key out altogether, unlike a success whose result is an empty
    // object.
    if (result != nullptr) {
        writer.Key("result");
        result->Accept(writer);
    }
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

// What an envelope must be: an object whose "data" is an object and whose texts are texts.
bool isEnvelope(const rapidjson::Document& doc) {
    // handle() calls GetString on the session id without a type check, so the types are settled
    // here. A missing member passes: it is read later as no data or as an empty session id.
    if (!doc.IsObject()) return false;
    const auto data = doc.FindMember("data");
    if (data != doc.MemberEnd() && !data->value.IsObject()) return false;
    for (const char* key : {"session_id", "app_version"}) {
        const auto text = doc.FindMember(key);
        if (text != doc.MemberEnd() && !text->value.IsString()) return false;
    }
    return true;
}

}  // namespace

// Empty and Garbage return before the cipher. The other kinds fill plain and share the encryption
// at the end, so a NotGzip or cut body still decrypts and goes wrong only when it is unzipped.
std::string GameApi::encodeReply(const std::string& key, const std::string& text, Fault::Body body) {
    std::string plain;
    switch (body) {
        case Fault::Body::Empty:
            return {};
        case Fault::Body::Garbage: {
            // Not a whole number of blocks, and nothing that decrypts to gzip.
            std::string garbage(45, '\0');
            // A fixed pattern, so each run sends the same bytes: index 0 gives 11, index 1 gives
            // 48, and index 7 gives 270, cut to 14.
            for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 37 + 11);
            return garbage;
        }
        case Fault::Body::NotGzip:
            plain = text;
            break;
        case Fault::Body::TruncatedGzip: {
            // A stored (level 0) member cut in the middle of its data: it inflates to the text's first half.
            std::string member;
            GZipCodec::Compress(text, member, 0);
            // For a text of 100 bytes the cut falls at 10 + 5 + 50 = 65. Without the min, resize
            // would pad a shorter member with zero bytes.
            member.resize(
                std::min(member.size(), kGzipHeaderBytes + kStoredBlockHeaderBytes + text.size() / 2));
            plain = std::move(member);
            break;
        }
        case Fault::Body::Normal:
            GZipCodec::Compress(text, plain, Z_DEFAULT_COMPRESSION);
            break;
    }
    std::string wire;
    BodyCipher::encrypt(key, plain, wire);
    return wire;
}

ApiReply GameApi::envelope(int resultCode, int apiCode, const rapidjson::Value* result, Fault::Body body) {
    // Only the clock is read under the lock; compression and encryption run after it is released.
    const int64_t now = state_.locked([](GameState& s) { return s.now(); });
    const std::string text = writeEnvelope(resultCode, apiCode, now, result);
    ApiReply reply;
    reply.body = encodeReply(key_, text, body);
    reply.resultCode = resultCode;
    return reply;
}

GameApi::Admitted GameApi::admit(const ApiRequest& request) {
    RequestRecord record;
    record.path = request.path;
    record.command = request.command;
    record.review = request.review;
    record.contentType = request.contentType;
    record.userAgent = request.userAgent;
    record.bodyBytes = request.body.size();
    // Stands until handle() stores the reply's code, and stays -1 if no envelope is sent.
    record.resultCode = -1;

    std::string plain;
    Admitted admitted;
    admitted.doc = std::make_shared<rapidjson::Document>();
    rapidjson::Document& doc = *admitted.doc;
    // The length is tested first, so a body over 1,048,576 bytes is not decrypted at all. It is
    // still journalled, as not decoded.
    if (request.body.size() <= kMaxBodyBytes && BodyCipher::decryptAndUnpad(key_, request.body, plain)) {
        // The iterative parser does not recurse, so deeply nested JSON cannot exhaust the worker
        // thread's stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(plain.data(), plain.size());
        // Decoded means decrypted and unpadded. Text that is not valid JSON is still recorded;
        // only wellFormed turns false.
        record.decoded = true;
        record.json = plain;
    }
    admitted.wellFormed = record.decoded && !doc.HasParseError() && isEnvelope(doc);
    admitted.sequence = journal_.add(std::move(record));
    return admitted;
}

ApiReply GameApi::handle(const ApiRequest& request, const Admitted& admitted) {
    const rapidjson::Document& doc = *admitted.doc;
    const bool wellFormed = admitted.wellFormed;
    const size_t sequence = admitted.sequence;
    const CommandEntry* entry = CommandTable::find(request.command);
    const int apiCode = entry != nullptr ? entry->apiCode : 0;

    auto finish = [&](ApiReply reply) {
        journal_.setResult(sequence, reply.resultCode);
        return reply;
    };

    int delayMs = 0;
    // take() uses up a skip or a hit, so it runs once per request. It comes before the envelope
    // check, so malformed requests count as well.
    if (const auto fault = faults_.take(request.command)) {
        // Kept outside the branch below because a fault with only a delay lets the command run and
        // holds back its reply.
        delayMs = fault->delayMs;
        if (fault->replacesCommand()) {
            ApiReply reply;
            // drop wins over http, and http over a result code or a spoiled body:
            // "http=503,result=7" sends a bare 503.
            if (fault->dropConnection) {
                reply.drop = true;
            } else if (fault->httpStatus != 200) {
                reply.status = fault->httpStatus;
            } else {
                const rapidjson::Value empty(rapidjson::kObjectType);
                reply = envelope(fault->resultCode, fault->apiCode >= 0 ? fault->apiCode : apiCode,
                                 fault->resultCode == 0 ? &empty : nullptr, fault->body);
                // A spoiled body carries no envelope the client can read: the record says none was sent.
                if (fault->body != Fault::Body::Normal) reply.resultCode = -1;
            }
            reply.delayMs = delayMs;
            return finish(std::move(reply));
        }
    }

    auto fail = [&](int code) {
        ApiReply reply = envelope(code, apiCode, nullptr, Fault::Body::Normal);
        reply.delayMs = delayMs;
        return finish(std::move(reply));
    };
    // From here on doc is known to be an object, which FindMember requires.
    if (!wellFormed) return fail(kBadRequest);
    if (entry == nullptr) return fail(kUnknownCommand);

    const auto data = doc.FindMember("data");
    const RequestFields fields(data != doc.MemberEnd() ? &data->value : nullptr);
    const auto session = doc.FindMember("session_id");
    const std::string sessionId = session != doc.MemberEnd() ? session->value.GetString() : "";

    // Lives outside the locked section because the handler fills it under the lock and it is
    // encoded after the release.
    rapidjson::Document result(rapidjson::kObjectType);
    // The casts below give each return the type int, since a lambda without a stated return type
    // must deduce a single one.
    const int code = state_.locked([&](GameState& s) {
        Account* account = nullptr;
        // For a command without a session the account stays null in the context, whatever
        // session_id was sent.
        if (entry->session) {
            account = s.store.findBySession(sessionId);
            if (account == nullptr) return static_cast<int>(kSessionError);
        }
        // The month's spending shows as the current month's in every reply.
        if (account != nullptr) GameRules::settleMonth(*account, s.now());
        CommandContext context{fields,    account, nullptr, s.store,  s.master,
                               s.options, s.now(), result,  sessionId};
        const int handled = entry->handler(context);
        // A refusal leaves before the reply parts are added and before persist().
        if (handled != kOk) return handled;
        addReplyParts(context, entry->parts);
        if (entry->changes && !s.persist()) return static_cast<int>(kNotKept);
        return static_cast<int>(kOk);
    });
    // Checked once the locked section has ended: a command that returned kOk is still refused when
    // the last flush failed.
    if (code == kOk && GameState::lastFlushFailed()) return fail(kNotKept);
    if (code != kOk) return fail(code);
    ApiReply reply = envelope(kOk, apiCode, &result, Fault::Body::Normal);
    reply.delayMs = delayMs;
    return finish(std::move(reply));
}

}  // namespace loopback
