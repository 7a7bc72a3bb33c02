/*
 * Builds plain floor pictures whose setParam hook leaves its arguments unused.
 */
#include "dungeon/run/BackGround.h"

BackGround* BackGround::create(const std::string& file) {
    return make<BackGround>(file);
}

void BackGround::setParam(bool, bool, int, int, int) {}
