/*
 * Puts the buffer operations within reach of scripts. The builtins read their arguments, turn a
 * handle into an IBuffer, call an operation on it and place the outcome in result. Where a failure
 * has its own answer, usually -1 or 0, that answer is stored before the checks, so an early return
 * leaves it standing. The vertex builtins first pass through shared checks that fill a
 * VertexSource, and only then copy bytes. Buffer_Init has to run before scripts use any of this,
 * since it makes the locks and registers the table of builtins.
 */
#include "functions/BufferBuiltins.h"

#include "data/buffers/AsyncSaveLoadBuiltins.h"
#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferGraphics.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/Buffer_Standard.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <algorithm>
#include <climits>

namespace {

// The buffer that argument `index` names; otherwise reported and null.
IBuffer* BufferArg(const RValue* args, int index) {
    // The argument is converted once, so the handle in the report is the very one that was looked
    // up.
    const int32_t handle = Value_GetArgInt32(args, index);
    IBuffer* buffer = Buffer_Get(handle);
    if (!buffer) Error_Report("Illegal Buffer Index %d", handle);
    return buffer;
}

// The silent handle test of buffer_exists and its two neighbours: only kinds that read as a
// number are looked at.
IBuffer* BufferArgQuietly(const RValue* args, int index) {
    // An argument of another kind gives null without being converted, so buffer_exists answers
    // false and the type and alignment queries answer -1.
    switch (Value_Kind(&args[index])) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return Buffer_Get(Value_GetArgInt32(args, index));
    default:
        return nullptr;
    }
}

// Both ends are allowed, and a power of two is not required: 1, 3 and 1024 pass, 0 and 1025 do
// not.
bool IsLegalAlignment(int32_t alignment) { return alignment >= 1 && alignment <= 1024; }

// The value a write, poke or fill stores: the argument itself, or for the text types the
// argument's text form.
class WriteValue {
public:
    // The text starts unset so that the destructor can free it whether or not a text was made. A
    // string argument is used in place; a number written as a text type is first turned into a new
    // string, and value_ then points at that member.
    WriteValue(int type, const RValue* args, int index) : value_(&args[index]) {
        Value_InitUnset(&text_);
        if (BufferDataType_IsText(type) && Value_Kind(value_) != VALUE_STRING) {
            Value_InitString(&text_, Value_GetArgString(args, index));
            value_ = &text_;
        }
    }
    ~WriteValue() { Value_Free(&text_); }
    // A copy would keep pointing at the text inside the first object, and both destructors would
    // release the same string.
    WriteValue(const WriteValue&) = delete;
    WriteValue& operator=(const WriteValue&) = delete;

    // The pointer may lead into this object, so it must not be kept beyond the object's life. The
    // callers hold the object in a local variable until the buffer call has returned.
    const RValue* get() const { return value_; }

private:
    RValue text_;
    const RValue* value_;
};

// A new grow buffer that `fill` pours content into; it takes a slot only when content arrived.
template <typename Fill>
int32_t AdoptIfFilled(Fill fill) {
    // Until Buffer_Adopt receives it, the buffer belongs to this function alone. A failed fill
    // therefore ends in a plain delete, with no handle to take back, and the caller sees -1.
    auto* buffer = new Buffer_Standard(0, buffer_grow, 1);
    if (fill(buffer)) return Buffer_Adopt(buffer);
    delete buffer;
    return -1;
}

void buffer_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Stays as the answer when the size or the alignment is refused below.
    Value_SetReal(&result, -1);
    const int32_t size = Value_GetArgInt32(args, 0);
    const int32_t type = Value_GetArgInt32(args, 1);
    const int32_t alignment = Value_GetArgInt32(args, 2);
    // Sizes stop short of the int32 limit, so that no offset into a buffer can overflow.
    if (size < 0 || size > Buffer_MaxSize) {
        Error_Report("buffer_create: Illegal size %d", size);
        return;
    }
    if (!IsLegalAlignment(alignment)) {
        Error_Report("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    Value_SetReal(&result, Buffer_Create(size, type, alignment));
}

void buffer_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A positive answer counts the users that prevented the deletion. Any other answer passes
    // without a report.
    if (int32_t users = Buffer_DeleteUnlessInUse(Value_GetArgInt32(args, 0)); users > 0) {
        Error_Report("Cannot delete buffer, it's in use by %d others", users);
    }
}

