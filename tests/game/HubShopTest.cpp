// The super hub's shop and stands as the player meets them: the vending machine pours the colour
// bought and hands it over above the player, the reaper brings a bought skin, the cut-ins ride
// above the player and shrink away, the stands show their prompts exactly while the player stands
// at them, and the machine's sign and price prompt follow the sale.
#include "game/SuperHub.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kMachine = 196, kPriceTooltip = 1471, kStand = 50, kBell = 113, kReaper = 40;
constexpr int kPotionCutIn = 233, kSkinCutIn = 323, kDroplet = 265;
constexpr int kLiquid = 332, kRainbowLiquid = 59, kHighlight = 145;
constexpr int kGoldField = 4, kSoulsField = 5;
constexpr int kPourSound = 10, kHandOverSound = 5;
constexpr int kKeyRight = 39;
constexpr int kWhite = 0xffffff;

struct Shop : SuperHub {
    int Machine() { return game.instances(kMachine).at(0); }
    void StandAt(int instance, double dx = 0) {
        Set(player, "x", Get(instance, "x") + dx);
        game.run(1);
    }
    // Runs ticks until the machine rests again; the names of the sounds of each tick.
    std::vector<std::vector<std::string>> PourToTheEnd() {
        std::vector<std::vector<std::string>> ticks;
        while (ticks.size() < 300 && Get(Machine(), "play_animation") != 0) ticks.push_back(Listen([&] { game.run(1); }));
        return ticks;
    }
    // Buys colours through the catalogue until only the rainbow is left.
    void UnlockAllButTheRainbow() {
        const int colours = int(Call("ds_list_size", {game.global("list_skin_colors")}).Number());
        while (Call("scr_count_potion_colors").Number() < colours - 1) ASSERT_EQ(Call("scr_unlock_next_potion_color").Number(), 1);
    }
    bool Exists(int instance) { return Call("instance_exists", {Num(instance)}).Number() != 0; }

    // The sprites among those given whose frame 0 one frame draws with only the view shown.
    std::set<int> Drawn(int view, std::initializer_list<int> sprites) {
        double shown[8];
        for (int v = 0; v < 8; ++v) {
            shown[v] = Call("view_get_visible", {Num(v)}).Number();
            Call("view_set_visible", {Num(v), Num(v == view)});
        }
        std::vector<std::pair<float, float>> corners;
        {
            BatchCapture capture;
            game.run(1);
            for (const CapturedBatch& batch : capture.Take()) {
                if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
                for (int32_t first = 0; first + 6 <= batch.count; first += 6) {
                    float u = 2, v = 2;
                    for (int32_t i = first; i < first + 6; ++i) {
                        u = std::min(u, batch.At<VertexTextured>(i).u), v = std::min(v, batch.At<VertexTextured>(i).v);
                    }
                    corners.emplace_back(u, v);
                }
            }
        }
        for (int v = 0; v < 8; ++v) Call("view_set_visible", {Num(v), Num(shown[v])});
        std::set<int> drawn;
        for (const int sprite : sprites) {
            const Value uvs = Call("sprite_get_uvs", {Num(sprite), Num(0)});
            const double left = Call("array_get", {uvs, Num(0)}).Number(), top = Call("array_get", {uvs, Num(1)}).Number();
            for (const auto& [u, v] : corners) {
                if (std::fabs(u - left) < 1e-5 && std::fabs(v - top) < 1e-5) drawn.insert(sprite);
            }
        }
        return drawn;
    }
};

int Count(const std::vector<std::string>& sounds, const std::string& name) {
    return int(std::count(sounds.begin(), sounds.end(), name));
}

