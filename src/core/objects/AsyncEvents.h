#pragma once

#include <cstdint>

// The step's async pass: every finished request record becomes one Other event of its async
// subtype with async_load naming its results map, and every receiving one a progress event. The
// list lock and DsMutex stay held for the whole pass, handlers included; events posted by a
// handler arrive in the same pass.
void Async_ProcessRequests();

// Dispatches Other event (7, subtype) to the room's sequences and then to every live instance of
// every object that handles it, even while a room change is pending. Only the async subtypes
// 60-64, 66-75 and 80 are events: false for any other.
bool Async_FireEvent(int32_t subtype);
