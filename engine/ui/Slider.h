#pragma once
// A slider: an integer percent from 0 to a maximum percent (100 by default), set by code or by
// dragging. A touch on the bar sets the percent from where it is along the bar's width, and so does
// every move of that touch, also past the ends (clamped). Touch-enabled from the start. Owned by its
// parent. Main thread only.
#include <functional>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    Slider() = default;
    static Slider* create();
    static Slider* create(const std::string& bar, const std::string& ball,
                          TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& bar, const std::string& ball, TextureResType type);
    std::string getDescription() const override { return "Slider"; }

    void loadBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    const WidgetPicture& getBarPicture() const { return bar_; }
    const WidgetPicture& getProgressBarPicture() const { return progressBar_; }
    const WidgetPicture& getBallPicture() const { return ball_; }

    // Clamped to 0..maximum; raises no event.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    // At least 1; the percent is clamped to the new maximum.
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return maxPercent_; }

    // The one slider event callback; a later call replaces the earlier one. A press raises
    // ON_SLIDEBALL_DOWN, every change of the percent by a touch ON_PERCENTAGE_CHANGED, the release
    // ON_SLIDEBALL_UP (ON_SLIDEBALL_CANCEL when the touch is cancelled).
    void addEventListener(const EventCallback& callback) { eventCallback_ = callback; }

protected:
    const WidgetPicture* getSizingPicture() const override { return &bar_; }
    void handlePress(Touch* touch) override;
    void handleMove(Touch* touch) override;
    void handleRelease(Touch* touch, bool tapped) override;
    void handleCancel(Touch* touch) override;

private:
    void setPercentFromTouch(Touch* touch);
    void raise(EventType type);

    WidgetPicture bar_;
    WidgetPicture progressBar_;
    WidgetPicture ball_;
    WidgetPicture ballPressed_;
    WidgetPicture ballDisabled_;
    int percent_ = 0;
    int maxPercent_ = 100;
    EventCallback eventCallback_;
};

}  // namespace engine::ui
