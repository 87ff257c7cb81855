/*
 * Shows a template's controls in a window and reports commands to the caller's procedure. Open
 * scales the template to pixels, lets the procedure adjust the layout and draws the first frames;
 * afterwards each event passes through Handle, which feeds the surface, redraws and sends at most
 * one command. Template controls, layout rectangles and texts share one index, so their order must
 * stay the same. A modal dialog lives on the stack of DialogWindow_RunModal, a modeless one is
 * handed to the window loop.
 */
#include "platform/window/DialogWindow.h"

#include "platform/window/DialogWindowLoop.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace platform {

namespace {

// The surface whose font the procedure's fitting measures with.
const DialogSurface* s_measuring = nullptr;

// DialogTextHeight is a plain function pointer with no room for a surface, hence s_measuring. That
// is set only while procedure_.open runs, so a procedure must not keep this function for later.
float Measure(const char* text, float wrapWidth) { return s_measuring->TextHeight(text, wrapWidth); }

// With a unit of 1.625 pixels, 14 units give 22.75 and so 23 pixels.
float Scaled(int32_t units, float unit) { return std::round(float(units) * unit); }

bool IsEdit(DialogControlKind kind) { return kind == DialogControlKind::Edit || kind == DialogControlKind::PasswordEdit; }

// A dialog made from a template, run by its procedure.
class TemplateDialog final : public DialogWindowBase {
public:
    TemplateDialog(const DialogContent& content, const DialogProcedure& procedure)
        : template_(Dialog_Template(content.templateId)), procedure_(procedure),
          caption_(content.caption ? content.caption : template_.caption) {
        for (const DialogControl& control : template_.controls) {
            // DialogTexts_Get alone could not tell a missing text from one given as empty. A given
            // empty text replaces the template's; a missing one leaves an edit field blank and
            // other controls with the template's text.
            const bool given = content.texts.end() != std::find_if(content.texts.begin(), content.texts.end(),
                                                                   [&](const auto& text) { return text.first == control.id; });
            texts_.emplace_back(control.id, given ? DialogTexts_Get(content.texts, control.id)
                                                  : IsEdit(control.kind) ? "" : control.text);
        }
    }

    const char* Caption() const { return caption_.c_str(); }

    bool Open() {
        if (!surface.Create(caption_.c_str())) return false;
        const float unitX = surface.UnitX(), unitY = surface.UnitY();
        layout_.width = int32_t(Scaled(template_.width, unitX));
        layout_.height = int32_t(Scaled(template_.height, unitY));
        for (const DialogControl& control : template_.controls) {
            const DialogRect& r = control.rect;
            // Same order as the template: Draw pairs the two by index, so the procedure may change
            // rectangles but not remove or reorder entries.
            layout_.controls.emplace_back(control.id, DialogRect{int32_t(Scaled(r.x, unitX)), int32_t(Scaled(r.y, unitY)),
                                                                 int32_t(Scaled(r.width, unitX)),
                                                                 int32_t(Scaled(r.height, unitY))});
        }
        if (procedure_.open) {
            s_measuring = &surface;
            procedure_.open(&layout_, Measure);
            s_measuring = nullptr;
        }
        surface.Show(layout_.width, layout_.height);
        // The first frame puts the focus into the first field, the second makes it take keys.
        Draw();
        Draw();
        return true;
    }

    int32_t EndValue() const { return endValue_; }

    void Handle(const SDL_Event& event) override {
        if (closed_) return;
        surface.Feed(event);
        // Drawn before the command is looked at, so that a button's click is noticed and the
        // fields' texts are up to date when Command collects them.
        Draw();
        if (event.type == SDL_KEYDOWN) {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) clicked_ = DefaultButton();
            if (key == SDLK_ESCAPE) clicked_ = kDialogCancelCommand;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) clicked_ = kDialogCancelCommand;
        // Cleared before the call, so a command the procedure turns down is not sent again with
        // the next event. 0 stands for no command.
        if (clicked_ != 0) Command(std::exchange(clicked_, 0));
    }

private:
    int32_t DefaultButton() const {
        for (const DialogControl& control : template_.controls) {
            if (control.kind == DialogControlKind::DefaultButton) return control.id;
        }
        return 0;
    }

