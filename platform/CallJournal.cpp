/*
 * Keeps calls in the order they were recorded and lets a caller read them back as text, as names
 * or by exact match. The lists returned are copies, so they outlive clear.
 */
#include "platform/CallJournal.h"

namespace platform {

std::string CallJournal::Entry::text() const {
    std::string out = service + "." + call + "(";
    // Arguments are joined unquoted: service "a", call "b" with 1 and 2 gives "a.b(1, 2)", and no
    // arguments give "a.b()".
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += args[i];
    }
    return out + ")";
}

void CallJournal::record(std::string service, std::string call, std::vector<std::string> args) {
    entries_.push_back(Entry{std::move(service), std::move(call), std::move(args)});
}

void CallJournal::clear() {
    entries_.clear();
}

std::vector<std::string> CallJournal::calls() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    // A repeated call appears once for each time it was recorded.
    for (const auto& e : entries_) out.push_back(e.service + "." + e.call);
    return out;
}

std::vector<CallJournal::Entry> CallJournal::find(std::string_view service, std::string_view call) const {
    std::vector<Entry> out;
    for (const auto& e : entries_) {
        if (e.service == service && e.call == call) out.push_back(e);
    }
    return out;
}

size_t CallJournal::count(std::string_view service, std::string_view call) const {
    return find(service, call).size();
}

}  // namespace platform