void buffer_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetBool(&result, BufferArgQuietly(args, 0) != nullptr);
}

void buffer_get_type(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const IBuffer* buffer = BufferArgQuietly(args, 0);
    Value_SetReal(&result, buffer ? buffer->type : -1);
}

void buffer_get_alignment(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const IBuffer* buffer = BufferArgQuietly(args, 0);
    Value_SetReal(&result, buffer ? buffer->alignment : -1);
}

void buffer_get_size(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Unlike the type and alignment queries, this one reports an illegal handle as well as
    // answering -1.
    Value_SetReal(&result, -1);
    if (const IBuffer* buffer = BufferArg(args, 0)) Value_SetReal(&result, buffer->size);
}

void buffer_tell(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    if (const IBuffer* buffer = BufferArg(args, 0)) Value_SetReal(&result, buffer->position);
}

void buffer_get_address(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetPointer(&result, nullptr);
    // This is the buffer's own storage, not a copy, so the pointer is good only for as long as the
    // buffer keeps that storage.
    if (IBuffer* buffer = BufferArg(args, 0)) Value_SetPointer(&result, buffer->data);
}

void buffer_sizeof(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The argument is a data type and not a buffer handle, so no lookup takes place.
    Value_SetReal(&result, BufferDataType_Size(Value_GetArgInt32(args, 0)));
}

void buffer_set_used_size(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t size = Value_GetArgInt32(args, 1);
    // Zero is accepted; a negative size is refused before the buffer is touched.
    if (size < 0) {
        Error_Report("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    buffer->CoverUsed(size);
}

void buffer_resize(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Resize(Value_GetArgInt32(args, 1));
}

void buffer_write(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t type = Value_GetArgInt32(args, 1);
    // The type has to be known first, because it decides whether the value is converted to text. A
    // converted text lives until the function returns, which is after Write has used it.
    WriteValue value(type, args, 2);
    Value_SetReal(&result, buffer->Write(type, value.get()));
}

void buffer_read(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // An illegal handle thus reads as 0, the same value that a read outside the buffer ends up
    // with.
    Value_SetReal(&result, 0);
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    // A read outside the buffer is recognised by two signs together: the return value -1 and the
    // real -3 left in result. Testing both keeps a genuine -3 that was stored in the buffer, as
    // long as Read returns something other than -1. The marker is then replaced by 0 so that the
    // script never sees it.
    if (buffer->Read(Value_GetArgInt32(args, 1), &result) == -1 && Value_Kind(&result) == VALUE_REAL &&
        result.real == -3) {
        Value_SetReal(&result, 0);
        Error_ReportText("Attempting to read from outside the buffer, returning 0");
    }
}

void buffer_peek(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Peek(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), &result);
}

void buffer_poke(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    // The type is argument 2 and the value argument 3 here, one place later than in buffer_write,
    // because the place to write to comes before them.
    const int32_t type = Value_GetArgInt32(args, 2);
    WriteValue value(type, args, 3);
    buffer->Poke(Value_GetArgInt32(args, 1), type, value.get());
}

void buffer_seek(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    if (IBuffer* buffer = BufferArg(args, 0)) {
        // Argument 1 is a seek base such as buffer_seek_start and argument 2 the offset that goes
        // with it. The script receives whatever Seek returns.
        Value_SetReal(&result, buffer->Seek(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2)));
    }
}

void buffer_fill(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return;
    const int32_t type = Value_GetArgInt32(args, 2);
    WriteValue value(type, args, 3);
    // Arguments 1 and 4 go to Fill ahead of the type and value, although the script passes the
    // type and value between them.
    buffer->Fill(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 4), type, value.get(), -1, true);
}

