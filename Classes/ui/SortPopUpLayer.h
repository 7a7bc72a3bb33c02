#pragma once
// The sort chooser: a window (screen 9) with a title, one option button per label (the marked one in its
// selected look) and a decide button. Options only move the mark; the decide button hands the chooser
// to the owner's callback, which reads sortType and closes it. The owner makes it with
// engine::createAutoreleased<SortPopUpLayer>(), calls setData and setSortType and adds it to its UI layer,
// which then owns it. Main thread only.
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class SortPopUpLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 9;
    static constexpr int kOptionScreen = 11;
    static constexpr int kDecideScreen = 8;
    static constexpr int kWindowRow = 2;
    static constexpr int kMaxOptions = 6;
    static constexpr int kDecideAnchor = 6;
    static constexpr int kUnselectedCell = 13;
    static constexpr int kSelectedCell = 14;
    static constexpr int kDecideCell = 9;
    static constexpr int kButtonSound = 56;
    static constexpr const char* kDecideLabel = "決定";

    SortPopUpLayer() = default;
    ~SortPopUpLayer() override;
    // The engine layer's set-up; no listener of the base.
    bool init() override;
    std::string getDescription() const override { return "SortPopUpLayer"; }

    // One option per label, in order (at most six are shown); no option marked until setSortType.
    void setData(const std::string& title, const std::vector<int>& sortIds,
                 const std::vector<std::string>& labels, const Callback& selectCallback);
    void setSortType(int index);
    // Every option's look from sortType; an index matching no option leaves all unselected.
    void changeSelectButton();
    // The window plays its closing part with the close sound; the chooser removes itself at its end.
    // Once closing, the window's open pose no longer holds it.
    void closePopUp();

    BaseUI* getFrame() const { return frame; }
    BaseUI* getDecideButton() const { return decideButton; }
    const std::vector<BaseUI*>& getOptionButtons() const { return optionButtons; }
    const std::vector<int>& getSortIds() const { return sortIds; }

    // Index in option order of the marked option; read by the owner in its callback.
    int sortType = 0;

private:
    BaseUI* frame = nullptr;
    BaseUI* decideButton = nullptr;
    std::vector<int> sortIds;
    // Children of frame's anchors; frame owns them.
    std::vector<BaseUI*> optionButtons;
    Callback selectCallback;
};
