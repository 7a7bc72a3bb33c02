#pragma once
// The name and birthday entry: in its first-run form a name, a birth-year and a birth-month box with one
// decide button that sends the birthday and the name; in its name-edit form one box holding the current
// name with cancel and decide buttons, the owner's callback doing the rename. Every text typed goes to the
// server's forbidden-word check; decide is offered only while the name's own check answer is clean and
// the entries are complete and valid. The popup merges no replies: its owner merges them and then calls
// onReplyMerged, which takes the check answers. Owned by the node it is added to (its owner's UI layer);
// main thread only.
//
// Owners: `InputProfileLayer::createTutorial(...)` or `createEditName(...)`, set `_decideCallback`,
// `addChildUi(popup)` (the tutorial at z 150); then, each time the owner has merged a reply with
// `PlayerManager::serverDataUpdate`, `popup->onReplyMerged()` while the popup is open.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "ui/ModalLayer.h"

class BaseUI;
class InputKeybordDataBox;

class InputProfileLayer : public ModalLayer {
public:
    static constexpr int kTutorialFrameScreen = 114;
    static constexpr int kEditFrameScreen = 119;
    static constexpr int kButtonScreen = 8;
    static constexpr int kWindowRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kBoxZ = 5;
    static constexpr int kCellOffset = 9;
    static constexpr int kOutlineWidth = 3;
    static constexpr int kDecideSound = 56;
    static constexpr int kFirstYear = 1900;
    static constexpr float kRefreshSeconds = 0.1f;
    static constexpr float kFontSize = 26.0f;
    static constexpr const char* kFontName = "res/font/FOT-YurukaStd-UB.ttf";
    enum Variant { TUTORIAL = 0, EDIT_NAME = 1 };

    // Made, initialised and built in one call; autoreleased.
    static InputProfileLayer* createTutorial(const std::vector<std::string>& titles,
                                             const std::vector<std::string>& texts,
                                             const std::vector<std::string>& buttons,
                                             const std::vector<int>& cells);
    static InputProfileLayer* createEditName(const std::string& name, const std::string& title,
                                             const std::vector<std::string>& texts,
                                             const std::vector<std::string>& buttons,
                                             const std::vector<int>& cells);

    InputProfileLayer() = default;
    ~InputProfileLayer() override;
    // The engine layer's set-up; nothing built yet.
    bool init() override;
    std::string getDescription() const override { return "InputProfileLayer"; }

    // Missing entries of the lists read as empty texts and cell 0.
    void initTutorial(std::vector<std::string> titles, std::vector<std::string> texts,
                      std::vector<std::string> buttons, std::vector<int> cells);
    void initEditName(const std::string& name, const std::string& title, std::vector<std::string> texts,
                      std::vector<std::string> buttons, std::vector<int> cells);

    std::string getInputName() const;
    std::string getInputBirthYear() const;
    std::string getInputBirthMonth() const;
    // The frame plays on through its closing part with the close sound; the popup then removes itself.
    void closePopUp();

    // The decimal integer at the text's start as a stream reads it (blanks and a sign allowed); 0 when
    // there is none or it does not fit.
    static int stringToInt(const std::string& text);
    // 1900 <= year < the calendar year of the last reply's server time, in local time.
    bool checkYear() const;
    bool checkMonth() const;
    // Whether the name shows anything (the rule the server applies too): a name of blanks, fillers,
    // zero-width, format or lone combining marks alone is no name, refused as an empty one is; so is text
    // that is not UTF-8.
    static bool hasVisibleCharacter(const std::string& name);
    bool isTutorialWrote() const;
    bool isNameChangeWrote() const;
    // The name box's own forbidden flag (set when its text was replaced by the filtered word).
    bool checkNgWord() const;
    // The check answer in hand is the name box's current text's and says it is clean.
    bool isNameCheckClean() const;
    // Applies the availability rule to the decide button; re-armed every 0.1 s while the popup lives.
    void refreshNameBox();
    bool isDecideAvailable() const { return decideAvailable; }
    // A check is on its way or a text waits for one.
    bool isCheckWaiting() const { return inFlight.box != nullptr || !waitingChecks.empty(); }

    // The owner merged a reply into the player record: the check answer in it is taken for the one text
    // checked (the popup keeps a single check on its way), unless a command failed since it was sent;
    // then the latest text still waiting is sent.
    void onReplyMerged();

    int getVariant() const { return variant; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getDecideButton() const { return decideButton; }
    BaseUI* getCancelButton() const { return cancelButton; }
    InputKeybordDataBox* getNameBox() const { return nameBox; }
    InputKeybordDataBox* getYearBox() const { return yearBox; }
    InputKeybordDataBox* getMonthBox() const { return monthBox; }

    // Run by the decide button, before the popup closes.
    std::function<void()> _decideCallback;

private:
    struct BoxSpec {
        engine::Vec2 offset;  // from the centre of the visible area
        engine::Size size;
        int maxLength;
        const char* placeholder;
        bool numeric;
    };
    // A text to check, or the one on its way.
    struct PendingCheck {
        InputKeybordDataBox* box = nullptr;
        std::string text;
    };
    // What the server answered for one text of the name box.
    struct CheckAnswer {
        bool known = false;
        std::string text;
        bool replaced = false;
        std::string filterWord;
    };

    void buildFrame(int screen);
    BaseUI* buildButton(int label, const std::vector<std::string>& buttons, const std::vector<int>& cells,
                        int node, const std::vector<bool>& images);
    InputKeybordDataBox* buildBox(const BoxSpec& spec);
    void bindButton(BaseUI* button, const std::function<void()>& tap);
    void onOpenPose();
    void setBoxesVisible(bool visible);
    void setDecideAvailable(bool available);
    void moveNameField();
    void onCheckWanted(InputKeybordDataBox* box, const std::string& text);
    // Sends the next waiting text when no check is on its way (the name's first).
    void sendNextCheck();
    // Puts the name box's answer into effect: the filtered word in place of a flagged text.
    void applyNameAnswer();
    void onDecide();
    void onCancel();
    void scheduleRefresh();

    int variant = TUTORIAL;
    BaseUI* frame = nullptr;
    BaseUI* decideButton = nullptr;
    BaseUI* cancelButton = nullptr;
    // Children of their own layers on this popup.
    InputKeybordDataBox* nameBox = nullptr;
    InputKeybordDataBox* yearBox = nullptr;
    InputKeybordDataBox* monthBox = nullptr;
    bool isTouch = false;
    bool isClosing = false;
    bool decideAvailable = false;
    bool nameEditing = false;
    // An editing end came before the answer for its text: apply it when it arrives.
    bool nameAnswerWaited = false;
    // The check on its way (box null when none) and the latest text each box still wants checked.
    PendingCheck inFlight;
    std::vector<PendingCheck> waitingChecks;
    int failuresAtSend = 0;
    CheckAnswer nameAnswer;
    // The name text checked again on the popup's own account, once per text.
    std::string recheckedName;
};
