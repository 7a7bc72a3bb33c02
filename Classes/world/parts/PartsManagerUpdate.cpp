// The parts model per frame: sprites for the parts in view, their removal, visibility rules and the
// hooks of the tower-building show.
#include <cstdlib>

#include "Util/CustomMenu.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "world/parts/AnimeGround.h"
#include "world/parts/PartsManager.h"
#include "world/parts/WorldAnimal.h"
#include "world/parts/WorldArrow.h"
#include "world/parts/WorldBush.h"
#include "world/parts/WorldHole.h"
#include "world/parts/WorldPlant.h"
#include "world/parts/WorldSignboard.h"
#include "world/parts/WorldTower.h"

using engine::valueOf;

namespace {

// Removes every child of the anchor tagged with the block (a part and its tap target).
void removeTagged(engine::Node* anchor, int tag) {
    if (anchor == nullptr) return;
    while (engine::Node* child = anchor->getChildByTag(tag)) anchor->removeChild(child, true);
}

}  // namespace

// Straight window, both ends included and with no wrap: blocks on either side of the ring's seam
// count as far apart here, unlike in ringNear. The town props at a centre block use this test.
bool PartsManager::near(int block, int current) {
    return current - kViewBlocks <= block && block <= current + kViewBlocks;
}

// Distance the shorter way round the ring. On a ring of 100 blocks, 1 and 99 differ by 98, and
// min(98, 100 - 98) gives 2. Both numbers must lie within one lap, because a difference above
// _worldBlock turns the second term negative and passes as near.
bool PartsManager::ringNear(int block, int current) const {
    const int d = std::abs(block - current);
    return std::min(d, _worldBlock - d) <= kViewBlocks;
}

// Blocks share a fixed set of anchor groups, so two blocks can map to the same node. Null until
// there is a ground, which is why the callers test the result.
engine::Node* PartsManager::anchorOf(int block, int anchor) const {
    return ground_ ? ground_->getPartAnchor(numberDivision(block, kAnchorGroups), anchor) : nullptr;
}

// Returns the slot itself so that attach can fill it and release can clear it. Neither index is
// checked, and the slot is shared by the blocks of one group.
engine::Node*& PartsManager::refOf(int block, int anchor) {
    return refs_[static_cast<size_t>(numberDivision(block, kAnchorGroups))][static_cast<size_t>(anchor)];
}

// Takes a group, not a block number, and unlike refOf answers null for an index out of range.
engine::Node* PartsManager::getPartSprite(int group, int anchor) const {
    if (group < 0 || group >= kAnchorGroups || anchor < 0 || anchor >= kAnchors) return nullptr;
    return refs_[static_cast<size_t>(group)][static_cast<size_t>(anchor)];
}

// The town must be a valid row of towerTable_, which the bounds in update ensure for the per-frame
// path.
std::vector<int> PartsManager::towerAnimes(int town) const {
    std::vector<int> animes;
    for (const engine::Variant& n :
         valueOf(towerTable_[static_cast<size_t>(town)].asVariantMap(), "anime_no").asVariantList())
        animes.push_back(n.asInt());
    return animes;
}

// The block number becomes the child's tag, by which release later recognises the part. The
// anchor's child list holds the part; refs_ keeps just a plain pointer to it.
void PartsManager::attach(engine::Node* part, int block, int anchor) {
    refOf(block, anchor) = part;
    if (engine::Node* node = anchorOf(block, anchor)) node->addChild(part, 0, block);
}

void PartsManager::release(int block, int anchor) {
    // Another block of the same group may stand there now (a town's props in and out of view).
    engine::Node*& ref = refOf(block, anchor);
    // The tag has to be read before removeTagged runs, since the removal may destroy the part this
    // pointer names.
    if (ref && ref->getTag() == block) ref = nullptr;
    // The tap menu carries the same tag as its part, so this takes away both.
    removeTagged(anchorOf(block, anchor), block);
}

// Puts a tap area beside the part, as a child of the anchor and not of the part, so hiding the
// part leaves the area in place. towerTapCallback is looked up at the moment of the tap and can be
// set or changed later.
void PartsManager::addTapTarget(int town, int block, int anchor) {
    engine::MenuItem* item = engine::MenuItem::create([this](engine::Ref* sender) {
        if (towerTapCallback) towerTapCallback(sender);
    });
    item->setContentSize(engine::Size(kTapWidth, kTapHeight));
    item->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // Two tags with different meanings: the item carries the town, which the callback can read
    // from its sender, while the menu carries the block so that release finds it.
    item->setTag(town);
    CustomMenu* menu = CustomMenu::create(item);
    menu->setPosition(0.0f, 0.0f);
    if (engine::Node* node = anchorOf(block, anchor)) node->addChild(menu, 0, block);
}

