// Feeds arbitrary bytes to the property-list reader and, when they form a dictionary, to the
// sprite-sheet reader; also reads the bytes themselves as rectangle, size and point texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Variant.h"
#include "engine/scene/SpriteSheetReader.h"
#include "engine/system/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Rect rect;
    engine::Size sizeValue;
    engine::Vec2 point;
    (void)engine::SpriteSheetReader::parseRect(text.substr(0, 256), rect);
    (void)engine::SpriteSheetReader::parseSize(text.substr(0, 256), sizeValue);
    (void)engine::SpriteSheetReader::parseVec2(text.substr(0, 256), point);

    engine::Variant root;
    std::string error;
    if (!engine::PropertyList::read(text, root, error) || root.getType() != engine::Variant::Type::MAP)
        return 0;
    engine::SpriteSheetReader::Sheet sheet;
    if (engine::SpriteSheetReader::read(root.asVariantMap(), sheet, error)) {
        for (const auto& frame : sheet.frames) (void)frame.rect.getMaxX();
    }
    return 0;
}