void buffer_copy(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The answer is 0 whether the copy runs or a check fails, so a refused copy shows only in the
    // report.
    Value_SetReal(&result, 0);
    const int32_t sourceHandle = Value_GetArgInt32(args, 0);
    const int32_t destinationHandle = Value_GetArgInt32(args, 3);
    IBuffer* source = Buffer_Get(sourceHandle);
    IBuffer* destination = Buffer_Get(destinationHandle);
    // Both handles are looked up before the tests, but only the first failure is reported: with
    // two illegal handles the script hears about the source alone.
    if (!source) {
        Error_Report("Illegal Source Buffer Index %d", sourceHandle);
    } else if (!destination) {
        Error_Report("Illegal Destination Buffer Index %d", destinationHandle);
    } else if (source == destination) {
        Error_ReportText("Source and Destination buffers can't be the same");
    } else {
        source->CopyTo(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), destination, Value_GetArgInt32(args, 4));
    }
}

void buffer_save(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    // The fixed 0 and -1 stand where buffer_save_ext passes the script's own arguments 2 and 3.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Save(Value_GetArgString(args, 1), 0, -1);
}

void buffer_save_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = BufferArg(args, 0)) {
        buffer->Save(Value_GetArgString(args, 1), Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3));
    }
}

void buffer_load(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    // The lambda keeps only the pointer to the name, which is enough because AdoptIfFilled runs it
    // before returning. A failed load goes to the debug console and not through Error_Report, and
    // the script can recognise it by the answer -1.
    const int32_t index = AdoptIfFilled([name](IBuffer* buffer) { return buffer->Load(name, 0, -1, 0); });
    if (index < 0) g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
    Value_SetReal(&result, index);
}

void buffer_load_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Loads into a buffer that the script already holds, so no new slot is taken. Argument 2
    // replaces the final 0 that buffer_load passes.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Load(Value_GetArgString(args, 1), 0, -1, Value_GetArgInt32(args, 2));
}

void buffer_load_partial(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = BufferArg(args, 0)) {
        // Arguments 2 and 3 replace the fixed 0 and -1 of the other two loads, and argument 4
        // plays the part that argument 2 has in buffer_load_ext.
        buffer->Load(Value_GetArgString(args, 1), Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                     Value_GetArgInt32(args, 4));
    }
}

// The digests and Base64 text of a buffer range: (buffer, offset, size).
template <void (IBuffer::*Digest)(RValue*, int, int)>
void RangeText(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The operation is a template argument, so each table entry gets a function of its own with
    // the ordinary builtin signature. Another operation can join by a table entry alone if it
    // takes the same result, offset and size.
    if (IBuffer* buffer = BufferArg(args, 0)) (buffer->*Digest)(&result, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2));
}

void buffer_base64_decode(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* text = Value_GetArgString(args, 0);
    // Works like buffer_load with a text as the source: the script gets a new handle, or -1 when
    // Base64Decode answers false and the buffer is dropped.
    Value_SetReal(&result, AdoptIfFilled([text](IBuffer* buffer) { return buffer->Base64Decode(text, 0, -1); }));
}

void buffer_base64_decode_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Base64Decode(Value_GetArgString(args, 1), Value_GetArgInt32(args, 2), -1);
}

// The buffer and the surface of buffer_get_surface and buffer_set_surface; null when either is
// missing, after the report.
IBuffer* SurfaceBuffer(const RValue* args) {
    // The buffer is tested before the surface, so a call with both wrong reports only the buffer.
    IBuffer* buffer = BufferArg(args, 0);
    if (!buffer) return nullptr;
    const int32_t surface = Value_GetArgInt32(args, 1);
    if (BufferGraphics_SurfaceExists(surface)) return buffer;
    Error_Report("surface does not exist %d", surface);
    return nullptr;
}

