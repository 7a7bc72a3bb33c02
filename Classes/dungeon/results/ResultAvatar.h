#pragma once
// How the screens after a run dress the player's figures: the avatar's parts take the cell map and cell
// of the costume the character manager holds, and the guardian's parts the armour of the unit the run
// used. Stateless; main thread only.
class AnimeSprite;

class ResultAvatar {
public:
    // Every part of the avatar sprite gets cell map avatarId / 5 and the avatar table's cell for the
    // costume and gender.
    static void dress(AnimeSprite* avatar);
    // The armour category of the selected guardian unit; 0 for a unit index outside the three units.
    static int guardianArmour();
    // The animal in slot 0 to 2 of the selected guardian unit; 0 for none or a slot or unit outside them.
    static int unitAnimal(int slot);
};
