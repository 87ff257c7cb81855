#pragma once

#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include <string>

// The text of a string member of the struct that a value holds; empty when there is none.
inline std::string MemberText(const RValue& value, const char* name) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object) return "";
    const int32_t id = Variable_Find(name);
    const RValue* member = id < 0 ? nullptr : value.object->FindMember(id);
    if (!member || Value_Kind(member) != VALUE_STRING || !member->str || !member->str->text) return "";
    return member->str->text;
}

// Runs body with the script runtime up, so that a report raises a script exception, and answers the
// message of the error raised; empty when nothing was raised.
template <typename Body>
std::string ThrownMessage(Body&& body) {
    Error_ScriptRuntimeUp = true;
    std::string message;
    try {
        body();
    } catch (const TVOVLException& exception) {
        message = MemberText(exception.value, "message");
    }
    Error_ScriptRuntimeUp = false;
    return message;
}
