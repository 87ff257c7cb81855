#include "runtime/gc/GCYoungItems.h"

#include "runtime/gc/GCHeldObjects.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t WordsFor(int32_t length) { return int32_t((int64_t(length) + 31) / 32); }

// Every item, the bits set afresh where the object is younger than the array. Only an array that
// something younger can be stored into, and long enough to pay for the bits, keeps them.
void QueueEveryItem(RefDynamicArrayOfRValue& array) {
    GCYoungItems& young = array.youngItems;
    const int32_t length = array.length;
    if (length < GC_YOUNG_ITEMS_MIN_LENGTH || array.generation == 0 || !young.Cover(length, true)) {
        // Short arrays, the most marked, seldom have bits to drop: no call for them.
        if (young.Known()) young.Forget();
        GC_QueueHeldObjects(array.items, length);
        return;
    }
    const int32_t generation = array.generation;
    GC_QueueHeldObjectsSeen(array.items, length, [&](int32_t i, const TVObjectBase* object) {
        if (object->generation < generation) young.Set(i);
    });
}

// The items whose bits are set, a batch at a time: the items are asked for, then the headers of
// their objects, then each object is queued, or its bit cleared when it is no longer younger.
void QueueYoungItems(RefDynamicArrayOfRValue& array) {
    constexpr int32_t kBatch = 64;
    int32_t indices[kBatch];
    TVObjectBase* held[kBatch];
    int32_t count = 0;
    GCYoungItems& young = array.youngItems;
    const int32_t generation = array.generation;
    auto flush = [&] {
        for (int32_t k = 0; k < count; ++k) __builtin_prefetch(array.ItemAt(indices[k]));
        for (int32_t k = 0; k < count; ++k) {
            held[k] = GC_HeldObject(array.ItemAt(indices[k]));
            if (held[k]) __builtin_prefetch(&held[k]->visitStamp);
        }
        for (int32_t k = 0; k < count; ++k) {
            if (held[k] && held[k]->generation < generation)
                TVObjectBase::QueueMark(held[k], false);
            else
                young.Clear(indices[k]);
        }
        count = 0;
    };
    const int32_t length = array.length;
    const int32_t words = std::min(young.wordCount, WordsFor(length));
    for (int32_t w = 0; w < words; ++w) {
        for (uint32_t bits = young.words[w]; bits; bits &= bits - 1) {
            const int32_t index = (w << 5) + __builtin_ctz(bits);
            // Left over from a longer array: those items are gone.
            if (index >= length) {
                young.Clear(index);
                continue;
            }
            indices[count++] = index;
            if (count == kBatch) flush();
        }
    }
    flush();
}

}  // namespace

bool GCYoungItems::Cover(int32_t length, bool clearAll) {
    const int32_t needed = WordsFor(length);
    if (needed > wordCount) {
        void* grown = MemoryManager_Realloc(words, sizeof(uint32_t) * size_t(needed), __FILE__, __LINE__);
        if (!grown) return false;
        words = static_cast<uint32_t*>(grown);
        std::memset(words + wordCount, 0, sizeof(uint32_t) * size_t(needed - wordCount));
        wordCount = needed;
    }
    if (clearAll && wordCount > 0) std::memset(words, 0, sizeof(uint32_t) * size_t(wordCount));
    return true;
}

void GCYoungItems::Forget() {
    MemoryManager_Free(words);
    words = nullptr;
    wordCount = 0;
}

void GC_NoteYoungItem(RefDynamicArrayOfRValue* array, const RValue* cell) {
    GCYoungItems& young = array->youngItems;
    if (!young.Known()) return;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(cell) - reinterpret_cast<uintptr_t>(array->items);
    const uintptr_t size = sizeof(RValue) * uintptr_t(array->length);
    // A store the barrier cannot place among the items (none given, or elsewhere in the array):
    // which items changed is no longer known.
    if (!cell || offset >= size || offset % sizeof(RValue) != 0 || !young.Cover(array->length, false)) {
        young.Forget();
        return;
    }
    young.Set(int32_t(offset / sizeof(RValue)));
}

void GC_QueueArrayItems(RefDynamicArrayOfRValue* array) {
    if (array->generation > g_GC.collectedGeneration && array->youngItems.Known())
        QueueYoungItems(*array);
    else
        QueueEveryItem(*array);
}
