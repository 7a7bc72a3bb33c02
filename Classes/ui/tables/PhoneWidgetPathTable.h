#pragma once
// The phone widget path table: fills the widget lists of the phone layout rows of the layout store.
// Stateless; called once by UiManager::setCsbPartsInfoNative on the main thread.
class UiManager;

class PhoneWidgetPathTable {
public:
    // Replaces the widget list of every listed layout row; writes no animation row and adds no row.
    static void fill(UiManager& store);
};
