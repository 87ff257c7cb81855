/*
 * Builds std::string texts by appending a value to an owned buffer and copying out what was
 * written; the walk does so per element and keeps the visiting order.
 */
#include "functions/ValueTexts.h"

#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"

std::string ValueTexts_Of(const RValue* value) {
    OwnedTextOutput owned;
    Value_AppendText(&owned.text, value);
    return owned.text.start ? std::string(owned.text.start, owned.text.position) : std::string();
}

std::vector<std::string> ValueTexts_OfWalk(const RefDynamicArrayOfRValue* array, ArrayRange range) {
    std::vector<std::string> texts;
    // Start 4, step -2 and count 3 visit 4, 2 and 0.
    for (int64_t k = 0, index = range.start; k < range.count; ++k, index += range.step) {
        // Read afresh each time: a toString may have changed the array.
        if (index >= 0 && index < array->length) texts.push_back(ValueTexts_Of(&array->items[index]));
    }
    return texts;
}
