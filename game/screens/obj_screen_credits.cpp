// The credits screen: a column of credits that rises from below the screen, faster while confirm
// is held, rests on the closing picture, fades to black and returns to the main menu without
// saving. Holding back long enough skips it; its hint shows from the first held step.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"
#include "screens/CreditsText.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace game;

constexpr int kContainer = 1084, kLogo = 1085, kScene = 1086, kBlackOverlay = 1083;
constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kMenuBack = 8, kMenuConfirm = 9;
constexpr int kBottomRight = 8;
// kRestAbove is taken off the column's last y to get how far it scrolls. kOutOfSight is the y at
// which the skip hint waits until back is held.
constexpr double kColumnX = 320, kColumnTop = 380, kRestAbove = 300, kOutOfSight = -10000;
constexpr double kFastFactor = 8, kFadeStep = 0.01;

enum class Kind { kEntry, kList, kPicture };

// One section of the column: how far below the previous one it starts, and whether the cursor
// moves on to where its script says.
struct Section {
    // Added to the cursor before the section is placed, so it is the gap above the section and not
    // below it.
    double advance;
    Kind kind;
    std::string title;
    std::string subtitle;
    std::vector<std::string> items;
    // When true, the cursor jumps to the y that the section's script returned, so the next gap
    // counts from there. When false, it stays at the section's own top. A picture has to keep this
    // false, because its branch in BuildColumn gets no y back.
    bool taken;
};

// Counts from 1 up to and including count: Numbered("Winner", 10) gives "Winner 1" to "Winner 10".
// A count of zero gives an empty list.
std::vector<std::string> Numbered(const std::string& stem, int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) items.push_back(stem + " " + std::to_string(i));
    return items;
}

// The team, the publisher and partners, and the software and fonts the game ships, with their
// licences; list items are upper-cased when drawn.
const std::vector<Section>& Sections() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order here is the order down the column.
    static const std::vector<Section> kSections = {
        {64, Kind::kEntry, "A game by Zorbit Studios", "", {}, false},
        {128, Kind::kEntry, "Mira Castellan", "Game Designer, Programmer, Artist", {}, true},
        {48, Kind::kEntry, "Tobias Rennick", "Game Designer, Level Designer, Artist", {}, true},
        {48, Kind::kEntry, "Juno Halvorsen", "Composer, Sound Designer", {}, true},
        {64, Kind::kList, "Quillbo", "",
         {"Ada Merriweather - Producer", "Felix Oduya - Publishing Manager", "Signe Larkin - QA Lead",
          "Ravi Castell - Marketing", "Noor Haddad - Community Manager"},
         true},
        {64, Kind::kList, "Content Creator Team", "",
         {"Bea Thornquist", "Dario Venn", "Elif Sorensen", "Gus Ambrose", "Hana Petrakis", "Ivo Marchetti", "Kit Delacroix",
          "Lena Brandt", "Milo Ferreira", "Oona Kask", "Pim van Aalst", "Rosa Quintero"},
         true},
        {64, Kind::kList, "Lanternfish Collective", "",
         {"Teodor Blom - Pixel Artist", "Yara Nakamura - Animator", "Cass Whitlow - Level Designer",
          "Omar Reyes - Lead Tester", "Wren Adebayo - Playtester", "Lotte Fiske - Accessibility Tester"},
         true},
        {64, Kind::kList, "Special Thanks", "",
         {"SDL2 (zlib License) - windows, input and sound",
          "FreeType (FreeType License) - glyph rendering",
          "libpng (libpng License) and zlib (zlib License) - images and data",
          "libogg and Tremor (BSD-3-Clause) - music decoding",
          "FFmpeg (LGPL-2.1+, GPL-2+ as built by Debian) - video",
          "Box2D and json-c (MIT) - physics and data files",
          "libepoxy, giflib and Dear ImGui (MIT) - graphics and tools",
          "libjpeg-turbo (IJG, BSD-3-Clause, zlib) - JPEG images",
          "xxHash (BSD-2-Clause) and bzip2 (BSD-style) - hashing, archives",
          "Fonts: Spleen (BSD-2-Clause), WenQuanYi Bitmap Song (GPL-2, font embedding exception)"},
         true},
        {48, Kind::kEntry, "Localized by", "The Zorbit Studios team", {}, true},
        {48, Kind::kEntry, "Localization System", "String tables by Zorbit Studios", {}, true},
        {64, Kind::kEntry, "Thanks to every early speedrunner!", "", {}, false},
        {48, Kind::kList, "Top 10 Winners", "", Numbered("Winner", 10), true},
        {64, Kind::kEntry, "Runs on the Zorbit runner, our own engine", "", {}, true},
        {350, Kind::kPicture, "", "", {}, false},
        {280, Kind::kEntry, "Thank you so much for playing!", "", {}, true},
    };
    return kSections;
}