// Creates or releases the parts of each town for this frame; the calls are repeated every frame
// and the block flags turn the repeats into no-ops. Row 0 is skipped, so fewer than two rows leave
// nothing to do.
void PartsManager::update(float dt, int current, const engine::Rect& guardianRect) {
    if (towerTable_.size() < 2) return;
    // The shorter table sets the limit: 5 tower rows and 4 plant lists give towns 1 to 3. The
    // animal, bush and user plant lists are indexed by the same number unchecked and must be at
    // least as long.
    const int towns = std::min(static_cast<int>(towerTable_.size()), static_cast<int>(plants_.size()));
    for (int n = 1; n < towns; ++n) {
        const int centre = getTowerBlockNo(n);
        updatePartsPlant(n, current);
        updatePartsAnimal(n, dt, current, centre, guardianRect);
        updatePartsTower(n, current, centre);
        updatePartsHole(current, centre);
        updatePartsSignBoard(n, current, centre);
        updatePartsArrow(n, current, centre);
        updatePartsBush(n, current);
    }
}

// --- Plants -------------------------------------------------------------------------------------------

void PartsManager::updatePartsPlant(int town, int current) {
    const std::vector<plantPartsParam>& plants = plants_[static_cast<size_t>(town)];
    const std::vector<userPlantParam>& users = userPlants_[static_cast<size_t>(town)];
    // Entry i of the plant list belongs to entry i of the user's list; the loop ends at the
    // shorter one, so a plant without user data is neither made nor released.
    for (size_t i = 0; i < plants.size() && i < users.size(); ++i) {
        const plantPartsParam& plant = plants[i];
        if (ringNear(plant.blockNo, current))
            createPartsPlant(plant.blockNo, plant.position, plant.plantId, plant.fruits, users[i]);
        else
            releasePartsPlant(plant.blockNo, plant.position);
    }
}

void PartsManager::createPartsPlant(int block, int position, int plantId, const engine::VariantList& fruits,
                                    const userPlantParam& param) {
    // The position is both the anchor index and the bit in the plant flags. A set bit means the
    // plant already stands, which makes the call from every frame cheap. The plantId is used as an
    // index into plantMaster_ unchecked.
    BlockFlags* flags = flagsOf(block);
    if (flags == nullptr || flags->plant[static_cast<size_t>(position)]) return;
    const engine::VariantMap& row = plantMaster_[static_cast<size_t>(plantId)].asVariantMap();
    WorldPlant* plant = engine::createAutoreleased<WorldPlant>();
    plant->initialize(row, param, fruitPositions_, fruitAnimeStarts_, fruits);
    plant->instant();
    plant->evolution(valueOf(row, "world_plant_type").asInt());
    attach(plant, block, position);
    // Set once the part is attached, because releasePartsPlant does nothing for a position whose
    // bit is clear.
    flags->plant.set(static_cast<size_t>(position));
}

void PartsManager::releasePartsPlant(int block, int position) {
    BlockFlags* flags = flagsOf(block);
    if (flags == nullptr || !flags->plant[static_cast<size_t>(position)]) return;
    release(block, position);
    flags->plant.reset(static_cast<size_t>(position));
}

// --- Animals ------------------------------------------------------------------------------------------

void PartsManager::updatePartsAnimal(int town, float dt, int current, int centre,
                                     const engine::Rect& guardianRect) {
    // The view test uses the block from the table, not the one the animal has walked to, so a
    // stroll does not get it released.
    for (const animalPartsParam& animal : animals_[static_cast<size_t>(town)]) {
        if (!ringNear(animal.blockNo, current)) {
            releasePartsAnimal(animal.blockNo, animal.nullPartsNo);
            continue;
        }
        createPartsAnimal(animal.blockNo, animal.nullPartsNo, animal.animalId, centre);
        // A slot can be empty or hold a different kind of part from a block of the same group,
        // hence the checked cast. An animal made just above gets its first update in the same
        // frame.
        if (auto* sprite = dynamic_cast<WorldAnimal*>(refOf(animal.blockNo, animal.nullPartsNo)))
            sprite->update(dt, guardianRect);
    }
}

