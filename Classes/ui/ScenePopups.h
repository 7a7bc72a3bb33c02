#pragma once
// Makers of the popups a scene base opens although they belong to a subsystem above it (the diamond shop
// of the shop, the item chooser of the dungeon entry). Declared here, defined by the composition root
// beside the scene table, so the screen framework never includes a scene's subsystem. Each returns a new
// autoreleased popup, or null when it cannot be made. Main thread only.
class ItemChooser;
class ModalLayer;

namespace ScenePopups {

ModalLayer* createDiamondShop();
ItemChooser* createItemChooser();

}  // namespace ScenePopups
