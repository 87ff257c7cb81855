/*
 * Runs a file dialog on its own window and hands back one path, or false when nothing was picked.
 * Each event is fed to the window and a frame is drawn; buttons, double-clicks on files and keys
 * only leave an action behind, which is carried out after the frame. Accepting resolves the typed
 * name against the listed folder, then enters a folder, reports a problem, asks before replacing a
 * file, or finishes. The list is read from disk when a folder is entered or the filter changes,
 * not at every frame.
 */
#include "platform/window/DialogWindow.h"

#include "platform/window/DialogWindowLoop.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The picker's size in dialog units.
constexpr int32_t kWidth = 280, kHeight = 200;

struct Entry {
    std::string name;
    bool folder;
};

// A dialog window listing one folder: the player enters folders, picks a file or types a name.
class FilePicker final : public DialogWindowBase {
public:
    explicit FilePicker(const FilePickerRequest& request) : request_(request) {
        caption_ = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
        name_ = request.name;
        std::error_code error;
        // The error_code overloads keep a missing or unreadable folder from throwing; such a start
        // falls back to the current directory. The path is made absolute so that ".." can lead up
        // to the root even from a relative start.
        fs::path start = request.folder.empty() ? fs::current_path(error) : fs::path(request.folder);
        if (!fs::is_directory(start, error)) start = fs::current_path(error);
        Enter(fs::absolute(start, error).lexically_normal());
    }

    const std::string& Caption() const { return caption_; }
    const std::string& Chosen() const { return chosen_; }
    bool Accepted() const { return accepted_; }

    bool Open() {
        if (!surface.Create(caption_.c_str())) return false;
        // Dialog units scale to pixels and the fraction is cut off: at 1.5 pixels a unit the
        // window is 420 by 300.
        surface.Show(int32_t(float(kWidth) * surface.UnitX()), int32_t(float(kHeight) * surface.UnitY()));
        Draw();
        Draw();
        return true;
    }

    void Handle(const SDL_Event& event) override {
        // Once closed, later events must not change the result.
        if (closed_) return;
        surface.Feed(event);
        // The frame comes before the key checks, so text fed with this event is already in name_,
        // and a key's action replaces one set by a button in the same frame.
        Draw();
        if (event.type == SDL_KEYDOWN) {
            const SDL_Keycode key = event.key.keysym.sym;
            // While the replace question is up, Enter means Yes; otherwise it would only ask
            // again.
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) action_ = confirming_ ? Action::Overwrite : Action::Accept;
            if (key == SDLK_ESCAPE) action_ = Action::Cancel;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) action_ = Action::Cancel;
        Act();
    }

