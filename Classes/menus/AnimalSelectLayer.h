#pragma once
// The one-animal chooser: a popup over the whole screen showing the animal at the player record's
// selected animal position (its name and icon) with three buttons: choose it for the selected slot of the
// selected guardian unit (or, when it is already chosen, take it out of the unit), open its encyclopedia
// page, close. The owner makes it with engine::createAutoreleased<AnimalSelectLayer>(), fills it with
// setData, adds it to its UI layer and fades it in (setIsActive(true)); choosing runs the owner's callback
// with the popup and fades it out; the popup removes itself once faded. It changes the player record only
// and sends nothing: telling the server is the owner's business. Main thread only.
#include <functional>
#include <vector>

#include "data/Player.h"
#include "ui/ModalLayer.h"

class BaseUI;

class AnimalSelectLayer : public ModalLayer {
public:
    static constexpr int kBackScreen = 29;
    static constexpr int kPanelScreen = 26;
    static constexpr int kButtonScreen = 27;
    static constexpr int kBackZ = 4;
    static constexpr int kPanelZ = 5;
    static constexpr int kPanelRow = 1;
    static constexpr int kLibraryPageScene = 28;
    static constexpr int kLibraryAnimal = 2;
    static constexpr int kButtonSound = 56;
    static constexpr float kButtonWidth = 400.0f;
    static constexpr float kButtonHeight = 96.0f;
    static constexpr float kButtonGap = 12.0f;
    static constexpr float kMenuX = 200.0f;
    static constexpr float kMenuY = -66.0f;
    enum Button { CHOOSE, DETAIL, CLOSE };

    using ChosenCallback = std::function<void(AnimalSelectLayer* popup)>;

    bool init() override;
    std::string getDescription() const override { return "AnimalSelectLayer"; }

    // Builds the popup for the animal at the record's selected position, in the record's selected unit;
    // `chosen` runs after a choice, with the popup. Starts transparent.
    void setData(const ChosenCallback& chosen);
    // "選択する": takes a chosen animal out of the unit (its first slot holding it), else puts it into the
    // selected slot; then the owner's callback, then the fade out.
    void yesCallback();
    // "詳細を見る": the animal's encyclopedia page, over the current scene.
    void infoCallback();
    // "閉じる": the fade out.
    void returnCallback();

    int getUnit() const { return unit; }
    int getAnimalId() const { return animalId; }
    BaseUI* getPanel() const { return panel; }
    const std::vector<BaseUI*>& getButtons() const { return buttons; }

private:
    // The held animal's entry at the selected position, or nullptr.
    static Player::OwnedAnimal* entry();
    void bind(BaseUI* button, void (AnimalSelectLayer::*action)());

    ChosenCallback chosenCallback;
    int unit = 0;
    int animalId = 0;
    BaseUI* panel = nullptr;
    std::vector<BaseUI*> buttons;
    // Set by the choice and the close: the popup is on its way out and takes no further tap.
    bool finished = false;
};
