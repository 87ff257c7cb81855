// Every neighbouring service that the builtin library relies on exists under its own name: this
// file compiles and links only while each does. Services that later work brings are added here
// as they land.

#include "core/datafile/GameData.h"
#include "core/datafile/GameOptions.h"
#include "core/frame/Window.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstanceIterator.h"
#include "core/instances/InstanceQueries.h"
#include "core/instances/InstanceWalk.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/EventLists.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomCommands.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/services/PauseEvent.h"
#include "core/startup/Runner.h"
#include "core/timelines/TimeLine.h"
#include "core/timelines/TimeLineTable.h"
#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferManager.h"
#include "data/structures/DSDirectEntries.h"
#include "data/structures/DSGCProxy.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DSNestedDestroy.h"
#include "data/encodings/JSONConversion.h"
#include "functions/BufferBuiltins.h"
#include "functions/DSBuiltins.h"
#include "functions/Date.h"
#include "functions/HighScore.h"
#include "functions/InteractionBuiltins.h"
#include "functions/Random.h"
#include "network/AsyncRequest.h"
#include "network/RollbackState.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/code/Script.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"
#include "runtime/containers/CHash.h"
#include "runtime/containers/CRC32.h"
#include "runtime/containers/Hash.h"
#include "runtime/containers/HashMap.h"
#include "runtime/containers/OwningArray.h"
#include "runtime/containers/Support.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/memory/ScratchArena.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/WeakRef.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Mutex.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/StringParse.h"
#include "runtime/values/VMString.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueCompare.h"
#include "runtime/values/ValueText.h"

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

