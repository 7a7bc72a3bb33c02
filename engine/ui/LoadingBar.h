#pragma once
// A gauge: a picture shown from one side up to a percent (0 to 100, as a float); its size follows the
// picture (see Widget::ignoreContentAdaptWithSize). Owned by its parent. Main thread only.
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class LoadingBar : public Widget {
public:
    // The side the bar fills from.
    enum class Direction { LEFT, RIGHT };

    LoadingBar() = default;
    static LoadingBar* create();
    static LoadingBar* create(const std::string& name, TextureResType type = TextureResType::LOCAL,
                              float percent = 0.0f);
    bool init() override;
    bool init(const std::string& name, TextureResType type, float percent);
    std::string getDescription() const override { return "LoadingBar"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const WidgetPicture& getPicture() const { return picture_; }
    // Clamped to 0..100; NaN counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

protected:
    const WidgetPicture* getSizingPicture() const override { return &picture_; }

private:
    WidgetPicture picture_;
    float percent_ = 100.0f;
    Direction direction_ = Direction::LEFT;
};

}  // namespace engine::ui
