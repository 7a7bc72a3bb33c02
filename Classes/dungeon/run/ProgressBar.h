#pragma once
// The run's depth progress, 0 to 100: one percent for each hundredth of the way from 384 points above
// the floor's first chip to 384 points below its last, counted only below the lowest point the avatar has
// reached, so climbing back and down again adds nothing. Owned by the run controller; main thread only.
#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

class ProgressBar {
public:
    static constexpr float kMargin = 384.0f;

    // Zeroes the progress and the distances (the layer is not used).
    void initProgressBar(engine::Node* layer);
    // The positions of the floor's first and last chips.
    void setProgressBarUpdateData(const engine::Vec2& first, const engine::Vec2& last);
    // Each frame with the avatar's y.
    void updateProgressBar(float avatarY);
    int getProgress() const { return progress; }

    int progress = 0;
    engine::Vec2 startPos;
    engine::Vec2 endPos;
    float currentY = 0.0f;
    float prevY = 0.0f;
    float stepDistance = 0.0f;
    float movedDistance = 0.0f;
};
