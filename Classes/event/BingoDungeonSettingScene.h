#pragma once
// Placeholder until the bingo event are built (docs/PLACEHOLDERS.md): an empty main layer.
#include "Util/PlaceholderScene.h"

class BingoDungeonSettingScene : public PlaceholderScene<BingoDungeonSettingScene> {};
