#pragma once

#include "common/GameValue.h"
#include "runtime/diagnostics/Exception.h"

namespace game {

// Raises a script exception with the value, as a throw statement does.
[[noreturn]] void Throw(const Value& thrown);

// A try statement: runs the body; a script exception that leaves it is caught, the collector's
// owner stack that the interrupted stores left behind is put back as it was, and the handler
// receives the thrown value (the error struct of a run-time error, or what a throw gave).
template <class Body, class Handler>
void Try(Body&& body, Handler&& handler) {
    const int32_t owners = g_GCOwnerStack.count;
    try {
        body();
    } catch (const TVOVLException& exception) {
        GC_PopOwners(g_GCOwnerStack.count - owners);
        handler(Value(&exception.value));
    }
}

}  // namespace game
