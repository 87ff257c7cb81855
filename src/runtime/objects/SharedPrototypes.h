#pragma once

#include "runtime/objects/ObjectServices.h"

struct RValue;
struct TVObjectBase;

// The prototypes that every object of a class shares. Each is made once and kept alive by the
// global container; a game restart forgets them.
struct SharedPrototypes {
    TVObjectBase* object = nullptr;    // "[[Object]]", of plain script objects
    TVObjectBase* instance = nullptr;  // "[[Instance]]", of every instance
    TVObjectBase* method = nullptr;    // "[[Method]]", of methods; see CScriptRef_GetPrototype
};

extern SharedPrototypes g_SharedPrototypes;

// One accessor member of a native class's shared prototype.
struct PropertyTableEntry {
    const char* name;
    PropertyAccessor getter;
    PropertyAccessor setter;
};

// Gives the object the standard get-own, delete and define hooks.
void Object_SetStandardHooks(TVObjectBase* object);

// A new struct of that class without a prototype, kept alive for the rest of the game.
TVObjectBase* SharedPrototype_Create(const char* name);

// Makes the struct held by value a plain script object: extensible, "Object", the standard
// property hooks, and the shared Object prototype, made on first use.
void Struct_InitPlainObject(RValue* value);

// Forgets every shared prototype, the native classes' too, when the global container that kept
// them alive is dropped; the next game makes its own.
void SharedPrototypes_Forget();

// The shared "[[Instance]]" prototype, made on first use.
TVObjectBase* Instance_SharedPrototype();
