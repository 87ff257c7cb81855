#pragma once

#include "core/services/Dialogs.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The player of the dialogs, in-process: while one lives, every dialog goes to it instead of a
// window. Each dialog's texts are recorded; a modal dialog takes the next answer (none left:
// declined), a modeless one takes the next answer or, with none left, stays open until answered.
class ScriptedDialogs {
public:
    struct Answer {
        int32_t command;
        platform::DialogTexts fields;
    };

    ScriptedDialogs() {
        active_ = this;
        Dialog_Service = {Message, RunModal, OpenModeless, PickFile};
    }
    ~ScriptedDialogs() {
        Dialog_Service = Dialog_DefaultService;
        active_ = nullptr;
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers the modeless dialog kept open; false when none is, or its procedure kept it open.
    bool AnswerOpen(int32_t command, platform::DialogTexts fields = {}) {
        if (!open) return false;
        const platform::DialogProcedure procedure = *open;
        int32_t endValue = 0;
        if (!procedure.command(command, fields, &endValue)) return false;
        open.reset();
        return true;
    }

    std::vector<std::string> shown;  // each dialog's caption and texts, joined by "|"
    std::vector<std::string> messages;  // of the message box
    std::deque<Answer> answers;
    std::optional<platform::DialogProcedure> open;
    std::optional<platform::FilePickerRequest> picker;  // the last one asked for
    std::string picked;  // the path the picker chooses; empty cancels it

private:
    static void Record(const platform::DialogContent& content) {
        std::string line = content.caption ? content.caption : "";
        for (const auto& [id, text] : content.texts) line += "|" + text;
        active_->shown.push_back(line);
    }
    static void Message(const char* text) { active_->messages.push_back(text); }
    static int32_t RunModal(const platform::DialogContent& content, const platform::DialogProcedure& procedure) {
        Record(content);
        platform::DialogLayout layout{};
        if (procedure.open) procedure.open(&layout, [](const char*, float) { return 0.0f; });
        Answer answer{platform::kDialogDeclineCommand, {}};
        if (!active_->answers.empty()) {
            answer = active_->answers.front();
            active_->answers.pop_front();
        }
        int32_t endValue = -1;
        while (!procedure.command(answer.command, answer.fields, &endValue)) answer = {platform::kDialogDeclineCommand, {}};
        return endValue;
    }
    static void OpenModeless(const platform::DialogContent& content, const platform::DialogProcedure& procedure) {
        Record(content);
        active_->open = procedure;
        if (active_->answers.empty()) return;
        const Answer answer = active_->answers.front();
        active_->answers.pop_front();
        active_->AnswerOpen(answer.command, answer.fields);
    }
    static bool PickFile(const platform::FilePickerRequest& request, std::string* path) {
        active_->picker = request;
        *path = active_->picked;
        return !path->empty();
    }

    static inline ScriptedDialogs* active_ = nullptr;
};
