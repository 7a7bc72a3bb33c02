#pragma once
// The button of a list row: a screen-3 widget set with its bitmap-font labels and image hidden, showing
// the graphics of a list button cell and, when given, a name in that cell's font colours. Stateless; main
// thread only. The screen it returns is autoreleased; the row that takes it owns it.
#include <string>

class BaseUI;

class ListRowButton {
public:
    static constexpr int kScreen = 3;
    static constexpr int kAnimeRow = 0;
    static constexpr int kCellOffset = 4;
    static constexpr int kOutlineWidth = 3;
    // Animations of its row 0.
    static constexpr int kPressAnime = 1;
    static constexpr int kReleaseAnime = 2;
    static constexpr int kTapAnime = 3;

    // name null keeps the layout's own text.
    static BaseUI* create(const std::string* name, int cell);
    // Plays one of its animations once.
    static void play(BaseUI* button, int anime);
};
