#pragma once
// Placeholder until the menus are built (docs/PLACEHOLDERS.md): an empty main layer.
#include "Util/PlaceholderScene.h"

class PlayerCustomizeScene : public PlaceholderScene<PlayerCustomizeScene> {};
