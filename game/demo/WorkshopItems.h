#pragma once

// What the workshop screen's item buttons share: their object, and the making of up to four of
// them in a column, in place of the ones shown before.
#include "common/GameCode.h"

#include <functional>

namespace game::demo {

inline constexpr int kWorkshopItem = 168;
inline constexpr int kShownItems = 4;

// Destroys every item button, then makes one for each of the first four of `count` items at the
// given depth, labelled with its position, and lets `fill` set the rest of the i-th one.
inline void ShowWorkshopItems(const Code& code, double count, const Value& depth,
                              const std::function<void(const Value& button, int i)>& fill) {
    // The screen is the game's 640 x 360 picture: the column starts below the "User" button and
    // its fourth button stops short of "Back".
    constexpr int kLeft = 500, kTop = 200, kStep = 32;
    code.With(Value(kWorkshopItem), [](const Code& item) { item.Call<"instance_destroy">(); });
    for (int i = 0; Less(i, count) && i < kShownItems; ++i) {
        const Value button = code.Call<"instance_create_depth">(kLeft, kTop + kStep * i, depth, kWorkshopItem);
        code.SetOn(button, Var<"text">, "Item " + code.Call<"string">(i).Text());
        fill(button, i);
    }
}

}  // namespace game::demo
