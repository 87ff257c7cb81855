#include "graphics/effects/EffectsManager.h"

#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/FilterHost.h"
#include "graphics/shaders/Shaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/Script.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Array.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"

#include <cstdint>
#include <utility>
#include <vector>

EffectsManager g_EffectsManager;

namespace {

// The text of the global variable of that name; false when there is no such variable or it is unset.
bool GlobalText(const std::string& name, std::string* text) {
    const int32_t id = Variable_Find(name.c_str());
    if (id < 0 || Variable_BuiltIn_Find(name.c_str()) >= 0 || !g_GlobalObject) return false;
    ScopedValue value;
    if (!Variable_GetValue(g_GlobalObject, id, ARRAY_NO_INDEX, value.get(), false, false) ||
        Value_Kind(value.get()) == VALUE_UNSET)
        return false;
    OwnedTextOutput out;
    Value_AppendText(&out.text, value.get());
    *text = out.text.start ? out.text.start : "";
    return true;
}

// "@@Dispose@@" of a script effect's host: the host's own "cleanup", when it has one.
void DisposeEffectHost(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    Effect_CallEvent(self, "cleanup", 0, nullptr);
}

// The host of a script effect, made as new makes it with the constructor script of that name, in
// the context of `self`; null when there is no such script or it made no struct.
TVObjectBase* ConstructEffectHost(const std::string& constructor, TVObjectBase* self) {
    const int32_t script = Script_FindWithPrefix(constructor.c_str());
    int32_t newObject = -1;
    const char* name = nullptr;
    BuiltinFunction function = nullptr;
    int32_t argc = 0;
    if (script < 0 || !Code_Function_IndexOf("@@NewOVLObject@@", &newObject) ||
        !Code_Function_Get(newObject, &name, &function, &argc) || !function)
        return nullptr;
    RValue index;
    index.v32 = script;
    index.flags = 0;
    index.kind = VALUE_INT32;
    ScopedValue made;
    function(*made.get(), self, self, 1, &index);
    if (Value_Kind(made.get()) != VALUE_OBJECT || !made.get()->object) return nullptr;
    TVObjectBase* host = made.get()->object;
    host->AddObject("@@Dispose@@", Method_CreateNative(DisposeEffectHost, 0, false), 0);
    return host;
}

}  // namespace

bool EffectsManager::LoadChunk(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(4);
    if (file.Failed()) return false;
    // Everything is checked before anything is entered, so a damaged chunk leaves no half table.
    std::vector<std::pair<const char*, const char*>> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(8 + uint64_t(i) * 4);
        const uint32_t nameAt = file.U32(record), textAt = file.U32(uint64_t(record) + 4);
        // An entry needs both texts: an offset of 0 names none.
        const char* name = nameAt ? file.String(nameAt) : nullptr;
        const char* text = textAt ? file.String(textAt) : nullptr;
        if (file.Failed() || !name || !text) {
            file.Fail();
            return false;
        }
        entries.emplace_back(name, text);
    }
    for (const auto& [name, text] : entries) {
        auto info = std::make_unique<EffectInfo>();
        EffectInfo_Parse(text, info.get());
        infos_[name] = std::move(info);
    }
    return true;
}

EffectInfo* EffectsManager::GetEffectInfo(const std::string& name) {
    if (auto found = infos_.find(name); found != infos_.end()) return found->second.get();
    auto info = std::make_unique<EffectInfo>();
    std::string text;
    if (GlobalText(name + "_info", &text)) {
        g_DebugConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name.c_str(), text.c_str());
        EffectInfo_Parse(text.c_str(), info.get());
    } else {
        *info = EffectInfo_Default(name);
    }
    EffectInfo* entered = info.get();
    infos_[name] = std::move(info);
    return entered;
}

EffectInstance* EffectsManager::CreateEffectInstance(const std::string& name) {
    EffectInfo* info = GetEffectInfo(name);
    TVObjectBase* host = nullptr;
    if (info->type == EFFECT_TYPE_FILTER) {
        Shader* shader = Shader_Get(Shader_Find(info->targetName.c_str()));
        if (!shader) return nullptr;
        host = new FilterHost(shader, info);
    } else if (info->type == EFFECT_TYPE_EFFECT) {
        host = ConstructEffectHost(info->targetName, dummyInstance_);
        if (!host) return nullptr;
    } else {
        return nullptr;
    }
    lastInstanceId_ = lastInstanceId_ == INT32_MAX ? 0 : lastInstanceId_ + 1;
    auto* instance = new EffectInstance(host, info, lastInstanceId_);
    instance->SetDefaults();
    RValue off;
    off.v32 = 0;
    off.flags = 0;
    off.kind = VALUE_INT32;
    host->AddValue("ovAffectsSingleLayerOnly", &off, 0);
    return instance;
}

TVObjectBase* EffectsManager::GetFilterHost(const RValue* value) {
    return IsEffectInstance(value) ? static_cast<EffectInstance*>(value->object)->host : nullptr;
}

bool EffectsManager::IsEffectInstance(const RValue* value) {
    return value && Value_Kind(value) == VALUE_OBJECT && value->object &&
           value->object->objectKind == OBJECT_KIND_EFFECT_INSTANCE;
}

void EffectsManager::AdvanceFrame() {
    tempSurfaces_.Sweep(frameNumber_);
    // The counter wraps rather than overflows; a stamp a whole wrap old is never compared.
    frameNumber_ = frameNumber_ == INT32_MAX ? 0 : frameNumber_ + 1;
}

bool Effect_CallEvent(TVObjectBase* host, const char* name, int argc, RValue* args) {
    const int id = host ? Variable_Find(name) : -1;
    if (id < 0) return false;
    const RValue* member = nullptr;
    for (const TVObjectBase* object = host; object && !member; object = object->prototype) member = object->FindMember(id);
    if (!member || Value_Kind(member) != VALUE_OBJECT || !member->object ||
        member->object->objectKind != OBJECT_KIND_METHOD)
        return false;
    // The member may be replaced while its method runs: the call holds its own copy.
    ScopedValue method;
    Value_Assign(method.get(), member);
    ScopedValue result;
    Value_CallMethodOnSelf(host, result.get(), method.get(), argc, args);
    return true;
}

bool Effects_LoadChunk(GameDataChunk& chunk) { return g_EffectsManager.LoadChunk(chunk); }
