#pragma once
// The one callback a long-lived session keeps for whoever started an operation. Setting it hands back a
// Registration that the owner keeps (a scene or popup member); when the owner goes, the registration's
// destruction empties the slot, so a late answer never reaches a dead object or a dead stack frame. A
// later set replaces the callback, and the earlier registration then ends without touching the slot.
// The slot must outlive its registrations (it lives in a singleton that is never destroyed). Main thread.
#include <cstdint>
#include <functional>
#include <utility>

template <class Signature>
class CallbackSlot;

template <class... Args>
class CallbackSlot<void(Args...)> {
public:
    using Function = std::function<void(Args...)>;

    // Ends its registration when destroyed or reset; move-only.
    class [[nodiscard]] Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept
            : slot_(std::exchange(other.slot_, nullptr)), id_(other.id_) {}
        Registration& operator=(Registration&& other) noexcept {
            if (this != &other) {
                reset();
                slot_ = std::exchange(other.slot_, nullptr);
                id_ = other.id_;
            }
            return *this;
        }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }

        // Empties the slot when this registration is still the one in force.
        void reset() {
            if (slot_ != nullptr) slot_->end(id_);
            slot_ = nullptr;
        }
        bool active() const { return slot_ != nullptr && slot_->id_ == id_ && slot_->function_ != nullptr; }

    private:
        friend class CallbackSlot;
        Registration(CallbackSlot* slot, uint64_t id) : slot_(slot), id_(id) {}

        CallbackSlot* slot_ = nullptr;
        uint64_t id_ = 0;
    };

    CallbackSlot() = default;
    CallbackSlot(const CallbackSlot&) = delete;
    CallbackSlot& operator=(const CallbackSlot&) = delete;

    Registration set(Function function) {
        function_ = std::move(function);
        return Registration(this, ++id_);
    }
    void clear() {
        function_ = nullptr;
        ++id_;
    }
    explicit operator bool() const { return function_ != nullptr; }

    // Runs a copy, so the callback may replace or clear itself; nothing when the slot is empty.
    void operator()(Args... args) const {
        if (!function_) return;
        const Function function = function_;
        function(std::forward<Args>(args)...);
    }

private:
    void end(uint64_t id) {
        if (id == id_) clear();
    }

    Function function_;
    uint64_t id_ = 0;
};
