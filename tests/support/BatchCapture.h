#pragma once

#include "graphics/batch/VertexBatch.h"
#include "graphics/batch/VertexBatchCapture.h"

#include <vector>

// Records what drawing code hands to the vertex batch while it lives, with or without a display.
class BatchCapture {
public:
    BatchCapture() { GR_VertexBuilder_Capture(&batches_); }
    ~BatchCapture() { GR_VertexBuilder_Capture(nullptr); }
    BatchCapture(const BatchCapture&) = delete;
    BatchCapture& operator=(const BatchCapture&) = delete;

    // The runs recorded so far, the pending one included; Clear forgets them.
    const std::vector<CapturedBatch>& Take() {
        GR_VertexBuilder_Flush();
        return batches_;
    }
    void Clear() {
        GR_VertexBuilder_Flush();
        batches_.clear();
    }

private:
    std::vector<CapturedBatch> batches_;
};
