/*
 * Works out a design size with the visible area's proportions by correcting the scaled design size
 * for the difference between the two shapes.
 */
#include "Util/GLViewUtil.h"

#include "engine/director/Director.h"

engine::Size GLViewUtil::calcFitDesignResolutionSize(float width, float height, int fitType, float scale) {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int vw = static_cast<int>(visible.width);
    const int vh = static_cast<int>(visible.height);
    const int dw = vw - w;
    const int dh = vh - h;
    // A visible area equal to the design needs no correction, and a side of zero or less must not
    // reach the divisions below.
    if ((dw == 0 && dh == 0) || vw <= 0 || vh <= 0 || w <= 0 || h <= 0) {
        return engine::Size(w * scale, h * scale);
    }
    // In floating point throughout: whole-number steps would round 1080 x 1920 to 750 x 1334.
    if (fitType == FIT_HEIGHT) {
        float fitted = w * scale + (dw - static_cast<float>(dh) * w / h) * (h * scale) / vh;
        return engine::Size(fitted, h * scale);
    }
    // This comes to visible height * width * scale / visible width. For 750 x 1334 on 1125 x 2436:
    // 1334 + (1102 - 667) * 750 / 1125 = 1624.
    float fitted = h * scale + (dh - static_cast<float>(dw) * h / w) * (w * scale) / vw;
    return engine::Size(w * scale, fitted);
}

engine::Size GLViewUtil::getFitDesignResolutionSize(float width, float height, int fitType, float scale) {
    engine::Size byWidth = calcFitDesignResolutionSize(width, height, FIT_WIDTH, scale);
    if (fitType != FIT_WIDTH) return byWidth;
    // A fitted height below the design's means a wider screen: 1536 x 2048 gives 750 x 1000, so
    // the height is kept instead and the width becomes 1000.5.
    if (height * scale > byWidth.height) return calcFitDesignResolutionSize(width, height, FIT_HEIGHT, scale);
    return byWidth;
}
