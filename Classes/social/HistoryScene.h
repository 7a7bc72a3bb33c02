#pragma once
// Placeholder until the friend, mail and profile screens are built (docs/PLACEHOLDERS.md): an empty main layer.
#include "Util/PlaceholderScene.h"

class HistoryScene : public PlaceholderScene<HistoryScene> {};
