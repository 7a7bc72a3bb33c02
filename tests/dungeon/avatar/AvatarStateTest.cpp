// The avatar's life and state: damage and death, the pickaxe through swings, damage and fountains,
// mines, a continue, buffs on their timers, fever, the start point, the body animations, floating
// numbers and the contacts that keep the in-air flag, in either fixture order.
#include "AvatarFixture.h"

#include "anime/AnimeSprite.h"
#include "engine/scene/Label.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace avatartest {
namespace {

// Puts the avatar, its pickaxe and the floor's chips into a chosen state, drives the character
// code by direct calls or by running frames, and reads the result back from their fields. Sixty
// frames make a second, so the frame counts are picked to fall just before or after a timer's end.
// The pickaxe's life serves as the avatar's own: hits lower it, and emptying it normally kills.
// The contact tests use a Box2D world of their own, stepped by hand, and build the avatar's body
// before or after the chip bodies so that both fixture orders are run.
class AvatarStateTest : public AvatarTest {
protected:
    // The texts of the floating numbers now on the avatar.
    static std::vector<std::string> floatingTexts() {
        std::vector<std::string> out;
        // Children that are not labels are passed over. Child order is kept, and the tests rely on
        // it when they read the first entry as the oldest number.
        for (const engine::Node* child : avatar()->getChildren())
            if (const auto* label = dynamic_cast<const engine::Label*>(child))
                out.push_back(label->getString());
        return out;
    }
};

TEST_F(AvatarStateTest, DamageTakesFromThePickaxeAndKillsWhenItEmptiesIt) {
    struct Case {
        int life;
        int amount;
        bool coolDown;
        int lifeAfter;
        bool dead;
    };
    // Life stops at zero, so 2 - 5 gives 0 and not -3. The third and fourth rows differ in the
    // cool-down flag alone: the same hit empties the pickaxe both times but kills once. The last
    // row is a hit of 0, which takes no life and still counts as damage.
    const std::vector<Case> cases = {
        {10, 3, false, 7, false}, {3, 3, false, 0, true},
        {2, 5, false, 0, true},   {2, 5, true, 0, false},  // after the goal block damage no longer kills
        {1, 0, false, 1, false},
    };
    floor(topRow(), 1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.life) + " - " + std::to_string(c.amount));
        weapon()->life = c.life;
        // A fatal row leaves the avatar dead, so both flags are cleared to make each row's answers
        // come from its own hit.
        avatar()->isDead = false;
        avatar()->isDamaged = false;
        avatar()->isCoolDown = c.coolDown;
        characters()->setDamage(c.amount);
        EXPECT_EQ(weapon()->life, c.lifeAfter);
        EXPECT_EQ(characters()->checkCharacterDie(), c.dead);
        EXPECT_TRUE(characters()->checkCharacterDamage());
        EXPECT_EQ(avatar()->lastDamage, 0) << "shown, then cleared";
    }
    // No frame runs inside the loop, so no number has expired yet: five hits, the one of 0
    // included, leave two labels each, ten in all.
    avatar()->isCoolDown = false;
    // The damage floats its number once per hit, and the first hit asks for the damage guide.
    EXPECT_EQ(floatingTexts().size(), 2 * cases.size());
    EXPECT_EQ(floatingTexts()[0], "-3");
    EXPECT_EQ(GameManager::getInstance()->firstActionRequests.front(), 3);
    frame(61);
    EXPECT_TRUE(floatingTexts().empty()) << "numbers remove themselves after 1 s";
}

