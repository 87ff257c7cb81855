#pragma once

// The legacy joystick pass of the step: each joystick that is there turns its stick directions and
// held buttons into Mouse events (the first joystick 16 to 28, the second 31 to 43). Nothing under
// -nodirectinput, and nothing while no object handles a joystick event.
void Run_JoystickEvents();
// Probes both joysticks again when a device came or went, if any object handles their events.
void Run_DetectJoysticks();
// Forgets what the passes learnt about the game and the joysticks, for the next game.
void Joystick_ResetState();
