// The settings menu under the main-menu root: a tab bar of four tabs with a box that glides to the
// chosen one, a page per tab, a back button, the tooltips of the controls page and a scroll bar
// beside each of the two long pages.
#include "gui/GuiTree.h"
#include "options/SettingsTabs.h"
#include "options/TabSwitch.h"

namespace {

using namespace game;
using namespace game::gui;
using namespace game::options;

// Builds the whole settings menu at creation and then drives it from a per-pass handler. All four
// pages are created and filled at once; the first stands at the visible position and the others
// wait far outside it. Changing tabs is left to scripts that are given the old and new tab
// numbers. The screen element holds the shared state: current_tab, the page and button lists and
// the page positions. The pass reads the tab and back keys and fills the binding tooltips while
// the controls page is active.
enum Object : int {
    kAnchoredText = 241,
    kMenuScrollable = 475,
    kScrollBar = 1111,
    kTabsHighlightBox = 1283,
    kTabBar = 1380,
    kButtonVideo = 1382,
    kButtonAudio = 1383,
    kButtonGameplay = 1384,
    kButtonControls = 1385,
    kButtonBack = 1386,
};

// Tab numbers are positions in kTabList, and FillTab also casts them to SettingsTab, so the table,
// these constants and that type must keep one order.
constexpr int kTabs = 4, kControlsTab = 3, kGameplayTab = 2;
constexpr int kMenuBack = 8, kMenuConfirm = 9, kMenuTabLeft = 14, kMenuTabRight = 15, kMenuSpecial = 18;
constexpr double kPageX = 107, kPageY = 65, kHiddenPage = -1000;
constexpr double kTabY = 25;
constexpr int kWhite = 16777215, kTinyFont = 4, kBottomRight = 8;
// A bar head's reach is measured from where the controls page ends: less the last 50 pixels for
// both, and for the shorter gameplay page 616 more.
constexpr double kScrollBarHeadMargin = 50, kGameplayHeadShortfall = 616;

struct Tab {
    int button;
    const char* buttonName;
    double buttonX;
    const VariableName& container;
    const char* containerName;
};
const Tab kTabList[kTabs] = {
    {kButtonVideo, "Button_Video", 102, Var<"container_video">, "container_video"},
    {kButtonAudio, "Button_Audio", 211, Var<"container_audio">, "container_audio"},
    {kButtonGameplay, "Button_Gameplay", 320, Var<"container_gameplay">, "container_gameplay"},
    {kButtonControls, "Button_Controls", 429, Var<"container_controls">, "container_controls"},
};

void OptionsPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"start_state">, "container_video");
}

// Controls has a filler of its own. The cursor is passed by reference and carries its position out
// of each page to the caller.
void FillTab(const Code& container, int tab, LayoutCursor& cursor) {
    if (tab == kControlsTab) {
        FillControlsTab(container, cursor);
        return;
    }
    FillSettingsTab(container, SettingsTab(tab), cursor);
}

Value Tooltip(const Code& texts, const char* name, double y) {
    return texts.CallScript<"scr_GUI_create">(kAnchoredText, name, 620, y + texts.CallScript<"scr_get_font_y_offset">().Real(), "",
                                              kBottomRight, kWhite, texts.CallScript<"scr_get_font">(kTinyFont));
}

// A hidden holder of a scroll bar beside the page; the bar's head reaches from the given page
// length, less the page's window, plus its margin.
Value CreateScrollBar(const Code& code, const char* name, const Value& page, double reach) {
    const Value holder = code.CallScript<"scr_GUI_create">(kGuiCustomContainer, name, 0, 0);
    code.With(holder, [&](const Code& container) {
        PlaceScrollBar(container, holder, kHiddenBar);
        const Value bar = container.CallScript<"scr_GUI_create">(kScrollBar, "scroll_bar", 521, 62, page);
        const Value head = container.GetOn(bar, Var<"slider">);
        container.Set(Var<"scrollbar">, head);
        // With a reach of 1500, a window of 250 and a margin of 20, the head's max_y is 1500 - 250
        // + 20 - 50 = 1220.
        container.SetOn(head, Var<"max_y">,
                        reach - container.GetOn(page, Var<"size_y">).Real() + container.GetOn(page, Var<"scroll_margin">).Real() -
                            kScrollBarHeadMargin);
    });
    return holder;
}

void OptionsCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"tabs_amount">, kTabs);
    // Tab 0 matches the page shown first, the highlight box's x of 102 and the start_state set
    // before creation.
    code.Set(Var<"current_tab">, 0);
    // Lists are not freed with the instance in this engine; the clean-up handler destroys both.
    const Value containers = code.Call<"ds_list_create">();
    code.Set(Var<"list_containers">, containers);
    code.Set(Var<"container_pos_x">, kPageX);
    code.Set(Var<"container_pos_y">, kPageY);
    code.Set(Var<"container_pos_x_disabled">, kHiddenPage);
    code.Set(Var<"container_pos_y_disabled">, kHiddenPage);

    code.CallScript<"scr_GUI_create">(kTabBar, "Tabs", 0, 26);
    const Value buttons = code.Call<"ds_list_create">();
    code.Set(Var<"list_tabs_buttons">, buttons);
    code.Set(Var<"tabs_highlight_box">, code.CallScript<"scr_GUI_create">(kTabsHighlightBox, "tabs_highlight_box", 102, kTabY));
    for (const Tab& tab : kTabList) {
        code.Call<"ds_list_add">(buttons, code.CallScript<"scr_GUI_create">(tab.button, tab.buttonName, tab.buttonX, kTabY));
    }
    code.Set(Var<"button_back">, code.CallScript<"scr_GUI_create">(kButtonBack, "button_back", -150, 309));

    // One cursor serves all four pages, and after the loop it holds where the last page, controls,
    // ended. The scroll bars measure from that, so controls must stay the last tab or both reaches
    // change.
    LayoutCursor cursor;
    for (int i = 0; i < kTabs; ++i) {
        const Tab& tab = kTabList[i];
        const bool shown = i == 0;
        const Value container = code.CallScript<"scr_GUI_create">(kMenuScrollable, tab.containerName, shown ? kPageX : kHiddenPage,
                                                                  shown ? kPageY : kHiddenPage);
        code.Set(tab.container, container);
        code.Call<"ds_list_add">(containers, container);
        code.With(container, [&](const Code& page) { FillTab(page, i, cursor); });
    }

    const Value texts = code.CallScript<"scr_GUI_create">(kGuiCustomContainer, "Container_Texts", 0, 0);
    code.Set(Var<"container_texts">, texts);
    code.With(texts, [&](const Code& holder) {
        holder.Set(Var<"input_tooltip_add_binding">, Tooltip(holder, "Text_Add_Binding", 335));
        holder.Set(Var<"input_tooltip_remove_binding">, Tooltip(holder, "Text_Remove_Binding", 350));
        holder.Set(Var<"start_state">, "Text_Back");
    });

    // If controls ends at 1500, this bar gets a reach of 1500 - 616 = 884 and the controls bar the
    // full 1500. Lengthening the controls page therefore moves the gameplay limit too, unless the
    // shortfall changes with it.
    code.Set(Var<"container_scrollbar_gameplay">,
             CreateScrollBar(code, "Container_Scrollbar_Gameplay", code.Get(Var<"container_gameplay">),
                             cursor.y - kGameplayHeadShortfall));
    code.Set(Var<"container_scrollbar_controls">,
             CreateScrollBar(code, "Container_Scrollbar_Controls", code.Get(Var<"container_controls">), cursor.y));

    // The first row is found by path, the page's name and then its start_state, so the video page
    // must be filled by now.
    const Value video = code.Get(Var<"container_video">);
    const Value first = code.CallScript<"scr_GUI_get">("container_video/" + code.GetOn(video, Var<"start_state">).Text());
    code.With(first, [](const Code& row) { row.CallScript<"scr_activate_moving_text_instant">(); });

    code.Set(Var<"options_reloaded">, false);
    // The global request is used up here and kept in options_reloaded, because the tab change
    // itself waits for a later pass.
    if (code.Get(Global<"reloaded">).Truth()) {
        code.Set(Global<"reloaded">, false);
        code.Set(Var<"options_reloaded">, true);
    }
}

// A tab action moves the tab one step, never past either end.
void StepTab(const Code& code, double towards) {
    // From tab 2, left gives 1; from tab 0 it gives 0 again and scr_change_tab is still called,
    // with equal old and new tabs.
    const Value old = code.Get(Var<"current_tab">);
    code.Set(Var<"current_tab">, code.CallScript<"Approach">(old, towards, 1));
    code.CallScript<"scr_change_tab">(old, code.Get(Var<"current_tab">));
}

Value BindingTooltip(const Code& code, const char* key, int action) {
    return code.Call<"string_upper">(code.CallScript<"str">(key)).Text() + ": " +
           code.CallScript<"scr_get_action_to_string">(action, true).Text();
}

void OptionsPass14(const Code& code) {
    code.EventInherited();
    // While this flag is set nothing below runs, so a key pressed then cannot switch tabs or go
    // back, and a pending reload waits.
    if (code.Get(Global<"rebind_screen">).Truth()) return;
    if (code.Get(Var<"options_reloaded">).Truth()) {
        code.Set(Var<"current_tab">, kGameplayTab);
        code.Set(Var<"options_reloaded">, false);
        // The old tab is given as 0 because creation shows the first page.
        code.CallScript<"scr_change_tab_instant">(0, code.Get(Var<"current_tab">));
    }
    if (code.CallScript<"scr_action_check_pressed">(kMenuTabLeft).Truth()) StepTab(code, 0);
    if (code.CallScript<"scr_action_check_pressed">(kMenuTabRight).Truth()) {
        StepTab(code, code.Get(Var<"tabs_amount">).Real() - 1);
    }
    // The key fires the back button's own pressed event, so the key and the button share one path.
    if (code.CallScript<"scr_action_check_pressed">(kMenuBack).Truth()) FireUserEvent(code, code.Get(Var<"button_back">), kPressed);

    const Value texts = code.Get(Var<"container_texts">);
    const bool onControls = code.GetOn(code.Get(Var<"container_controls">), Var<"active">).Truth();
    // Both texts are written on every pass that gets here, so they go blank once the controls page
    // stops being active.
    code.SetOn(code.GetOn(texts, Var<"input_tooltip_add_binding">), Var<"text">,
               onControls ? BindingTooltip(code, "ui.settings.controls.add_binding", kMenuConfirm) : Value(""));
    code.SetOn(code.GetOn(texts, Var<"input_tooltip_remove_binding">), Var<"text">,
               onControls ? BindingTooltip(code, "ui.settings.controls.remove_binding", kMenuSpecial) : Value(""));
}

// Frees the two lists made at creation; the elements whose ids they held are not destroyed here.
void OptionsCleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"ds_list_destroy">(code.Get(Var<"list_containers">));
    code.Call<"ds_list_destroy">(code.Get(Var<"list_tabs_buttons">));
}

GAME_OBJECT(obj_screen_options, GAME_HANDLER(PreCreate_0, OptionsPreCreate), GAME_HANDLER(Create_0, OptionsCreate),
            GAME_HANDLER(Other_24, OptionsPass14), GAME_HANDLER(CleanUp_0, OptionsCleanUp));

}  // namespace
