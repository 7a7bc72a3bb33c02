#pragma once
// A menu item showing a picture per state: normal, selected (while a touch is on it) and disabled.
// The pictures are child sprites (or any nodes); the item takes the normal picture's size. A state
// without a picture shows the normal one. Owned by its menu. Main thread only.
#include "engine/scene/MenuItem.h"

namespace engine {

class SpriteFrame;

class MenuItemImage : public MenuItem {
public:
    MenuItemImage() = default;
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const Callback& callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, const Callback& callback);
    using MenuItem::init;
    bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
              const Callback& callback);
    std::string getDescription() const override { return "MenuItemImage"; }

    // Each replaces the state's picture (nullptr removes it).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }
    // The same with a sprite of the frame (a null frame is ignored).
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace engine
