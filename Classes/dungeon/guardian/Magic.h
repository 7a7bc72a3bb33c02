#pragma once
// One dungeon magic of the guardian: its row of the magic table (index, mana cost, attribute) and the
// step rows of its parameter file, all of them in file order and, for the kinds the casting walks with a
// counter, the rows of each kind. Built and owned by GuardianManager; main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "dungeon/guardian/MagicParam.h"
#include "engine/base/Variant.h"

class Magic {
public:
    // Reads the parameter file at `path` (a package path), replacing rows read before. A missing file
    // gives a magic without rows (and a log line).
    void load(const std::string& path);
    // The same from rows already read (header-keyed texts, as the CSV loader gives them).
    void loadRows(const engine::VariantList& rows);
    // The rows of a walked kind (2 to 7); the empty list for any other kind.
    const std::vector<MagicParam>& rowsOf(int kind) const;

    // A column's text as an integer: its leading digits with an optional sign; 0 when it has none.
    static int32_t parseInt(const std::string& text);
    // A column's text as a number with a fraction ("2.5" is 2.5); 0 when it does not start with one.
    static float parseFloat(const std::string& text);

    int32_t index = 0;
    int32_t manaCost = 0;
    int32_t attribute = 0;
    // Level handed to block destruction; 1 from every run start.
    int32_t destroyLevel = 0;
    bool active = false;
    std::vector<MagicParam> params;
    std::vector<MagicParam> effectParams;
    std::vector<MagicParam> destroyParams;
    std::vector<MagicParam> windowParams;
    std::vector<MagicParam> animeParams;
    std::vector<MagicParam> soundParams;
    std::vector<MagicParam> buffParams;
    int32_t paramCount = 0;

private:
    std::vector<MagicParam>* kindList(int kind);
};
