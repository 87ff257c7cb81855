// Anchored labels and gliding elements of the menus, on fixture trees under the main menu's root.
// Where a label lands is read off the vertex batch: each label's drawing must hand the batch the
// very quads that drawing its text by hand at the expected point, in the expected alignment, hands
// it.
#include "game/CapturedQuads.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2;
// The object indices that scr_GUI_create takes. A movable sprite glides to a target, and an
// anchored text is a label that takes further arguments after its position: text, alignment code,
// colour, font and shadow colour.
constexpr int kElement = 468, kMovableSprite = 472, kAnchoredText = 241;
constexpr int kButtonSprite = 686;
// The numbers are doubles because they are compared with what Get returns. The value -4 is
// GameMaker's noone. The three bytes of kShadow differ from each other, so swapped colour channels
// would show up in a comparison.
constexpr double kWhite = 16777215, kShadow = 0x402010, kNoone = -4;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// What a quad is, without the run it came in.
using Shape = std::tuple<float, float, float, float, float, float, uint32_t>;

// Keeps the order of the quads, so comparing two results with == also checks what is drawn on top
// of what. The floats are compared exactly, with no tolerance.
std::vector<Shape> Shapes(const std::vector<Quad>& quads) {
    std::vector<Shape> shapes;
    for (const Quad& q : quads) shapes.emplace_back(q.left, q.top, q.right, q.bottom, q.u, q.v, q.colour);
    return shapes;
}

// Every language's font correction set to one value while it lives.
class FontCorrection {
public:
    // Overwrites the entry of every language, so a test need not know which language is current.
    // Each old value is saved before it is replaced, at the same index as in the game's list.
    FontCorrection(harness::GameHarness& game, double pixels) : game_(game), offsets_(game.global("list_font_y_offsets")) {
        const int languages = int(game_.call("ds_list_size", {offsets_}).Number());
        for (int i = 0; i < languages; ++i) {
            saved_.push_back(game_.call("ds_list_find_value", {offsets_, Num(i)}));
            game_.call("ds_list_replace", {offsets_, Num(i), Num(pixels)});
        }
    }
    // The tests of the suite share one game, so a correction left behind would shift the top-row
    // labels of later tests. Saved values go back by index, which relies on the list keeping its
    // length and order meanwhile.
    ~FontCorrection() {
        for (size_t i = 0; i < saved_.size(); ++i) game_.call("ds_list_replace", {offsets_, Num(double(i)), saved_[i]});
    }
    // A copy would put the saved values back when it dies, while the original still counts on its
    // correction.
    FontCorrection(const FontCorrection&) = delete;
    FontCorrection& operator=(const FontCorrection&) = delete;

private:
    // Held by reference and used by the destructor, so the harness must outlive this object.
    harness::GameHarness& game_;
    Value offsets_;
    std::vector<Value> saved_;
};

// The parents' sprites of the tests, each 20 pixels high.
struct SpriteShape {
    int width, height, xo, yo;
};
// The odd widths are there for rounding: their halves, 10.5 and 11.5, both lie between two pixels.
// A test can ask Sprite for these shapes only, so a new combination of width and origin needs an
// entry here.
constexpr SpriteShape kSpriteShapes[] = {{64, 20, 0, 0}, {64, 20, 32, 10}, {21, 20, 0, 0}, {23, 20, 0, 0}};