TEST_F(AvatarStateTest, APickaxeWearsOnlyWhenUnguardedAndHealsUpToItsMaximum) {
    // The last argument sets the pickaxe's maximum, here 5, which the heals below run up against.
    floor(topRow(), 1, 0, 5);
    EXPECT_EQ(weapon()->maxLife, 5);
    struct Case {
        const char* name;
        int life;
        bool guarded;
        std::function<void()> act;
        int lifeAfter;
    };
    // The guard stops wear from swings but not damage: a guarded swing leaves 3 at 3, while a
    // guarded hit of 1 takes it to 2. Both ends hold, so a swing at 0 stays at 0 and a heal of 3
    // from 4 gives 5, not 7.
    const std::vector<Case> cases = {
        {"a swing", 3, false, [] { weapon()->downWeaponLife(); }, 2},
        {"a swing at 0", 0, false, [] { weapon()->downWeaponLife(); }, 0},
        {"a guarded swing", 3, true, [] { weapon()->downWeaponLife(); }, 3},
        {"guarded damage", 3, true, [] { characters()->setDamage(1); }, 2},
        {"a heal at the maximum", 5, false, [] { weapon()->heelWeaponLife(1); }, 5},
        {"a heal at 0", 0, false, [] { weapon()->heelWeaponLife(1); }, 1},
        {"a heal past the maximum", 4, false, [] { weapon()->heelWeaponLife(3); }, 5},
    };
    for (const Case& c : cases) {
        weapon()->life = c.life;
        weapon()->isGuarded = c.guarded;
        c.act();
        EXPECT_EQ(weapon()->life, c.lifeAfter) << c.name;
    }
}

TEST_F(AvatarStateTest, AContinueRevivesWithLifeHeldToTheMaximum) {
    floor(topRow(), 1, 0, 8);
    struct Case {
        int life;
        int expected;
    };
    // The life asked for is held between 0 and the maximum of 8: 30 becomes 8 and -4 becomes 0.
    // The avatar counts as alive even in the row that ends with 0, because reviving clears the
    // death itself and does not judge it by the life given.
    for (const Case& c : std::vector<Case>{{5, 5}, {8, 8}, {30, 8}, {-4, 0}}) {
        avatar()->isDead = true;
        characters()->procReborn(c.life);
        EXPECT_FALSE(characters()->checkCharacterDie());
        EXPECT_EQ(weapon()->life, c.expected) << c.life;
    }
}

TEST_F(AvatarStateTest, AFountainHealsOncePerFullSecondWhileItFlows) {
    // Fountains at (1, 0) and (3, 0); the ground row below.
    floor(topRow({kRoad, kFountain, kRoad, kFountain, kRoad, kRoad, kRoad}), 0, 0, 10);
    // Starting at 4 of 10 leaves room for all the heals below, so the maximum cannot hide one too
    // many.
    weapon()->life = 4;
    stand(1, 0);
    frame();
    EXPECT_TRUE(avatar()->isHealing);
    EXPECT_EQ(avatar()->lastFountainCell, 1);
    EXPECT_EQ(GameManager::getInstance()->firstActionRequests, (std::vector<int>{4}));
    // One frame has already run, so this makes 59, just short of a second; the two frames after it
    // make 61 and bring the first heal.
    frame(58);
    EXPECT_EQ(weapon()->life, 4) << "not a full second yet";
    frame(2);
    EXPECT_EQ(weapon()->life, 5);
    EXPECT_EQ(floatingTexts().front(), "+1");
    frame(60);
    EXPECT_EQ(weapon()->life, 6);
    // The fountain runs dry after 3.5 s: no more healing there.
    frame(150);
    // By now 271 frames, about 4.5 s, have passed on this fountain. The full seconds within its
    // 3.5 s are the first, second and third, so life went 4, 5, 6, 7 and the fourth second found
    // it dry.
    EXPECT_EQ(weapon()->life, 7);
    EXPECT_FALSE(avatar()->isHealing);
    frame(60);
    EXPECT_EQ(weapon()->life, 7);

    // Another fountain restarts the timer; walking off onto road stops healing.
    stand(3, 0);
    frame(30);
    EXPECT_TRUE(avatar()->isHealing);
    EXPECT_EQ(avatar()->lastFountainCell, 3);
    stand(4, 0);
    // Together with the 30 frames on the fountain this makes 70, more than a second, so the
    // unchanged life shows that a part-filled second is not finished off on the road.
    frame(40);
    EXPECT_FALSE(avatar()->isHealing);
    EXPECT_EQ(weapon()->life, 7);
    EXPECT_EQ(log.count("-- completeIsRecover --"), 3);
}

TEST_F(AvatarStateTest, AMineUnderTheAvatarExplodesOnceAndTakesOneLife) {
    floor(topRow({kRoad, kRoad, kMine, kRoad, kRoad, kRoad, kRoad}), 0, 0, 10);
    stand(2, 0);
    // Half a second leaves time for a repeated blast to show; 10 goes to 9 and stays there.
    frame(30);
    EXPECT_EQ(weapon()->life, 9);
    EXPECT_EQ(floatingTexts().front(), "-1");
}