void buffer_get_surface(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = SurfaceBuffer(args)) {
        // GetSurface takes no offset, so argument 2 is handed over by moving the buffer's
        // position, and this must happen before the call. The script's earlier position is lost.
        // SetSurface, in contrast, receives the offset directly and needs no seek.
        buffer->Seek(buffer_seek_start, Value_GetArgInt32(args, 2));
        buffer->GetSurface(Value_GetArgInt32(args, 1));
    }
}

void buffer_set_surface(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IBuffer* buffer = SurfaceBuffer(args)) buffer->SetSurface(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2));
}

// The vertex buffer tests that the three vertex builtins share, in their order; each failure is
// reported with the builtin's prefix. A builtin that names a range of vertices also has it
// checked and cut to the vertices after the start.
struct VertexSource {
    // The view is filled by TakeVertexBuffer, so it means nothing until that function has returned
    // true.
    VertexBufferView view;
    // Start and count are in vertices, not bytes; they are multiplied by the stride only when the
    // copy is made. Without a range check they cover the whole vertex buffer.
    int32_t start = 0;
    int32_t count = 0;
};

// The wording is passed in because creating and copying describe the same three failures
// differently.
struct VertexMessages {
    const char* missing;
    const char* frozen;
    const char* empty;
};

bool TakeVertexBuffer(int32_t index, const char* prefix, const VertexMessages& messages, VertexSource* source) {
    // The lookup comes first because it fills the view that the later tests read. The chain stops
    // at the first failure, so one call gives one report, and count is set only on success.
    if (!BufferGraphics_VertexBuffer(index, &source->view)) {
        Error_Report("%s%s", prefix, messages.missing);
    } else if (source->view.frozen) {
        Error_Report("%s%s", prefix, messages.frozen);
    } else if (source->view.vertexCount <= 0 || !source->view.hasFormat) {
        Error_Report("%s%s", prefix, messages.empty);
    } else {
        source->count = source->view.vertexCount;
        return true;
    }
    return false;
}

bool TakeVertexRange(int32_t start, int32_t count, const char* prefix, VertexSource* source) {
    // Relies on the view, so TakeVertexBuffer must have succeeded before this runs.
    if (count <= 0) {
        Error_Report("%sSpecified number of verts invalid.", prefix);
        return false;
    }
    if (start < 0 || start >= source->view.vertexCount) {
        Error_Report("%sSpecified start vertex out of range.", prefix);
        return false;
    }
    source->start = start;
    // A count that runs past the end is shortened, not refused: with 10 vertices, start 8 and
    // count 5 leave 2. The tests above make sure that at least one vertex remains.
    source->count = std::min(count, source->view.vertexCount - start);
    // The format is tested last, so a bad range is reported ahead of an invalid format.
    if (source->view.formatRegistered) return true;
    Error_Report("%svertex format is invalid.", prefix);
    return false;
}

constexpr VertexMessages kCreateMessages = {"Specified vertex buffer doesn't exist.",
                                            "Can't create buffer from frozen vertex buffer.",
                                            "Can't create buffer from empty vertex buffer."};

