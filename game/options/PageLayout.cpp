/*
 * Creates a page's elements from top to bottom with a running cursor, then links its rows. The
 * names gathered on the way down form one chain across all sections, so moving down from a
 * section's last row leads to the next section's first, past the header.
 */
#include "options/PageLayout.h"

#include "gui/GuiTree.h"

namespace game::options {
namespace {

enum Object : int {
    kHighlightBox = 1282,
    kLine = 1284,
};

constexpr double kSectionIndent = 17, kHeaderGap = 22, kRowGap = 20, kSectionGap = 31;
constexpr double kPageLimitMargin = 10, kScrollMargin = 40;

void CreateAt(const Code& code, int object, const char* name, const LayoutCursor& at, const std::vector<Value>& extra) {
    // The trailing arguments vary in number from row to row, so the call is made from a list, with
    // the position always ahead of them.
    std::vector<Value> arguments{Value(object), Value(name), Value(at.x), Value(at.y)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    code.CallScriptValue(code.Get(Global<"scr_GUI_create">), arguments);
}

void CreateHighlightBox(const Code& container, const LayoutCursor& cursor) {
    // The same two steps that lead from a header to its first row: from the fresh cursor (10, 0)
    // the box lands at (27, 22).
    const double x = cursor.x + kSectionIndent, y = cursor.y + kHeaderGap;
    container.Set(Var<"highlight_x">, x);
    container.Set(Var<"highlight_y">, y);
    container.CallScript<"scr_GUI_create">(kHighlightBox, "highlight_box", x, y);
}

}  // namespace

Value UpperText(const Code& code, const char* key) { return code.Call<"string_upper">(code.CallScript<"str">(key)); }

void LayOutPage(const Code& container, const std::vector<PageSection>& sections, bool scrolls, LayoutCursor& cursor) {
    cursor = {};
    // The first section must have a row, since front() of an empty vector is undefined.
    container.Set(Var<"start_state">, sections.front().rows.front().name);
    CreateHighlightBox(container, cursor);
    std::vector<const char*> chain;
    for (const PageSection& section : sections) {
        CreateAt(container, kLine, section.name, cursor, {section.title});
        cursor.x += kSectionIndent;
        cursor.y += kHeaderGap;
        for (const PageRow& row : section.rows) {
            CreateAt(container, row.object, row.name, cursor, row.arguments);
            chain.push_back(row.name);
            cursor.y += kRowGap;
        }
        cursor.x -= kSectionIndent;
        // The last row has already moved the cursor by 20, so 11 more make the gap 31. Three rows
        // at 22, 42 and 62 put the next header at 93.
        cursor.y += kSectionGap - kRowGap;
    }
    const auto neighbour = [&](size_t i) { return i < chain.size() ? Value(chain[i]) : Value(gui::kNoone); };
    for (size_t i = 0; i < chain.size(); ++i) {
        container.CallScript<"scr_GUI_element_assign_neighbors">(chain[i], gui::kNoone, gui::kNoone,
                                                                 i == 0 ? Value(gui::kNoone) : neighbour(i - 1), neighbour(i + 1));
    }
    if (!scrolls) return;
    // The cursor now stands 31 below the last row. A page ending at 312 gets 302 less its visible
    // height.
    container.Set(Var<"max_y">, cursor.y - container.Get(Var<"size_y">).Real() - kPageLimitMargin);
    container.Set(Var<"scroll_margin">, kScrollMargin);
}

}  // namespace game::options
