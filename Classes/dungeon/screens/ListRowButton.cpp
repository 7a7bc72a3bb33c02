/*
 * Builds the button widget used in list rows and starts its one-shot animations.
 */
#include "dungeon/screens/ListRowButton.h"

#include <vector>

#include "Util/StringManager.h"
#include "ui/BaseUI.h"

BaseUI* ListRowButton::create(const std::string* name, int cell) {
    BaseUI* button = BaseUI::create();
    button->setData(kScreen, 0);
    button->setIsBMFontVisble(std::vector<bool>{false, false});
    button->setIsImageVisible(0, false);
    if (name) button->setText(0, *name);
    // The graphics cell is shifted but the colour lookups below are not: cell 2 shows parts cell 6
    // with the font colours of cell 2.
    button->setPartsCell(kAnimeRow, cell + kCellOffset);
    StringManager* strings = StringManager::getInstance();
    button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), kOutlineWidth);
    return button;
}

void ListRowButton::play(BaseUI* button, int anime) {
    if (button) button->setAnime(kAnimeRow, anime, 1);
}
