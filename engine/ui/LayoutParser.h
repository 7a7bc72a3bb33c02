#pragma once
// Parses the text of a UI-editor layout file (our JSON format, docs/ASSETS.md) into a LayoutNodeDesc
// tree, rejecting anything outside the format or its limits. Stateless; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/LayoutNodeDesc.h"

namespace engine::ui {

class LayoutParser {
public:
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxNodes = 4096;

    // The root node of `json`, or nothing with a one-line reason in `error`.
    static std::optional<LayoutNodeDesc> parse(std::string_view json, std::string* error);

    static const char* typeName(LayoutNodeType type);
};

}  // namespace engine::ui
