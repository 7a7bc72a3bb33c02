#pragma once
// Text in a bitmap font (a ".fnt" file). Colour and global z-order are the node's. It measures like a
// bitmap-font label: the font's line height and advances, or the shared text metrics at
// Label::kDefaultBMFontSize points when there is no font or it cannot be read. Owned by its parent.
// Main thread only.
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class TextBMFont : public Widget {
public:
    TextBMFont() = default;
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    bool init(const std::string& text, const std::string& fntFile);
    std::string getDescription() const override { return "TextBMFont"; }
    std::string describeText() const override { return text_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    // The label that measures the text (what the renderer lays out); never in the tree.
    const Label* getMetricsLabel() const { return metrics_.get(); }

private:
    void updateSize();

    std::string text_;
    std::string fntFile_;
    // Measures the text; never added to the tree.
    RefPtr<Label> metrics_;
};

}  // namespace engine::ui
