/*
 * Keeps the game's timelines in one vector, where a slot's position is the timeline's index.
 * Lookups go through Find, which treats an index out of range and a slot without a timeline alike.
 * Loading replaces the vector, adding appends to it and deleting shifts it down, so an index or
 * name pointer kept across such a call may no longer fit the same timeline.
 */
#include "core/timelines/TimeLineTable.h"

#include "core/timelines/TimeLine.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/memory/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kUndefinedName[] = "<undefined>";

struct FreeText {
    void operator()(char* text) const { MemoryManager_Free(text); }
};

// One slot of the table: the timeline (null when missing) and its name (a memory-manager copy,
// null when it has none).
using OwnedText = std::unique_ptr<char, FreeText>;
struct Slot {
    std::unique_ptr<CTimeLine> timeline;
    OwnedText name;
};

OwnedText CopyName(const char* text) { return OwnedText(text ? MemoryManager_StrDup(text, __FILE__, __LINE__) : nullptr); }

std::vector<Slot> s_slots;

const Slot* Find(int32_t index) {
    if (index < 0 || index >= int32_t(s_slots.size()) || !s_slots[size_t(index)].timeline) return nullptr;
    return &s_slots[size_t(index)];
}

// Error texts name the timeline whose moment failed.
const char* ErrorName(int32_t index) {
    const Slot* slot = Find(index);
    return slot ? slot->name.get() : nullptr;
}

}  // namespace

void TimeLine_InitTable() {
    s_slots.clear();
    // Lets the error services ask for a name by index; ErrorName answers null for a missing or
    // nameless timeline.
    g_ErrorServices.timeLineName = ErrorName;
}

bool TimeLine_Load(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    s_slots.clear();
    s_slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Offsets follow the 4-byte count, so entry 2 is at byte 12. The 64-bit product cannot
        // wrap for a large count.
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        // The slot stays empty but keeps its place, so later timelines keep the indices the data
        // file gave them.
        if (record == 0) continue;
        const uint32_t nameOffset = file.U32(record);
        const char* name = file.String(nameOffset);
        auto timeline = std::make_unique<CTimeLine>();
        if (file.Failed() || !timeline->Load(file, record)) {
            file.Fail();
            return false;
        }
        s_slots[i] = Slot{std::move(timeline), CopyName(name)};
    }
    return !file.Failed();
}

bool TimeLine_Prepare() { return true; }

int32_t TimeLine_Add() {
    const int32_t index = int32_t(s_slots.size());
    char name[32];
    // Empty slots left by deletions count too: with three slots, the last one empty, the new
    // timeline gets index 3.
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    s_slots.push_back(Slot{std::make_unique<CTimeLine>(), CopyName(name)});
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!Find(index)) return false;
    // Deleting index 1 of A, B, C, D leaves A, C, D and an empty slot. For the last index the loop
    // does nothing and the reset below deletes the timeline.
    for (size_t i = size_t(index); i + 1 < s_slots.size(); ++i) s_slots[i] = std::move(s_slots[i + 1]);
    s_slots.back() = Slot();
    return true;
}

CTimeLine* TimeLine_Get(int32_t index) {
    const Slot* slot = Find(index);
    return slot ? slot->timeline.get() : nullptr;
}

bool TimeLine_Exists(int32_t index) { return Find(index) != nullptr; }

const char* TimeLine_GetName(int32_t index) {
    const char* name = ErrorName(index);
    return name ? name : kUndefinedName;
}

int32_t TimeLine_FindByName(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_slots.size(); ++i) {
        const Slot& slot = s_slots[i];
        if (slot.timeline && slot.name && std::strcmp(slot.name.get(), name) == 0) return int32_t(i);
    }
    return -1;
}

int32_t TimeLine_Count() { return int32_t(s_slots.size()); }

void TimeLine_FreeAll() { s_slots.clear(); }
