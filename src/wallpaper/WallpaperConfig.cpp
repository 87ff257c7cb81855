/*
 * Holds the declared settings as a live struct and keeps it in step with the companion.
 * Wallpaper_SetConfig builds the struct from the declaration, stores two JSON texts beside it,
 * runs the change event and sends both packets. Updates from the companion go through
 * Wallpaper_ApplyConfigValue, which merges them into the same struct and runs the event. A reset
 * is such an update too, made from the stored first values. The functions share s_config, where a
 * null holder means that nothing has been declared.
 */
#include "wallpaper/WallpaperConfig.h"

#include "core/objects/EventDispatch.h"
#include "core/startup/RunnerSettings.h"
#include "data/encodings/JSONConversion.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/ScopedValue.h"
#include "wallpaper/NetworkManager.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The Other event that tells every instance that the settings changed.
constexpr int32_t kEventOther = 7;
constexpr int32_t kSettingsChanged = 79;

// The settings state, one owner. The holder ({"type": "config", "value": settings}) is kept alive
// by the global container while it is the current one.
struct ConfigState {
    // The complete config_definition packet, kept as text so that it can be sent again whenever
    // the companion connects.
    std::string declarationText;
    // Only the settings, without a packet around them. As text it can't change when later merges
    // write into the live struct.
    std::string initialText;
    TVObjectBase* holder = nullptr;
};
ConfigState s_config;

// Null before a declaration, and also when the holder's value is no struct.
TVObjectBase* SettingsStruct() {
    const RValue* settings = s_config.holder ? Wallpaper_Member(s_config.holder, "value") : nullptr;
    return settings && Value_Kind(settings) == VALUE_OBJECT ? settings->object : nullptr;
}

// Tells "no string" (null) from an empty string, so an item whose name is empty still counts as
// named.
const char* TextOf(const RValue* value) {
    return value && Value_Kind(value) == VALUE_STRING && value->str ? (value->str->text ? value->str->text : "") : nullptr;
}

// Does nothing outside wallpaper mode, without a manager or for an empty text, so callers need no
// checks of their own. A failed send is not passed on.
void SendText(const std::string& text) {
    if (!g_RunnerSettings.wallpaper || text.empty()) return;
    if (NetworkManager* manager = NetworkManager_Get()) manager->Send(text.c_str(), int32_t(text.size()));
}

std::string StructText(TVObjectBase* object) {
    RValue value;
    value.object = object;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    return JSON_StringifyValue(&value, false);
}

// A struct made for the state; the scoped value keeps it until it is stored.
TVObjectBase* NewStruct(ScopedValue& holder) {
    Struct_Create(holder.get());
    return holder->object;
}

// The members of the struct in its own order, taken before the walk changes anything.
std::vector<std::pair<const char*, const RValue*>> MembersOf(TVObjectBase* object) {
    // The pairs point at the struct's own values and are no copies, so the struct has to live on
    // while they are used.
    std::vector<std::pair<const char*, const RValue*>> members;
    if (!object->members) return members;
    object->members->ForEach([&members](TVObjectBase::MemberMap::Element& element) {
        // Unset members are left out here; Merge would otherwise take them for an unsupported kind
        // and fail.
        if (Value_Kind(element.value) != VALUE_UNSET) members.emplace_back(Variable_GetName(-1, element.key), element.value);
    });
    return members;
}

// Done: all members were walked. Stopped: a struct met a target member that is no struct, which
// ends the walk but is no failure. Failed: a value of an unsupported kind.
enum class MergeEnd { Done, Stopped, Failed };

