#pragma once
// The (headless) drawing surface: frame size in pixels, design resolution and the policy fitting one to
// the other, from which the director's visible size and origin follow. Created by the host or the
// application, installed with Director::setOpenGLView, which retains it. Main thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

enum class ResolutionPolicy {
    // Stretches the design area to the frame; x and y scale independently.
    EXACT_FIT,
    // Uniform scale covering the whole frame; part of the design area may be cut off.
    NO_BORDER,
    // Uniform scale showing the whole design area; borders may remain.
    SHOW_ALL,
    // Keeps the design height; the design width follows the frame's aspect ratio.
    FIXED_HEIGHT,
    // Keeps the design width; the design height follows the frame's aspect ratio.
    FIXED_WIDTH,
    UNKNOWN,
};

// Surface attributes requested before the surface exists.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

class GLView : public Ref {
public:
    // The frame size when nothing sets one (a portrait phone).
    static constexpr Size DEFAULT_FRAME_SIZE{750.0f, 1334.0f};

    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect,
                                  float frameZoomFactor = 1.0f);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
    // Frame size given to views created from now on (the host's --frame-size).
    static void setDefaultFrameSize(const Size& size);
    static Size getDefaultFrameSize();

    const std::string& getViewName() const { return viewName_; }

    // Setting the frame keeps the design resolution and policy and recomputes the fit.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // Before any design resolution is set it equals the frame size.
    const Size& getDesignResolutionSize() const { return designResolutionSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // With NO_BORDER the part of the design area inside the frame; otherwise the design size.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design area lies in the frame, in pixels.
    const Rect& getViewPortRect() const { return viewPortRect_; }

    // Frame pixels (origin top-left) to design coordinates (origin bottom-left), and back.
    Vec2 convertFrameToDesign(const Vec2& framePoint) const;
    Vec2 convertDesignToFrame(const Vec2& designPoint) const;

    // Always true headless; present so start-up code reads as on a device.
    bool isOpenGLReady() const { return true; }
    void end() {}

private:
    GLView() = default;
    void updateDesignResolution();

    std::string viewName_;
    Size frameSize_;
    // As asked for; the fixed-width and fixed-height policies derive the effective size from it.
    Size requestedDesignSize_;
    Size designResolutionSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Rect viewPortRect_;
};

}  // namespace engine