// A new buffer holding the vertices of the source, all bytes used; -1 after the report when it
// cannot be made.
int32_t CreateFromVertices(const VertexSource& source, int32_t type, int32_t alignment) {
    const int64_t stride = source.view.stride;
    // The product is formed in 64 bits so that a large one can be compared with the limit: a
    // stride of 36 and 100000000 vertices make 3600000000 bytes, more than an int32 holds.
    const int64_t bytes = stride * source.count;
    // A size out of bounds becomes -1 and so shares the report below with a failed Buffer_Create.
    // The cast to int runs only after the bounds have been checked.
    const int32_t index = bytes >= 0 && bytes <= Buffer_MaxSize ? Buffer_Create(int(bytes), type, alignment) : -1;
    if (index < 0) {
        Error_ReportText("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    // The source pointer is moved to the first wanted vertex, so the copy itself starts at 0: a
    // stride of 24 and start 10 skip 240 bytes.
    Buffer_CopyMemory(Buffer_Get(index), source.view.bytes + stride * source.start, int(bytes), 0, int(bytes), 0,
                      false, false, false);
    return index;
}

// The vertex buffer (argument 0) and the alignment (argument 2) that both creation builtins take.
bool TakeVertexCreation(RValue* args, const char* prefix, VertexSource* source, int32_t* alignment) {
    // The alignment is read only once the vertex buffer has passed. On false it may still hold the
    // caller's initial 0, so both callers return at once.
    if (!TakeVertexBuffer(Value_GetArgInt32(args, 0), prefix, kCreateMessages, source)) return false;
    *alignment = Value_GetArgInt32(args, 2);
    if (IsLegalAlignment(*alignment)) return true;
    Error_Report("%sIllegal alignment size", prefix);
    return false;
}

void buffer_create_from_vertex_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    VertexSource source;
    int32_t alignment = 0;
    if (!TakeVertexCreation(args, "buffer_create_from_vertex_buffer: ", &source, &alignment)) return;
    // No range was taken, so the source still says start 0 and every vertex.
    Value_SetReal(&result, CreateFromVertices(source, Value_GetArgInt32(args, 1), alignment));
}

void buffer_create_from_vertex_buffer_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    constexpr const char* kPrefix = "buffer_create_from_vertex_buffer_ext: ";
    VertexSource source;
    int32_t alignment = 0;
    if (!TakeVertexCreation(args, kPrefix, &source, &alignment)) return;
    // Narrows the source to arguments 3 and 4. It has to follow the creation checks, which fill
    // the view it tests against.
    if (!TakeVertexRange(Value_GetArgInt32(args, 3), Value_GetArgInt32(args, 4), kPrefix, &source)) return;
    Value_SetReal(&result, CreateFromVertices(source, Value_GetArgInt32(args, 1), alignment));
}

void buffer_copy_from_vertex_buffer(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    constexpr const char* kPrefix = "buffer_copy_from_vertex_buffer: ";
    constexpr VertexMessages kMessages = {"Illegal Vertex Buffer Index", "Can't copy from frozen vertex buffer.",
                                          "Can't copy from empty vertex buffer."};
    VertexSource source;
    // The short circuit matters: the range is checked only when the first call has filled the
    // view.
    if (!TakeVertexBuffer(Value_GetArgInt32(args, 0), kPrefix, kMessages, &source) ||
        !TakeVertexRange(Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), kPrefix, &source)) {
        return;
    }
    IBuffer* destination = Buffer_Get(Value_GetArgInt32(args, 3));
    if (!destination) {
        Error_Report("%sIllegal Destination Buffer Index", kPrefix);
        return;
    }
    const int64_t stride = source.view.stride;
    const int64_t length = stride * source.view.vertexCount;
    // This length covers the whole vertex buffer, not just the range. Since start plus count never
    // exceeds the vertex count, a length that fits an int guarantees that the start offset and
    // range size cast below fit too.
    if (length > INT32_MAX) return;
    // Here the whole block is passed together with the byte offset of the range, where
    // CreateFromVertices moves the pointer instead. The first two flags follow the destination:
    // one is set for grow buffers and for buffers of size 0, the other for wrap buffers.
    Buffer_CopyMemory(destination, source.view.bytes, int(length), int(stride * source.start),
                      int(stride * source.count), Value_GetArgInt32(args, 4),
                      destination->type == buffer_grow || destination->size == 0, destination->type == buffer_wrap,
                      false);
}

// buffer_compress and buffer_decompress: a new buffer of the source's type and alignment over
// the block that the operation made.
template <typename Make>
void FromNewBlock(RValue& result, const RValue* args, const char* missing, Make make) {
    Value_SetReal(&result, -1);
    // The handle is looked up directly and not through BufferArg, because these two builtins
    // report a text of their own.
    IBuffer* source = Buffer_Get(Value_GetArgInt32(args, 0));
    if (!source) {
        Error_ReportText(missing);
        return;
    }
    int length = 0;
    // A null block leaves the -1 from above as the answer. The type and alignment are read from
    // the source after the operation, so the source must still exist then.
    if (uint8_t* block = make(source, &length)) {
        Value_SetReal(&result, Buffer_CreateFromMemory(block, length, true, source->type, source->alignment));
    }
}

