#pragma once
// Placeholder until the shop are built (docs/PLACEHOLDERS.md): an empty main layer.
#include "Util/PlaceholderScene.h"

class ShopAvatarScene : public PlaceholderScene<ShopAvatarScene> {};