// Builds the column inside the calling element, which is the column; the cursor's last y.
double BuildColumn(const Code& column) {
    // The cursor starts at 380, where the logo goes. The first entry lands at 380 + 64 = 444; as
    // it is not taken, the second lands at 444 + 128 = 572, and from then on the y returned by its
    // script leads.
    double y = kColumnTop;
    column.Set(Var<"start_state">, "Logo");
    column.CallScript<"scr_GUI_create">(kLogo, "Logo", kColumnX, y);
    for (const Section& section : Sections()) {
        y += section.advance;
        Value next;
        if (section.kind == Kind::kEntry) {
            next = column.CallScript<"scr_create_credits_entry">(kColumnX, y, section.title, section.subtitle);
        } else if (section.kind == Kind::kList) {
            // The script takes its items as one runtime value, so the C++ strings are copied into
            // a fresh runtime array for each list.
            const Value items = column.Call<"array_create">(0);
            for (const std::string& item : section.items) column.Call<"array_push">(items, item);
            next = column.CallScript<"scr_create_credits_entry_list">(kColumnX, y, section.title, items);
        } else {
            column.CallScript<"scr_GUI_create">(kScene, "Credits_Scene", kColumnX, y);
        }
        if (section.taken) y = next.Real();
    }
    return y;
}

// Writes the place and its target together, so the container stands at y at once and has no
// distance left to its target.
void SetOffset(const Code& code, const Value& container, double y) {
    code.With(container, [y](const Code& inside) {
        inside.Set(BuiltinVar<"y">, y);
        inside.Set(Var<"pos_y">, y);
        inside.Set(Var<"target_y">, y);
    });
}

void ScreenCreditsPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Container_Credits"}}); }

void ScreenCreditsCreate(const Code& code) {
    code.EventInherited();
    // Set before the column is built, since building it overwrites container_y_end; the other way
    // round this zero would wipe out the real end. The timers and timepoints count passes of
    // ScreenCreditsPass14.
    const VariableDefault kInitial[] = {
        {&Var<"container_y">, 0},  {&Var<"scroll_speed">, 0.5},     {&Var<"timer_hold">, 0},
        {&Var<"hold_duration">, 90}, {&Var<"container_y_end">, 0},  {&Var<"timer_end">, 0},
        {&Var<"timepoint_fade_out">, 240}, {&Var<"timepoint_end">, 360}, {&Var<"stopping">, false},
    };
    for (const auto& [variable, value] : kInitial) code.Set(*variable, value);

    const Value column = code.CallScript<"scr_GUI_create">(kContainer, "Container_Credits", 0, 0);
    code.Set(Var<"container_credits">, column);
    // Inside this block, code is still the screen and inside is the column. The scroll end
    // therefore goes to the screen, while the black overlay's handle goes to the column, where the
    // pass handler looks it up.
    code.With(column, [&](const Code& inside) {
        const double end = BuildColumn(inside);
        code.Set(Var<"container_y_end">, end - kRestAbove);
        inside.Set(Var<"credits_black">, inside.CallScript<"scr_GUI_create">(kBlackOverlay, "Credits_Black", 0, 0));
    });

    const Value tooltips = code.CallScript<"scr_GUI_create">(kContainer, "Container_Tooltips", 0, 0);
    code.Set(Var<"container_tooltips">, tooltips);
    code.With(tooltips, [&](const Code& inside) {
        // The hint is built now but parked far above the screen; the pass handler brings its
        // container to 0 once back is held.
        SetOffset(inside, tooltips, kOutOfSight);
        const std::string key = inside.CallScript<"scr_get_action_to_string">(kMenuBack, true).Text();
        inside.Set(Var<"input_tooltip">,
                   inside.CallScript<"scr_GUI_create">(kAnchoredText, "Text_Skip", 620, 350, "HOLD " + key + " TO SKIP", kBottomRight,
                                                       credits::kWhite, credits::kBodyFont));
    });
}

