#pragma once
// The user search: a search page (the id input box, the player's own id, close and search buttons) and a
// found page (the found user's card, back and request buttons) in one frame. It sends nothing itself: the
// owner's search callback sends the search, and the owner calls showFound when the reply names a user;
// the request callback lets the owner open the friend request. The search button takes touches only while
// eight digits are typed. Owned by the node it is added to (the friends hub's UI layer); main thread only.
#include <array>
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class BaseUI;
class InputKeybordDataBox;

class SearchPopLayer : public ModalLayer {
public:
    using PopCallback = std::function<void(SearchPopLayer* popup)>;

    static constexpr int kFrameScreen = 100;
    static constexpr int kButtonScreen = 8;
    static constexpr int kCardScreen = 40;
    static constexpr int kWindowRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kBoxZ = 5;
    static constexpr int kSearchRow = 21;
    static constexpr int kFoundRow = 22;
    static constexpr int kCellOffset = 9;
    static constexpr int kIdLength = 8;
    static constexpr int kNoAnimalIcon = 104;
    static constexpr int kButtonSound = 56;
    static constexpr float kCardY = -166.0f;
    static constexpr float kFontSize = 26.0f;
    static constexpr const char* kFontName = "res/font/FOT-YurukaStd-UB.ttf";
    static constexpr const char* kHint = "ここに入力してね。";
    enum Button { CLOSE = 0, SEARCH = 1, BACK = 2, REQUEST = 3 };

    SearchPopLayer() = default;
    ~SearchPopLayer() override;
    bool init() override;
    std::string getDescription() const override { return "SearchPopLayer"; }

    // The typed text as a decimal number (leading blanks skipped, up to the first other character); 0
    // when it does not start with one.
    int getInputUserId() const;
    // The found page with the card of "search_user_info"; the user becomes selectedUserInfo.
    void showFound();
    // The frame plays its closing part; the popup removes itself at its end. "search_user_info" emptied.
    void closePopUp();
    void searchButtonEnable(bool enable);
    // Enabled exactly while eight characters are typed.
    void updateSerchButton();
    void update(float dt) override;

    bool isFoundPage() const { return foundPage; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getButton(int i) const { return buttons[static_cast<size_t>(i)]; }
    BaseUI* getUserCard() const { return userCard; }
    InputKeybordDataBox* getInputBox() const { return inputBox; }

    PopCallback _searchCallback;
    PopCallback _requestCallback;

private:
    BaseUI* buildButton(int cell, const std::string& name, int node);
    void onAction(int i);
    void showPage(bool found);
    void moveField();
    static void emptySearchResult();

    BaseUI* frame = nullptr;
    std::array<BaseUI*, 4> buttons{};
    BaseUI* userCard = nullptr;
    InputKeybordDataBox* inputBox = nullptr;
    bool isTouch = false;
    int touchIndex = 0;
    bool foundPage = false;
    bool isClosing = false;
};