TEST_F(AvatarStateTest, BuffsRunOnTheirTimersAndEndWithTheirDefaults) {
    floor(topRow(), 1, 0);
    struct Case {
        int type;
        float value;
        std::function<bool()> on;
        std::function<bool()> off;
    };
    // Power drops the fraction of its value, so 2.9 gives 2, while the gold rate stays at 1.5.
    // Types 4, 5 and 7 switch a flag and are cast with a value of 0.
    const std::vector<Case> cases = {
        {1, 2.9f, [] { return avatar()->isPoweredUp && avatar()->power == 2; },
         [] { return !avatar()->isPoweredUp && avatar()->power == 1; }},
        {2, 3.0f, [] { return avatar()->isLit && avatar()->lightRange == 3; },
         [] { return !avatar()->isLit && avatar()->lightRange == 0; }},
        {4, 0.0f, [] { return avatar()->hasBarrier; }, [] { return !avatar()->hasBarrier; }},
        {5, 0.0f, [] { return weapon()->isGuarded; }, [] { return !weapon()->isGuarded; }},
        {7, 0.0f, [] { return avatar()->isBound; }, [] { return !avatar()->isBound; }},
        // A gold rate keeps its fraction.
        {8, 1.5f, [] { return avatar()->isGoldUp && avatar()->goldRate == 1.5f; },
         [] { return !avatar()->isGoldUp && avatar()->goldRate == 1.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        ASSERT_TRUE(c.off());
        characters()->magicDoping(c.type, 0, 1.0f, c.value);
        EXPECT_TRUE(c.on());
        frame(36);
        // Cast again after 0.6 s: the timer starts over.
        characters()->magicDoping(c.type, 0, 1.0f, c.value);
        // Now 72 frames have passed since the first cast but 36 since the second, so a timer that
        // had not started over would have run out. The 30 frames that follow make 66 since the
        // second cast, past its 1 s.
        frame(36);
        EXPECT_TRUE(c.on()) << "1.2 s after the first cast";
        frame(30);
        EXPECT_TRUE(c.off()) << "1 s after the second cast";
    }
    // The table's off checks are reused here: all six buffs must still be at their defaults after
    // a cast of a type that is not in the table.
    for (int type : {0, 3, 6, 9}) {
        characters()->magicDoping(type, 0, 1.0f, 2.0f);
        EXPECT_TRUE(cases[0].off() && cases[1].off() && cases[2].off() && cases[3].off() && cases[4].off() &&
                    cases[5].off())
            << "type " << type << " does nothing";
    }
}

TEST_F(AvatarStateTest, BuffsShowInTheirOwnEffectSlots) {
    floor(topRow(), 1, 0);
    characters()->magicDoping(1, 0, 3.0f, 2.0f);
    characters()->magicDoping(8, 0, 3.0f, 2.0f);
    // Types 1 and 8 run side by side in slots 0 and 4, so neither cast takes the other's place.
    for (int slot = 0; slot < AnimeCharacter::kEffectSlots; ++slot)
        EXPECT_EQ(avatar()->getMagicEffectAnime(slot)->isVisible(), slot == 0 || slot == 4) << slot;
    characters()->magicDoping(7, 0, 3.0f, 2.0f);
    EXPECT_FALSE(avatar()->getMagicEffectAnime(2)->isVisible()) << "bind has no effect";
}

TEST_F(AvatarStateTest, AFeverLastsTheRunUnlessCountedDown) {
    floor(topRow({kRoad, kBlock, kRoad, kRoad, kRoad, kRoad, kRoad}), 0, 0);
    // The fever's length comes from the chip's sendTime without its fraction, so 2.9 gives 2.0.
    // Chip 8 lies one row below chip 1 on the seven-column floor and is given no fever type.
    chip(1)->feverType = 3;
    chip(1)->sendTime = 2.9f;
    characters()->getFeverTime(8);
    EXPECT_FALSE(avatar()->isFever) << "a chip without fever";
    characters()->getFeverTime(1);
    EXPECT_TRUE(avatar()->isFever);
    EXPECT_EQ(avatar()->feverType, 3);
    EXPECT_EQ(avatar()->feverTime, 2.0f);
    frame(180);
    EXPECT_TRUE(avatar()->isFever) << "the frame does not count it down";
    // Three seconds of frames have left the 2.0 untouched. This call leaves 0.5, and the next
    // takes it to exactly zero, which ends the fever and clears its type.
    characters()->updateCharacterFever(1.5f);
    EXPECT_TRUE(avatar()->isFever);
    characters()->updateCharacterFever(0.5f);
    EXPECT_FALSE(avatar()->isFever);
    EXPECT_EQ(avatar()->feverType, 0);
}

TEST_F(AvatarStateTest, StartAndEndPointsCountColumnsFromTheRightEdge) {
    floor(topRow(), 1, 0);
    engine::TMXObjectGroup group;
    auto object = [](const char* name, int x, int y) {
        return Variant(VariantMap{{"name", Variant(name)}, {"x", Variant(x)}, {"y", Variant(y)}});
    };
    group.setObjects({object("start", 0, 1280), object("end", 640, 128), object("other", 128, 0),
                      object("end", 300, 1280)});
    // Map objects lie on a grid of 128. With 7 columns and 12 rows, x 0 gives column 6 - 0 = 6 and
    // y 1280 gives row 11 - 10 = 1. The second end's x of 300 falls in cell 2, hence column 6 - 2
    // = 4.
    characters()->getPositionData(7, 12, &group);
    EXPECT_EQ(characters()->startTileX, 6) << "x 0 on seven columns";
    EXPECT_EQ(characters()->startTileY, 1);
    // On screen a cell measures 106, not 128: column 6 starts at 6 * 106 = 636, and row 1 lies one
    // cell below 1034.
    EXPECT_EQ(characters()->startX, 636);
    EXPECT_EQ(characters()->startY, 1034 - 106);
    EXPECT_EQ(characters()->endTileX, 4) << "the later end wins";
    EXPECT_EQ(characters()->endTileY, 1);
    characters()->initStartPosition();
    EXPECT_EQ(avatar()->column, 6);
    EXPECT_EQ(avatar()->row, 1);
    EXPECT_FLOAT_EQ(avatar()->getPositionX(), 636 - 5 + avatar()->getContentSize().width / 2);
    // The body is placed in metres at 32 pixels each, so its height times 32 must give back the
    // start's 928.
    EXPECT_FLOAT_EQ(avatar()->getBody()->GetPosition().y * 32, 928.0f);
}

TEST_F(AvatarStateTest, AnimationStatesChooseTheirBodyAnimations) {
    floor(topRow(), 1, 0);
    struct Case {
        int state;
        int speedType;
        int facing;
        bool digHit;
        int anim;
        bool mirrored;
    };
    // State 3 at speed type 0 and state 13 at type 2 use animation 1, but type 1 turns both to 9.
    // State 25 gives 10 when the dig hit and 12 when it did not. States 0 and 10 have the same
    // facing and differ in mirroring, so there the state decides it. An anim of -1 means none, and
    // mirroring is not compared for it.
    const std::vector<Case> cases = {
        {0, 0, 1, false, 0, true},    {10, 0, 1, false, 0, false}, {3, 0, 1, false, 1, true},
        {3, 1, 1, false, 9, true},    {13, 1, 3, false, 9, false}, {13, 2, 3, false, 1, false},
        {39, 0, 1, false, 5, true},   {7, 0, 1, false, 5, false},  {19, 0, 1, false, 2, true},
        {24, 0, 3, false, 2, false},  {21, 0, 1, false, 3, true},  {25, 0, 1, true, 10, true},
        {25, 0, 1, false, 12, true},  {29, 0, 1, false, 11, true}, {30, 0, 3, true, 10, false},
        {27, 0, 1, false, 14, true},  {28, 0, 3, true, 13, false}, {31, 0, 3, false, 15, false},
        {34, 0, 1, false, 17, true},  {36, 0, 1, false, 8, false}, {18, 0, 1, false, -1, false},
        {41, 0, 1, false, -1, false},
    };
    for (const Case& c : cases) {
        avatar()->speedType = c.speedType;
        avatar()->facing = c.facing;
        avatar()->isDigHit = c.digHit;
        const AnimeCharacter::BodyAnime got = avatar()->bodyAnimeFor(c.state);
        EXPECT_EQ(got.anim, c.anim) << "state " << c.state;
        if (c.anim >= 0) {
            EXPECT_EQ(got.mirrored, c.mirrored) << "state " << c.state;
        }
    }
    // Applied once per change: a state set again does not restart the body animation.
    avatar()->isDigHit = true;
    avatar()->animState = 19;
    characters()->update(0);
    EXPECT_EQ(avatar()->currentBodyAnime, 2);
    EXPECT_FALSE(avatar()->isDigHit) << "a swing starts a new hit record";
    // A state without an animation of its own leaves the body on the one it had, so 2 stays and -1
    // is not stored.
    avatar()->animState = 18;
    characters()->update(0);
    EXPECT_EQ(avatar()->currentBodyAnime, 2) << "no animation for state 18";
}

TEST_F(AvatarStateTest, ALongPressSpecialAttackNeedsACharge) {
    floor(topRow(), 1, 0);
    // The same call is refused here and accepted further down; what changes in between is
    // longTapBeganAction, which puts the avatar in state 31.
    characters()->longTapAction();
    EXPECT_FALSE(avatar()->isSpecialAttacking);
    characters()->longTapBeganAction();
    EXPECT_EQ(avatar()->animState, 31);
    characters()->longTapAction();
    EXPECT_TRUE(avatar()->isSpecialAttacking);
    frameUntil([] { return !avatar()->isSpecialAttacking; });
    EXPECT_TRUE(log.contains("-- Chara Special Attack Finish --"));
}

TEST_F(AvatarStateTest, ACastHoldsThePoseForItsDuration) {
    floor(topRow(), 1, 0);
    // The touch lock is set by hand so that finding it false at the end shows that the finished
    // cast released it.
    maker->isTouchProcessing = true;
    characters()->characterMagic(0.5f);
    EXPECT_TRUE(avatar()->isCasting);
    EXPECT_FALSE(characters()->characterAction()) << "taps wait for the cast";
    const int frames = frameUntil([] { return !avatar()->isCasting; });
    EXPECT_NEAR(frames, 30, 2);
    EXPECT_FALSE(maker->isTouchProcessing);
    EXPECT_EQ(avatar()->animState, 0);
}

// Contacts: a ground body made before the avatar's (it is fixture A) or after it (the avatar is A).
class AvatarContactTest : public AvatarTest, public ::testing::WithParamInterface<bool> {
protected:
    // gameInit makes the avatar's body in the world it is given, so building the chip bodies
    // before or after that call sets the fixture order. The world has to exist before either.
    void SetUp() override {
        AvatarTest::SetUp();
        world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
        characters()->init();
        const bool groundFirst = GetParam();
        // The fall monster waits far away without gravity until it is dropped.
        if (groundFirst) {
            ground = box(engine::Vec2(300, 100), 2);
            monster = box(engine::Vec2(3000, 3000), 62, true, 3);
        }
        characters()->gameInit(world.get());
        avatar()->setPosition(300, 260);
        // Node and body are moved together, one in pixels and the other in metres. The ground's
        // top is at 100 + 52 = 152, so from 260 the avatar has a short fall before it lands.
        avatar()->getBody()->SetTransform(b2Vec2(300.0f / 32, 260.0f / 32), 0);
        if (!groundFirst) {
            ground = box(engine::Vec2(300, 100), 2);
            monster = box(engine::Vec2(3000, 3000), 62, true, 3);
        }
        monster->SetGravityScale(0);
    }
    // Box2D lets a resting body fall asleep, and neither a new transform nor a new gravity scale
    // wakes it. Without SetAwake a monster that has waited long enough would hang where it is put.
    void drop(b2Body* body, const engine::Vec2& at) {
        body->SetTransform(b2Vec2(at.x / 32, at.y / 32), 0);
        body->SetGravityScale(1);
        body->SetAwake(true);
    }
    void TearDown() override {
        characters()->avatar->removeFromParent();
        characters()->resetForTesting();
        chips.clear();
    }
    // A static (or falling) chip body of the given id under a chip node.
    b2Body* box(const engine::Vec2& at, int id, bool falling = false, int power = 0) {
        engine::RefPtr<MapChip> chip(
            MapChip::createWithTexture(nullptr, engine::Rect(0, 0, 128, 128), false));
        chip->id = id;
        chip->power = power;
        // The body's user data is a bare pointer to the chip, so this reference keeps the chip
        // alive once the local one is gone.
        chips.push_back(chip);
        b2BodyDef def;
        def.type = falling ? b2_dynamicBody : b2_staticBody;
        def.position.Set(at.x / 32, at.y / 32);
        def.fixedRotation = true;
        def.userData.pointer = reinterpret_cast<uintptr_t>(chip.get());
        b2Body* body = world->CreateBody(&def);
        b2PolygonShape shape;
        // SetAsBox takes half sides: 1.625 m at 32 pixels each is 52, so a chip is 104 pixels
        // square.
        shape.SetAsBox(1.625f, 1.625f);
        body->CreateFixture(&shape, 10.0f);
        return body;
    }
    void step(int count) {
        for (int i = 0; i < count; ++i) {
            world->Step(1.0f / 60, 8, 1);
            avatar()->update();
        }
    }
    // Whether the avatar's fixture is A in its contact with `other`.
    bool avatarIsA(const b2Body* other) {
        // The first contact that names `other` gives the answer, whoever its partner is. Finding
        // none is recorded as a failure, because the false returned then would also be a valid
        // answer.
        for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
            if (c->GetFixtureA()->GetBody() == other || c->GetFixtureB()->GetBody() == other)
                return c->GetFixtureA()->GetBody() == avatar()->getBody();
        ADD_FAILURE() << "no contact";
        return false;
    }

    b2Body* ground = nullptr;
    b2Body* monster = nullptr;
    std::vector<engine::RefPtr<MapChip>> chips;
};

TEST_P(AvatarContactTest, LandingAndLeavingTheGroundInEitherOrder) {
    EXPECT_TRUE(avatar()->isInAir);
    step(60);
    ASSERT_TRUE(world->GetContactCount() > 0);
    EXPECT_EQ(avatarIsA(ground), !GetParam()) << "the order this case is about";
    EXPECT_FALSE(avatar()->isInAir) << "standing on the ground";
    // The ground breaks away under the avatar.
    world->DestroyBody(ground);
    // Box2D ends a destroyed body's touching contacts at once, so the flag must turn back before
    // another step runs.
    EXPECT_TRUE(avatar()->isInAir);
    step(10);
    EXPECT_LT(avatar()->getPositionY(), 250) << "falling";
}

TEST_P(AvatarContactTest, AFallMonsterLandingOnTheAvatarHurtsInEitherOrder) {
    characters()->initStartPickel(10);
    step(60);
    ASSERT_FALSE(avatar()->isInAir);
    // A side wall touching the avatar and a plain chip falling on it change nothing.
    box(engine::Vec2(300 + 32 + 52, 200), 62, false, 4);
    // Each of these two has half of what makes a hit: the wall has the monster's id 62 but stands
    // at the side, and this chip falls on the head but has id 1. Their powers of 4 and 3 would
    // show in the life of 10.
    b2Body* plain = box(engine::Vec2(300, 420), 1, true, 3);
    step(60);
    EXPECT_EQ(weapon()->life, 10);
    EXPECT_FALSE(avatar()->isInAir);
    // These are metres, far outside the scene. The five steps let the old contact end before the
    // monster takes the same spot.
    plain->SetTransform(b2Vec2(-50, -50), 0);
    step(5);
    drop(monster, engine::Vec2(300, 420));
    step(60);
    EXPECT_EQ(avatarIsA(monster), !GetParam()) << "the order this case is about";
    EXPECT_EQ(weapon()->life, 7) << "the fall monster's power";
    EXPECT_FALSE(avatar()->isInAir) << "a chip on its head does not lift it";
}

INSTANTIATE_TEST_SUITE_P(FixtureOrder, AvatarContactTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("GroundFirst") : std::string("AvatarFirst");
});

}  // namespace
}  // namespace avatartest
