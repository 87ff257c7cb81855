#pragma once

struct TVObjectBase;

// The self (instance or struct) of the running compiled code. Arrays also take it as the owner
// token that lets their owner write into them without copying first.
extern TVObjectBase* Code_CurrentSelf;
