/*
 * Provides the script functions that build vertex formats and create, fill, freeze and submit
 * vertex buffers. Each reads its arguments, reports script errors and leaves the work to the
 * format and buffer modules. The element writers are generated from one table in two families: the
 * checked one places each element at its offset in the format and tracks it in writtenMask, while
 * the fast one appends in call order and counts elements. Vertex_Builtins lists the checked
 * family, and VertexBuffer_SetCheckedWriters swaps the writers, submit and freeze between the
 * families by name.
 */
#include "graphics/vertexbuffers/VertexBuiltins.h"

#include "data/buffers/BufferManager.h"
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "graphics/vertexbuffers/VertexFormat.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// ---- Formats ----

struct AddKind {
    // Serves both as the registered function name and as the name in error messages.
    const char* name;
    int32_t type, usage;
};
// kOtherBuiltins refers to rows of this table by number for its alternative spellings, so
// inserting or reordering rows means updating those numbers.
constexpr AddKind kAdds[] = {
    {"vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION},
    {"vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION},
    {"vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR},
    {"vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL},
    {"vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD},
};

// Shared by the fixed and custom add functions, so both report a missing vertex_format_begin and a
// full format in the same words.
void AddElement(const char* name, int32_t type, int32_t usage) {
    switch (VertexFormat_Add(type, usage)) {
    case VertexFormatBuild::NotStarted: Error_Report("%s(): haven't started a new format.", name); break;
    case VertexFormatBuild::TooManyElements: Error_Report("%s(): Too many elements", name); break;
    default: break;
    }
}

// The row is a template parameter because a builtin record holds a plain function pointer, with
// nowhere to pass the row at run time.
template <size_t I>
void vertex_format_add(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    AddElement(kAdds[I].name, kAdds[I].type, kAdds[I].usage);
}

void vertex_format_add_custom(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t type = Value_GetArgInt32(args, 0), usage = Value_GetArgInt32(args, 1);
    // The range test relies on FLOAT1 being the lowest type constant and UBYTE4 the highest.
    if (type < VERTEX_TYPE_FLOAT1 || type > VERTEX_TYPE_UBYTE4) {
        Error_Report("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > 14) {
        Error_Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Usages 5 and 6 are accepted but stored as texture coordinates, so vertex_texcoord can fill
    // such an element when its type is FLOAT2.
    AddElement("vertex_format_add_custom", type, usage == 5 || usage == 6 ? VERTEX_USAGE_TEXCOORD : usage);
}

void vertex_format_begin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    // The result is -1 even when the format is started; scripts get the id from vertex_format_end.
    Value_SetReal(&result, -1);
    if (argc != 0) {
        Error_Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (VertexFormat_Begin() == VertexFormatBuild::AlreadyStarted)
        Error_Report("vertex_format_begin(): Can't start a new format, still creating another one.");
}

void vertex_format_end(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    int32_t id = -1;
    if (VertexFormat_End(&id) != VertexFormatBuild::Ok)
        Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.");
    Value_SetReal(&result, id);
}

void vertex_format_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    VertexFormat_Delete(int32_t(Value_GetArgUInt32(args, 0)));
}

// ---- Buffers ----

void vertex_create_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    if (argc != 0) {
        Error_Report("vertex_create_buffer: Illegal argument count");
        Value_SetReal(&result, -1);
        return;
    }
    // This is only the starting size, since the writers grow the block when it runs out.
    Value_SetReal(&result, VertexBuffer_Create(kVertexBufferDefaultBytes));
}

// Sizes below 256 are raised to 256. Creation fails only for a size past 2 GiB, and the script
// then gets -1.
void vertex_create_buffer_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = VertexBuffer_Create(Value_GetArgUInt32(args, 0));
    if (index < 0) Error_Report("vertex_create_buffer_ext: could not create vertex buffer");
    Value_SetReal(&result, index);
}

void vertex_delete_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The result stays -1 whether or not a buffer was deleted.
    Value_SetReal(&result, -1);
    if (argc != 1) Error_Report("vertex_delete_buffer: Illegal argument count");
    else if (!VertexBuffer_Delete(Value_GetArgInt32(args, 0)))
        Error_Report("vertex_delete_buffer: Invalid vertex buffer specified");
}

void vertex_begin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Graphics_VertexBegin(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1));
}

void vertex_end(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Graphics_VertexEnd(Value_GetArgInt32(args, 0));
}

// Counts complete vertices only, so while a buffer is being written the vertex in progress is not
// included. Errors leave the result at 0.
void vertex_get_number(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (argc != 1) {
        Error_Report("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    if (!buffer) Error_Report("vertex_get_number: specified vertex buffer doesn't exists");
    else Value_SetReal(&result, buffer->vertexCount);
}

void vertex_get_buffer_size(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    if (!buffer) Error_Report("Vertex Buffer index is out of range");
    // This is the allocated size, not the bytes written: a new default buffer reports 32768 while
    // still empty.
    Value_SetReal(&result, buffer ? double(buffer->capacity) : -1.0);
}

// The freeze for both forms: the fast one skips only the argument count.
void Freeze(RValue& result, RValue* args) {
    // Covers both error cases. A device that refuses the buffer also gives -1, but without an
    // error report.
    Value_SetReal(&result, -1);
    VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    if (!buffer || buffer->frozen) Error_Report("vertex_freeze: Illegal vertex buffer specified.");
    else if (buffer->writeFormat != -1) Error_Report("vertex_freeze: must end the vertex builder first");
    else Value_SetReal(&result, VertexBuffer_Freeze(buffer));
}

void vertex_freeze(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 1) {
        Value_SetReal(&result, -1);
        Error_Report("vertex_freeze: Illegal argument count");
        return;
    }
    Freeze(result, args);
}

void vertex_freeze_fast(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) { Freeze(result, args); }

// The fast submit: the missing buffer and the fan a frozen buffer cannot draw.
void vertex_submit_fast(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The result stays -1 after a successful draw too.
    Value_SetReal(&result, -1);
    VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    const int32_t primitive = Value_GetArgInt32(args, 1);
    if (!buffer) Error_Report("vertex_submit: Illegal vertex buffer specified.");
    else if (buffer->frozen && primitive == 6) Error_Report("vertex_submit: Primitive type error.");
    else VertexBuffer_Submit(buffer, primitive, int64_t(Value_GetArgPointer(args, 2)));
}

// Unlike the fast form, this checks the argument count, that the buffer has been finished at least
// once, and the full primitive range: 1 to 6, or 1 to 5 when frozen. The texture is read as a
// pointer-sized value because it may be a page-entry handle as well as an index.
void vertex_submit(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 3) {
        Error_Report("vertex_submit: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    const int32_t primitive = Value_GetArgInt32(args, 1);
    if (!buffer) Error_Report("vertex_submit: Illegal vertex buffer specified.");
    else if (buffer->contentFormat == -1) Error_Report("vertex_submit: Must finish with vertex_end() before submitting.");
    else if (primitive < 1 || primitive > (buffer->frozen ? 5 : 6)) Error_Report("vertex_submit: Primitive type error.");
    else VertexBuffer_Submit(buffer, primitive, int64_t(Value_GetArgPointer(args, 2)));
}

// vertex_create_buffer_from_buffer and its _ext form: the argument count, then the byte buffer and
// the format, then the build.
template <bool Ext>
void vertex_create_buffer_from_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    constexpr const char* name = Ext ? "vertex_create_buffer_from_buffer_ext" : "vertex_create_buffer_from_buffer";
    Value_SetReal(&result, -1);
    if (argc != (Ext ? 4 : 2)) {
        Error_Report("%s: Illegal argument count", name);
        return;
    }
    // Both lookups come before the checks, and a missing byte buffer is reported ahead of a
    // missing format.
    const IBuffer* source = Buffer_Get(Value_GetArgInt32(args, 0));
    const VertexFormat* format = VertexFormat_Find(Value_GetArgInt32(args, 1));
    if (!source) {
        Error_Report("%s: specified buffer doesn't exists", name);
        return;
    }
    if (!format) {
        Error_Report("%s: specified vertex format doesn't exist", name);
        return;
    }
    // Arguments 2 and 3 exist only in the four-argument form, so they are read only on that
    // branch. A negative index can come only from that form too, for a negative count or a size
    // past 2 GiB.
    const int32_t index = Ext ? VertexBuffer_CreateFromBufferExt(source, format, Value_GetArgInt32(args, 2),
                                                                 Value_GetArgInt32(args, 3))
                              : VertexBuffer_CreateFromBuffer(source, format);
    if (index < 0) Error_Report("%s: could not create vertex buffer", name);
    Value_SetReal(&result, index);
}

// ---- Element writers ----

using Encode = uint32_t (*)(const RValue* args, uint8_t* out);  // bytes written

// Values start at argument 1 because argument 0 is the buffer. The copy through memcpy puts no
// alignment demand on the output position.
template <int N>
uint32_t Floats(const RValue* args, uint8_t* out) {
    float values[N];
    for (int i = 0; i < N; ++i) values[i] = Value_GetArgFloat(args, 1 + i);
    std::memcpy(out, values, sizeof values);
    return sizeof values;
}

uint32_t Word(uint32_t word, uint8_t* out) {
    std::memcpy(out, &word, sizeof word);
    return sizeof word;
}

// Packs alpha into the top byte above the 24 colour bits. Colour 0x0000FF with alpha 0.5 gives
// 127.5, cut to 127, and the word 0x7F0000FF.
uint32_t Colour(const RValue* args, uint8_t* out) {
    const double alpha = Value_GetArgReal(args, 2) * 255.0;
    // The negated comparison also catches NaN, which becomes 0 like a negative alpha. Both ends
    // are handled before the cast because converting an out-of-range double to an integer is
    // undefined.
    const uint32_t byte = !(alpha >= 0.0) ? 0 : alpha >= 256.0 ? 255 : uint32_t(alpha);
    return Word((Value_GetArgUInt32(args, 1) & 0xFFFFFFu) | byte << 24, out);
}

// The word is stored as given, so unlike in Colour the alpha must already be in its top byte.
uint32_t Argb(const RValue* args, uint8_t* out) { return Word(Value_GetArgUInt32(args, 1), out); }

// Only the low 8 bits of each value are kept, without clamping: 300 is stored as 44.
uint32_t Ubyte4(const RValue* args, uint8_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(Value_GetArgUInt32(args, 1 + i) & 0xFF);
    return 4;
}

// One row describes a writer for both families. The checked one matches type and usage against the
// format, and the fast one uses type only for the element's size.
struct WriterKind {
    const char* name;
    int32_t usage;  // 0: any usage
    int32_t type;
    int32_t argc;   // the buffer and the values
    Encode encode;
};
// Each encode function must write exactly the size of its row's type, since the fast writer
// reserves and advances by that size. argc is one more than the number of values read.
constexpr WriterKind kWriters[] = {
    {"vertex_position", VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2, 3, Floats<2>},
    {"vertex_position_3d", VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3, 4, Floats<3>},
    {"vertex_colour", VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 3, Colour},
    {"vertex_color", VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 3, Colour},
    {"vertex_argb", VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, 2, Argb},
    {"vertex_texcoord", VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2, 3, Floats<2>},
    {"vertex_normal", VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3, 4, Floats<3>},
    {"vertex_float1", 0, VERTEX_TYPE_FLOAT1, 2, Floats<1>},
    {"vertex_float2", 0, VERTEX_TYPE_FLOAT2, 3, Floats<2>},
    {"vertex_float3", 0, VERTEX_TYPE_FLOAT3, 4, Floats<3>},
    {"vertex_float4", 0, VERTEX_TYPE_FLOAT4, 5, Floats<4>},
    {"vertex_ubyte4", 0, VERTEX_TYPE_UBYTE4, 5, Ubyte4},
};
constexpr size_t kWriterCount = std::size(kWriters);

constexpr const char* kTooLarge = "VERTEX BUILDER: vertex buffer can't grow past 2GB";

// Writes one element at its own offset inside the current vertex, so elements may come in any
// order. The write position moves only when the vertex is complete.
template <size_t I>
void WriteChecked(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    constexpr WriterKind kind = kWriters[I];
    if (argc != kind.argc) {
        Error_Report("VERTEX BUILDER: Illegal argument count");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    if (!buffer || buffer->frozen) {
        Error_Report("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    if (buffer->writeFormat == -1) {
        Error_Report("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return;
    }
    // Looked up by id for each element, because the format may be deleted between vertex_begin and
    // this call.
    const VertexFormat* format = VertexFormat_Find(buffer->writeFormat);
    if (!format) {
        Error_Report("VERTEX BUILDER: vertex format invalid\n\n");
        return;
    }
    // An empty mask means a new vertex is starting, so room for the whole stride is made once and
    // the vertex's other elements need no further growth.
    if (buffer->writtenMask == 0 && !VertexBuffer_Reserve(buffer, uint32_t(format->stride))) {
        Error_Report("%s", kTooLarge);
        return;
    }
    const VertexElement* element = nullptr;
    bool matched = false;
    // Takes the first matching element not yet written. With two FLOAT2 texture coordinates, the
    // first vertex_texcoord call fills one and the second the other; if the vertex is still
    // unfinished, a third finds a match but no free element, and matched selects the error for
    // that.
    for (int32_t i = 0; i < format->count && !element; ++i) {
        const VertexElement& e = format->elements[i];
        if (e.type != kind.type || (kind.usage && e.usage != kind.usage)) continue;
        matched = true;
        if (!(buffer->writtenMask & e.bit)) element = &e;
    }
    if (!element) {
        Error_Report(matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                             : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    }
    // Only the writers tied to a usage warn. One message goes out for each unwritten element with
    // a lower bit: with mask 7, writing bit 4 first warns twice. The element is written all the
    // same.
    if (kind.usage) {
        for (uint32_t bit = 1; bit < element->bit; bit <<= 1) {
            if ((format->elementMask & bit) && !(buffer->writtenMask & bit))
                g_DebugConsole->Output("warning - %s - vertex buffer is being filled out of order, should be filled in "
                                       "same order as format declaration\n",
                                       kind.name);
        }
    }
    buffer->writtenMask |= element->bit;
    kind.encode(args, buffer->data + buffer->length + uint32_t(element->offset));
    // With an element mask of 7, writing bits 1, 2 and 4 takes the mask through 1 and 3 to 7. It
    // is then cleared, so the next call starts a new vertex one stride further on.
    if (buffer->writtenMask == format->elementMask) {
        buffer->writtenMask = 0;
        buffer->length += uint32_t(format->stride);
        ++buffer->vertexCount;
    }
}

// Skips the argument count and the match against the format. For a format of position, colour and
// texture coordinate, three calls append 8, 4 and 8 bytes and the third counts the vertex, so the
// script must write in declaration order.
template <size_t I>
void WriteFast(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    VertexBuffer* buffer = VertexBuffer_Get(Value_GetArgInt32(args, 0));
    if (!buffer) {
        Error_Report("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    // A frozen buffer stops here too: freezing requires writeFormat to be -1, and format is
    // already null by then, so the freed data is never reached.
    if (!buffer->format) {
        // Not being written, or its format was deleted since vertex_begin.
        Error_Report(buffer->writeFormat == -1 ? "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"
                                               : "VERTEX BUILDER: vertex format invalid\n\n");
        return;
    }
    // Known at compile time from the row's type, and used for both the room and the commit so that
    // they agree.
    constexpr uint32_t size = uint32_t(VertexElement_Size(kWriters[I].type));
    uint8_t* out = VertexBuffer_FastRoom(buffer, size);
    if (!out) {
        Error_Report("%s", kTooLarge);
        return;
    }
    kWriters[I].encode(args, out);
    VertexBuffer_FastCommit(buffer, size);
}

// Expands to one record per row of kWriters, choosing the checked or the fast instance. Both have
// the same signature, so either fits the record.
template <size_t... I>
constexpr auto WriterRecords(std::index_sequence<I...>, bool checked) {
    return std::array<BuiltinFunctionRecord, sizeof...(I)>{
        BuiltinFunctionRecord{kWriters[I].name, checked ? WriteChecked<I> : WriteFast<I>, kWriters[I].argc}...};
}
// Both lists come from the same rows and so carry the same names, which replacing by name depends
// on.
constexpr auto kCheckedWriters = WriterRecords(std::make_index_sequence<kWriterCount>{}, true);
constexpr auto kFastWriters = WriterRecords(std::make_index_sequence<kWriterCount>{}, false);

// Submit and freeze have checked and fast forms as well, and they are swapped together with the
// writers.
constexpr BuiltinFunctionRecord kCheckedSubmit[] = {{"vertex_submit", vertex_submit, 3},
                                                    {"vertex_freeze", vertex_freeze, 1}};
constexpr BuiltinFunctionRecord kFastSubmit[] = {{"vertex_submit", vertex_submit_fast, 3},
                                                 {"vertex_freeze", vertex_freeze_fast, 1}};

template <size_t... I>
constexpr auto AddRecords(std::index_sequence<I...>) {
    return std::array<BuiltinFunctionRecord, sizeof...(I)>{
        BuiltinFunctionRecord{kAdds[I].name, vertex_format_add<I>, 0}...};
}
constexpr auto kAddRecords = AddRecords(std::make_index_sequence<std::size(kAdds)>{});

// The two alternative spellings at the top reuse rows 2 and 4 of kAdds, so their errors name
// vertex_format_add_colour and vertex_format_add_textcoord.
constexpr BuiltinFunctionRecord kOtherBuiltins[] = {
    {"vertex_format_add_color", vertex_format_add<2>, 0},
    {"vertex_format_add_texcoord", vertex_format_add<4>, 0},
    {"vertex_format_add_custom", vertex_format_add_custom, 2},
    {"vertex_format_begin", vertex_format_begin, 0},
    {"vertex_format_end", vertex_format_end, 0},
    {"vertex_format_delete", vertex_format_delete, 1},
    {"vertex_create_buffer", vertex_create_buffer, 0},
    {"vertex_create_buffer_ext", vertex_create_buffer_ext, 1},
    {"vertex_delete_buffer", vertex_delete_buffer, 1},
    {"vertex_begin", vertex_begin, 2},
    {"vertex_end", vertex_end, 1},
    {"vertex_get_number", vertex_get_number, 1},
    {"vertex_get_buffer_size", vertex_get_buffer_size, 1},
    {"vertex_create_buffer_from_buffer", vertex_create_buffer_from_buffer<false>, 2},
    {"vertex_create_buffer_from_buffer_ext", vertex_create_buffer_from_buffer<true>, 4},
};

// Joins the four lists at compile time. A further list has to be added both to the array size and
// to the loops, or its records are left out or run past the end.
constexpr auto kAll = [] {
    std::array<BuiltinFunctionRecord, kAddRecords.size() + std::size(kOtherBuiltins) + kCheckedWriters.size() +
                                          std::size(kCheckedSubmit)>
        all{};
    size_t n = 0;
    for (const auto& r : kAddRecords) all[n++] = r;
    for (const auto& r : kOtherBuiltins) all[n++] = r;
    for (const auto& r : kCheckedWriters) all[n++] = r;
    for (const auto& r : kCheckedSubmit) all[n++] = r;
    return all;
}();

}  // namespace

// Views kAll, which has static storage, so the span stays valid for the whole run.
const std::span<const BuiltinFunctionRecord> Vertex_Builtins = kAll;

// The families track an unfinished vertex separately, in writtenMask and in elementCounter, so a
// vertex begun with one cannot be completed with the other. Switch only between vertices.
void VertexBuffer_SetCheckedWriters(bool checked) {
    // The explicit span gives the two writer lists a common type. The submit lists need no such
    // help while they have equal lengths; with different lengths they would decay to pointers and
    // no longer convert to a span.
    const std::span<const BuiltinFunctionRecord> families[] = {checked ? std::span(kCheckedWriters) : kFastWriters,
                                                               checked ? kCheckedSubmit : kFastSubmit};
    for (std::span<const BuiltinFunctionRecord> family : families) {
        for (const BuiltinFunctionRecord& record : family) Code_Function_Replace(record.name, record.function);
    }
}
