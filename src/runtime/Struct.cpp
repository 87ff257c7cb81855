#include "runtime/Struct.h"

#include "runtime/JSProperties.h"
#include "runtime/NativeMethod.h"
#include "runtime/ObjectBase.h"
#include "runtime/PropertyObject.h"
#include "runtime/ScriptRef.h"
#include "runtime/SharedPrototypes.h"
#include "runtime/Value.h"
#include "runtime/ValueText.h"
#include "runtime/VariableNames.h"

#include <vector>

namespace {

// Keeps the struct in the recursion guard while its members are written, unless an outer
// conversion put it there already.
class VisitGuard {
public:
    explicit VisitGuard(const TVObjectBase* object)
        : object_(Value_TextVisited_Contains(object) ? nullptr : object),
          position_(object_ ? Value_TextVisited_Add(object_) : -1) {}
    ~VisitGuard() {
        if (object_) Value_TextVisited_Remove(position_, object_);
    }
    VisitGuard(const VisitGuard&) = delete;
    VisitGuard& operator=(const VisitGuard&) = delete;

private:
    const TVObjectBase* object_;
    int position_;
};

void AppendMember(TextOutput* text, TVObjectBase* self, RValue* member) {
    switch (Value_Kind(member)) {
    case VALUE_UNDEFINED: Text_AppendChecked(text, "undefined"); return;
    case VALUE_OBJECT:
        if (member->object && Value_TextVisited_Contains(member->object)) {
            Text_AppendChecked(text, "\"Warning: recursive struct found\"");
            return;
        }
        if (Property_IsProperty(member)) member = Property_Read(self, member);
        break;
    default: break;
    }
    Value_AppendText(text, member);
}

}  // namespace

void Struct_Create(RValue* out) {
    Value_Free(out);
    out->object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    Struct_InitPlainObject(out);
}

TVObjectBase* Struct_CreateBase() {
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = "Object";
    Object_SetStandardHooks(object);
    object->AddObject("toString", Struct_NewToStringMethod(), PROPERTY_METHOD_FLAGS);
    return object;
}

TVObjectBase* Struct_NewToStringMethod() { return Method_CreateNative(Struct_ToString, 0, false); }

void Struct_ToString(RValue& result, TVObjectBase* self, TVObjectBase* /*other*/, int /*argc*/, RValue* /*args*/) {
    OwnedText owned;
    TextOutput* text = &owned.text;
    Text_AppendChecked(text, "{ ");
    if (self && self->members) {
        const TextContainerScope conversion;
        const VisitGuard guard(self);
        // Writing a member may run script code that adds members: the ids are taken first.
        std::vector<int> ids;
        ids.reserve(size_t(self->members->count));
        self->members->ForEach([&ids](TVObjectBase::MemberMap::Element& element) { ids.push_back(element.key); });
        bool first = true;
        for (const int id : ids) {
            RValue* member = self->FindMember(id);
            if (!member || Value_Kind(member) == VALUE_UNSET) continue;
            if (!first) Text_AppendChecked(text, ", ");
            first = false;
            Text_AppendChecked(text, Variable_GetName(-1, id));
            Text_AppendChecked(text, " : ");
            AppendMember(text, self, member);
        }
    }
    Text_AppendChecked(text, " }");
    Value_SetString(&result, text->start);
}
