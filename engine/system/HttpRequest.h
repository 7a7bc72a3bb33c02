#pragma once
// One HTTP exchange to make: method, URL, header lines, body, tag, user data and the completion callback.
// Reference counted: the creator holds one reference, HttpClient::send takes one more until the
// completion has run. Touch it from one thread at a time (build it on any thread, then send it; from
// then on it belongs to the main thread, where its completion runs).
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    // Whole header lines such as "Content-Type: application/octet-stream", sent in this order.
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // The body of a POST, binary-safe.
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }
    size_t getRequestDataSize() const { return data_.size(); }

    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // Not owned; the sender keeps it alive until the completion has run.
    void setUserData(void* userData) { userData_ = userData; }
    void* getUserData() const { return userData_; }

    // The exchange's whole time, from its start to its last reply byte, in seconds; 0 (the default) takes
    // the client's. A reply that trickles in does not stretch it, as it does the read time-out.
    void setTimeoutForExchange(int seconds) { exchangeTimeout_ = seconds > 0 ? seconds : 0; }
    int getTimeoutForExchange() const { return exchangeTimeout_; }

    // Runs on the main thread when the exchange has ended, however it ended.
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getCallback() const { return callback_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<std::string> headers_;
    std::vector<char> data_;
    std::string tag_;
    void* userData_ = nullptr;
    int exchangeTimeout_ = 0;
    Callback callback_;
};

}  // namespace engine