// The first colour of a slot for its only gold piece: the machine pours it, with the pouring sound
// 20 ticks in, and at the end hands it over above the player in a splash of its colour.
TEST(HubShop, TheMachinePoursTheColourBoughtAndHandsItOverAboveThePlayer) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    const int machine = hub.Machine();
    hub.SetField(kGoldField, 1);
    hub.StandAt(machine);
    ASSERT_EQ(hub.Call("scr_sale").Number(), 1);
    hub.Confirm();
    EXPECT_EQ(hub.Call("scr_get_last_potion_color_unlocked").Text(), "cyan");
    EXPECT_EQ(hub.Field(kGoldField), 0);
    EXPECT_EQ(hub.Call("scr_sale").Number(), 0) << "the sign's sale label goes";
    ASSERT_EQ(hub.Get(machine, "play_animation"), 1);
    const double colour = hub.Get(machine, "color_liquid");
    EXPECT_NE(colour, kWhite);
    EXPECT_EQ(hub.Get(hub.player, "x"), hub.Get(machine, "x")) << "held still";

    const double poured = hub.Get(machine, "timer_pour");
    const std::vector<std::vector<std::string>> ticks = hub.PourToTheEnd();
    ASSERT_FALSE(ticks.empty());
    std::vector<size_t> pours;
    for (size_t t = 0; t < ticks.size(); ++t) {
        if (Count(ticks[t], hub.SoundName(kPourSound)) > 0) pours.push_back(t);
    }
    ASSERT_EQ(pours.size(), 1u);
    EXPECT_EQ(poured + double(pours[0]) + 1, 20) << "at the pour's tick 20";
    EXPECT_EQ(Count(ticks.back(), hub.SoundName(kHandOverSound)), 1);

    ASSERT_EQ(hub.Count(kPotionCutIn), 1);
    const int cutIn = hub.game.instances(kPotionCutIn).at(0);
    EXPECT_EQ(hub.Get(cutIn, "x"), hub.Get(hub.player, "x"));
    EXPECT_EQ(hub.Get(cutIn, "y"), hub.Get(hub.player, "y") - 20);
    EXPECT_EQ(hub.LayerOf(cutIn), "GUI");
    EXPECT_EQ(hub.Get(cutIn, "color_liquid"), colour);
    EXPECT_EQ(hub.Get(cutIn, "color_liquid_highlight"), hub.Get(machine, "color_liquid_highlight"));
    const std::vector<int> droplets = hub.game.instances(kDroplet);
    ASSERT_EQ(droplets.size(), 100u);
    for (const int droplet : droplets) ASSERT_EQ(hub.Get(droplet, "image_blend"), colour);
    EXPECT_EQ(hub.Flag("freeze_player"), 0);
    EXPECT_EQ(hub.Get(machine, "_image_speed"), 0);
    EXPECT_EQ(hub.Get(machine, "_image_index"), 0);
    EXPECT_EQ(hub.Get(machine, "color_liquid"), colour) << "the last colour poured stays on show";
}

// The last colour is the rainbow: the cut-in draws the rainbow liquid as it is, never the tinted
// one, and the splash is 15 droplets of each other colour.
TEST(HubShop, TheRainbowIsHandedOverInEveryOtherColour) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    hub.UnlockAllButTheRainbow();
    hub.SetField(kGoldField, 10);
    hub.StandAt(hub.Machine());
    hub.Confirm();
    ASSERT_EQ(hub.Call("scr_check_if_rainbow_color_last").Number(), 1);
    hub.PourToTheEnd();
    ASSERT_EQ(hub.Count(kPotionCutIn), 1);
    const int cutIn = hub.game.instances(kPotionCutIn).at(0);
    EXPECT_EQ(hub.game.var(cutIn, "color_liquid").Text(), "rainbow");
    EXPECT_EQ(hub.Get(cutIn, "color_liquid_highlight"), kWhite);
    const std::vector<int> droplets = hub.game.instances(kDroplet);
    ASSERT_EQ(droplets.size(), 15u * 15u);
    std::set<double> colours;
    for (const int droplet : droplets) colours.insert(hub.Get(droplet, "image_blend"));
    EXPECT_EQ(colours.size(), 15u);
    EXPECT_EQ(hub.Drawn(3, {kLiquid, kRainbowLiquid, kHighlight}), (std::set<int>{kRainbowLiquid, kHighlight}));
}

TEST(HubShop, WithoutAPlayerAtThePoursEndNothingIsHandedOverAndThePlayerIsFreed) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    hub.SetField(kGoldField, 1);
    hub.StandAt(hub.Machine());
    hub.Confirm();
    ASSERT_EQ(hub.Flag("freeze_player"), 1);
    hub.Call("instance_destroy", {SuperHub::Num(hub.player)});
    const std::vector<std::vector<std::string>> ticks = hub.PourToTheEnd();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(Count(ticks.back(), hub.SoundName(kHandOverSound)), 0);
    EXPECT_EQ(hub.Count(kPotionCutIn), 0);
    EXPECT_EQ(hub.Count(kDroplet), 0);
    EXPECT_EQ(hub.Flag("freeze_player"), 0);
    EXPECT_EQ(hub.Get(hub.Machine(), "_image_index"), 0);
}