// Booting is done once for the suite, and every test then enters the main menu and looks up its
// root again. Whatever a test changes outside its own instances, such as draw alignments or list
// entries, lasts into the next test unless it is put back.
class GuiLabels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
        game_->run(1);
        // Filled in the order of kSpriteShapes, because Sprite uses the index of a shape as the
        // index into sprites_.
        for (const SpriteShape& shape : kSpriteShapes) sprites_.push_back(MakeSprite(shape));
        // Drawing into a surface outside a frame's drawing leaves the target for the next frame to
        // set; sprites drawn before it reach no batch.
        game_->run(1);
    }
    static void TearDownTestSuite() {
        // The vector holds only the numbers of the sprites, which mean nothing once the game that
        // made them is gone.
        sprites_.clear();
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(game_, nullptr);
        game_->goto_room(kMainMenuRoom);
        // The room change needs a step to take effect, so the room is checked and the root fetched
        // after it.
        game_->run(1);
        ASSERT_EQ(game_->room(), kMainMenuRoom);
        root = game_->instances("obj_GUI_menu").at(0);
    }
    Value Call(const char* name, std::initializer_list<Value> args = {}) { return game_->call(name, args); }
    // An element at the position in its parent.
    int Create(int parent, int object, const std::string& name, double x, double y) {
        // The script runs with the parent as its calling instance, and that is how the new element
        // learns where it belongs in the tree.
        return int(game_->call_as(parent, "scr_GUI_create", {Num(object), Text(name), Num(x), Num(y)}).Number());
    }
    // A label with its offsets, text and alignment code, the rest left to the defaults.
    int Label(int parent, double offsetX, double offsetY, const std::string& text, int code) {
        // Every label is named "L", so a test that needs to tell labels apart keeps the returned
        // instance number instead of going by name.
        return int(game_->call_as(parent, "scr_GUI_create",
                                  {Num(kAnchoredText), Text("L"), Num(offsetX), Num(offsetY), Text(text), Num(code)})
                       .Number());
    }
    void Set(int instance, const char* name, const Value& value) {
        Call("variable_instance_set", {Num(instance), Text(name), value});
    }
    void Set(int instance, const char* name, double value) { Set(instance, name, Num(value)); }
    double Get(int instance, const char* name) { return game_->var(instance, name).Number(); }

    // The quads that the drawing hands the batch.
    std::vector<Shape> Drawn(const std::function<void()>& draw) {
        BatchCapture capture;
        // Drops whatever the capture already holds, so that the result covers the quads of draw()
        // alone.
        capture.Clear();
        draw();
        return Shapes(Quads(capture));
    }
    // The text drawn by hand: font, alignments and colour at one point.
    std::vector<Shape> ByHand(double x, double y, const std::string& text, int code, double colour = kWhite, double alpha = 1,
                              double font = 3) {
        // The defaults for colour and font are those a label gets when none are given, so a plain
        // label can be compared without naming them. The point is used as it stands: the font
        // correction must already be part of the expected y.
        return Drawn([&] {
            Call("draw_set_font", {Num(font)});
            // The code counts row by row through a 3 x 3 grid: the remainder gives left, centre or
            // right and the quotient top, middle or bottom. Code 7 gives 1 and 2, which is bottom
            // centre; code 4 gives 1 and 1, the middle.
            Call("draw_set_halign", {Num(code % 3)});
            Call("draw_set_valign", {Num(code / 3)});
            const Value c = Num(colour);
            Call("draw_text_color", {Num(x), Num(y), Text(text), c, c, c, c, Num(alpha)});
        });
    }
    std::vector<Shape> LabelDrawn(int label) {
        // User event 5 is the label's own drawing. Running it directly leaves out the root's pass
        // over the tree, so the alpha inherited from the parent plays no part here.
        return Drawn([&] { game_->call_as(label, "event_user", {Num(5)}); });
    }
    // The screen under the root at the position; it stands at the same point in GUI space.
    int Screen(double x, double y, double sprite = -1) {
        const int screen = Create(root, kElement, "P", x, y);
        // The default of -1 means no sprite, which leaves the element without a box to anchor on.
        Set(screen, "sprite_index", sprite);
        return screen;
    }

    // A plain grey sprite of the shape, made from a surface.
    static double MakeSprite(const SpriteShape& shape) {
        const auto call = [](const char* name, std::initializer_list<Value> args) { return game_->call(name, args); };
        const Value surface = call("surface_create", {Num(shape.width), Num(shape.height)});
        call("surface_set_target", {surface});
        call("draw_clear_alpha", {Num(0x808080), Num(1)});
        call("surface_reset_target", {});
        // The two zeros before the origin turn off background removal and edge smoothing, so the
        // sprite stays a full rectangle. It gets its own copy of the pixels, and the surface can
        // be freed afterwards.
        const double sprite = call("sprite_create_from_surface", {surface, Num(0), Num(0), Num(shape.width), Num(shape.height),
                                                                  Num(0), Num(0), Num(shape.xo), Num(shape.yo)})
                                  .Number();
        call("surface_free", {surface});
        return sprite;
    }
    // The sprite of the shape, made for the suite.
    static double Sprite(int width, int xo, int yo) {
        for (size_t i = 0; i < std::size(kSpriteShapes); ++i) {
            const SpriteShape& shape = kSpriteShapes[i];
            // The height is not compared, as every shape is 20 high.
            if (shape.width == width && shape.xo == xo && shape.yo == yo) return sprites_[i];
        }
        // The failure is recorded without ending the test, which goes on with -1, the value for no
        // sprite.
        ADD_FAILURE() << "no sprite " << width << " wide with its origin at " << xo << ", " << yo;
        return -1;
    }

    static harness::GameHarness* game_;
    static std::vector<double> sprites_;
    int root = 0;
};

