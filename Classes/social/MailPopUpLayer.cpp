/*
 * Shows one mail over the present box in one of two forms that share a single frame. init builds
 * the frame and the touch guard and has to run before a form is filled, since both fill methods
 * write into that frame. They make the nodes of their form visible and leave the buttons and the
 * scrolling message to two shared builders. The window's animation is held at its open pose until
 * closeMail lets it run on, and the end of the animation removes the popup.
 */
#include "social/MailPopUpLayer.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "social/SocialCommon.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

using social::entry;

MailPopUpLayer::~MailPopUpLayer() = default;

bool MailPopUpLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- MailPopUpLayer init --");
    touchIndex = 0;
    isTouch = false;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kWindowRow, 1, 1);
    frame->setTriggerCallback(kWindowRow, 0, [this](engine::Ref*) {
        if (isClosing) return;  // a close begun before the open pose is not undone by it
        frame->setAnimeStep(kWindowRow, 0);
        openSound();
    });
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    addChild(frame, kFrameZ);

    // Drawn below the frame, so the popup's own buttons take their touches first and nothing beneath the
    // popup gets any.
    engine::Node* guard = engine::Node::create();
    addChild(guard, kGuardZ);
    touchGuard = engine::EventListenerTouchOneByOne::create();
    touchGuard->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further down to the
    // listeners of the screen below.
    touchGuard->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchGuard.get(), guard);
    scheduleUpdate();
    return true;
}

void MailPopUpLayer::setMailDataNormal(const std::string& title, const std::vector<std::string>& lines,
                                       const std::vector<std::string>& labels,
                                       const std::vector<Callback>& actions) {
    gift = false;
    // Nodes 4 to 6 belong to the plain form and 0 to 3 to the gift form; here the button goes into
    // node 5 and the message into node 6.
    frame->setIsNodeVisible(std::vector<bool>{false, false, false, false, true, true, true});
    frame->setText(4, title);
    buildButtons(labels, actions, 1, 5);
    buildBody(lines, 6, kPlainViewHeight);
}

void MailPopUpLayer::setMailDataGift(const std::string& title, const std::vector<std::string>& lines,
                                     const std::vector<std::string>& labels,
                                     const std::vector<Callback>& actions, const std::string& icon,
                                     const std::vector<std::string>& headLines) {
    gift = true;
    frame->setIsNodeVisible(std::vector<bool>{true, true, true, true, false, false, false});
    frame->setText(0, title);
    frame->setText(1, title);
    frame->setText(2, entry(headLines, 0));
    frame->setText(3, entry(headLines, 1));
    frame->setImageFile(0, icon);
    // The two buttons take nodes 1 and 2, which leaves node 3 of this form for the message.
    buildButtons(labels, actions, 2, 1);
    buildBody(lines, 3, kGiftViewHeight);
}

void MailPopUpLayer::buildButtons(const std::vector<std::string>& labels,
                                  const std::vector<Callback>& actions, int count, int firstNode) {
    // Both lists start empty so that index i stands for the same button in each, and for the
    // action its handler looks up.
    buttonList.clear();
    buttonActionList.clear();
    for (int i = 0; i < count; ++i) {
        buttonActionList.push_back(entry(actions, static_cast<size_t>(i)));
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setText(0, entry(labels, static_cast<size_t>(i)));
        button->setIsImageVisible(std::vector<bool>{false, false, false});
        button->setIsTextVisible(std::vector<bool>{true, false, false});
        ui::bindHeldButton(button, isTouch, touchIndex, i, [this, i] {
            if (!buttonActionList[static_cast<size_t>(i)]) return;
            // The action is copied and the popup retained for the call, because the action may
            // close or refill the popup and so destroy the list entry or the object it is running
            // from.
            Callback action = buttonActionList[static_cast<size_t>(i)];
            engine::RefPtr<MailPopUpLayer> keep(this);
            action(this);
        });
        frame->setNode(firstNode + i, button);
        buttonList.push_back(button);
    }
}

void MailPopUpLayer::buildBody(const std::vector<std::string>& lines, int node, float viewHeight) {
    CustomMenu* menu = CustomMenu::create();
    engine::MenuItem* item = engine::MenuItem::create();
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    item->setTag(0);
    item->setContentSize(engine::Size(kBodyWidth, static_cast<float>(kBodyHeight)));
    body = BaseUI::create();
    body->setData(kBodyScreen, 0);
    // Sixteen empty strings go in ahead of the message, so the lines a short message does not fill
    // have been set to empty.
    body->setText(std::vector<std::string>(kBodyLines));
    body->setText(lines);
    item->addChild(body);
    menu->addChild(item);
    menu->alignItemsVerticallyWithPadding(0);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0, 0), engine::Size(kViewWidth, viewHeight));
    // The message counts as one row of 470 units, so 166 of them lie outside the plain form's
    // 304-unit view and 310 outside the gift form's 160.
    scroll->setScrollHeight(menu, 1, kBodyHeight, 0);
    frame->setNode(node, scroll);
}

// Only starts the closing: the popup stays in the scene until the animation's end callback removes
// it, and getIsClosing is true in between.
void MailPopUpLayer::closeMail() {
    isClosing = true;
    if (frame) frame->setAnimeStep(kWindowRow, 1);
    closeSound();
}
