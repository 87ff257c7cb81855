#pragma once

// Lends an object of the booted game a handler for one of its events for the time of a test: the
// test hears the event run on instances whose objects have no handler of their own for it (their
// descendants inherit it too).
#include "core/objects/Event.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"

#include <cstdint>

class LentHandler {
public:
    using Body = void (*)(TVObjectBase* self, TVObjectBase* other);

    LentHandler(int object, int type, int number, Body body) : object_(object), key_(EventKey(type, number)) {
        entry_ = {"lent_handler_probe", reinterpret_cast<CodeFunction>(body), nullptr};
        auto* code = new CCode(0x7fffffff, 0);
        code->compiledEntry = &entry_;
        code->name = entry_.name;
        code->isScript = false;
        event_ = new CEvent(object);
        event_->code = code;
        Object_FindByIndex(object)->events.Insert(key_, event_);
        Object_HandlersChanged();
    }
    ~LentHandler() {
        Object_FindByIndex(object_)->events.Delete(key_);
        delete event_;
        Object_HandlersChanged();
    }
    LentHandler(const LentHandler&) = delete;
    LentHandler& operator=(const LentHandler&) = delete;

private:
    int object_;
    int64_t key_;
    ScriptTableEntry entry_{};
    CEvent* event_ = nullptr;
};