harness::GameHarness* GuiLabels::game_ = nullptr;
std::vector<double> GuiLabels::sprites_;

TEST_F(GuiLabels, ALabelTakesItsDefaultsAndItsArguments) {
    const int screen = Screen(0, 0);
    const int plain =
        int(game_->call_as(screen, "scr_GUI_create", {Num(kAnchoredText), Text("Plain"), Num(1), Num(2), Text("Hi")}).Number());
    EXPECT_EQ(Get(plain, "offset_x"), 1);
    EXPECT_EQ(Get(plain, "offset_y"), 2);
    EXPECT_EQ(game_->var(plain, "text").Text(), "Hi");
    EXPECT_EQ(Get(plain, "_alignment"), 4);
    EXPECT_EQ(Get(plain, "color"), kWhite);
    EXPECT_EQ(Get(plain, "font"), 3);
    EXPECT_EQ(Get(plain, "shadow_color"), -1);
    const int full = int(game_->call_as(screen, "scr_GUI_create", {Num(kAnchoredText), Text("Full"), Num(0), Num(0),
                                                                   Text("Ho"), Num(7), Num(255), Num(9), Num(0)})
                             .Number());
    EXPECT_EQ(Get(full, "_alignment"), 7);
    EXPECT_EQ(Get(full, "color"), 255);
    EXPECT_EQ(Get(full, "font"), 9);
    // Black is 0 and no shadow is -1, so a shadow colour of zero has to survive as a colour and
    // not be taken for a missing argument.
    EXPECT_EQ(Get(full, "shadow_color"), 0);
}

TEST_F(GuiLabels, ALabelAnchorsOnItsParentsSpriteBox) {
    struct Case {
        const char* what;
        // The expected point is the parent's position plus the sprite's origin, the anchor in the
        // box and the offsets, less the correction in the top row. Top right with offsets gives x
        // = 100 + 64 - 4 = 160 and y = 50 - 3 + 6 = 53. With the origin at (32, 10), the centre
        // gives 100 + 32 + 32 = 164 and 50 + 10 + 10 = 70.
        int width, xo, yo, code;
        double offsetX, offsetY;
        double x, y;  // where the text is drawn by hand
    };
    // The parent stands at (100, 50); the font correction is 3 pixels.
    const Case cases[] = {
        {"centre of a 64 x 20 box", 64, 0, 0, 4, 0, 0, 132, 60},
        {"the origin is added", 64, 32, 10, 4, 0, 0, 164, 70},
        {"half of 21 goes to the even 10", 21, 0, 0, 4, 0, 0, 110, 60},
        {"half of 23 to 12", 23, 0, 0, 4, 0, 0, 112, 60},
        {"top left, raised", 64, 0, 0, 0, 0, 0, 100, 47},
        {"top right, raised, with offsets", 64, 0, 0, 2, -4, 6, 160, 53},
        {"middle right", 64, 0, 0, 5, 0, 0, 164, 60},
        {"bottom centre", 64, 0, 0, 7, 0, 0, 132, 70},
        {"bottom left with offsets", 64, 0, 0, 6, 5, -5, 105, 65},
    };
    const FontCorrection correction(*game_, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int screen = Screen(100, 50, Sprite(c.width, c.xo, c.yo));
        const int label = Label(screen, c.offsetX, c.offsetY, "Play", c.code);
        const std::vector<Shape> drawn = LabelDrawn(label);
        // Two empty lists would compare equal, so a label that draws nothing has to be caught
        // separately.
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(drawn, ByHand(c.x, c.y, "Play", c.code));
        Call("instance_destroy", {Num(screen)});
    }
}

