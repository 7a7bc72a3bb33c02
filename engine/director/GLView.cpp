/*
 * Fits a design area into a pixel frame and converts points between the two. A new frame size,
 * design size or policy leads to updateDesignResolution, which recomputes the scales, the viewport
 * and the effective design size together; the visible-area getters and the point conversions only
 * read those results. Context attributes and the default frame size are process-wide and exist
 * without a view.
 */
#include "engine/director/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

// A function-local static is initialised on first use, whatever the order of static initialisation
// elsewhere.
GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

Size& defaultFrameSize() {
    static Size size = GLView::DEFAULT_FRAME_SIZE;
    return size;
}

}  // namespace

GLView* GLView::create(const std::string& viewName) {
    Size frame = defaultFrameSize();
    return createWithRect(viewName, Rect(0.0f, 0.0f, frame.width, frame.height));
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    auto* view = new GLView();
    view->viewName_ = viewName;
    view->setFrameSize(rect.size.width, rect.size.height);
    view->autorelease();
    return view;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs() = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return contextAttrs();
}
void GLView::setDefaultFrameSize(const Size& size) {
    defaultFrameSize() = size;
}
Size GLView::getDefaultFrameSize() {
    return defaultFrameSize();
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Rejecting the call leaves the previous size and policy in force and keeps zero out of the
    // divisions in updateDesignResolution.
    if (width <= 0.0f || height <= 0.0f) {
        log("GLView: design resolution %gx%g ignored", width, height);
        return;
    }
    requestedDesignSize_ = Size(width, height);
    policy_ = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // Nothing to fit: without a policy the design area is the frame itself, and with an empty
    // frame the requested size stands. Scales of 1 keep later divisions by them valid.
    if (policy_ == ResolutionPolicy::UNKNOWN || frameSize_.width <= 0.0f || frameSize_.height <= 0.0f) {
        designResolutionSize_ = policy_ == ResolutionPolicy::UNKNOWN ? frameSize_ : requestedDesignSize_;
        scaleX_ = scaleY_ = 1.0f;
        viewPortRect_ = Rect(0.0f, 0.0f, frameSize_.width, frameSize_.height);
        return;
    }
    Size design = requestedDesignSize_;
    scaleX_ = frameSize_.width / design.width;
    scaleY_ = frameSize_.height / design.height;
    // For an 800x600 frame and a 400x400 design the scales start as 2 and 1.5: NO_BORDER takes 2
    // (viewport 800x800 at y -100), SHOW_ALL takes 1.5 (600x600 at x 100).
    switch (policy_) {
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            // Rounding up to whole units can push the viewport slightly past the frame, giving a
            // small negative origin.
            design.width = std::ceil(frameSize_.width / scaleX_);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            design.height = std::ceil(frameSize_.height / scaleY_);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    designResolutionSize_ = design;
    float width = design.width * scaleX_;
    float height = design.height * scaleY_;
    viewPortRect_ =
        Rect((frameSize_.width - width) / 2.0f, (frameSize_.height - height) / 2.0f, width, height);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designResolutionSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        // The cut-off part is split evenly: a 400-unit design height with 300 units visible gives
        // y 50.
        return Vec2((designResolutionSize_.width - frameSize_.width / scaleX_) / 2.0f,
                    (designResolutionSize_.height - frameSize_.height / scaleY_) / 2.0f);
    }
    return Vec2::ZERO;
}

Vec2 GLView::convertFrameToDesign(const Vec2& framePoint) const {
    // The y axis flips about the viewport's bottom edge: with a 600x600 viewport at x 100, frame
    // point (100, 600) is design (0, 0).
    return Vec2((framePoint.x - viewPortRect_.origin.x) / scaleX_,
                (viewPortRect_.origin.y + viewPortRect_.size.height - framePoint.y) / scaleY_);
}

Vec2 GLView::convertDesignToFrame(const Vec2& designPoint) const {
    return Vec2(designPoint.x * scaleX_ + viewPortRect_.origin.x,
                viewPortRect_.origin.y + viewPortRect_.size.height - designPoint.y * scaleY_);
}

}  // namespace engine
