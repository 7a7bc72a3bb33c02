#pragma once
// A picture a widget shows, named by sprite-frame name or image file, with its size in points once
// loaded ("" is no picture, of size zero). A picture that cannot be found keeps its name, is marked
// missing and is logged once by the cache that was asked. Value type; main thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class WidgetPicture {
public:
    void load(const std::string& name, Widget::TextureResType type);
    void clear() { load("", Widget::TextureResType::LOCAL); }

    const std::string& getName() const { return name_; }
    Widget::TextureResType getResType() const { return type_; }
    bool isEmpty() const { return name_.empty(); }
    bool isMissing() const { return missing_; }
    const Size& getSize() const { return size_; }

    // Scale-nine: the picture is drawn as nine pieces, its corners unscaled, its edges stretched along
    // the side they lie on, its centre both ways. `capInsets` is the centre piece in picture points from
    // the top-left corner; an empty one takes the middle third each way. Kept across load().
    void setScale9(bool enabled, const Rect& capInsets = Rect::ZERO) {
        scale9_ = enabled;
        capInsets_ = capInsets;
    }
    bool isScale9() const { return scale9_; }
    const Rect& getCapInsets() const { return capInsets_; }

private:
    std::string name_;
    Widget::TextureResType type_ = Widget::TextureResType::LOCAL;
    bool missing_ = false;
    Size size_;
    bool scale9_ = false;
    Rect capInsets_;
};

}  // namespace engine::ui
