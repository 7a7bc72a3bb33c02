#pragma once
// A check box: a background picture and a cross shown while selected. A tap (a release inside)
// toggles it and raises SELECTED or UNSELECTED; setSelected raises nothing. Touch-enabled from the
// start. Owned by its parent. Main thread only.
#include <functional>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    CheckBox() = default;
    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross,
                            TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& background, const std::string& cross, TextureResType type);
    std::string getDescription() const override { return "CheckBox"; }

    void loadTextures(const std::string& background, const std::string& cross,
                      TextureResType type = TextureResType::LOCAL);
    const WidgetPicture& getBackgroundPicture() const { return background_; }
    const WidgetPicture& getCrossPicture() const { return cross_; }

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    // The one event callback; a later call replaces the earlier one.
    void addEventListener(const EventCallback& callback) { eventCallback_ = callback; }

protected:
    const WidgetPicture* getSizingPicture() const override { return &background_; }
    void handleRelease(Touch* touch, bool tapped) override;

private:
    WidgetPicture background_;
    WidgetPicture cross_;
    bool selected_ = false;
    EventCallback eventCallback_;
};

}  // namespace engine::ui
