/*
 * Keeps a bounded queue of request records whose numbers stay fixed while old records leave the
 * front. Record n sits at index n - dropped_, and the methods that look up by number rely on this.
 * The mutex is held whenever the queue and dropped_ are read or changed, so the two always agree.
 */
#include "server/RequestJournal.h"

#include <algorithm>
#include <cstddef>

namespace loopback {

size_t RequestJournal::add(RequestRecord record) {
    if (record.json.size() > kMaxJsonBytes) {
        record.json.resize(kMaxJsonBytes);
        record.jsonCut = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(record));
    // The 1025th record gets number 1024; the front then leaves, dropped_ becomes 1 and the record
    // sits at index 1023.
    const size_t sequence = dropped_ + records_.size() - 1;
    if (records_.size() > kCapacity) {
        records_.pop_front();
        ++dropped_;
    }
    return sequence;
}

void RequestJournal::setResult(size_t sequence, int resultCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Testing against dropped_ first keeps the unsigned subtraction from wrapping round.
    if (sequence < dropped_ || sequence - dropped_ >= records_.size()) return;
    records_[sequence - dropped_].resultCode = resultCode;
    records_[sequence - dropped_].answered = true;
}

std::vector<RequestRecord> RequestJournal::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {records_.begin(), records_.end()};
}

void RequestJournal::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared records count as dropped, so a late setResult cannot hit a newer record.
    dropped_ += records_.size();
    records_.clear();
}

size_t RequestJournal::total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_ + records_.size();
}

std::vector<RequestRecord> RequestJournal::since(size_t sequence, size_t* first) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t from = std::max(sequence, dropped_);
    *first = from;
    if (from - dropped_ >= records_.size()) return {};
    return {records_.begin() + static_cast<std::ptrdiff_t>(from - dropped_), records_.end()};
}

}  // namespace loopback
