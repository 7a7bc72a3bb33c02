#pragma once
// Fits the design resolution to the screen's aspect ratio: one side of the design size is kept, the other
// follows the engine's visible size (at launch, the screen's frame). Stateless; main thread only.
#include "engine/base/Geometry.h"

class GLViewUtil {
public:
    enum FitType {
        // Keeps the design width; the height follows the screen.
        FIT_WIDTH = 0,
        // Keeps the design height; the width follows the screen.
        FIT_HEIGHT = 1,
    };

    GLViewUtil() = delete;

    static engine::Size calcFitDesignResolutionSize(float width, float height, int fitType, float scale);
    // The fit-type-0 size, or with fit type 0 the fit-type-1 size when the screen is wider than the design.
    static engine::Size getFitDesignResolutionSize(float width, float height, int fitType, float scale);
};
