#pragma once
// Placeholder until the dungeon entry, play and results are built (docs/PLACEHOLDERS.md): an empty main
// layer.
#include "Util/PlaceholderScene.h"

class GameOverScene : public PlaceholderScene<GameOverScene> {};
