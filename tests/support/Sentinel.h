#pragma once
// A node that raises its flag when destroyed; hung on another node, it tells when that node's children
// are let go.
#include "engine/scene/Node.h"

namespace testsupport {

class Sentinel : public engine::Node {
public:
    static Sentinel* create(bool* destroyed) {
        auto* node = new Sentinel();
        node->init();
        node->destroyed_ = destroyed;
        node->autorelease();
        return node;
    }
    ~Sentinel() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

}  // namespace testsupport