void buffer_compress(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Offset and size are read here and captured by value, since FromNewBlock itself knows only
    // about argument 0.
    const int32_t offset = Value_GetArgInt32(args, 1);
    const int32_t size = Value_GetArgInt32(args, 2);
    FromNewBlock(result, args, "Error in buffer_compress(): Illegal Buffer Index",
                 [offset, size](IBuffer* source, int* length) { return source->Compress(offset, size, length); });
}

void buffer_decompress(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // No range is captured: the operation takes nothing from the script but the buffer.
    FromNewBlock(result, args, "Error in buffer_decompress(): Illegal Buffer Index",
                 [](IBuffer* source, int* length) { return source->Decompress(length); });
}

// The number is how many arguments the function reads: buffer_fill uses 0 to 4 and has 5. The
// functions index args without looking at the argument count, so a change to one must be matched
// in the other.
constexpr BuiltinFunctionRecord kBufferBuiltins[] = {
    {"buffer_create", buffer_create, 3},
    {"buffer_delete", buffer_delete, 1},
    {"buffer_exists", buffer_exists, 1},
    {"buffer_get_type", buffer_get_type, 1},
    {"buffer_get_alignment", buffer_get_alignment, 1},
    {"buffer_get_size", buffer_get_size, 1},
    {"buffer_tell", buffer_tell, 1},
    {"buffer_get_address", buffer_get_address, 1},
    {"buffer_sizeof", buffer_sizeof, 1},
    {"buffer_set_used_size", buffer_set_used_size, 2},
    {"buffer_resize", buffer_resize, 2},
    {"buffer_write", buffer_write, 3},
    {"buffer_read", buffer_read, 2},
    {"buffer_peek", buffer_peek, 3},
    {"buffer_poke", buffer_poke, 4},
    {"buffer_seek", buffer_seek, 3},
    {"buffer_fill", buffer_fill, 5},
    {"buffer_copy", buffer_copy, 5},
    {"buffer_save", buffer_save, 2},
    {"buffer_save_ext", buffer_save_ext, 4},
    {"buffer_load", buffer_load, 1},
    {"buffer_load_ext", buffer_load_ext, 3},
    {"buffer_load_partial", buffer_load_partial, 5},
    {"buffer_md5", RangeText<&IBuffer::MD5>, 3},
    {"buffer_sha1", RangeText<&IBuffer::SHA1>, 3},
    {"buffer_crc32", RangeText<&IBuffer::CRC32>, 3},
    {"buffer_base64_encode", RangeText<&IBuffer::Base64Encode>, 3},
    {"buffer_base64_decode", buffer_base64_decode, 1},
    {"buffer_base64_decode_ext", buffer_base64_decode_ext, 3},
    {"buffer_get_surface", buffer_get_surface, 3},
    {"buffer_set_surface", buffer_set_surface, 3},
    {"buffer_create_from_vertex_buffer", buffer_create_from_vertex_buffer, 3},
    {"buffer_create_from_vertex_buffer_ext", buffer_create_from_vertex_buffer_ext, 5},
    {"buffer_copy_from_vertex_buffer", buffer_copy_from_vertex_buffer, 5},
    {"buffer_compress", buffer_compress, 3},
    {"buffer_decompress", buffer_decompress, 1},
};

}  // namespace

void Buffer_Init() {
    // The locks are made before registration, so no builtin becomes known to scripts while they
    // are still missing.
    Buffer_CreateLocks();
    Code_Function_AddAll(kBufferBuiltins);
    Code_Function_AddAll(AsyncSaveLoad_Builtins());
}
