#pragma once
// What the guardian needs of a run's guardian window: a clipped holder for the figure's sprites and the
// window's movement state. The run's window node implements it; the HUD owns the window (a child of the
// UI layer) and steps it each frame. Main thread only.
namespace engine {
class Node;
}

class GuardianWindow {
public:
    // Movement states of the window's lower edge.
    enum ClipState { ClipStill = 0, ClipOpening = 1, ClipClosing = 3 };

    virtual ~GuardianWindow() = default;
    // Adds `sprite` inside the clipped area (the window takes it as a child).
    virtual void setChildSprite(engine::Node* sprite) = 0;
    // 1 starts opening to the full height, 3 starts closing to the resting height.
    virtual void setClipState(int state) = 0;
};
