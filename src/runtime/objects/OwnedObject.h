#pragma once

// Base of the native objects that a `ptr` value may own: a value whose owned-pointer flag is set
// deletes its object through this destructor when it is released.
struct OwnedObject {
    virtual ~OwnedObject() = default;
};