// With external linkage, so that the linker resolves every address the table holds.
auto g_ServiceBindings = std::make_tuple(
    &Array_CopyRange,
    &Array_Create,
    &Array_GetElement,
    &Array_SetElement,
    &Array_SetValue,
    &Async_PostMapEvent,
    &Buffer_CopyMemory,
    &Buffer_FreeAll,
    &Buffer_Init,
    &CRC32_InitTable,
    &Code_Function_Add,
    &Code_Function_Replace,
    &Command_GameEnd,
    &Command_GameRestart,
    &Command_InstanceChange,
    &Command_InstanceCreateDepth,
    &Command_InstanceCreateLayer,
    &Command_InstanceFurthest,
    &Command_InstanceNearest,
    &Command_InstanceNumber,
    &Command_PositionChange,
    &Command_PositionDestroy,
    &Command_RoomGoto,
    &Command_RoomGotoNext,
    &Command_RoomGotoPrevious,
    &DS_CreateMapFromPairs,
    &DS_DestroyAll,
    &DS_ListAddInt64,
    &DS_ListAddMap,
    &DS_ListClear,
    &DS_ListCreate,
    &DS_MapAddInt64,
    &DS_MapAddList,
    &DS_MapAddReal,
    &DS_MapAddString,
    &DS_MapClear,
    &DS_SetGridAccessChecks,
    &Date_GetCurrentTm,
    &Error_Report,
    &Event_Perform,
    &Function_Interaction_Init,
    &GC_AddToGlobalContainer,
    &GC_PopOwners,
    &GC_PushOwner,
    &GC_RemoveFromGlobalContainer,
    &GC_WriteBarrier,
    &Hash_Int,
    &HighScore_Clear,
    &HighScore_Load,
    &HighScore_Save,
    &Instance_CopyObjectMembers,
    &Instance_FindById,
    &JS_IsCallable,
    &MemoryManager_Alloc,
    &MemoryManager_DumpUsage,
    &MemoryManager_Free,
    &MemoryManager_LogEvent,
    &MemoryManager_Realloc,
    &MemoryManager_ReallocPtr,
    &Method_CreateNative,
    &Mutex_Init,
    &Mutex_Lock,
    &Mutex_Unlock,
    &Object_Add,
    &Object_BuildEventLists,
    &Object_Delete,
    &Object_Exists,
    &Object_FindByIndex,
    &Object_FindByName,
    &Object_GetName,
    &PerformEvent,
    &Random_RestoreState,
    &Random_SaveState,
    &Random_SeedLocked,
    &Random_SetSeed,
    &Room_Add,
    &Room_Assign,
    &Room_Duplicate,
    &Room_Exists,
    &Room_First,
    &Room_Get,
    &Room_GetName,
    &Room_Last,
    &Room_Next,
    &Room_Previous,
    &Run_GetGameDirectory,
    &Run_PumpMessages,
    &Run_RequestPauseEvent,
    &Run_SetSchedulerResolution,
    &Runner_DoNothing,
    &Runner_Shutdown,
    &ScratchArena_Alloc,
    &Script_Exists,
    &Script_FindByCodeIndex,
    &Script_FindByFunction,
    &Script_FindWithPrefix,
    &Script_GetByIndex,
    &Script_GetName,
    &Script_Run,
    &String_ParseNumber,
    &Struct_InitPlainObject,
    &Support_GetFilePath,
    &TimeLine_Add,
    &TimeLine_Delete,
    &TimeLine_Exists,
    &TimeLine_FindByName,
    &TimeLine_Get,
    &TimeLine_GetName,
    &VM_CallBuiltin,
    &VM_CallValue,
    &VM_Free,
    &VM_GetScriptFunction,
    &VM_MakeMethod,
    &VM_StrDup,
    &Value_AppendText,
    &Value_Assign,
    &Value_CallMethod,
    &Value_Compare,
    &Value_CopyPayloadInline,
    &Value_Free,
    &Value_GetArgArray,
    &Value_GetArgBool,
    &Value_GetArgFloat,
    &Value_GetArgInt32,
    &Value_GetArgInt64,
    &Value_GetArgMethod,
    &Value_GetArgReal,
    &Value_GetArgString,
    &Value_GetArgStruct,
    &Value_GetArgUInt32,
    &Value_Hash,
    &Value_InitString,
    &Value_IsMethodOrFunction,
    &Value_KindName,
    &Value_QueueMark,
    &Value_SetConstString,
    &Value_SetString,
    &Value_ToBool,
    &Value_ToInt32,
    &Value_ToInt64,
    &Value_ToJSON,
    &Value_ToPointer,
    &Value_ToReal,
    &Variable_BuiltIn_Add,
    &Variable_BuiltIn_Find,
    &Variable_Find,
    &Variable_FindOrAdd,
    &Variable_GetName,
    &Variable_GetValue,
    &Variable_SetValue,
    &Win32_MessageBoxTopmost,
    &Array_IndexError,
    &Code_CurrentSelf,
    &RuntimeChecksEnabled,
    &CHash<CObjectClass>::Insert,
    &CInstance::Activate,
    &CInstance::AddMotion,
    &CInstance::CollideEllipse,
    &CInstance::CollideInstance,
    &CInstance::CollideLine,
    &CInstance::CollidePoint,
    &CInstance::CollideRectangle,
    &CInstance::ComputeBoundingBox,
    &CInstance::CopyFrom,
    &CInstance::Deactivate,
    &CInstance::DestroyWithEvent,
    &CInstance::Free,
    &CInstance::GetAlarm,
    &CInstance::MoveSnap,
    &CInstance::MoveTowardsPoint,
    &CInstance::QueueCollisionUpdate,
    &CInstance::SetAlarm,
    &CInstance::SetDeactivated,
    &CInstance::SetDirection,
    &CInstance::SetHSpeed,
    &CInstance::SetPosition,
    &CInstance::SetSpeed,
    &CInstance::SetVSpeed,
    &CInstance::StartPath,
    &CInstance::ThreadFree,
    &CObjectClass::InheritsFrom,
    &CRoom::AddInstance,
    &CTimeLine::Clear,
    &CTimeLine::GetMomentTime,
    &GCSlotTable::Add,
    &InstanceIterator::Advance,
    &InstanceIterator::Init,
    &InstanceIterator::Next,
    &JobManager::SubmitJob,
    &TVObjectBase::AddInt,
    &TVObjectBase::AddInt64,
    &TVObjectBase::AddReal,
    &TVObjectBase::AddValue,
    &TVObjectBase::Allocate,
    &TVObjectBase::FindMemberByName,
    &TVObjectBase::GetDisposeMethod,
    &TVObjectBase::GetMemberRef,
    &TVObjectBase::GetOrAddMemberByName,
    &TVObjectBase::GetOwnMemberRef,
    &TVObjectBase::HasMemberByName,
    &TVObjectBase::Mark,
    &TVObjectBase::MarkChildren,
    &TVObjectBase::MarkThis,
    &TVObjectBase::PreFree,
    &cArray<RValue*>::Clear,
    // Services that the code keeps under its own names: the runner console, the global object, the
    // runner's globals, the whole-pixel collision flag, the text-visited set, the rollback state.
    &g_DebugConsole,
    &g_GlobalObject,
    &g_Runner,
    &Run_Room,
    &NewRoom,
    &GameOptions::wholePixelCollision,
    &Value_TextVisited_Add,
    &Value_TextVisited_Contains,
    &Value_TextVisited_Remove,
    &Instance_TakeNextId,
    &Command_InstanceCreateLayerByName,
    &Room_GetActiveInstances,
    &Room_GetDeactivatedInstances,
    &g_RollbackState
);

