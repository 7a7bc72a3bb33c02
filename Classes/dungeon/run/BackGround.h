#pragma once
// A picture behind the floor's chips, with the hooks the animated kind fills: initialize, victory and
// setParam do nothing here. Pictures are read from "texture/dungeonScene/background/".
// Ownership: a node owned by its parent (the run's map layer). Main thread only.
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/system/FileUtils.h"

class BackGround : public engine::Sprite {
public:
    static constexpr const char* kFolder = "texture/dungeonScene/background/";

    // The picture of that file; a missing picture gives an empty sprite of no size, with a log line, so
    // a floor without its art still plays.
    static BackGround* create(const std::string& file);
    std::string getDescription() const override { return "BackGround"; }

    virtual void initialize() {}
    virtual void victory() {}
    // The last argument is not used.
    virtual void setParam(bool isCleared, bool isLastFloor, int stage, int floor, int extra);
    void update() {}

protected:
    template <typename T>
    static T* make(const std::string& file);
};

template <typename T>
T* BackGround::make(const std::string& file) {
    auto* sprite = new T();
    const bool found = engine::FileUtils::getInstance()->isFileExist(file);
    if (!found) engine::log("-- BackGround picture not found: %s --", file.c_str());
    if (found ? sprite->initWithFile(file) : sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}
