// Feeds arbitrary bytes to the layout loader: parses them, builds the node tree of whatever it accepts,
// walks the tree the way the screen builder does (lookups by name, two levels down) and frees it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/ui/LayoutLoader.h"

namespace {

void walk(const engine::Node* node, int depth) {
    for (const engine::Node* child : node->getChildren()) {
        (void)node->getChildByName(child->getName());
        (void)child->describeText();
        if (depth < 64) walk(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::setLogQuiet(true);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Node* root = engine::ui::LayoutLoader::loadFromString(text, "fuzz.csb");
    if (engine::Node* panel = root->getChildByName("Panel_01")) (void)panel->getChildByName("Button_01");
    walk(root, 0);
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
