// The one-animal chooser through the driver, opened over a scene as an owner opens it: filled for the
// record's selected animal, unit and slot, added to the UI layer and faded in. Its panel (name, icon),
// the choice that puts the animal into the selected slot and, chosen again, takes it out of the unit
// (the owner's callback told each time, no command sent), the encyclopedia page, the close, taps while
// it fades out, and a selected position that holds no animal.
#include "menus/AnimalSelectLayer.h"

#include "engine/ui/ImageView.h"
#include "menus/support/MenuTestSupport.h"

namespace menutest {
namespace {

constexpr int kOwnerScene = 12;

class AnimalSelectLayerTest : public MenuServerTest {
protected:
    void SetUp() override {
        MenuServerTest::SetUp();
        putLayer<uitest::ProbeScene>(AnimalSelectLayer::kLibraryPageScene);
        changeScene(kOwnerScene, 0);
        owner_ = currentAs<uitest::ProbeScene>();
        ASSERT_NE(owner_, nullptr);
        // Held in this order: the cat at position 0, the rabbit at position 1.
        for (int id : {1, 2}) {
            Animal* animal = AnimalManager::getInstance()->createAnimal(id);
            animal->count = 3;
            PlayerManager::getInstance()->player->addAnimalList(animal);
        }
        record().guardianUnits[1] = {0, 0, 0, 5};
        server_->clearRequests();
    }
    static Player::PlayerParam& record() { return PlayerManager::getInstance()->player->playerParam; }

    // Opens the chooser for the animal at `position`, unit `unit` and slot `slot`; steps until it shows.
    AnimalSelectLayer* open(int position, int unit, int slot) {
        record().selectAnimalIndex = position;
        record().selectUnit = unit;
        record().selectSlot = slot;
        auto* popup = engine::createAutoreleased<AnimalSelectLayer>();
        popup->setData([this](AnimalSelectLayer* chosen) { told.push_back(chosen); });
        owner_->addChildUi(popup);
        popup->setIsActive(true);
        driver().step(40);
        return popup;
    }
    void choose(AnimalSelectLayer* popup, int button) {
        tapButton(popup->getButtons().at(static_cast<size_t>(button)));
    }
    bool gone(AnimalSelectLayer* popup) {
        return waitUntil([&] { return popup->getParent() == nullptr; });
    }
    static std::array<int, 3> slots(int unit) {
        const guardianUnit& g = record().guardianUnits[static_cast<size_t>(unit)];
        return {g.animalId1, g.animalId2, g.animalId3};
    }

