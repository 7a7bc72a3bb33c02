#pragma once
// What a scene base needs of the recovery item chooser it opens: the item kind to list, the id of the
// item picked, and the pick and close callbacks. The chooser itself belongs to the dungeon entry; the
// scene base gets one from ScenePopups. Owned by the layer it is added to. Main thread only.
#include <string>

#include "ui/ModalLayer.h"

class ItemChooser : public ModalLayer {
public:
    // Lists the held recovery items of that kind (1 stamina, 2 continue, 3 mana).
    virtual void setItemType(int kind) = 0;
    // Plays the closing part; at its end onClose runs and the chooser removes itself.
    virtual void closeLayer() = 0;

    // The item last picked; read by the owner in onItemSelected.
    int selectedItemId = 0;
    std::string selectedItemName;
    Callback onItemSelected;
    // Runs when the chooser has closed, just before it removes itself.
    Callback onClose;
};
