/*
 * Maps each code address to the buffer that built its threaded arrays, and frees those arrays.
 * Only the registered buffer frees them; one that borrowed them just drops its pointers. The epoch
 * tells borrowers when their pointers may be stale.
 */
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/interpreter/VMFrame.h"

#include "runtime/containers/HashMap.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// Code addresses are 4 apart at least, so the address itself spreads well.
struct CodeAddressTraits {
    static uint32_t Hash(const uint8_t* key) { return uint32_t(reinterpret_cast<uintptr_t>(key) + 1) & 0x7fffffffu; }
    static bool Equals(const uint8_t* a, const uint8_t* b) { return a == b; }
};
using Registry = HashMap<const uint8_t*, VMBuffer*, CodeAddressTraits>;

Registry& TheRegistry() {
    // The map is never deleted, so buffers destroyed during program exit can still look themselves
    // up.
    static Registry* registry = new Registry(8);
    return *registry;
}

}  // namespace

uint32_t VMBuffer_FreeEpoch = 0;

VMBuffer::~VMBuffer() {
    FreePrepared();
    if (ownsBytes) MemoryManager_Free(const_cast<uint8_t*>(bytes));
}

void VMBuffer::FreePrepared() {
    Registry& registry = TheRegistry();
    const Registry::Element* entry = bytes ? registry.Find(bytes) : nullptr;
    if (entry && entry->value == this) {
        // A running frame's slot cells name the arrays by their address, which new ones may take.
        for (VMExecFrame* frame = VM_CurrentFrame; frame; frame = frame->outer) frame->slotOperands = nullptr;
        MemoryManager_Free(handlers);
        MemoryManager_Free(starts);
        MemoryManager_Free(steps);
        MemoryManager_Free(operands);
        MemoryManager_Free(offsetMap);
        registry.Delete(bytes);
        // A borrower that noted epoch 3 now sees 4, so VMBuffer_Ready turns false for it.
        ++VMBuffer_FreeEpoch;
    }
    handlers = nullptr;
    starts = nullptr;
    steps = nullptr;
    operands = nullptr;
    offsetMap = nullptr;
    touchesLocals = true;
    localSlots = 0;
    builtHere = false;
}

VMBuffer* VMBuffer_Registered(const uint8_t* bytes) {
    const Registry::Element* entry = TheRegistry().Find(bytes);
    return entry ? entry->value : nullptr;
}

// bytes must be set before this and stay unchanged, because FreePrepared finds the entry by it.
void VMBuffer_Register(VMBuffer* buffer) { TheRegistry().Insert(buffer->bytes, buffer); }
