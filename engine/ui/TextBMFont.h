#pragma once
// Text in a bitmap font (a ".fnt" file). Colour and global z-order are the node's. Nothing is drawn,
// so the glyphs are measured with the shared text metrics at kEmSize points per em. Owned by its
// parent. Main thread only.
#include "engine/ui/Widget.h"

namespace engine::ui {

class TextBMFont : public Widget {
public:
    static constexpr float kEmSize = 24.0f;

    TextBMFont() = default;
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile);
    std::string getDescription() const override { return "TextBMFont"; }
    std::string describeText() const override { return text_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFntFile(const std::string& fntFile) { fntFile_ = fntFile; }
    const std::string& getFntFile() const { return fntFile_; }

private:
    std::string text_;
    std::string fntFile_;
};

}  // namespace engine::ui
