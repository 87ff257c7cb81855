#pragma once

// The child side of a death test: boots the game with its messages on standard error, enters the
// room, runs `steps` there and hands the game to `body`, which should end the process with the
// game's fatal report. Exit code 3 means the game did not boot, 5 that nothing ended it.
#include "support/GameHarness.h"

#include <cstdlib>

template <typename Body>
[[noreturn]] void RunToFatalInRoom(int room, int steps, Body body) {
    harness::Options options(GAME_DATA);
    options.arguments = {"-outputdebugstring"};
    harness::GameHarness game(options);
    if (!game.boot()) std::_Exit(3);
    game.run(1);
    game.goto_room(room);
    game.run(steps);
    body(game);
    std::_Exit(5);
}