namespace {

// Types have no address to put in the table above, so they are pinned here by size. sizeof needs a
// complete type: a header that only forward-declares the class makes its line a compile error,
// although pointers to the class would still work. A complete type has a size of at least 1, so
// the comparison holds whenever the line compiles. No object is made, so constructors play no
// part.
static_assert(sizeof(BuiltinFunctionRecord) > 0);
static_assert(sizeof(BuiltinFunctionTable) > 0);
// No entry of the table spells CEvent, so this line alone ties the file to its definition.
static_assert(sizeof(CEvent) > 0);
// The table also takes the addresses of CInstance members, which already needs the full class and
// needs those members to be accessible from outside it. This line keeps the type itself required
// even if those entries go.
static_assert(sizeof(CInstance) > 0);
// CObjectClass is also the argument of CHash<CObjectClass>::Insert in the table. Taking that
// address instantiates Insert for this type when the header defines its body, so the body has to
// compile with CObjectClass.
static_assert(sizeof(CObjectClass) > 0);
static_assert(sizeof(CRoom) > 0);
// Taking a function's address does not need its parameter or return types to be complete, so the
// Script_ entries of the table could compile with CScript merely declared. This line adds the
// demand for its definition.
static_assert(sizeof(CScript) > 0);
static_assert(sizeof(CScriptRef) > 0);
static_assert(sizeof(CTimeLine) > 0);
static_assert(sizeof(CWeakRef) > 0);
// The list is in byte order, with capitals before lower-case letters: CWeakRef comes before
// CountedString, and TVOVLException before TVObjectBase. A new type goes in by the same order,
// which makes a repeated or absent one easy to spot.
static_assert(sizeof(CountedString) > 0);
static_assert(sizeof(DS_GCProxy) > 0);
// sizeof takes an enumeration as well as a class, so this line works whichever of the two
// EventType is.
static_assert(sizeof(EventType) > 0);
static_assert(sizeof(GCState) > 0);
// The table names one member, GameOptions::wholePixelCollision. Renaming another option breaks
// nothing in this file, as the size check looks at no member.
static_assert(sizeof(GameOptions) > 0);
static_assert(sizeof(HTTP_REQ_CONTEXT) > 0);
// A template has no size until it is given arguments, so one concrete pair is used. sizeof
// instantiates the class with the declarations of its member functions but not their bodies; an
// error inside a body shows only where that function is used.
static_assert(sizeof(HashMap<int32_t, RValue*>) > 0);
static_assert(sizeof(InstanceIterator) > 0);
// Code can hold a Mutex by value only where the full type is visible. The Mutex_ entries of the
// table bind functions and do not prove that.
static_assert(sizeof(Mutex) > 0);
// cArray<RValue*> in the table and the HashMap above hold pointers, for which a forward
// declaration of RValue would do. This line asks for the full type.
static_assert(sizeof(RValue) > 0);
static_assert(sizeof(RandomState) > 0);
static_assert(sizeof(RefDynamicArrayOfRValue) > 0);
// The g_RollbackState entry of the table covers the variable; this line covers the type, which
// could be renamed independently of it.
static_assert(sizeof(RollbackState) > 0);
static_assert(sizeof(TVOVLException) > 0);
static_assert(sizeof(TVObjectBase) > 0);

// The real checks are over before this runs: an undeclared name stops the compiler, and a function
// declared but not defined stops the linker. The test calls no service and only gives those checks
// a place in the test report. A function in the table must not be overloaded, because make_tuple
// could not tell which one the address means; adding an overload to a listed service breaks the
// build here.
TEST(ServiceBindingsTest, EveryServiceIsReachedUnderItsName) {
    // decltype reads only the type of the tuple, so the count is known at compile time and does
    // not depend on what the services do. The unsigned 0u matches the size_t count and avoids a
    // comparison of mixed signs.
    EXPECT_GT(std::tuple_size_v<decltype(g_ServiceBindings)>, 0u);
}

}  // namespace
