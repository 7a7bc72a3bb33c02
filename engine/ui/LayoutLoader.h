#pragma once
// The UI-editor layout loader: turns a layout file (our JSON format, docs/ASSETS.md) into a new node
// tree on every call, so one screen can load the same file several times. The caller owns the tree
// (it is autoreleased, like any created node). Main thread only.
#include <string>
#include <string_view>

#include "engine/ui/LayoutNodeDesc.h"

namespace engine {
class Node;
}

namespace engine::ui {

class LayoutLoader {
public:
    // The tree of the file at `path` (such as "csb/pop_01.csb"), looked up through the search paths.
    // A missing or malformed file gives an empty plain node and one log line; never nullptr.
    static Node* load(const std::string& path);
    // The same from the file's text; `name` labels the log line.
    static Node* loadFromString(std::string_view json, const std::string& name);
    // The tree of a parsed description.
    static Node* build(const LayoutNodeDesc& desc);
};

}  // namespace engine::ui
