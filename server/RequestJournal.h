#pragma once
// What the game API received, newest last, so tests can check the path, the headers and the decoded
// JSON body of every request. Holds at most kCapacity records (the oldest go), each with at most
// kMaxJsonBytes of its body text. In memory only: bodies can
// hold account tokens and are never written anywhere. Any thread may call it (one mutex).
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace loopback {

struct RequestRecord {
    std::string path;         // as requested, e.g. "/tarvessa/api/Login"
    std::string command;      // the last path segment
    bool review = false;      // came by the review path
    std::string contentType;  // the request's Content-Type header
    std::string userAgent;    // the request's User-Agent header
    size_t bodyBytes = 0;
    bool decoded = false;   // the body decrypted with valid padding
    std::string json;       // the decrypted JSON text (empty when not decoded)
    bool jsonCut = false;   // the text was longer than kMaxJsonBytes and is cut there
    int resultCode = 0;     // what the reply said (-1 when no envelope was sent)
    bool answered = false;  // setResult has run: resultCode is what the reply said
};

class RequestJournal {
public:
    static constexpr size_t kCapacity = 1024;
    static constexpr size_t kMaxJsonBytes = 64 * 1024;

    // Appends a record; the number it returns names it for setResult.
    size_t add(RequestRecord record);
    // Sets the result code of a record once its reply is known (nothing when it has been pushed out).
    void setResult(size_t sequence, int resultCode);
    std::vector<RequestRecord> records() const;
    // Records added so far, those pushed out included.
    size_t total() const;
    // The records from number `sequence` on that are still held; *first is the number of the first.
    std::vector<RequestRecord> since(size_t sequence, size_t* first) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<RequestRecord> records_;
    size_t dropped_ = 0;  // records pushed out at the front
};

}  // namespace loopback
