#pragma once
// A web page of a fixed size: an engine web view that holds one inner web view, created by setParam, to
// which every load goes. Owned by its parent; main thread only.
#include <string>

#include "engine/ui/WebView.h"

class SimpleWebView : public engine::ui::WebView {
public:
    // The name is not used.
    static SimpleWebView* create(const std::string& name);
    std::string getDescription() const override { return "SimpleWebView"; }

    // Creates the inner view of width x height, centred in this one.
    void setParam(int width, int height);
    // Nothing before setParam.
    void loadURL(const std::string& url);
    void back();
    bool canBack() const;

    engine::ui::WebView* getInnerView() const { return inner_; }

private:
    engine::ui::WebView* inner_ = nullptr;
};
