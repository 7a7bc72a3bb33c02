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
    // Scale-nine drawing (WidgetPicture::setScale9), off by default.
    void setScale9Enabled(bool enabled) { picture_.setScale9(enabled, picture_.getCapInsets()); }
    bool isScale9Enabled() const { return picture_.isScale9(); }
    void setCapInsets(const Rect& capInsets) { picture_.setScale9(picture_.isScale9(), capInsets); }

protected:
    const WidgetPicture* getSizingPicture() const override { return &picture_; }

private:
    WidgetPicture picture_;
};

}  // namespace engine::ui
