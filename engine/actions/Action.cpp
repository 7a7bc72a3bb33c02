/*
 * Defaults for an action that is done at once; stop() clears target_ but leaves originalTarget_ as
 * it was.
 */
#include "engine/actions/Action.h"

namespace engine {

Action::~Action() = default;

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

}  // namespace engine