TEST_F(GuiLabels, WithoutASpriteEveryCodeAnchorsAtTheParentAndOnlyTheTopRowIsRaised) {
    const FontCorrection correction(*game_, -2);
    const int screen = Screen(320, 180);
    for (int code = 0; code < 9; ++code) {
        SCOPED_TRACE(code);
        const int label = Label(screen, 4, -3, "Options", code);
        // The offsets give 320 + 4 = 324 and 180 - 3 = 177. Raising the top row by a correction of
        // -2 lowers it by two pixels, to 179.
        EXPECT_EQ(LabelDrawn(label), ByHand(324, code < 3 ? 179 : 177, "Options", code));
    }
}

TEST_F(GuiLabels, AShadowIsDrawnFirstOnePixelLowerAndAnUnknownCodeDrawsNothing) {
    const int screen = Screen(200, 100);
    const int label = Label(screen, 0, 0, "Back", 4);
    Set(label, "shadow_color", kShadow);
    std::vector<Shape> expected = ByHand(200, 101, "Back", 4, kShadow);
    const std::vector<Shape> text = ByHand(200, 100, "Back", 4);
    // The shadow's quads go in front of the text's, since the text must be drawn over its shadow.
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(LabelDrawn(label), expected);

    // Valid codes run from 0 to 8, so 9 is the first one past the grid.
    Set(label, "_alignment", 9);
    EXPECT_TRUE(LabelDrawn(label).empty());
    // Right and middle differ from the left and top that the test restores at its end, so a reset
    // by the script would be noticed.
    Call("draw_set_halign", {Num(2)});
    Call("draw_set_valign", {Num(1)});
    game_->call_as(label, "scr_draw_GUI_text", {Num(kWhite), Num(0), Num(0)});
    EXPECT_EQ(Call("draw_get_halign").Number(), 2) << "the alignment is left as it was";
    EXPECT_EQ(Call("draw_get_valign").Number(), 1);
    Call("draw_set_halign", {Num(0)});
    Call("draw_set_valign", {Num(0)});
}

TEST_F(GuiLabels, InTheTreeALabelTakesItsParentsAlphaItsNewTextAndLiesBelowItsChildren) {
    const int screen = Screen(200, 100);
    Set(screen, "image_alpha", 0.5);
    const int label = Label(screen, 0, 0, "Start", 4);
    // Starts the label at an alpha other than its parent's; the 0.5 read back below then shows
    // that the pass wrote the parent's value into the label.
    Set(label, "image_alpha", 1);
    const int child = Create(label, kElement, "Mark", 10, 0);
    Set(child, "sprite_index", kButtonSprite);
    Set(root, "state", Text("P"));
    // Event 8 with number 64 is GameMaker's Draw GUI event. Performed on the root, it draws the
    // active chain, which is why the root's state is set to the screen first.
    const auto drawGui = [&] { return Drawn([&] { game_->call_as(root, "event_perform", {Num(8), Num(64)}); }); };

    std::vector<Shape> drawn = drawGui();
    std::vector<Shape> expected = ByHand(200, 100, "Start", 4, kWhite, 0.5);
    // Must hold before the code below takes the last quad off the list; the one extra quad is the
    // child's sprite.
    ASSERT_EQ(drawn.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<Shape>(drawn.begin(), drawn.end() - 1), expected);
    const auto& [left, top, right, bottom, u, v, colour] = drawn.back();
    EXPECT_EQ(right - left, 160) << "the child's sprite comes last, once";
    // The sum is the screen's x, the label's x, the child's x of 10, and then 80 back from the
    // centred origin to the left edge of the 160 wide sprite.
    EXPECT_EQ(left, 200 + Get(label, "x") + 10 - 80) << "at the label's own position";
    EXPECT_EQ(Get(label, "image_alpha"), 0.5);

    Set(label, "text", Text("Continue"));
    drawn = drawGui();
    expected = ByHand(200, 100, "Continue", 4, kWhite, 0.5);
    EXPECT_EQ(std::vector<Shape>(drawn.begin(), drawn.end() - 1), expected);
    Set(root, "state", Text("noone"));
}