private:
    enum class Action { None, Accept, Overwrite, KeepName, Cancel };

    void Enter(const fs::path& folder) {
        folder_ = folder;
        entries_.clear();
        std::error_code error;
        // A folder that can't be read gives an empty list, and a failing step ends the listing
        // with the entries read so far.
        for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const bool isFolder = it->is_directory(error);
            if (isFolder || Shown(name)) entries_.push_back({name, isFolder});
        }
        // Folders come first, then names in byte order: folder "b" precedes file "Z", which
        // precedes file "a".
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.folder != b.folder ? a.folder : a.name < b.name;
        });
        // Added after sorting, since a name such as "!a" would otherwise sort ahead of it. The
        // root gets no such entry.
        if (folder_.has_parent_path() && folder_ != folder_.root_path()) entries_.insert(entries_.begin(), {"..", true});
    }

    bool Shown(const std::string& name) const {
        if (request_.filters.empty()) return true;
        // The list isn't empty here, so size() - 1 can't wrap; an index past the end falls back to
        // the last filter.
        return FilePicker_Matches(name, request_.filters[std::min(filter_, request_.filters.size() - 1)].patterns);
    }

    void Act() {
        // Taking the action and clearing it in one step makes it run once, not again at the next
        // event.
        switch (std::exchange(action_, Action::None)) {
        case Action::None:
            break;
        case Action::Accept:
            Accept();
            break;
        case Action::Overwrite:
            Finish(confirmed_);
            break;
        case Action::KeepName:
            confirming_ = false;
            break;
        case Action::Cancel:
            closed_ = true;
            break;
        }
        if (closed_) SDL_HideWindow(SDL_GetWindowFromID(surface.WindowId()));
    }

    void Accept() {
        notice_.clear();
        if (name_.empty()) return;
        const std::string name = request_.save ? FilePicker_CompleteName(name_, request_.defaultExtension) : name_;
        // Joining lets the typed name be a path: ".." in "/home/a" gives "/home/", and an absolute
        // name replaces the folder altogether.
        const fs::path path = (folder_ / name).lexically_normal();
        std::error_code error;
        if (fs::is_directory(path, error)) {
            Enter(path);
            name_.clear();
            return;
        }
        if (!request_.save) {
            if (fs::is_regular_file(path, error)) return Finish(path.string());
            notice_ = "File not found.";
            return;
        }
        // The name may itself contain folders, so the parent checked here can differ from the
        // listed folder.
        if (!fs::is_directory(path.parent_path(), error)) {
            notice_ = "Folder not found.";
            return;
        }
        if (fs::exists(path, error)) {
            confirming_ = true;
            // The path is kept as it was when the question was asked; Yes finishes with this one
            // and doesn't read the name field again.
            confirmed_ = path.string();
            notice_ = path.filename().string() + " already exists. Replace it?";
            return;
        }
        Finish(path.string());
    }

    // The one place that sets accepted_; cancelling closes without it, which is how the caller
    // tells the two apart.
    void Finish(const std::string& path) {
        chosen_ = path;
        accepted_ = true;
        closed_ = true;
    }

    void Draw() {
        surface.Begin();
        ImGui::TextUnformatted(folder_.string().c_str());
        // Room for four rows under the list: filter, name, notice and buttons. A negative child
        // height leaves that much free below it.
        const float footer = ImGui::GetFrameHeightWithSpacing() * 4;
        if (ImGui::BeginChild("##entries", ImVec2(0, -footer), true)) {
            for (const Entry& entry : entries_) {
                const std::string label = entry.folder ? entry.name + "/" : entry.name;
                if (ImGui::Selectable(label.c_str(), !entry.folder && entry.name == name_,
                                      ImGuiSelectableFlags_AllowDoubleClick)) {
                    Pick(entry, ImGui::IsMouseDoubleClicked(0));
                }
            }
        }
        ImGui::EndChild();
        DrawFilters();
        ImGui::TextUnformatted("File name:");
        ImGui::SameLine();
        if (focusPending_) ImGui::SetKeyboardFocusHere();
        // Focus is requested in the first frame only; repeating it would pull the keyboard back to
        // the name field at every draw.
        focusPending_ = false;
        ImGui::SetNextItemWidth(-1);
        ImGui::InputText("##name", &name_);
        if (confirming_) {
            ImGui::TextUnformatted(notice_.c_str());
            if (ImGui::Button("Yes")) action_ = Action::Overwrite;
            ImGui::SameLine();
            if (ImGui::Button("No")) action_ = Action::KeepName;
        } else {
            ImGui::TextUnformatted(notice_.c_str());
            if (ImGui::Button(request_.save ? "Save" : "Open")) action_ = Action::Accept;
            ImGui::SameLine();
            if (ImGui::Button("Cancel")) action_ = Action::Cancel;
        }
        surface.End();
    }

    void DrawFilters() {
        if (request_.filters.empty()) return;
        ImGui::SetNextItemWidth(-1);
        if (!ImGui::BeginCombo("##filter", request_.filters[filter_].description.c_str())) return;
        for (size_t i = 0; i < request_.filters.size(); ++i) {
            // The index as ID keeps two filters with the same description apart.
            ImGui::PushID(int(i));
            if (ImGui::Selectable(request_.filters[i].description.c_str(), i == filter_) && i != filter_) {
                filter_ = i;
                Enter(folder_);
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    void Pick(const Entry& entry, bool doubleClicked) {
        if (entry.folder) {
            if (doubleClicked) Enter((folder_ / entry.name).lexically_normal());
            return;
        }
        name_ = entry.name;
        // A double-click goes through the same checks as the button, including the replace
        // question when saving.
        if (doubleClicked) action_ = Action::Accept;
    }

    FilePickerRequest request_;
    std::string caption_;
    fs::path folder_;
    std::vector<Entry> entries_;
    std::string name_;
    std::string notice_;
    std::string confirmed_;  // the path that would be replaced
    std::string chosen_;
    size_t filter_ = 0;
    Action action_ = Action::None;
    bool confirming_ = false;
    bool accepted_ = false;
    bool focusPending_ = true;
};

}  // namespace

// Writes *path only when it returns true. False covers a video layer or window that didn't start
// as well as a cancelled dialog.
bool DialogWindow_PickFile(const FilePickerRequest& request, std::string* path) {
    if (!DialogWindow_StartVideo()) return false;
    FilePicker picker(request);
    if (!picker.Open()) return false;
    DialogWindow_RunLoop(picker, picker.Caption().c_str());
    if (!picker.Accepted()) return false;
    *path = picker.Chosen();
    return true;
}

}  // namespace platform
