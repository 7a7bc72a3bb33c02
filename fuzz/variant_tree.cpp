// Trees read from JSON, then changed the ways the game changes them: the bytes up to the first NUL are the
// text, the pairs of bytes after it operations on four values (copies, parts moved out of a tree, members
// added, erased, swapped and merged, parts detached from the chunks, trees freed on a second thread and
// read again). The tree's storage lives in the reader's chunks and every value must still own its own:
// under the sanitizers a part freed with its tree shows, and after every operation each map finds each
// of its members where iteration shows it. Copies stop at a bound on the values held, so a few steps
// cannot double a tree into millions of values.
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Util/JsonConverter.h"

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// Checks the value and counts what it holds.
size_t check(const Variant& value) {
    size_t values = 1;
    if (value.getType() == Variant::Type::MAP) {
        const VariantMap& map = value.asVariantMap();
        size_t seen = 0;
        for (const auto& [name, member] : map) {
            ++seen;
            auto it = map.find(name);
            if (it == map.end() || &it->second != &member) std::abort();
            values += check(member);
        }
        if (seen != map.size()) std::abort();
    } else if (value.getType() == Variant::Type::VECTOR) {
        for (const Variant& element : value.asVariantList()) values += check(element);
    } else if (value.getType() == Variant::Type::STRING) {
        const std::string text = value.asString();
        if (std::memchr(text.data(), '\0', text.size())) std::abort();
    }
    return values;
}

// Values the four slots may hold at once before a copy is refused: several times the largest seed's.
constexpr size_t kMaxValues = 40000;

std::string longText(unsigned n) {
    return "a member added after reading, number " + std::to_string(n);
}

// Operations per input: each checks the whole of the values it changed, and what a long run of them
// reaches a shorter one reaches too.
constexpr int kMaxSteps = 128;

// Reads of the text again per input (operations 7 and 11): each costs a whole parse, and what they reach
// (a fresh tree's chunks beside an old one's) a few of them reach already.
constexpr int kMaxRereads = 3;

// A second thread that frees what it is handed, made once: starting a thread per hand-over cost more
// than the rest of an input.
class FreeingThread {
public:
    FreeingThread() : thread_([this] { run(); }) {}
    ~FreeingThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Starts freeing `value` there; returns at once.
    void hand(Variant value) {
        std::lock_guard<std::mutex> lock(mutex_);
        handed_.emplace(std::move(value));
        wake_.notify_all();
    }
    // Returns once what was handed is freed.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return !handed_; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || handed_; });
            if (!handed_) return;
            Variant taken = std::move(*handed_);
            lock.unlock();
            taken = Variant();
            lock.lock();
            handed_.reset();
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::optional<Variant> handed_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* nul = static_cast<const uint8_t*>(data ? std::memchr(data, 0, size) : nullptr);
    const size_t textSize = nul ? static_cast<size_t>(nul - data) : size;
    const std::string text =
        data ? std::string(reinterpret_cast<const char*>(data), textSize) : std::string();
    JsonConverter* json = JsonConverter::getInstance();
    Variant slots[4] = {Variant(json->convertToValueMap(text.c_str())),
                        Variant(json->convertToValueVector(text.c_str())), Variant(), Variant()};
    size_t held[4];
    for (int i = 0; i < 4; ++i) held[i] = check(slots[i]);
    static FreeingThread freeing;
    int rereads = 0;
    const uint8_t* op = nul ? nul + 1 : data + size;
    const uint8_t* end = data + size;
    for (int steps = 0; op + 1 < end && steps < kMaxSteps; op += 2, ++steps) {
        const unsigned arg = op[1];
        Variant& a = slots[arg & 3];
        Variant& b = slots[(arg >> 2) & 3];
        const unsigned pick = arg >> 4;
        const size_t total = held[0] + held[1] + held[2] + held[3];
        const bool roomForCopy = total + held[arg & 3] <= kMaxValues;
        switch (op[0] % 12) {
            case 0:  // a copy, equal to what it copies
                if (!roomForCopy) break;
                b = a;
                if (!(b == a)) std::abort();
                break;
            case 1:  // a part moved out, possibly into the value it came from
                if (a.getType() == Variant::Type::MAP && !a.asVariantMap().empty()) {
                    VariantMap& map = a.asVariantMap();
                    auto it = map.begin();
                    for (unsigned i = pick % map.size(); i > 0; --i) ++it;
                    b = std::move(it->second);
                } else if (a.getType() == Variant::Type::VECTOR && !a.asVariantList().empty()) {
                    VariantList& list = a.asVariantList();
                    b = std::move(list[pick % list.size()]);
                }
                break;
            case 2:  // members added beyond what was read
                for (unsigned i = 0; i <= pick; ++i)
                    a.asVariantMap()[longText(i + arg)] = Variant(longText(i));
                break;
            case 3:
                if (a.getType() == Variant::Type::MAP && !a.asVariantMap().empty()) {
                    VariantMap& map = a.asVariantMap();
                    auto it = map.begin();
                    for (unsigned i = pick % map.size(); i > 0; --i) ++it;
                    map.erase(it);
                }
                break;
            case 4:
                if (a.getType() == Variant::Type::MAP && b.getType() == Variant::Type::MAP)
                    a.asVariantMap().swap(b.asVariantMap());
                break;
            case 5:
                if (&a != &b && a.getType() == Variant::Type::MAP && b.getType() == Variant::Type::MAP)
                    a.asVariantMap().merge(b.asVariantMap());
                break;
            case 6:
                a = Variant();
                break;
            case 7:
                if (++rereads > kMaxRereads) break;
                a = Variant(json->convertToValueMap(text.c_str()));
                break;
            case 8:
                if (&a != &b && total + held[(arg >> 2) & 3] <= kMaxValues) a.asVariantList().push_back(b);
                break;
            case 9:  // the whole tree's map moved into a value of its own
                if (a.getType() == Variant::Type::MAP) {
                    VariantMap taken = std::move(a.asVariantMap());
                    a = Variant();
                    b = Variant(std::move(taken));
                }
                break;
            case 10: {  // detached from the chunks: the same value, wherever its storage went
                if (!roomForCopy) break;
                const Variant before = a;
                a.detach();
                if (!(a == before)) std::abort();
                break;
            }
            case 11: {  // handed to a second thread and freed there, while this one reads on
                freeing.hand(std::move(a));
                a = ++rereads > kMaxRereads ? Variant() : Variant(json->convertToValueMap(text.c_str()));
                freeing.wait();
                break;
            }
        }
        // Only the two slots an operation names change.
        held[arg & 3] = check(a);
        if (&b != &a) held[(arg >> 2) & 3] = check(b);
    }
    return 0;
}
