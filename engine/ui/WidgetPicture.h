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

private:
    std::string name_;
    Widget::TextureResType type_ = Widget::TextureResType::LOCAL;
    bool missing_ = false;
    Size size_;
};

}  // namespace engine::ui
