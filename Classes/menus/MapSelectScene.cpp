/*
 * Stacks its parts by z order: the gradient at the bottom, the title at 1 and the bar layer at 2.
 * The label belongs to the node tree and is kept here as a plain pointer, while the
 * WorldHeaderFooter object is owned by this class.
 */
#include "menus/MapSelectScene.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "ui/WorldHeaderFooter.h"

engine::Scene* MapSelectScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (MapSelectScene* layer = engine::createAutoreleased<MapSelectScene>()) scene->addChild(layer);
    return scene;
}

MapSelectScene::~MapSelectScene() {
    engine::log("MapSelectScene destructor");
}

bool MapSelectScene::init() {
    engine::log("-- MapSelectScene init --");
    if (!MultiResolutionLayer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    addChild(engine::LayerGradient::create(engine::Color4B(0, 0, 0, 255), engine::Color4B(255, 165, 0, 255),
                                           engine::Vec2(1.0f, 0.0f)));
    title = engine::Label::createWithTTF(kTitle, kFont, kTitleSize);
    // A label that could not be made, for instance for want of the font, leaves the title null,
    // and the rest of the screen is still built.
    if (title) {
        // Centred across, but one label height below the middle: with origin 0, height 1000 and a
        // label of 60, y is 440.
        title->setPosition(origin.x + visible.width / 2.0f,
                           origin.y + visible.height / 2.0f - title->getContentSize().height);
        addChild(title, 1);
    }
    // The bar needs its layer first, because init is given that layer as its parent.
    engine::Layer* bar = engine::Layer::create();
    addChild(bar, 2);
    headerFooter = std::make_unique<WorldHeaderFooter>();
    headerFooter->init(bar, 0, false);

    scheduleUpdate();
    return true;
}

void MapSelectScene::update(float dt) {
    MultiResolutionLayer::update(dt);
}