bool Held(const Code& code, int action) { return code.CallScript<"scr_action_check">(action).Truth(); }

// The order matters: scroll, count the hold, place the column, test for the end, then run the
// fade. The end test thus sees the position just shown, and the closing timer takes its first tick
// in the very pass in which the column stops.
void ScreenCreditsPass14(const Code& code) {
    code.EventInherited();
    const double speed = code.Get(Var<"scroll_speed">).Real();
    if (!code.Get(Var<"stopping">).Truth()) {
        // At the initial speed of 0.5, holding confirm gives 0.5 * 8 = 4 a pass. The step is
        // subtracted, so container_y runs from 0 into the negative as the column rises.
        const double step = Held(code, kMenuConfirm) ? speed * kFastFactor : speed;
        code.Set(Var<"container_y">, code.Get(Var<"container_y">).Real() - step);
    }
    // Releasing back clears the count, so the hold must be unbroken. The hint's container is not
    // moved away again, so once shown it stays.
    if (Held(code, kMenuBack)) {
        SetOffset(code, code.Get(Var<"container_tooltips">), 0);
        code.Set(Var<"timer_hold">, code.Get(Var<"timer_hold">).Real() + 1);
    } else {
        code.Set(Var<"timer_hold">, 0);
    }
    const double y = code.Get(Var<"container_y">).Real();
    const Value column = code.Get(Var<"container_credits">);
    SetOffset(code, column, y);
    // y is zero or negative, so its absolute value is the distance scrolled. If the column ended
    // at 2000, container_y_end would be 1700 and the column would stop at y = -1700, which puts
    // that end at 2000 - 1700 = 300. At the fast speed it may pass the mark by less than one step.
    // Nothing clears stopping again.
    if (GreaterEqual(std::fabs(y) - code.Get(Var<"container_y_end">).Real(), 0)) code.Set(Var<"stopping">, true);
    if (code.Get(Var<"stopping">).Truth()) {
        const double ended = code.Get(Var<"timer_end">).Real() + 1;
        code.Set(Var<"timer_end">, ended);
        // Strictly greater, so the fade's first step comes on tick 241. At 0.01 a step, going from
        // 0 to 1 takes 100 ticks, which fits before the screen is left on tick 361.
        if (Greater(ended, code.Get(Var<"timepoint_fade_out">).Real())) {
            const Value black = code.GetOn(column, Var<"credits_black">);
            code.SetOn(black, Var<"alpha_black">, code.CallScript<"Approach">(code.GetOn(black, Var<"alpha_black">), 1, kFadeStep));
        }
        if (Greater(ended, code.Get(Var<"timepoint_end">).Real())) {
            code.CallScript<"scr_goto_mainmenu_no_saving">();
            // Without this return, a hold that runs out in the same pass would ask for the main
            // menu a second time.
            return;
        }
    }
    // With a duration of 90, the skip comes on the 91st held pass in a row. This is tested whether
    // or not the column has stopped, so the closing picture and the fade can be skipped too.
    if (Greater(code.Get(Var<"timer_hold">).Real(), code.Get(Var<"hold_duration">).Real())) {
        code.CallScript<"scr_goto_mainmenu_no_saving">();
    }
}

GAME_OBJECT(obj_screen_credits, GAME_HANDLER(PreCreate_0, ScreenCreditsPreCreate), GAME_HANDLER(Create_0, ScreenCreditsCreate),
            GAME_HANDLER(Other_24, ScreenCreditsPass14));

}  // namespace
