#pragma once
// The guardian as the floor's rules reach it: the mana that broken blocks give. Stands in until the
// guardian is built and only adds the mana up. A singleton created on first use and never destroyed;
// main thread only.

class GuardianManager {
public:
    static GuardianManager* getInstance();
    void setAddMana(int mana);
    void resetForTesting() { manaAdded = 0; }

    int manaAdded = 0;

private:
    GuardianManager() = default;
};
