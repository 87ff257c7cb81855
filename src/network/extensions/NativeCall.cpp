/*
 * Turns an argument shape known only at run time into a call through a matching function type. The
 * types must be fixed at compile time, so each supported shape is instantiated beforehand and its
 * address kept in kMixed or kNumbers. NativeCall checks the shape, computes the row and jumps
 * through the table to Shape, which calls the entry and stores the result.
 */
#include "network/extensions/NativeCall.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

template <uint32_t Bits, size_t I>
using Argument = std::conditional_t<((Bits >> I) & 1) != 0, const char*, double>;

template <uint32_t Bits, size_t I>
Argument<Bits, I> Pick(const NativeSlot& slot) {
    if constexpr (((Bits >> I) & 1) != 0) {
        return slot.text;
    } else {
        return slot.real;
    }
}

template <typename Result, uint32_t Bits, size_t... I>
Result Invoke(void* entry, const NativeSlot* slots, std::index_sequence<I...>) {
    using Function = Result (*)(Argument<Bits, I>...);
    return reinterpret_cast<Function>(entry)(Pick<Bits, I>(slots[I])...);
}

// Writes just the result field that fits; the other keeps the value it had.
template <size_t Count, uint32_t Bits, bool Text>
void Shape(void* entry, const NativeSlot* slots, NativeResult* out) {
    if constexpr (Text) {
        out->text = Invoke<const char*, Bits>(entry, slots, std::make_index_sequence<Count>{});
    } else {
        out->real = Invoke<double, Bits>(entry, slots, std::make_index_sequence<Count>{});
    }
}

using ShapeFunction = void (*)(void*, const NativeSlot*, NativeResult*);

// Mixed shapes by (count, bits): row k holds count c = floor(log2(k + 1)) and bits k + 1 - 2^c,
// so the rows run 0 arguments, then the 2 shapes of 1, the 4 of 2 and so on: 31 rows.
constexpr size_t kMixedRows = (size_t(1) << (NATIVE_MAX_MIXED + 1)) - 1;
// Row 4 gives row + 1 = 5, so the count is 2 and RowBits is 5 - 4 = 1. MixedRow goes back the same
// way: 3 + 1 = 4.
constexpr size_t RowCount(size_t row) {
    size_t count = 0;
    while ((size_t(2) << count) <= row + 1) ++count;
    return count;
}
constexpr uint32_t RowBits(size_t row) { return uint32_t(row + 1 - (size_t(1) << RowCount(row))); }
constexpr size_t MixedRow(int count, uint32_t bits) { return (size_t(1) << count) - 1 + bits; }

template <size_t... Row>
constexpr std::array<std::array<ShapeFunction, 2>, kMixedRows> MixedShapes(std::index_sequence<Row...>) {
    return {{{&Shape<RowCount(Row), RowBits(Row), false>, &Shape<RowCount(Row), RowBits(Row), true>}...}};
}
constexpr auto kMixed = MixedShapes(std::make_index_sequence<kMixedRows>{});

// All-number shapes of 5 to 16 arguments, by count - 5.
template <size_t... Extra>
constexpr std::array<std::array<ShapeFunction, 2>, sizeof...(Extra)> NumberShapes(std::index_sequence<Extra...>) {
    return {{{&Shape<Extra + NATIVE_MAX_MIXED + 1, 0, false>, &Shape<Extra + NATIVE_MAX_MIXED + 1, 0, true>}...}};
}
constexpr auto kNumbers = NumberShapes(std::make_index_sequence<NATIVE_MAX_ARGUMENTS - NATIVE_MAX_MIXED>{});

}  // namespace

bool NativeCall(void* entry, int count, uint32_t textBits, bool textResult, const NativeSlot* slots, NativeResult* out) {
    if (count < 0 || count > NATIVE_MAX_ARGUMENTS) return false;
    if (count <= NATIVE_MAX_MIXED) {
        // Bits beyond the count would land in another count's rows: count 2 with bits 4 gives row
        // 7, which is 3 arguments without a text.
        if (textBits >= (uint32_t(1) << count)) return false;
        kMixed[MixedRow(count, textBits)][textResult](entry, slots, out);
        return true;
    }
    if (textBits != 0) return false;
    // Five arguments use entry 0 and sixteen use entry 11; the second index is 0 for a double
    // result and 1 for a text.
    kNumbers[size_t(count - NATIVE_MAX_MIXED - 1)][textResult](entry, slots, out);
    return true;
}