// A cut-in lives 90 updates: full size through the 80th, then 0.1 smaller each, destroyed at the
// 91st; after each it stands 20 pixels above wherever the player is.
TEST(HubShop, ACutInRidesAboveThePlayerAndShrinksAwayAfter80Updates) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    for (const int object : {kPotionCutIn, kSkinCutIn}) {
        SCOPED_TRACE(object);
        const int cutIn = hub.Create(0, 0, object, "GUI");
        EXPECT_EQ(hub.Get(cutIn, "y"), hub.Get(hub.player, "y") - 20) << "placed by its Create";
        for (int update = 1; update <= 91; ++update) {
            hub.Set(hub.player, "x", 1700 + update);
            hub.Set(hub.player, "y", 3500 - update);
            hub.CallAs(cutIn, "event_user", {SuperHub::Num(2)});
            if (update == 91) break;
            ASSERT_EQ(hub.Get(cutIn, "x"), 1700 + update);
            ASSERT_EQ(hub.Get(cutIn, "y"), 3500 - update - 20);
            const double scale = update <= 80 ? 1 : 1 - 0.1 * (update - 80);
            ASSERT_NEAR(hub.Get(cutIn, "image_xscale"), scale, 1e-6) << update;
            ASSERT_EQ(hub.Get(cutIn, "image_yscale"), hub.Get(cutIn, "image_xscale"));
        }
        EXPECT_FALSE(hub.Exists(cutIn));
    }
}

// The cut-in counts the game's ticks, so a pause holds it; in any view but the playfield the potion
// cut-in draws none of its liquid layers.
TEST(HubShop, APauseHoldsACutInAndOnlyThePlayfieldShowsItsLiquid) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    const int cutIn = hub.Create(0, 0, kPotionCutIn, "GUI");
    hub.Set(cutIn, "color_liquid", 0x00ff00);
    hub.game.run(5);
    const double timer = hub.Get(cutIn, "timer");
    EXPECT_GE(timer, 5);
    hub.Call("scr_pause");
    hub.game.run(10);
    EXPECT_EQ(hub.Get(cutIn, "timer"), timer);
    hub.Call("scr_unpause");
    hub.game.run(1);
    EXPECT_EQ(hub.Get(cutIn, "timer"), timer + 1);

    for (const int view : {0, 1, 2, 4}) {
        EXPECT_EQ(hub.Drawn(view, {kLiquid, kRainbowLiquid, kHighlight}), std::set<int>{}) << view;
    }
    EXPECT_EQ(hub.Drawn(3, {kLiquid, kRainbowLiquid, kHighlight}), (std::set<int>{kLiquid, kHighlight}));
}

// Walking right through the leaderboard stand: after every tick the prompt is marked exactly while
// the player overlaps the stand.
TEST(HubShop, AStandsPromptIsMarkedExactlyWhileThePlayerOverlapsIt) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    const int stand = hub.game.instances(kStand).at(0);
    const int prompt = int(hub.Get(stand, "tooltip_object"));
    EXPECT_EQ(hub.Get(prompt, "y"), hub.Get(stand, "y") - 70);
    hub.Set(hub.player, "x", hub.Get(stand, "x") - 60);
    hub.game.run(1);
    hub.Call("keyboard_key_press", {SuperHub::Num(kKeyRight)});
    int inside = 0, left = 0;
    for (int tick = 0; tick < 120 && left == 0; ++tick) {
        hub.game.run(1);
        const bool overlaps =
            hub.CallAs(stand, "place_meeting", {SuperHub::Num(hub.Get(stand, "x")), SuperHub::Num(hub.Get(stand, "y")),
                                                SuperHub::Num(SuperHub::kPlayer)})
                .Number() != 0;
        ASSERT_EQ(hub.Get(prompt, "touching"), overlaps) << tick;
        if (overlaps) ++inside;
        else if (inside > 0) left = tick;
    }
    hub.Call("keyboard_key_release", {SuperHub::Num(kKeyRight)});
    EXPECT_GT(inside, 0);
    EXPECT_GT(left, 0);
}

