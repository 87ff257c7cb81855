// Gives the calling element, the host, a leaderboard panel resting off the right edge of the GUI:
// the title, the two tabs with their highlight, the entry list, the separator above the entries
// around the player, and the prompts for paging and switching tabs. The panel's paging state lives
// on the host.
#include "gui/GuiTree.h"
#include "rewards/LeaderboardPanel.h"

namespace {

using namespace game;
using namespace game::leaderboard_panel;

constexpr int kSlidingContainer = 148, kBox = 335, kText = 88, kTabsHeader = 370, kTabsHighlight = 297, kEntries = 35,
              kSeperator = 363, kTextContainer = 438, kActionGlyph = 184;
// Both sprites are used here only for their widths, from which the panel's centre and the tab
// positions follow.
constexpr int kBoxSprite = 446, kHighlightSprite = 260;
constexpr int kCentreBottom = 7, kCentreTop = 1;
constexpr int kWhite = 0xFFFFFF;
// The kTab2 pair marks the prompts that switch category, the kTab pair those that turn pages.
constexpr int kTab2Left = 16, kTab2Right = 17, kTabLeft = 14, kTabRight = 15;

double FontOffset(const Code& code) { return code.CallScript<"scr_get_font_y_offset">().Real(); }
Value Font(const Code& code, int size) { return code.CallScript<"scr_get_font">(size); }
// Looks the key up through the str script, so the result follows the current language, and returns
// a std::string so that a caller can append to it, as the page label does.
std::string Upper(const Code& code, const char* key) {
    return code.Call<"string_upper">(code.CallScript<"str">(key, Value())).Text();
}

// The prompts and the page label, in the texts container; x runs from the panel's element base.
void BuildTexts(const Code& texts, double base, double width) {
    texts.CallScript<"scr_GUI_create">(kActionGlyph, "Leaderboards_Category_Left", base + 12, 47, kTab2Left);
    // Mirrors the left prompt: the 30 is that prompt's margin of 12 plus the same 18 that the
    // right page prompt subtracts beside its 65.
    texts.CallScript<"scr_GUI_create">(kActionGlyph, "Leaderboards_Category_Right", base + width - 30, 47, kTab2Right);
    // Stored on the texts container, where this name holds the label element; on the host the same
    // name holds the page number. The " 1" has to agree with the host's starting page.
    texts.Set(Var<"leaderboards_page">,
              texts.CallScript<"scr_GUI_create">(kText, "Text_Leaderboards_Page", width / 2, 343 + FontOffset(texts),
                                                 Upper(texts, "ui.menu.page") + " 1", kCentreTop, kWhite, Font(texts, 3)));
    texts.CallScript<"scr_GUI_create">(kActionGlyph, "Leaderboards_Page_Left", base + 65, 339, kTabLeft);
    texts.CallScript<"scr_GUI_create">(kActionGlyph, "Leaderboards_Page_Right", base + width - 18 - 65, 339, kTabRight);
}

void BuildPanel(const Code& panel, const Value& title) {
    // The title and page label sit at width / 2 without adding this, which is the panel's centre
    // because it is 0.
    const double base = 0;
    panel.Set(Var<"x_offset_elements">, base);
    panel.Set(Var<"x_seperator">, base);
    const double width = panel.Call<"sprite_get_width">(kBoxSprite).Real();
    const double half = panel.Call<"sprite_get_width">(kHighlightSprite).Real() / 2;
    const double quarter = width / 4;
    // Each tab label is centred 20 inwards from its quarter point, and half the highlight's width
    // is taken off to get its left edge. With a box 400 wide and a highlight 100 wide, the labels
    // sit at 120 and 280 and the highlight at 70 or 230.
    panel.Set(Var<"x_highlight_global">, base + quarter - half + 20);
    panel.Set(Var<"x_highlight_friends">, base + 3 * quarter - half - 20);
    // Position and target start equal, so the panel has no distance to cover until target_x
    // changes.
    panel.Set(BuiltinVar<"x">, kOffScreen);
    panel.Set(Var<"target_x">, kOffScreen);
    panel.Set(Var<"lerpspeed">, 0.2);

    const double yoff = FontOffset(panel);
    const Value tabColour = panel.Call<"make_colour_rgb">(19, 19, 19);
    panel.CallScript<"scr_GUI_create">(kBox, "LB_Box", base, 0);
    panel.Set(Var<"level_name">, panel.CallScript<"scr_GUI_create">(kText, "Level_Name", width / 2, 39 + yoff, title, kCentreBottom,
                                                                     panel.Call<"make_colour_rgb">(198, 91, 255), Font(panel, 2)));
    panel.CallScript<"scr_GUI_create">(kTabsHeader, "LB_Tabs_Header", base, 45);
    // Starts on the global tab, in step with the leaderboards_type the host starts with.
    panel.Set(Var<"tabs_highlight">,
              panel.CallScript<"scr_GUI_create">(kTabsHighlight, "LB_Tabs_Highlight", panel.Get(Var<"x_highlight_global">), 44));
    panel.CallScript<"scr_GUI_create">(kText, "LB_Tabs_Text1", base + quarter + 20, 62 + 2 * yoff, Upper(panel, "ui.menu.global"),
                                       kCentreBottom, tabColour, Font(panel, 3));
    panel.CallScript<"scr_GUI_create">(kText, "LB_Tabs_Text2", base + 3 * quarter - 20, 62 + 2 * yoff, Upper(panel, "ui.menu.friends"),
                                       kCentreBottom, tabColour, Font(panel, 3));
    panel.Set(Var<"lb_entries">, panel.CallScript<"scr_GUI_create">(kEntries, "LB_Entry", base + 18, 87));
    panel.Set(Var<"lb_seperator">, panel.CallScript<"scr_GUI_create">(kSeperator, "LB_Seperator", panel.Get(Var<"x_seperator">), 246));
    panel.Set(Var<"start_state">, "LB_Box");

    const Value texts = panel.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts_Leaderboards", 0, 0);
    panel.Set(Var<"container_texts_leaderboards">, texts);
    // Runs with the texts container as the current instance, so the page label is stored there and
    // not on the panel.
    panel.With(texts, [&](const Code& on) { BuildTexts(on, base, width); });
}

Value scr_create_leaderboards_container(const Script& s) {
    // While this is false, scr_refresh_leaderboards returns before requesting anything.
    s.Set(Var<"leaderboards_active">, false);
    s.Set(Var<"leaderboards_start">, 1);
    // With a start of 1, scr_load_global_leaderboards asks for ranks 1 to 11: ten for the page and
    // one to show that another follows.
    s.Set(Var<"leaderboards_range">, 10);
    s.Set(Var<"leaderboards_type">, kGlobalTab);
    s.Set(Var<"leaderboards_page">, 1);
    s.Set(Var<"leaderboards_friends_range">, 15);
    const Value panel = s.CallScript<"scr_GUI_create">(kSlidingContainer, "Container_Leaderboards", 0, 0);
    s.Set(Var<"container_leaderboards">, panel);
    const Value title = s.Arg(0);
    s.With(panel, [&](const Code& on) { BuildPanel(on, title); });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_leaderboards_container, GAME_FUNCTION(scr_create_leaderboards_container));

}  // namespace
