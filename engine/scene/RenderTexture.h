#pragma once
// An off-screen picture of a size in points that nodes are drawn into between begin() and end().
// Headless it keeps only its size, its clear colour and how many passes were drawn. Owned by its
// parent. Main thread only.
#include "engine/scene/Node.h"

namespace engine {

class RenderTexture : public Node {
public:
    RenderTexture() = default;
    // nullptr for a size that is not positive.
    static RenderTexture* create(int width, int height);
    std::string getDescription() const override { return "RenderTexture"; }

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a) { clearColor_ = Color4F(r, g, b, a); }
    bool isDrawing() const { return drawing_; }
    const Color4F& getClearColor() const { return clearColor_; }
    // Passes finished with end().
    int getPassCount() const { return passes_; }

private:
    Color4F clearColor_{0.0f, 0.0f, 0.0f, 0.0f};
    bool drawing_ = false;
    int passes_ = 0;
};

}  // namespace engine
