#pragma once
// Columns of a dungeon magic's row that the menus show and the guardian manager does not answer yet (its
// copy of "dungeon_magic" is read directly): the effect, the three description lines and the attribute.
// A type outside the table, or a row without the column, gives "" or 0 (logged). Stateless; main thread
// only.
#include <string>

class MagicTextLookup {
public:
    static std::string getEffect(int magicType);
    // Line 1 to 3 of the description ("info1" to "info3").
    static std::string getInfo(int magicType, int line);
    static int getAttribute(int magicType);
};
