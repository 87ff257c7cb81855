#pragma once

// The letters that write secret levels, in the order of their numbers; no world uses the fifth.
namespace game {

inline constexpr const char* kSecretLetters[] = {"A", "B", "C", "D", "E"};

}  // namespace game
