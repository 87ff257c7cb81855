#include "player/PotionTrailTypes.h"

namespace game {

namespace {

// A trail particle lives at most 55 steps; the type goes in the tick after the last can have died.
constexpr int kTrailLife = 56;

Value Retired(const Code& code) { return code.Get(Global<"queue_potion_trail_types">); }

}  // namespace

// Entries are [type, release tick], queued in the order of their release ticks.
void RetirePotionTrailType(const Code& code, const Value& type) {
    Value entry;
    entry.SetAt(0, type);
    entry.SetAt(1, code.Get(Global<"game_tick">).Real() + kTrailLife);
    code.Call<"ds_queue_enqueue">(Retired(code), entry);
}

void ReleaseDuePotionTrailTypes(const Code& code) {
    const Value queue = Retired(code);
    const double now = code.Get(Global<"game_tick">).Real();
    while (code.Call<"ds_queue_size">(queue).Real() > 0) {
        const Value entry = code.Call<"ds_queue_head">(queue);
        if (Less(now, entry.At(1).Real())) return;
        code.Call<"ds_queue_dequeue">(queue);
        code.Call<"part_type_destroy">(entry.At(0));
    }
}

}  // namespace game