// One walk serves both passes of a merge: the check (apply false) finds an unsupported value
// before anything is stored, the second pass stores.
MergeEnd Merge(TVObjectBase* source, TVObjectBase* target, bool apply) {
    // Take a target {a: 1, s: 2} and a source {a: 5, s: {x: 1}, b: 7}, walked in that order. The
    // check stops at s, which is no struct in the target. The second pass stores a = 5 and stops
    // at the same place, so b is never stored.
    for (const auto& [name, value] : MembersOf(source)) {
        switch (Value_Kind(value)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_STRING:
            if (apply) target->AddValue(name, value, 0);
            break;
        case VALUE_BOOL:
            if (apply) target->AddBool(name, value->real != 0.0, 0);
            break;
        case VALUE_OBJECT: {
            const RValue* inner = Wallpaper_Member(target, name);
            // A nested struct is merged only into one that the target already has; none is created
            // here.
            if (!value->object || !inner || Value_Kind(inner) != VALUE_OBJECT || !inner->object) return MergeEnd::Stopped;
            const MergeEnd end = Merge(value->object, inner->object, apply);
            // A stop or failure deep inside ends the outer walks as well, so members after the
            // nested struct are not reached.
            if (end != MergeEnd::Done) return end;
            break;
        }
        default:
            // Only the check prints, so that a fault gives one line and not two.
            if (!apply)
                g_DebugConsole->Output("Error in LiveWallpaper config update. Unsupported value of property '%s' of kind '%i'.\n",
                                       name, int(Value_Kind(value)));
            return MergeEnd::Failed;
        }
    }
    return MergeEnd::Done;
}

void RunSettingsChanged() { Event_PerformAll(kEventOther, kSettingsChanged); }

// The settings state's new holder, kept alive in place of the old one.
void ReplaceHolder(TVObjectBase* holder) {
    // The old holder leaves the container before its pointer is overwritten, since it could not be
    // found for removal afterwards.
    if (s_config.holder) GC_RemoveFromGlobalContainer(s_config.holder);
    s_config.holder = holder;
    if (holder) GC_AddToGlobalContainer(holder);
}

}  // namespace

const RValue* Wallpaper_Member(TVObjectBase* object, const char* name) {
    // A name without a variable id can't be a member of any object, so the lookup ends there. The
    // result points into the object and is no copy.
    const int32_t id = Variable_Find(name);
    const RValue* member = id >= 0 ? object->FindMember(id) : nullptr;
    if (!member || Value_Kind(member) == VALUE_UNSET || Value_Kind(member) == VALUE_UNDEFINED) return nullptr;
    return member;
}

// Works through the items in order and calls itself for sections. A section "look" holding {name:
// "size", value: 2}, followed by {name: "on", value: true}, gives {look: {size: 2}, on: 1}. Items
// that are no array leave the target empty and return true, so callers check the kind first.
bool Wallpaper_BuildConfig(TVObjectBase* target, const RValue* items) {
    RefDynamicArrayOfRValue* array = Value_Kind(items) == VALUE_ARRAY ? items->array : nullptr;
    for (int32_t i = 0; array && i < array->Length(); ++i) {
        const RValue* item = array->ItemAt(i);
        if (Value_Kind(item) != VALUE_OBJECT || !item->object) {
            Error_Report("Error in LiveWallpaper config definition. Array members should be objects.");
            return false;
        }
        const char* type = TextOf(Wallpaper_Member(item->object, "type"));
        const char* name = TextOf(Wallpaper_Member(item->object, "name"));
        const RValue* value = Wallpaper_Member(item->object, "value");
        const RValue* children = Wallpaper_Member(item->object, "children");
        // A section without children is treated like any other item below, and so becomes a member
        // only if it has a name and a value.
        if (type && std::strcmp(type, "section") == 0 && children) {
            if (Value_Kind(children) != VALUE_ARRAY) {
                Error_Report("Error in LiveWallpaper config definition. Expected array in children property in section.");
                return false;
            }
            ScopedValue section;
            // Children are built even for a section without a name, so their faults are still
            // reported; the finished struct is then dropped.
            if (!Wallpaper_BuildConfig(NewStruct(section), children)) return false;
            if (name) target->AddValue(name, section.get(), 0);
            continue;
        }
        // Items that only carry other data are skipped without an error.
        if (!name || !value) continue;
        switch (Value_Kind(value)) {
        case VALUE_REAL:
        // A declared bool is stored as a real, true as 1, while Merge stores a bool from the
        // companion as a bool.
        case VALUE_BOOL:
            target->AddReal(name, value->real, 0);
            break;
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
            target->AddValue(name, value, 0);
            break;
        default:
            Error_Report("Error in LiveWallpaper config definition. Unsupported value of property '%s' of kind '%i'.", name,
                         int(Value_Kind(value)));
            return false;
        }
    }
    return true;
}