// The town's centre block becomes the animal's home, the place its walks are steered back to.
// Guarded by a flag per anchor, like the plants.
void PartsManager::createPartsAnimal(int block, int anchor, int animalId, int centre) {
    BlockFlags* flags = flagsOf(block);
    if (flags == nullptr || flags->animal[static_cast<size_t>(anchor)]) return;
    const engine::VariantMap& row = animalMaster_[static_cast<size_t>(animalId)].asVariantMap();
    const engine::VariantList& sounds = valueOf(row, "sound").asVariantList();
    WorldAnimal* animal = engine::createAutoreleased<WorldAnimal>();
    animal->initialize(row, block, centre);
    animal->instant();
    // Has to follow instant: the sounds are bound to the sprite that instant makes, and initSound
    // binds nothing without one.
    animal->initSound(sounds, static_cast<int>(sounds.size()));
    attach(animal, block, anchor);
    flags->animal.set(static_cast<size_t>(anchor));
}

void PartsManager::releasePartsAnimal(int block, int anchor) {
    BlockFlags* flags = flagsOf(block);
    if (flags == nullptr || !flags->animal[static_cast<size_t>(anchor)]) return;
    release(block, anchor);
    flags->animal.reset(static_cast<size_t>(anchor));
}

// --- Tower, hole, signboard, arrow --------------------------------------------------------------------

void PartsManager::updatePartsTower(int town, int current, int centre) {
    if (!near(centre, current)) {
        releasePartsTower(centre);
        return;
    }
    createPartsTower(town, centre);
    changeTowerVisible(town, centre);
}

// The tap area is added even when the tower is about to be hidden, so an uncleared town can still
// be tapped at this anchor.
void PartsManager::createPartsTower(int town, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr || flags->tower) return;
    WorldTower* tower = engine::createAutoreleased<WorldTower>();
    tower->instant(towerAnimes(town));
    attach(tower, centre, kTowerAnchor);
    addTapTarget(town, centre, kTowerAnchor);
    flags->tower = true;
}

void PartsManager::releasePartsTower(int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr || !flags->tower) return;
    release(centre, kTowerAnchor);
    flags->tower = false;
}

// Hides the tower of an uncleared town and does not show one again; that is left to
// setIsTowerVisible or to a newly made sprite. The town under construction is skipped so that the
// show's own settings survive the frame. With buildingTowerNo 3, town 3 is left alone while an
// uncleared town 4 is hidden.
void PartsManager::changeTowerVisible(int town, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr || !flags->tower || (isTowerBuilding && buildingTowerNo == town) ||
        isTownCleared(town))
        return;
    if (engine::Node* tower = refOf(centre, kTowerAnchor)) tower->setVisible(false);
}

// The same create and release by flag as the tower, but a hole has neither a tap target nor a
// visibility rule.
void PartsManager::updatePartsHole(int current, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr) return;
    if (!near(centre, current)) {
        if (flags->hole) {
            release(centre, kHoleAnchor);
            flags->hole = false;
        }
        return;
    }
    if (flags->hole) return;
    WorldHole* hole = engine::createAutoreleased<WorldHole>();
    hole->instant();
    attach(hole, centre, kHoleAnchor);
    flags->hole = true;
}

void PartsManager::updatePartsSignBoard(int town, int current, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr) return;
    if (!near(centre, current)) {
        if (flags->signBoard) {
            release(centre, kSignBoardAnchor);
            flags->signBoard = false;
        }
        return;
    }
    if (!flags->signBoard) {
        WorldSignboard* board = engine::createAutoreleased<WorldSignboard>();
        board->instant();
        attach(board, centre, kSignBoardAnchor);
        addTapTarget(town, centre, kSignBoardAnchor);
        flags->signBoard = true;
    }
    // Runs on each frame in view, not just after creation, so the board disappears once the town
    // is cleared.
    changeSignBoardVisible(town, centre);
}

// The reverse of the tower's rule: the board goes when the town is cleared. The building show's
// town is exempt here as well, since the show switches tower and board itself.
void PartsManager::changeSignBoardVisible(int town, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr || !flags->signBoard || (isTowerBuilding && buildingTowerNo == town) ||
        !isTownCleared(town))
        return;
    if (engine::Node* board = refOf(centre, kSignBoardAnchor)) board->setVisible(false);
}

