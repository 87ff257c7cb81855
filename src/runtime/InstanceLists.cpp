#include "runtime/InstanceLists.h"

namespace {
void NoRoom(InstanceVisitor, void*) {}
bool NoObject(int32_t, InstanceVisitor, void*) { return false; }
bool NoAncestry(const CInstance*, int32_t) { return false; }
}  // namespace

InstanceLists Instance_Lists = {NoRoom, NoObject, NoAncestry};
