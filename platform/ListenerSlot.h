#pragma once
// The one listener a plug-in delivers its events to (the last registered wins). An answer that was asked
// for under one registration is delivered only while that registration lasts: a listener that has been
// removed or replaced since is never called, even when a new object now sits at the same address.
// Owned by its plug-in; main thread only. The listener itself is owned by whoever registered it.
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/FrameDelay.h"

namespace platform {

template <class Listener>
class ListenerSlot {
public:
    struct Ticket {
        uint64_t registration = 0;
    };

    void set(Listener* listener) {
        listener_ = listener;
        ++registration_;
    }
    // Clears the slot when listener is the registered one; another listener stays.
    void remove(Listener* listener) {
        if (listener_ != listener || listener_ == nullptr) return;
        listener_ = nullptr;
        ++registration_;
    }

    Listener* current() const { return listener_; }
    // Names the registration in force now.
    Ticket ticket() const { return Ticket{registration_}; }
    // The listener of that registration if it is still in force, else null.
    Listener* resolve(Ticket ticket) const {
        return ticket.registration == registration_ ? listener_ : nullptr;
    }

    // Calls call(listener) after frames, with the listener registered now, if that registration still
    // lasts then. guard is the owning plug-in's lifetime token (the slot lives in the plug-in).
    template <class Call>
    void deliver(int frames, const std::shared_ptr<char>& guard, Call call) const {
        FrameDelay::post(frames, guard, [this, ticket = ticket(), call = std::move(call)] {
            if (Listener* listener = resolve(ticket)) call(*listener);
        });
    }

private:
    Listener* listener_ = nullptr;
    uint64_t registration_ = 0;
};

}  // namespace platform
