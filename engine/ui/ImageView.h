#pragma once
// A picture from the sprite-frame cache or an image file; its size follows the picture (see
// Widget::ignoreContentAdaptWithSize). Owned by its parent. Main thread only.
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class ImageView : public Widget {
public:
    ImageView() = default;
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& name, TextureResType type);
    std::string getDescription() const override { return "ImageView"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const WidgetPicture& getPicture() const { return picture_; }

protected:
    const WidgetPicture* getSizingPicture() const override { return &picture_; }

private:
    WidgetPicture picture_;
};

}  // namespace engine::ui
