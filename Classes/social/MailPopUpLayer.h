#pragma once
// One mail of the present box over the box: the plain form (title, message, one button) or the gift form
// (title, the first two message lines, the present's icon, the message, two buttons). It knows only the
// texts, picture and button actions it is given and sends nothing. It keeps every touch from the screen
// below while it is up; its own buttons are drawn above that guard. The owner constructs it, runs init,
// fills it with one form and adds it to its UI layer, which then owns it; it removes itself when its
// closing animation ends. Main thread only.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "ui/ModalLayer.h"

class BaseUI;

class MailPopUpLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 78;
    static constexpr int kButtonScreen = 8;
    static constexpr int kBodyScreen = 81;
    static constexpr int kWindowRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kGuardZ = -700;
    static constexpr int kBodyLines = 16;
    static constexpr float kBodyWidth = 566.0f;
    static constexpr int kBodyHeight = 470;
    static constexpr float kViewWidth = 612.0f;
    static constexpr float kPlainViewHeight = 304.0f;
    static constexpr float kGiftViewHeight = 160.0f;

    MailPopUpLayer() = default;
    ~MailPopUpLayer() override;
    bool init() override;
    std::string getDescription() const override { return "MailPopUpLayer"; }

    // One button from the first label and action.
    void setMailDataNormal(const std::string& title, const std::vector<std::string>& lines,
                           const std::vector<std::string>& labels, const std::vector<Callback>& actions);
    // Two buttons from the first two labels and actions; headLines needs two entries.
    void setMailDataGift(const std::string& title, const std::vector<std::string>& lines,
                         const std::vector<std::string>& labels, const std::vector<Callback>& actions,
                         const std::string& icon, const std::vector<std::string>& headLines);
    // The frame plays on through its closing part with the close sound; the popup then removes itself.
    void closeMail();

    bool isGift() const { return gift; }
    bool getIsClosing() const { return isClosing; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getBody() const { return body; }
    const std::vector<BaseUI*>& getButtons() const { return buttonList; }

private:
    void buildButtons(const std::vector<std::string>& labels, const std::vector<Callback>& actions, int count,
                      int firstNode);
    void buildBody(const std::vector<std::string>& lines, int node, float viewHeight);

    BaseUI* frame = nullptr;
    BaseUI* body = nullptr;
    int touchIndex = 0;
    bool isTouch = false;
    bool gift = false;
    bool isClosing = false;
    std::vector<BaseUI*> buttonList;
    std::vector<Callback> buttonActionList;
    // Claims every touch that none of the popup's own widgets took.
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchGuard;
};