    uitest::ProbeScene* owner_ = nullptr;
    std::vector<AnimalSelectLayer*> told;
};

TEST_F(AnimalSelectLayerTest, ItShowsTheSelectedAnimalAndFadesInFromTransparent) {
    record().selectAnimalIndex = 1;
    record().selectUnit = 2;
    auto* popup = engine::createAutoreleased<AnimalSelectLayer>();
    engine::RefPtr<AnimalSelectLayer> keep(popup);
    popup->setData(nullptr);
    owner_->addChildUi(popup);
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_EQ(popup->getAnimalId(), 2);
    EXPECT_EQ(popup->getUnit(), 2);
    popup->setIsActive(true);
    driver().step(40);
    EXPECT_EQ(popup->getOpacity(), 255);
    BaseUI* panel = popup->getPanel();
    EXPECT_EQ(textOf(panel, PartText, 0), "うさぎ");
    // Texts 1 and 2 have no widget on this panel: what is set on them is dropped.
    EXPECT_EQ(widget(panel, PartText, 1), nullptr);
    EXPECT_EQ(widget(panel, PartText, 2), nullptr);
    auto* icon = dynamic_cast<engine::ui::ImageView*>(widget(panel, PartImage, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPicture().getName(), "animal_2.png");
    Strings labels;
    for (BaseUI* button : popup->getButtons()) {
        labels.push_back(textOf(button, PartText, 0));
        EXPECT_FALSE(shown(button, PartImage, 0));
        EXPECT_FALSE(shown(button, PartImage, 1));
    }
    EXPECT_EQ(labels, (Strings{"選択する", "詳細を見る", "閉じる"}));
}

TEST_F(AnimalSelectLayerTest, ChoosingPutsTheAnimalIntoTheSlotAndChoosingAgainTakesItOut) {
    clearSounds();
    AnimalSelectLayer* popup = open(1, 1, 2);
    engine::RefPtr<AnimalSelectLayer> keep(popup);
    choose(popup, AnimalSelectLayer::CHOOSE);
    EXPECT_EQ(slots(1), (std::array<int, 3>{0, 0, 2}));
    EXPECT_TRUE(record().animalList[1].isSet);
    EXPECT_EQ(told, std::vector<AnimalSelectLayer*>{popup}) << "the owner is told, with the popup";
    EXPECT_EQ(playCount(AnimalSelectLayer::kButtonSound), 1);
    ASSERT_TRUE(gone(popup));

    // Chosen again from another slot: out of the first slot of the unit that holds it.
    record().guardianUnits[1].animalId1 = 2;
    AnimalSelectLayer* again = open(1, 1, 1);
    engine::RefPtr<AnimalSelectLayer> keepAgain(again);
    choose(again, AnimalSelectLayer::CHOOSE);
    EXPECT_EQ(slots(1), (std::array<int, 3>{0, 0, 2}));
    EXPECT_FALSE(record().animalList[1].isSet);
    EXPECT_EQ(told.size(), 2u);
    ASSERT_TRUE(gone(again));
    EXPECT_EQ(slots(0), (std::array<int, 3>{0, 0, 0})) << "other units stay as they were";
    driver().step(5);
    EXPECT_TRUE(commands().empty()) << "the owner tells the server";
}

TEST_F(AnimalSelectLayerTest, TapsWhileItFadesOutDoNothing) {
    AnimalSelectLayer* popup = open(0, 0, 0);
    engine::RefPtr<AnimalSelectLayer> keep(popup);
    choose(popup, AnimalSelectLayer::CHOOSE);
    ASSERT_EQ(slots(0), (std::array<int, 3>{1, 0, 0}));
    driver().step(5);
    ASSERT_NE(popup->getParent(), nullptr) << "still fading";
    clearSounds();
    for (int button : {AnimalSelectLayer::CHOOSE, AnimalSelectLayer::DETAIL}) choose(popup, button);
    EXPECT_EQ(slots(0), (std::array<int, 3>{1, 0, 0})) << "not taken out again";
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(currentId(), kOwnerScene);
    EXPECT_EQ(playCount(AnimalSelectLayer::kButtonSound), 0);
    ASSERT_TRUE(gone(popup));
}

TEST_F(AnimalSelectLayerTest, TheDetailButtonOpensTheEncyclopediaPageOverTheOwner) {
    AnimalSelectLayer* popup = open(0, 0, 0);
    engine::RefPtr<AnimalSelectLayer> keep(popup);
    choose(popup, AnimalSelectLayer::DETAIL);
    ASSERT_TRUE(waitUntil([] { return currentId() == AnimalSelectLayer::kLibraryPageScene; }));
    EXPECT_EQ(record().libraryMode, AnimalSelectLayer::kLibraryAnimal);
    EXPECT_EQ(record().libraryId, 1);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(slots(0), (std::array<int, 3>{0, 0, 0}));
    changeScene(0, SceneManager::POP);
    EXPECT_EQ(currentId(), kOwnerScene);
    EXPECT_NE(popup->getParent(), nullptr) << "the chooser waits on the owner";
}

TEST_F(AnimalSelectLayerTest, CloseLeavesTheRecordAndTheOwnerUntold) {
    AnimalSelectLayer* popup = open(1, 0, 0);
    engine::RefPtr<AnimalSelectLayer> keep(popup);
    choose(popup, AnimalSelectLayer::CLOSE);
    ASSERT_TRUE(gone(popup));
    EXPECT_EQ(slots(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(record().animalList[1].isSet);
}

// A position past the held animals (or a record emptied meanwhile) shows no animal and chooses nothing.
TEST_F(AnimalSelectLayerTest, APositionThatHoldsNoAnimalChoosesNothing) {
    for (int position : {2, -1, 50}) {
        SCOPED_TRACE(position);
        AnimalSelectLayer* popup = open(position, 0, 0);
        engine::RefPtr<AnimalSelectLayer> keep(popup);
        EXPECT_EQ(popup->getAnimalId(), 0);
        EXPECT_EQ(textOf(popup->getPanel(), PartText, 0), "");
        choose(popup, AnimalSelectLayer::CHOOSE);
        EXPECT_EQ(slots(0), (std::array<int, 3>{0, 0, 0}));
        ASSERT_TRUE(gone(popup));
    }
}

}  // namespace
}  // namespace menutest
