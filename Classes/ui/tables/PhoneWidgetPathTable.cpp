#include "ui/tables/PhoneWidgetPathTable.h"

#include "ui/UiManager.h"

// Empty until the widget lists are compiled in: every layout row keeps an empty list.
void PhoneWidgetPathTable::fill(UiManager& store) {}
