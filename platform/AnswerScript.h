#pragma once
// The answers a fake gives to successive calls of one operation: the queued ones first, in order, then
// the fallback for every call after. Owned by its fake; main thread only.
#include <deque>
#include <utility>

namespace platform {

template <class Answer>
class AnswerScript {
public:
    explicit AnswerScript(Answer fallback = Answer{}) : fallback_(std::move(fallback)) {}

    // The answer to the next call not yet answered by a queued one.
    void push(Answer answer) { queued_.push_back(std::move(answer)); }
    // The answer to every call once the queue is empty.
    void setFallback(Answer answer) { fallback_ = std::move(answer); }
    void clear() { queued_.clear(); }

    Answer next() {
        if (queued_.empty()) return fallback_;
        Answer answer = std::move(queued_.front());
        queued_.pop_front();
        return answer;
    }
    size_t queued() const { return queued_.size(); }

private:
    std::deque<Answer> queued_;
    Answer fallback_;
};

}  // namespace platform