// Glides run as the menu runs: one step in each of the sprite's second passes.
TEST_F(GuiLabels, ASpriteGlidesToItsTargetWithACubicEaseOutAndSnapsWithinAPixel) {
    const int screen = Screen(0, 0);
    const int sprite = Create(screen, kMovableSprite, "Box", 0, 0);
    // Entering the room asked the root for its start chain, which the next step activates.
    Set(root, "start_state", Text("P"));
    EXPECT_EQ(Get(sprite, "_speed"), 6);
    EXPECT_EQ(Get(sprite, "localpos"), 1);
    EXPECT_EQ(Get(sprite, "target_x"), 0);
    game_->call_as(screen, "scr_GUI_movable_sprite_set_target", {Text("Box"), Num(120), Num(0)});
    // The share of the way covered per step is the speed over the distance: 6 / 120 = 0.05.
    EXPECT_EQ(Get(sprite, "localspeed"), 0.05);
    EXPECT_EQ(Get(sprite, "localpos"), 0);
    game_->run(10);
    // Ten steps bring localpos to 0.5, and the ease-out 1 - (1 - 0.5)^3 = 0.875 of 120 is 105.
    EXPECT_DOUBLE_EQ(Get(sprite, "x"), 105);
    game_->run(6);
    // At localpos 0.8 the ease gives 0.992 of 120. The 0.96 left is less than a pixel, so the next
    // step lands on the target, three steps before localpos would reach 1.
    EXPECT_NEAR(Get(sprite, "x"), 119.04, 1e-4) << "positions are kept in single precision";
    game_->run(1);
    EXPECT_EQ(Get(sprite, "x"), 120);

    // A new target mid-move starts afresh from where the sprite is.
    game_->call_as(screen, "scr_GUI_movable_sprite_set_target", {Text("Box"), Num(0), Num(0)});
    game_->run(3);
    const double x = Get(sprite, "x");
    game_->call_as(screen, "scr_GUI_movable_sprite_set_target", {Text("Box"), Num(x), Num(30)});
    EXPECT_EQ(Get(sprite, "old_target_x"), x);
    EXPECT_EQ(Get(sprite, "old_target_y"), 0);
    EXPECT_DOUBLE_EQ(Get(sprite, "localspeed"), 6.0 / 30);
    game_->run(1);
    EXPECT_EQ(Get(sprite, "x"), x);
    // One step at 0.2 leaves 0.8 cubed, or 0.512, of the 30 pixels to go, so y is about 14.64. In
    // x the start and the target are the same, and it stays put.
    EXPECT_NEAR(Get(sprite, "y"), 30 * (1 - 0.8 * 0.8 * 0.8), 1e-4);

    // No distance: no speed, and a snap onto the target in the next step from within the pixel.
    const double y = Get(sprite, "y");
    // Remembered so the end of the test can tell that a glide over no distance writes nothing to
    // the console.
    const size_t lines = game_->console().size();
    game_->call_as(screen, "scr_GUI_movable_sprite_set_target", {Text("Box"), Num(x), Num(y)});
    EXPECT_EQ(Get(sprite, "localspeed"), 0);
    // With a speed of 0 the easing cannot bring the sprite back, so reaching the target from half
    // a pixel away must be the snap.
    Set(sprite, "x", x - 0.5);
    game_->run(1);
    EXPECT_EQ(Get(sprite, "x"), x);
    EXPECT_EQ(Get(sprite, "y"), y);
    EXPECT_EQ(game_->console().size(), lines);
}

