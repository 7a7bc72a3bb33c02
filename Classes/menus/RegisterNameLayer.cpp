/*
 * Builds the name dialog on top of DialogLayer: setData lets the base take the title, texts and
 * buttons, then adds a text field and starts a refresh that repeats itself. refreshLayer reads the
 * player's replaced flag and sets the button state from it. getKeybordData reads the field that
 * setData made, so it gives an empty text before that.
 */
#include "menus/RegisterNameLayer.h"

#include "Util/InputKeybordDataBox.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/ui/EditBox.h"

RegisterNameLayer::~RegisterNameLayer() {
    engine::log("registerName destructor");
}

void RegisterNameLayer::setData(std::string title, std::vector<std::string> texts,
                                std::vector<std::string> buttonNames, std::vector<Callback> buttonCallbacks) {
    if (texts.size() < static_cast<size_t>(kTextLines)) texts.resize(kTextLines);
    // Copied before the call below, which moves texts away. The resize keeps index 4 valid: two
    // given lines grow to five, and the placeholder is then empty.
    const std::string placeholder = texts[kPlaceholderLine];
    DialogLayer::setData(std::move(title), std::move(texts), std::move(buttonNames),
                         std::move(buttonCallbacks));

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Layer* holder = engine::Layer::create();
    holder->setPosition(visible.width / 2.0f, visible.height / 2.0f + kBoxDy);
    addChild(holder, kBoxZ);
    inputBox = InputKeybordDataBox::create();
    holder->addChild(inputBox);
    engine::ui::EditBox* field = inputBox->createInputBox();
    field->setFontSize(kFontSize);
    field->setFontColor(engine::Color3B(0, 0, 0));
    field->setPlaceHolder(placeholder);
    field->setPlaceholderFontSize(kFontSize);
    field->setPlaceholderFontColor(engine::Color3B(200, 200, 200));
    field->setMaxLength(kMaxLength);
    inputBox->setDelegateEditBox();
    refreshLayer();
}

void RegisterNameLayer::refreshLayer() {
    Player* player = PlayerManager::getInstance()->player;
    const bool rejected = player && player->playerParam.replaced;
    setIsButtonImage({false, rejected});
    // Each run queues the next, so the one call in setData keeps the check going. The action runs
    // on the layer itself, whose pointer the lambda captures.
    runAction(engine::Sequence::create(engine::DelayTime::create(kRefreshSeconds),
                                       engine::CallFunc::create([this] { refreshLayer(); }), nullptr));
}

std::string RegisterNameLayer::getKeybordData() {
    if (!inputBox) return "";
    inputBox->wordReflesh();
    return inputBox->_inputStringData;
}
