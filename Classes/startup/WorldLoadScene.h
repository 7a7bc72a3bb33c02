#pragma once
// Placeholder until the start-up flow are built (docs/PLACEHOLDERS.md): an empty main layer.
#include "Util/PlaceholderScene.h"

class WorldLoadScene : public PlaceholderScene<WorldLoadScene> {};