TEST_F(GuiLabels, ADescriptionTextSlidesInAndOutAndIsPlacedAtOnce) {
    const int screen = Screen(0, 0);
    const int row = Create(screen, kElement, "Row", 0, 0);
    const int text = Create(screen, kElement, "Text", 0, 0);
    // The row finds its text through this variable; the scripts below are called on the row and
    // change the text.
    Set(row, "text_description", text);
    // The description text's own defaults.
    const struct {
        const char* name;
        double value;
    } kDefaults[] = {{"x_text", 0},   {"target_x_active", 12}, {"target_x_inactive", 0}, {"_speed", 3},
                     {"target_x", 0}, {"old_target_x", 0},     {"localpos", 1},          {"localspeed", 0}};
    for (const auto& variable : kDefaults) Set(text, variable.name, variable.value);
    game_->call_as(row, "scr_activate_moving_text");
    EXPECT_EQ(Get(text, "old_target_x"), 0);
    EXPECT_EQ(Get(text, "target_x"), 12);
    EXPECT_EQ(Get(text, "localpos"), 0);
    // The speed of 3 over the 12 pixels from 0 to the active target.
    EXPECT_EQ(Get(text, "localspeed"), 0.25);
    EXPECT_EQ(Get(text, "x_text"), 0) << "the text's own pass moves it";

    // Stands for a slide caught midway: the way back starts at 8, not at the active target, and
    // its speed is 3 / 8.
    Set(text, "x_text", 8);
    game_->call_as(row, "scr_deactivate_moving_text");
    EXPECT_EQ(Get(text, "old_target_x"), 8);
    EXPECT_EQ(Get(text, "target_x"), 0);
    EXPECT_EQ(Get(text, "localspeed"), 3.0 / 8);

    game_->call_as(row, "scr_activate_moving_text_instant");
    EXPECT_EQ(Get(text, "x_text"), 12);
    EXPECT_EQ(Get(text, "old_target_x"), 8);
    EXPECT_EQ(Get(text, "target_x"), 12);
    game_->call_as(row, "scr_activate_moving_text");
    // The text stands on its target, so the distance is 0 and the speed is set to 0 instead of
    // being divided by it.
    EXPECT_EQ(Get(text, "localspeed"), 0) << "already there";
}

TEST_F(GuiLabels, ALocalPositionIsTurnedIntoGuiCoordinates) {
    const int screen = Screen(100, 0);
    const int element = Create(screen, kElement, "E", 10, 20);
    // The point is local to the element, so the positions of the element and its screen are both
    // added: 100 + 10 + 5 = 115 and 0 + 20 + 5 = 25.
    const Value global = game_->call_as(element, "scr_GUI_positiontoglobal", {Num(5), Num(5)});
    EXPECT_EQ(Call("array_length", {global}).Number(), 2);
    EXPECT_EQ(Call("array_get", {global, Num(0)}).Number(), 115);
    EXPECT_EQ(Call("array_get", {global, Num(1)}).Number(), 25);
    // The root adds nothing of its own to the point, and its parent is noone, so there is nothing
    // above it to add either.
    const Value atRoot = game_->call_as(root, "scr_GUI_positiontoglobal", {Num(5), Num(5)});
    EXPECT_EQ(Call("array_get", {atRoot, Num(0)}).Number(), 5);
    EXPECT_EQ(kNoone, game_->var(root, "parent").Number());
}

}  // namespace