    void Command(int32_t command) {
        DialogTexts fields;
        for (size_t i = 0; i < texts_.size(); ++i) {
            if (IsEdit(template_.controls[i].kind)) fields.push_back(texts_[i]);
        }
        if (!procedure_.command(command, fields, &endValue_)) return;
        closed_ = true;
        // Only hidden: this call still runs inside the dialog, and the surface destroys the window
        // when the dialog's owner lets it go.
        SDL_HideWindow(SDL_GetWindowFromID(surface.WindowId()));
    }

    void Draw() {
        surface.Begin();
        for (size_t i = 0; i < template_.controls.size(); ++i) DrawControl(template_.controls[i], layout_.controls[i].second, &texts_[i].second);
        surface.End();
        focusPending_ = false;
    }

    void DrawControl(const DialogControl& control, const DialogRect& rect, std::string* text) {
        // Every edit field has the label "##field", so the control's id is what keeps their ImGui
        // ids apart.
        ImGui::PushID(control.id);
        ImGui::SetCursorPos(ImVec2(float(rect.x), float(rect.y)));
        const ImVec2 size(float(rect.width), float(rect.height));
        switch (control.kind) {
        case DialogControlKind::Button:
        case DialogControlKind::DefaultButton:
            if (ImGui::Button(text->c_str(), size)) clicked_ = control.id;
            break;
        case DialogControlKind::Edit:
        case DialogControlKind::PasswordEdit:
            // Asked for only in the first frame and by the first field: in the login dialog 1070
            // takes the focus and 1062 finds focusTaken_ set.
            if (focusPending_ && !focusTaken_) {
                ImGui::SetKeyboardFocusHere();
                focusTaken_ = true;
            }
            ImGui::SetNextItemWidth(size.x);
            if (ImGui::InputText("##field", text, control.kind == DialogControlKind::PasswordEdit ? ImGuiInputTextFlags_Password : 0)) {
                text->resize(DialogField_Limit(*text).size());
            }
            break;
        case DialogControlKind::Text:
        case DialogControlKind::CentredText:
            DrawText(control.kind == DialogControlKind::CentredText, rect, *text);
            break;
        }
        ImGui::PopID();
    }

    // Line by line; a centred line that fits is moved to the middle, a longer one wraps.
    static void DrawText(bool centred, const DialogRect& rect, const std::string& text) {
        ImGui::PushTextWrapPos(float(rect.x + rect.width));
        size_t start = 0;
        // Equality is let in so that an empty text, or one ending in a line break, still yields a
        // last, empty line.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const char* first = text.c_str() + start;
            const char* last = text.c_str() + end;
            const float width = ImGui::CalcTextSize(first, last).x;
            const float x = centred && width < float(rect.width) ? float(rect.x) + (float(rect.width) - width) / 2 : float(rect.x);
            ImGui::SetCursorPosX(x);
            ImGui::TextUnformatted(first, last);
            start = end + 1;
        }
        ImGui::PopTextWrapPos();
    }

    const DialogTemplate& template_;
    DialogProcedure procedure_;
    std::string caption_;
    DialogTexts texts_;  // in the template's control order
    DialogLayout layout_{};
    int32_t endValue_ = -1;
    int32_t clicked_ = 0;
    bool focusPending_ = true;
    bool focusTaken_ = false;
};

}  // namespace

int32_t DialogWindow_RunModal(const DialogContent& content, const DialogProcedure& procedure) {
    if (!DialogWindow_StartVideo()) return -1;
    TemplateDialog dialog(content, procedure);
    if (!dialog.Open()) return -1;
    DialogWindow_RunLoop(dialog, dialog.Caption());
    // Also -1 when the loop ended because waiting for events failed, with the dialog still open.
    return dialog.Closed() ? dialog.EndValue() : -1;
}

bool DialogWindow_OpenModeless(const DialogContent& content, const DialogProcedure& procedure) {
    if (!DialogWindow_StartVideo()) return false;
    auto dialog = std::make_unique<TemplateDialog>(content, procedure);
    if (!dialog->Open()) return false;
    // Copied first: the move empties dialog, and the caption's characters belong to the object it
    // hands over.
    const std::string caption = dialog->Caption();
    DialogWindow_Keep(std::move(dialog), caption.c_str());
    return true;
}

}  // namespace platform
