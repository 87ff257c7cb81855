#pragma once

#include <cstdint>

struct VMExecFrame;

// An instruction handler: (word, stack pointer, the 4 bytes after the word, frame) to the new
// stack pointer. Handlers that branch, call or return set the frame's pc and index themselves.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame);

// The bytecode of one code record and its threaded form: one handler per instruction (plus one),
// the byte offset where each instruction starts (plus the code's size), the step the loop runs in
// place for each (a VMStep) and the operand that step reads, decoded, and the map from each
// 4-byte word to the index of the instruction starting there (-1 inside an instruction). The threaded arrays are made once per code address and shared by every buffer
// over it, through a process-wide registry.
struct VMBuffer {
    int32_t size = 0;            // bytes of code
    uint32_t localsWord = 0;     // locals count
    uint32_t argumentWord = 0;   // argument count (low 13 bits) and code flags (top 3 bits)
    const uint8_t* bytes = nullptr;
    bool ownsBytes = false;      // bytes are a memory-manager block of this buffer
    VMHandler* handlers = nullptr;
    int32_t* starts = nullptr;
    uint8_t* steps = nullptr;
    int32_t* operands = nullptr;
    int32_t* offsetMap = nullptr;
    // Some instruction may reach the running function's locals object; only a built threaded
    // form clears it, for code that never does, which then runs without one.
    bool touchesLocals = true;
    uint32_t localSlots = 0;  // of the frame's cells that the steps name (see VM_SLOT_CELLS)
    // The arrays are this buffer's own, so the registry holds it for its address and no look-up
    // is needed before each run.
    bool builtHere = false;
    // VMBuffer_FreeEpoch when the arrays were taken from the buffer that built them: while it is
    // unchanged no arrays were freed since, and they serve without a look-up.
    uint32_t preparedEpoch = 0;

    VMBuffer() = default;
    ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Frees the threaded arrays when this buffer built them, and forgets them in the registry so
    // that a later buffer at the same address builds its own.
    void FreePrepared();
};

// Counts the times any buffer freed its threaded arrays.
extern uint32_t VMBuffer_FreeEpoch;

// Whether the buffer's threaded arrays serve as they are: its own, or taken since the last free.
inline bool VMBuffer_Ready(const VMBuffer* buffer) {
    return buffer->builtHere || (buffer->handlers && buffer->preparedEpoch == VMBuffer_FreeEpoch);
}

// The buffer whose threaded arrays serve that code address, or null.
VMBuffer* VMBuffer_Registered(const uint8_t* bytes);
// Makes the buffer the owner of the threaded arrays for its address.
void VMBuffer_Register(VMBuffer* buffer);