// The prompt shows the confirm button of the controller used last.
TEST(HubShop, AStandsPromptShowsTheConfirmButtonOfTheControllerInUse) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    const int stand = hub.game.instances(kStand).at(0);
    const int prompt = int(hub.Get(stand, "tooltip_object"));
    hub.StandAt(stand);
    const double keyboard = hub.Get(prompt, "tooltip_image");
    EXPECT_EQ(keyboard, hub.Call("scr_get_action_to_firstimage", {SuperHub::Num(9), SuperHub::Num(1)}).Number())
        << "no pad is connected";
    hub.Call("variable_global_set", {SuperHub::Text("controller_type"), SuperHub::Num(0)});
    hub.game.run(1);
    EXPECT_EQ(hub.Get(prompt, "tooltip_image"), hub.Call("scr_get_action_to_firstimage", {SuperHub::Num(9), SuperHub::Num(0)}).Number());
    EXPECT_NE(hub.Get(prompt, "tooltip_image"), keyboard);
}

// The price prompt prints what the next colour costs now: the sale price, then the full one.
TEST(HubShop, ThePricePromptPrintsTheSalePriceThenTheFullOne) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    const int prompt = hub.Create(hub.Get(hub.player, "x"), hub.Get(hub.player, "y") - 60, kPriceTooltip, "GUI");
    hub.Set(prompt, "touching", 1);
    hub.Set(prompt, "tooltip_image",
            hub.Call("scr_get_action_to_firstimage", {SuperHub::Num(9), hub.game.global("controller_type")}).Number());
    hub.game.run(20);
    EXPECT_EQ(hub.Call("scr_sale").Number(), 1);
    EXPECT_TRUE(hub.Capture("game_room_188_price_prompt_sale"));
    hub.Call("scr_unlock_next_potion_color");
    hub.game.run(1);
    EXPECT_TRUE(hub.Capture("game_room_188_price_prompt_full"));
}

// The player stands at the machine's coin slot, clear of the alcove it pours into.
TEST(HubShop, TheMachinePouringInTheHub) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    hub.SetField(kGoldField, 1);
    hub.StandAt(hub.Machine(), 12);
    hub.Confirm();
    hub.game.run(40);
    EXPECT_TRUE(hub.Capture("game_room_188_machine_pouring"));
}

// Four souls at the bell: the reaper walks in beside it, the new skin rides above the player from
// the reaper's step 130, and the player walks again.
TEST(HubShop, TheReaperBringsTheSkinBoughtAtTheBell) {
    Shop hub;
    ASSERT_TRUE(hub.entered);
    const int bell = hub.game.instances(kBell).at(0);
    hub.SetField(kSoulsField, 4);
    hub.StandAt(bell);
    hub.Confirm();
    ASSERT_EQ(hub.Count(kReaper), 1);
    const int reaper = hub.game.instances(kReaper).at(0);
    EXPECT_LT(std::fabs(hub.Get(reaper, "x") - hub.Get(bell, "x")), 200) << "beside the bell";
    ASSERT_TRUE(hub.game.run_until([&] { return hub.Get(reaper, "timer") >= 100; }, 200));
    EXPECT_TRUE(hub.Capture("game_room_188_reaper"));
    ASSERT_TRUE(hub.game.run_until([&] { return hub.Get(reaper, "timer") >= 130; }, 60));
    EXPECT_EQ(hub.Get(reaper, "timer"), 130);
    ASSERT_EQ(hub.Count(kSkinCutIn), 1);
    const int cutIn = hub.game.instances(kSkinCutIn).at(0);
    EXPECT_EQ(hub.Get(cutIn, "sprite_index"), hub.Call("scr_get_skin_sprite_idle_last").Number());
    EXPECT_EQ(hub.Flag("freeze_player"), 0);
    hub.game.run(1);
    EXPECT_EQ(hub.Get(cutIn, "y"), hub.Get(hub.player, "y") - 20);
    const double x = hub.Get(hub.player, "x");
    hub.Call("keyboard_key_press", {SuperHub::Num(kKeyRight)});
    hub.game.run(10);
    hub.Call("keyboard_key_release", {SuperHub::Num(kKeyRight)});
    EXPECT_GT(hub.Get(hub.player, "x"), x) << "the player walks again";
}

}  // namespace