void Wallpaper_SetConfig(const RValue* declaration) {
    if (Value_Kind(declaration) != VALUE_ARRAY) {
        Error_Report("Error in LiveWallpaper config definition. Expected array.");
        return;
    }
    // Everything is built in local values first. s_config is written only once nothing can fail
    // any more, which is how a bad declaration leaves the old state whole.
    ScopedValue settings;
    if (!Wallpaper_BuildConfig(NewStruct(settings), declaration)) {
        Error_Report("Error parsing LiveWallpaper initial config.");
        return;
    }
    ScopedValue packet;
    TVObjectBase* definition = NewStruct(packet);
    definition->AddString("type", "config_definition", 0);
    definition->AddValue("value", declaration, 0);
    ScopedValue holderValue;
    TVObjectBase* holder = NewStruct(holderValue);
    holder->AddString("type", "config", 0);
    holder->AddValue("value", settings.get(), 0);

    s_config.declarationText = JSON_StringifyValue(packet.get(), false);
    // Taken before the event runs, so that it holds the declared values and not what scripts or
    // the companion make of them.
    s_config.initialText = JSON_StringifyValue(settings.get(), false);
    // The holder has to enter the global container while holderValue still keeps it alive.
    ReplaceHolder(holder);
    // Runs ahead of the sends: Wallpaper_SendConfig makes its text from the live struct, so
    // changes made by the event's code go out too.
    RunSettingsChanged();
    SendText(s_config.declarationText);
    Wallpaper_SendConfig();
}

bool Wallpaper_MergeConfig(TVObjectBase* source, TVObjectBase* target) {
    if (Merge(source, target, false) == MergeEnd::Failed) return false;
    // The result needs no check: the pass takes the same path as the first and ends at the same
    // member at the latest.
    Merge(source, target, true);
    return true;
}

void Wallpaper_ApplyConfigValue(const RValue* value) {
    if (!s_config.holder) return;
    if (Value_Kind(value) != VALUE_OBJECT || !value->object) {
        g_DebugConsole->Output("Error in LiveWallpaper config update. Expected object as argument.\n");
        return;
    }
    if (TVObjectBase* settings = SettingsStruct()) {
        // A failed merge stored nothing, so no event runs. A merge that stopped part of the way
        // returns true and does run it.
        if (!Wallpaper_MergeConfig(value->object, settings)) return;
    }
    RunSettingsChanged();
}

void Wallpaper_ApplyConfigText(const char* text) {
    ScopedValue parsed;
    if (!JSON_ParseToValue(parsed.get(), text)) {
        g_DebugConsole->Output("JSON parse error of LiveWallpaper config update.\n");
        return;
    }
    Wallpaper_ApplyConfigValue(parsed.get());
}

void Wallpaper_ResetConfig() {
    // Before any declaration there are no values to restore.
    if (s_config.holder) Wallpaper_ApplyConfigText(s_config.initialText.c_str());
    // Comes after the merge, so that the companion gets the restored values.
    Wallpaper_SendConfig();
}

void Wallpaper_SendConfig() {
    // The holder already has the packet's form, type and value, so it is sent as it stands.
    if (s_config.holder) SendText(StructText(s_config.holder));
}

void Wallpaper_SendDefinition() { SendText(s_config.declarationText); }

const RValue* Wallpaper_CurrentConfig() { return s_config.holder ? Wallpaper_Member(s_config.holder, "value") : nullptr; }

void Wallpaper_ForgetConfig() {
    // Takes the holder out of the global container first; clearing the state alone would lose the
    // pointer and leave the object held there.
    ReplaceHolder(nullptr);
    s_config = ConfigState{};
}
