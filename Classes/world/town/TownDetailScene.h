#pragma once
// Placeholder until the world map and towns are built (docs/PLACEHOLDERS.md): an empty main layer.
#include "Util/PlaceholderScene.h"

class TownDetailScene : public PlaceholderScene<TownDetailScene> {};
