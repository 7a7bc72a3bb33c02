#include "server/RequestJournal.h"

namespace loopback {

size_t RequestJournal::add(RequestRecord record) {
    if (record.json.size() > kMaxJsonBytes) {
        record.json.resize(kMaxJsonBytes);
        record.jsonCut = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(record));
    const size_t sequence = dropped_ + records_.size() - 1;
    if (records_.size() > kCapacity) {
        records_.pop_front();
        ++dropped_;
    }
    return sequence;
}

void RequestJournal::setResult(size_t sequence, int resultCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sequence < dropped_ || sequence - dropped_ >= records_.size()) return;
    records_[sequence - dropped_].resultCode = resultCode;
}

std::vector<RequestRecord> RequestJournal::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {records_.begin(), records_.end()};
}

void RequestJournal::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped_ += records_.size();
    records_.clear();
}

}  // namespace loopback