void PartsManager::updatePartsArrow(int town, int current, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr) return;
    if (!near(centre, current)) {
        if (flags->arrow) {
            release(centre, kArrowAnchor);
            flags->arrow = false;
        }
        return;
    }
    if (!flags->arrow) {
        WorldArrow* arrow = engine::createAutoreleased<WorldArrow>();
        arrow->instant();
        attach(arrow, centre, kArrowAnchor);
        addTapTarget(town, centre, kArrowAnchor);
        flags->arrow = true;
    }
    changeArrowVisible(town, centre);
}

// Unlike tower and board, the arrow has no exemption for the building show: it is hidden as soon
// as its town counts as cleared.
void PartsManager::changeArrowVisible(int town, int centre) {
    BlockFlags* flags = flagsOf(centre);
    if (flags == nullptr || !flags->arrow || !isTownCleared(town)) return;
    if (engine::Node* arrow = refOf(centre, kArrowAnchor)) arrow->setVisible(false);
}

// --- Bushes -------------------------------------------------------------------------------------------

void PartsManager::updatePartsBush(int town, int current) {
    const std::vector<bushPartsParam>& bushes = bushes_[static_cast<size_t>(town)];
    std::vector<int>& rates = bushRates_[static_cast<size_t>(town)];
    for (size_t i = 0; i < bushes.size(); ++i) {
        const bushPartsParam& bush = bushes[i];
        // Grades 0 to kBushGrades inclusive pick an animation, so bushAnimes_ needs kBushGrades +
        // 1 entries. A grade outside that range shows animation 0.
        const int anime = bush.bushNo >= 0 && bush.bushNo <= kBushGrades
                              ? bushAnimes_[static_cast<size_t>(bush.bushNo)]
                              : 0;
        if (!ringNear(bush.blockNo, current)) {
            BlockFlags* flags = flagsOf(bush.blockNo);
            if (flags && flags->bush) {
                release(bush.blockNo, kBushAnchor);
                flags->bush = false;
            }
            continue;
        }
        createPartsBush(bush.blockNo, anime);
        // createPartsBush leaves an existing bush alone, so a grade that changed while the bush is
        // in view reaches the sprite through this call.
        bushChangeAnimation(bush.blockNo, anime);
        // Records the grade now on show. Bushes out of view keep their old entry, as the loop has
        // already moved on for them.
        if (i < rates.size()) rates[i] = bush.bushNo;
    }
}

void PartsManager::createPartsBush(int block, int anime) {
    BlockFlags* flags = flagsOf(block);
    if (flags == nullptr || flags->bush) return;
    WorldBush* bush = engine::createAutoreleased<WorldBush>();
    bush->instant();
    // Switching to 0 first makes the next call a real change, so the bush's animation starts from
    // its beginning even when it equals the one instant set.
    bush->setAnime(0);
    bush->setAnime(anime);
    attach(bush, block, kBushAnchor);
    flags->bush = true;
}

void PartsManager::bushChangeAnimation(int block, int anime) {
    if (auto* bush = dynamic_cast<WorldBush*>(refOf(block, kBushAnchor))) bush->setAnime(anime);
}

// --- The tower-building show --------------------------------------------------------------------------

void PartsManager::setIsTowerVisible(int block, bool visible) {
    BlockFlags* flags = flagsOf(block);
    if (flags && flags->tower)
        if (engine::Node* tower = refOf(block, kTowerAnchor)) tower->setVisible(visible);
}

void PartsManager::setTowerAnime(int block, int /*ignored*/) {
    BlockFlags* flags = flagsOf(block);
    if (flags && flags->tower)
        if (auto* tower = dynamic_cast<WorldTower*>(refOf(block, kTowerAnchor))) tower->actionBuilding();
}

void PartsManager::setIsSignBoardVisible(int block, bool visible) {
    BlockFlags* flags = flagsOf(block);
    if (flags && flags->signBoard)
        if (engine::Node* board = refOf(block, kSignBoardAnchor)) board->setVisible(visible);
}

// A kind of 0 plays the move, any other value the smoke. Does nothing when the board is out of
// view.
void PartsManager::setSignBoardAnime(int block, int kind) {
    BlockFlags* flags = flagsOf(block);
    if (!flags || !flags->signBoard) return;
    auto* board = dynamic_cast<WorldSignboard*>(refOf(block, kSignBoardAnchor));
    if (board == nullptr) return;
    if (kind != 0)
        board->actionSmoke();
    else
        board->actionMove();
}
