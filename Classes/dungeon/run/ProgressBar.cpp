/*
 * Turns the avatar's descent into whole percents. Call initProgressBar, then
 * setProgressBarUpdateData, then updateProgressBar each frame.
 */
#include "dungeon/run/ProgressBar.h"

#include "engine/base/Log.h"

void ProgressBar::initProgressBar(engine::Node*) {
    engine::log("-- initProgressBar --");
    progress = 0;
    currentY = prevY = stepDistance = movedDistance = 0.0f;
}

void ProgressBar::setProgressBarUpdateData(const engine::Vec2& first, const engine::Vec2& last) {
    engine::log("-- setProgressBarUpdateData --");
    // The margins shorten the span: with equal x, first y 0 and last y -10768 give -384 to -10384,
    // so one percent is 100 points.
    startPos = engine::Vec2(first.x, first.y - kMargin);
    endPos = engine::Vec2(last.x, last.y + kMargin);
    const float distance = startPos.distance(endPos);
    engine::log("start:%f end:%f distance:%f", startPos.y, endPos.y, distance);
    stepDistance = distance / 100.0f;
    engine::log("add:%f", stepDistance);
    prevY = first.y - kMargin;
    engine::log("prevY:%f", prevY);
}

void ProgressBar::updateProgressBar(float avatarY) {
    if (progress >= 100) return;
    currentY = avatarY;
    if (avatarY >= prevY) return;
    movedDistance += prevY - avatarY;
    prevY = avatarY;
    // A long fall can earn several percents at once: 250 points at 100 each add 2 and carry 50
    // over.
    while (movedDistance >= stepDistance && progress < 100) {
        ++progress;
        movedDistance -= stepDistance;
    }
}
