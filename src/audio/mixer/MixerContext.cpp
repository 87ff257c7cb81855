/*
 * Implements an OpenAL-style interface to the mixer's state: a context owns the lists of sources
 * and buffers plus the listener, and calls name sources and buffers by integer id. A call
 * typically locks the current context, finds its object by walking a list and then reads or
 * changes fields; without a current context it does nothing. Sound data reaches a source either as
 * one directly attached buffer or through a queue linked through the buffers themselves. Deleted
 * sources are kept for reuse on a free list, whereas deleted buffers are freed. Failures go into
 * one process-wide error value that alGetError reads and clears.
 */
#include "audio/mixer/MixerContext.h"

#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Double.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// fields and the lock set up before the context was made current.
std::atomic<ALCcontext*> s_current{nullptr};
std::atomic<int32_t> s_lastError{AL_NO_ERROR};
// Relaxed access is enough here: the time is a lone value and no other data is published through
// it.
std::atomic<int64_t> s_tickTime{0};

// Holds the current context's lock for a call's body; context() is null without a context.
class ContextLock {
public:
    // The pointer is read once and kept, so the whole call works on one context even if another is
    // made current meanwhile.
    ContextLock() : context_(s_current.load(std::memory_order_acquire)), lock_(context_ ? &context_->lock : nullptr) {}
    ALCcontext* context() const { return context_; }

private:
    // Must stay declared before lock_: members are initialised in declaration order, and the
    // lock's initialiser reads context_.
    ALCcontext* context_;
    MutexLock lock_;
};

// Walks only the sources in use, so the id of a deleted source is not found until alGenSources
// hands that source out again. The caller holds the context's lock.
MixerSource* FindSource(const ALCcontext* context, int32_t id) {
    for (MixerSource* source = context->sourceHead; source; source = source->next) {
        if (source->id == id) return source;
    }
    return nullptr;
}

// The current context's lock and the source named by id; source() is null without a context or
// without such a source.
class SourceLock : public ContextLock {
public:
    // The base class is constructed first, so the search already runs under the lock, and the
    // source found stays in the list for as long as this object lives.
    explicit SourceLock(int32_t id) : source_(context() ? FindSource(context(), id) : nullptr) {}
    MixerSource* source() const { return source_; }

private:
    MixerSource* source_;
};

MixerBuffer* FindBuffer(const ALCcontext* context, int32_t id) {
    // Id 0 means "no buffer" and never reaches the search.
    if (id == 0) return nullptr;
    for (MixerBuffer* buffer = context->bufferHead; buffer; buffer = buffer->next) {
        if (buffer->id == id) return buffer;
    }
    return nullptr;
}

bool Contains(const int32_t* ids, int32_t n, int32_t id) {
    for (int32_t i = 0; i < n; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

// Links a node at the end of a list joined by next and previous. It serves the context's source
// and buffer lists; source queues use the separate queueNext and queuePrevious links, so a buffer
// can be in both kinds of list at once.
template <typename Node>
void Append(Node*& head, Node*& tail, Node* node) {
    node->next = nullptr;
    node->previous = tail;
    if (tail) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
}

// The node must be in the list given by head and tail: a missing neighbour is taken to mean that
// the node is an end of that list, and head or tail is then overwritten.
template <typename Node>
void Unlink(Node*& head, Node*& tail, Node* node) {
    if (node->previous) {
        node->previous->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next) {
        node->next->previous = node->previous;
    } else {
        tail = node->previous;
    }
    // Cleared links matter to loops that delete while walking: they have to read next before they
    // call this.
    node->next = node->previous = nullptr;
}

// The current buffer is tested apart from the queue because alSourcei can attach a buffer that was
// never queued.
bool SourceUsesBuffer(const MixerSource* source, const MixerBuffer* buffer) {
    if (source->currentBuffer == buffer) return true;
    for (const MixerBuffer* queued = source->queueHead; queued; queued = queued->queueNext) {
        if (queued == buffer) return true;
    }
    return false;
}

// Whether the test holds for a source in use or a deleted one: deleted sources wait on the free
// list with their queue and current buffer kept, so those still count.
template <typename Test>
bool AnySource(const ALCcontext* context, Test test) {
    for (const MixerSource* list : {context->sourceHead, context->freeSources}) {
        for (const MixerSource* source = list; source; source = source->next) {
            if (test(source)) return true;
        }
    }
    return false;
}

// Whether the buffer sits in some source's queue: every queued buffer but a queue head has a
// previous link.
bool InAnyQueue(const ALCcontext* context, const MixerBuffer* buffer) {
    // A queue head has no previous link and looks just like an unqueued buffer, so only the
    // sources' queueHead pointers can tell the two apart. The search through them is skipped when
    // the link already answers.
    return buffer->queuePrevious ||
           AnySource(context, [&](const MixerSource* source) { return source->queueHead == buffer; });
}

bool BufferInUse(const ALCcontext* context, const MixerBuffer* buffer) {
    return AnySource(context, [&](const MixerSource* source) { return SourceUsesBuffer(source, buffer); });
}

// Does not unlink the buffer, so the caller must have taken it out of the context's list or be
// discarding the whole list. Sample data is freed only if alBufferOwnData marked it as owned; the
// name is the buffer's own copy.
void FreeBuffer(MixerBuffer* buffer) {
    if (buffer->flags & MIXER_BUFFER_OWNS_DATA) MemoryManager_Free(const_cast<uint8_t*>(buffer->data));
    MemoryManager_Free(buffer->name);
    delete buffer;
}

// Both bounds are included. NaN fails both comparisons and is therefore rejected.
bool InRange(float value, float low, float high) { return value >= low && value <= high; }

// Frames at value seconds (or frames when rate is 1), truncated toward zero, as an unsigned count;
// a negative or unrepresentable count is UINT32_MAX, larger than every buffer.
uint32_t FramesAt(double value, double rate) {
    // For example, 1.5 seconds at a rate of 44100 gives 66150 frames. Truncation comes before the
    // sign test, so a value just below zero, such as -0.5 frames, becomes -0.0 and counts as 0.
    const double frames = std::trunc(value * rate);
    // The negated comparison also catches NaN. Testing before the cast is required, because
    // converting a double outside the range of uint32_t is undefined behaviour.
    if (!(frames >= 0.0) || frames >= 4294967295.0) return UINT32_MAX;
    return uint32_t(frames);
}

void SetOffset(MixerSource* source, double value, double rate) {
    MixerBuffer* buffer = source->currentBuffer;
    if (!buffer) return;
    const uint32_t frames = FramesAt(value, rate);
    // A position past the end stops at the buffer's length. With 1000 frames, a request for 1500
    // stores 1000, and so does a count that FramesAt reports as UINT32_MAX.
    source->sampleOffset = frames < buffer->length ? frames : buffer->length;
}

// The position in seconds while a buffer plays or is paused.
float SecondsOffset(const MixerSource* source) {
    const bool running = source->state == AL_PLAYING || source->state == AL_PAUSED;
    // Rejecting a rate of 0 or below also keeps the division below from dividing by zero. At 44100
    // Hz, an offset of 22050 frames reads as 0.5 seconds.
    if (!running || !source->currentBuffer || source->currentBuffer->frequency <= 0) return 0.0f;
    return float(source->sampleOffset) / float(source->currentBuffer->frequency);
}

// An offset set on a source that is neither playing nor paused is stored but reads as 0 until the
// source plays.
uint32_t SampleOffset(const MixerSource* source) {
    return source->state == AL_PLAYING || source->state == AL_PAUSED ? source->sampleOffset : 0;
}

// A float member of the source named by a parameter that both getters and the setter know, with its
// accepted range; null for any other parameter.
struct FloatParameter {
    int32_t param;
    float MixerSource::*member;
    float low;
    float high;
};
// The bounds are inclusive, so parameters with an upper bound of INFINITY accept infinity itself.
// An entry added here becomes available to alSourcef and alGetSourcef at once, but alGetSourcei
// has its own list of cases.
constexpr FloatParameter kFloatParameters[] = {
    {AL_CONE_INNER_ANGLE, &MixerSource::coneInnerAngle, 0.0f, 360.0f},
    {AL_CONE_OUTER_ANGLE, &MixerSource::coneOuterAngle, 0.0f, 360.0f},
    {AL_MIN_GAIN, &MixerSource::minGain, 0.0f, 1.0f},
    {AL_MAX_GAIN, &MixerSource::maxGain, 0.0f, 1.0f},
    {AL_CONE_OUTER_GAIN, &MixerSource::coneOuterGain, 0.0f, 1.0f},
    {AL_REFERENCE_DISTANCE, &MixerSource::referenceDistance, 0.0f, INFINITY},
    {AL_ROLLOFF_FACTOR, &MixerSource::rolloffFactor, 0.0f, INFINITY},
    {AL_MAX_DISTANCE, &MixerSource::maxDistance, 0.0f, INFINITY},
    {AL_DOPPLER_FACTOR, &MixerSource::dopplerFactor, 0.0f, 1.0f},
};

const FloatParameter* FindFloatParameter(int32_t param) {
    for (const FloatParameter& entry : kFloatParameters) {
        if (entry.param == param) return &entry;
    }
    return nullptr;
}

// The getters' common checks: the output, then the source. Null when the call is to end.
MixerSource* SourceForGet(const ALCcontext* context, int32_t id, const void* out) {
    if (!out) {
        alSetError(AL_INVALID_VALUE);
        return nullptr;
    }
    if (!context) return nullptr;
    MixerSource* source = FindSource(context, id);
    if (!source) alSetError(AL_INVALID_NAME);
    return source;
}

}  // namespace

// Answers the size of one channel's sample, and 0 for a format it doesn't know. Multiplied by
// Mixer_FormatChannels it gives the bytes per frame: 2 * 2 = 4 for AL_FORMAT_STEREO16.
int32_t Mixer_FormatBytesPerSample(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8: case AL_FORMAT_STEREO8: case AL_FORMAT_QUAD8: case AL_FORMAT_51CHN8:
    case AL_FORMAT_61CHN8: case AL_FORMAT_71CHN8: case AL_FORMAT_QUAD8_LOKI:
        return 1;
    case AL_FORMAT_MONO16: case AL_FORMAT_STEREO16: case AL_FORMAT_QUAD16: case AL_FORMAT_51CHN16:
    case AL_FORMAT_61CHN16: case AL_FORMAT_71CHN16: case AL_FORMAT_QUAD16_LOKI:
        return 2;
    case AL_FORMAT_QUAD32: case AL_FORMAT_51CHN32: case AL_FORMAT_61CHN32: case AL_FORMAT_71CHN32:
    case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_STEREO_FLOAT32:
        return 4;
    case AL_FORMAT_MONO_DOUBLE_EXT: case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 8;
    default:
        return 0;
    }
}

// Also answers 0 for an unknown format, so a caller that divides by the frame size must rule such
// formats out first, as alBufferData does.
int32_t Mixer_FormatChannels(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8: case AL_FORMAT_MONO16: case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_MONO_DOUBLE_EXT:
        return 1;
    case AL_FORMAT_STEREO8: case AL_FORMAT_STEREO16: case AL_FORMAT_STEREO_FLOAT32: case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 2;
    case AL_FORMAT_QUAD8: case AL_FORMAT_QUAD16: case AL_FORMAT_QUAD32: case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD16_LOKI:
        return 4;
    case AL_FORMAT_51CHN8: case AL_FORMAT_51CHN16: case AL_FORMAT_51CHN32:
        return 6;
    case AL_FORMAT_61CHN8: case AL_FORMAT_61CHN16: case AL_FORMAT_61CHN32:
        return 7;
    case AL_FORMAT_71CHN8: case AL_FORMAT_71CHN16: case AL_FORMAT_71CHN32:
        return 8;
    default:
        return 0;
    }
}

// The new context has no effect on the other calls until alcMakeContextCurrent selects it. The
// caller owns it and ends it with alcDestroyContext.
ALCcontext* alcCreateContext(ALCdevice_struct* device) {
    auto* context = new ALCcontext;
    Mutex_Create(&context->lock, "ALC");
    context->device = device;
    return context;
}

// Takes no lock, so other threads must have finished with the context before this is called. The
// device is left alone.
void alcDestroyContext(ALCcontext* context) {
    if (!context) return;
    ALCcontext* expected = context;
    // Clears the current context only if it is this one; a different context that is current stays
    // so.
    s_current.compare_exchange_strong(expected, nullptr);
    for (MixerSource* source = context->sourceHead; source;) {
        MixerSource* next = source->next;
        delete source;
        source = next;
    }
    // Deleted sources live only on this list, so the loop above does not reach them.
    for (MixerSource* source = context->freeSources; source;) {
        MixerSource* next = source->next;
        delete source;
        source = next;
    }
    for (MixerBuffer* buffer = context->bufferHead; buffer;) {
        MixerBuffer* next = buffer->next;
        FreeBuffer(buffer);
        buffer = next;
    }
    Mutex_Destroy(&context->lock);
    delete context;
}

// A null context is accepted and leaves none current. The previous context is neither locked nor
// destroyed, and the answer is true in each case.
bool alcMakeContextCurrent(ALCcontext* context) {
    s_current.store(context, std::memory_order_release);
    return true;
}

ALCcontext* alcGetCurrentContext() { return s_current.load(std::memory_order_acquire); }

// Reading and clearing are one atomic step, so an error set by another thread at the same moment
// is either answered now or kept for the next call.
int32_t alGetError() { return s_lastError.exchange(AL_NO_ERROR); }

// A later error replaces one that has not been read yet, so alGetError reports the most recent
// failure.
void alSetError(int32_t error) { s_lastError.store(error); }

void Mixer_SetTickTime(int64_t time) { s_tickTime.store(time, std::memory_order_relaxed); }

int64_t Mixer_GetTickTime() { return s_tickTime.load(std::memory_order_relaxed); }

void alGenSources(int32_t n, int32_t* ids) {
    ContextLock lock;
    ALCcontext* context = lock.context();
    if (!context) return;
    for (int32_t i = 0; i < n; ++i) {
        // Reuses the most recently deleted source first, together with its id. Ids held from
        // before a deletion can therefore name a new sound later on.
        MixerSource* source = context->freeSources;
        if (source) {
            context->freeSources = source->next;
        } else {
            source = new MixerSource;
            source->id = context->nextSourceId++;
        }
        Append(context->sourceHead, context->sourceTail, source);
        ids[i] = source->id;
    }
}

void alDeleteSources(int32_t n, const int32_t* ids) {
    ContextLock lock;
    ALCcontext* context = lock.context();
    if (!context) return;
    for (MixerSource* source = context->sourceHead; source;) {
        // Read before the source moves, because its next link is about to point into the free list
        // and the walk would carry on there.
        MixerSource* next = source->next;
        if (Contains(ids, n, source->id)) {
            Unlink(context->sourceHead, context->sourceTail, source);
            // The free list is linked through next alone. Ids that match no source in use are
            // passed over without an error.
            source->next = context->freeSources;
            context->freeSources = source;
        }
        source = next;
    }
}

// Leaves sampleOffset as it is, so a paused source goes on from where it stopped and an offset set
// beforehand takes effect.
void alSourcePlay(int32_t id) {
    SourceLock lock(id);
    if (MixerSource* source = lock.source()) {
        source->state = AL_PLAYING;
        // Overwrites the source's own mask, so alSourceSetListenerMask has to be called after this
        // to last.
        source->listenerMask = lock.context()->playListenerMask;
        source->playTime = Mixer_GetTickTime();
        source->firstBlock = 1;
        source->framesMixedLastBlock = 0;
    }
}

void alSourcePause(int32_t id) {
    SourceLock lock(id);
    if (MixerSource* source = lock.source()) source->state = AL_PAUSED;
}

void alSourceStop(int32_t id) {
    SourceLock lock(id);
    if (MixerSource* source = lock.source()) {
        // Marks the whole queue as processed so that alSourceUnqueueBuffers can take all of it
        // back. With 3 buffers queued and 1 processed, the count becomes 3.
        source->buffersProcessed = source->buffersQueued;
        source->state = AL_STOPPED;
    }
}

// Appends the buffers in the order given. Unknown ids and buffers already in a queue are skipped
// without an error, and buffersQueued counts only those really linked.
void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* bufferIds) {
    SourceLock lock(id);
    MixerSource* source = lock.source();
    if (!source) return;
    for (int32_t i = 0; i < n; ++i) {
        MixerBuffer* buffer = FindBuffer(lock.context(), bufferIds[i]);
        // A buffer sits in one queue at most: linking it twice would close the queue into a loop.
        if (!buffer || InAnyQueue(lock.context(), buffer)) continue;
        buffer->queueNext = nullptr;
        buffer->queuePrevious = source->queueTail;
        if (source->queueTail) {
            source->queueTail->queueNext = buffer;
        } else {
            source->queueHead = buffer;
        }
        source->queueTail = buffer;
        ++source->buffersQueued;
    }
    // A source that already has a current buffer keeps it, so queueing more does not disturb what
    // is playing.
    if (!source->currentBuffer) source->currentBuffer = source->queueHead;
}

// Takes buffers from the head, oldest first, and writes their ids to bufferIds.
void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* bufferIds) {
    SourceLock lock(id);
    MixerSource* source = lock.source();
    if (!source) return;
    // All or nothing: asking for 3 when 2 are processed records an error and leaves the queue
    // untouched.
    if (source->buffersProcessed < n) {
        alSetError(AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n && source->queueHead; ++i) {
        MixerBuffer* buffer = source->queueHead;
        source->queueHead = buffer->queueNext;
        if (source->queueHead) {
            source->queueHead->queuePrevious = nullptr;
        } else {
            source->queueTail = nullptr;
        }
        buffer->queueNext = buffer->queuePrevious = nullptr;
        // The buffer may be deleted once it is out of the queue, so the source must not go on
        // pointing at it.
        if (source->currentBuffer == buffer) source->currentBuffer = nullptr;
        bufferIds[i] = buffer->id;
    }
    source->buffersQueued -= n;
    source->buffersProcessed -= n;
}

// Range-checked members are handled through the table; the switches below take the parameters that
// need their own treatment.
void alSourcef(int32_t id, int32_t param, float value) {
    SourceLock lock(id);
    MixerSource* source = lock.source();
    if (!source) return;
    if (const FloatParameter* entry = FindFloatParameter(param)) {
        if (!InRange(value, entry->low, entry->high)) {
            alSetError(AL_INVALID_VALUE);
            return;
        }
        source->*entry->member = value;
        return;
    }
    switch (param) {
    case AL_PITCH:
    case AL_GAIN:
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET:
        // Written as a negation so that NaN is rejected along with negative values.
        if (!(value >= 0.0f)) {
            alSetError(AL_INVALID_VALUE);
            return;
        }
        break;
    default:
        alSetError(AL_INVALID_ENUM);
        return;
    }
    switch (param) {
    case AL_PITCH:
        // A pitch of 0 is accepted but stored as 0.001, so the stored pitch never reaches zero.
        source->pitch = value < 0.001f ? 0.001f : value;
        break;
    case AL_GAIN:
        source->targetGain = value;
        break;
    case AL_SEC_OFFSET:
        if (source->currentBuffer) SetOffset(source, value, source->currentBuffer->frequency);
        break;
    case AL_SAMPLE_OFFSET:
        SetOffset(source, value, 1.0);
        break;
    // AL_BYTE_OFFSET ends here: the value is checked and then ignored, and the getters answer 0
    // for it.
    default:
        break;
    }
}

void alSourcei(int32_t id, int32_t param, int32_t value) {
    SourceLock lock(id);
    MixerSource* source = lock.source();
    if (!source) return;
    // As an unsigned number, -1 becomes 4294967295, so the single test against 1 below rejects
    // negative values too.
    const uint32_t number = uint32_t(value);
    switch (param) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        if (number > 1) {
            alSetError(AL_INVALID_VALUE);
            return;
        }
        (param == AL_LOOPING ? source->looping : source->relative) = uint8_t(number);
        break;
    case AL_BUFFER:
        // The buffer can be exchanged only while the source is stopped or has not started; a
        // playing or paused source gets an error and keeps its buffer.
        if (source->state != AL_STOPPED && source->state != AL_INITIAL) {
            alSetError(AL_INVALID_VALUE);
            return;
        }
        source->sampleOffset = 0;
        // An id that names no buffer detaches the current one, just as 0 does, and records no
        // error.
        source->currentBuffer = number ? FindBuffer(lock.context(), value) : nullptr;
        if (!source->currentBuffer) source->buffersProcessed = 0;
        break;
    case AL_DISTANCE_MODEL:
        source->distanceModel = value;
        break;
    case AL_SOURCE_UNPANNED:
        source->unpanned = number != 0;
        break;
    default:
        alSetError(AL_INVALID_ENUM);
        break;
    }
}

void alSource3f(int32_t id, int32_t param, float x, float y, float z) {
    SourceLock lock(id);
    MixerSource* source = lock.source();
    if (!source) return;
    float* target = nullptr;
    switch (param) {
    case AL_POSITION: target = source->position; break;
    case AL_DIRECTION: target = source->direction; break;
    case AL_VELOCITY: target = source->velocity; break;
    default:
        alSetError(AL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// Sets loop points given in seconds. They are stored in the current buffer, not in the source, so
// they apply to other sources that use the same buffer. Without a current buffer the call has no
// effect.
void alSourced(int32_t id, int32_t param, double value) {
    SourceLock lock(id);
    MixerSource* source = lock.source();
    if (!source) return;
    if (param != AL_BUFFER_LOOP_START && param != AL_BUFFER_LOOP_END) {
        alSetError(AL_INVALID_ENUM);
        return;
    }
    MixerBuffer* buffer = source->currentBuffer;
    if (!buffer) return;
    const uint32_t n = buffer->length;
    const uint32_t frames = FramesAt(value, buffer->frequency);
    if (param == AL_BUFFER_LOOP_END) {
        // An end of 0 means the end of the buffer. With 1000 frames and a loop start of 400, an
        // end at frame 0 gives 1000, frame 100 is raised to 401 and frame 5000 is lowered to 1000,
        // so the loop holds at least one frame.
        const uint32_t end = frames == 0 ? n : frames;
        const uint32_t afterStart = buffer->loopStart + 1 < n ? buffer->loopStart + 1 : n;
        const uint32_t wanted = end > afterStart ? end : afterStart;
        buffer->loopEnd = wanted < n ? wanted : n;
    } else {
        const uint32_t top = buffer->loopEnd != 0 ? buffer->loopEnd : n;
        // Keeps the start at least one frame before the end: with a loop end of 1000, the largest
        // start is 999. An empty buffer gives 0 instead of wrapping below zero. To move both
        // points later, set the end first, or the old end limits the new start.
        const uint32_t limit = top > 0 ? top - 1 : 0;
        buffer->loopStart = frames < limit ? frames : limit;
    }
}

void alGetSourcef(int32_t id, int32_t param, float* value) {
    ContextLock lock;
    MixerSource* source = SourceForGet(lock.context(), id, value);
    if (!source) return;
    if (const FloatParameter* entry = FindFloatParameter(param)) {
        *value = source->*entry->member;
        return;
    }
    switch (param) {
    case AL_PITCH: *value = source->pitch; break;
    // Reads currentGain while alSourcef writes targetGain, so a gain just set need not read back
    // at once.
    case AL_GAIN: *value = source->currentGain; break;
    case AL_SEC_OFFSET: *value = SecondsOffset(source); break;
    case AL_SAMPLE_OFFSET: *value = float(SampleOffset(source)); break;
    case AL_BYTE_OFFSET: *value = 0.0f; break;
    default: alSetError(AL_INVALID_ENUM); break;
    }
}

void alGetSourcei(int32_t id, int32_t param, int32_t* value) {
    ContextLock lock;
    MixerSource* source = SourceForGet(lock.context(), id, value);
    if (!source) return;
    switch (param) {
    // Each parameter in this group must have an entry in kFloatParameters: the result of
    // FindFloatParameter is used below without a null test.
    case AL_CONE_INNER_ANGLE:
    case AL_CONE_OUTER_ANGLE:
    case AL_REFERENCE_DISTANCE:
    case AL_ROLLOFF_FACTOR:
    case AL_MAX_DISTANCE:
    case AL_DOPPLER_FACTOR:
        *value = Double_TruncToInt32(source->*FindFloatParameter(param)->member);
        break;
    case AL_SOURCE_RELATIVE: *value = source->relative; break;
    case AL_LOOPING: *value = source->looping; break;
    // Answers only whether a buffer is attached, not its id.
    case AL_BUFFER: *value = source->currentBuffer ? 1 : 0; break;
    case AL_SOURCE_STATE: *value = source->state; break;
    case AL_BUFFERS_QUEUED: *value = source->buffersQueued; break;
    case AL_BUFFERS_PROCESSED: *value = source->buffersProcessed; break;
    case AL_SEC_OFFSET: *value = Double_TruncToInt32(SecondsOffset(source)); break;
    case AL_SAMPLE_OFFSET: *value = int32_t(SampleOffset(source)); break;
    case AL_BYTE_OFFSET: *value = 0; break;
    case AL_SOURCE_TYPE: *value = source->sourceType; break;
    case AL_DISTANCE_MODEL: *value = source->distanceModel; break;
    default: alSetError(AL_INVALID_ENUM); break;
    }
}

int32_t Mixer_SourceInt(int32_t id, int32_t param) {
    // Stays 0 when there is no context, no such source or no such parameter, so a caller can't
    // tell these cases from a real 0 by the answer alone.
    int32_t value = 0;
    alGetSourcei(id, param, &value);
    return value;
}

// Applies to sources started afterwards, since alSourcePlay copies the mask; those already playing
// keep theirs.
void alSetPlayListenerMask(uint32_t mask) {
    ContextLock lock;
    if (lock.context()) lock.context()->playListenerMask = mask;
}

void alSourceSetListenerMask(int32_t id, uint32_t mask) {
    SourceLock lock(id);
    if (MixerSource* source = lock.source()) source->listenerMask = mask;
}

// The source keeps the bare pointer, so Mixer_DetachBus must be called before the bus is
// destroyed.
void alSourceSetBus(int32_t id, AudioBus* bus) {
    SourceLock lock(id);
    if (MixerSource* source = lock.source()) source->bus = bus;
}

void Mixer_DetachBus(AudioBus* bus) {
    ContextLock lock;
    if (!lock.context()) return;
    for (MixerSource* source = lock.context()->sourceHead; source; source = source->next) {
        if (source->bus == bus) source->bus = nullptr;
    }
    // Deleted sources keep their bus pointer and can be handed out again by alGenSources, so they
    // have to be cleared as well.
    for (MixerSource* source = lock.context()->freeSources; source; source = source->next) {
        if (source->bus == bus) source->bus = nullptr;
    }
}

// Sets the context's model. The value in each source is separate and is set, without this range
// check, through alSourcei.
void alDistanceModel(int32_t model) {
    ContextLock lock;
    if (!lock.context()) return;
    if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_FADE)) {
        lock.context()->distanceModel = model;
    } else {
        alSetError(AL_INVALID_VALUE);
    }
}

void alGenBuffers(int32_t n, int32_t* ids) {
    ContextLock lock;
    ALCcontext* context = lock.context();
    if (!context) return;
    for (int32_t i = 0; i < n; ++i) {
        auto* buffer = new MixerBuffer;
        buffer->id = context->nextBufferId++;
        Append(context->bufferHead, context->bufferTail, buffer);
        ids[i] = buffer->id;
    }
}

void alDeleteBuffers(int32_t n, const int32_t* ids) {
    ContextLock lock;
    ALCcontext* context = lock.context();
    if (!context) return;
    // The first pass only checks, so if one buffer is in use, none of the listed buffers is
    // deleted. Sources on the free list count as users too. Ids that name no buffer are skipped.
    for (int32_t i = 0; i < n; ++i) {
        const MixerBuffer* buffer = FindBuffer(context, ids[i]);
        if (buffer && BufferInUse(context, buffer)) {
            alSetError(AL_INVALID_OPERATION);
            return;
        }
    }
    for (MixerBuffer* buffer = context->bufferHead; buffer;) {
        MixerBuffer* next = buffer->next;
        if (Contains(ids, n, buffer->id)) {
            Unlink(context->bufferHead, context->bufferTail, buffer);
            FreeBuffer(buffer);
        }
        buffer = next;
    }
}

// Stores the pointer without copying the samples, so the memory must outlive the buffer's use.
// After alBufferOwnData the buffer frees it through MemoryManager_Free, so it must then come from
// that allocator.
void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency) {
    ContextLock lock;
    if (!lock.context()) return;
    MixerBuffer* buffer = FindBuffer(lock.context(), id);
    // A rate of 0 or below would never move a source on, so its voice would never end.
    if (!buffer || size <= 0 || frequency <= 0) {
        alSetError(AL_INVALID_VALUE);
        return;
    }
    // Only mono and stereo formats pass, and both format functions know each of them, so frameSize
    // below is never 0.
    switch (format) {
    case AL_FORMAT_MONO8: case AL_FORMAT_MONO16: case AL_FORMAT_STEREO8: case AL_FORMAT_STEREO16:
    case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_STEREO_FLOAT32: case AL_FORMAT_MONO_DOUBLE_EXT:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        break;
    default:
        alSetError(AL_INVALID_ENUM);
        return;
    }
    const int32_t frameSize = Mixer_FormatBytesPerSample(format) * Mixer_FormatChannels(format);
    // Only whole frames are accepted. For 16-bit stereo a frame is 4 bytes: 4000 bytes give a
    // length of 1000 frames, while 4002 bytes are refused. The checks all come before the first
    // write, so a refused call leaves the buffer as it was.
    if (size % frameSize != 0) {
        alSetError(AL_INVALID_VALUE);
        return;
    }
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = size;
    buffer->format = format;
    buffer->frequency = frequency;
    buffer->length = uint32_t(size / frameSize);
    // New data resets the loop to the whole buffer, so loop points must be set after this call.
    buffer->loopEnd = buffer->length;
    buffer->loopStart = 0;
}

void alGetBufferi(int32_t id, int32_t param, int32_t* value) {
    ContextLock lock;
    if (!value) {
        alSetError(AL_INVALID_VALUE);
        return;
    }
    if (!lock.context()) return;
    const MixerBuffer* buffer = FindBuffer(lock.context(), id);
    if (!buffer) {
        alSetError(AL_INVALID_NAME);
        return;
    }
    switch (param) {
    case AL_FREQUENCY: *value = buffer->frequency; break;
    case AL_BITS: *value = 8 * Mixer_FormatBytesPerSample(buffer->format); break;
    case AL_CHANNELS: *value = Mixer_FormatChannels(buffer->format); break;
    case AL_SIZE: *value = buffer->size; break;
    default: alSetError(AL_INVALID_ENUM); break;
    }
}

bool alIsBuffer(int32_t id) {
    ContextLock lock;
    return lock.context() && FindBuffer(lock.context(), id) != nullptr;
}

// Keeps a private copy, so the caller may release its text afterwards. A null text removes the
// name.
void alBufferSetName(int32_t id, const char* text) {
    ContextLock lock;
    if (!lock.context()) return;
    MixerBuffer* buffer = FindBuffer(lock.context(), id);
    if (!buffer) return;
    MemoryManager_Free(buffer->name);
    buffer->name = nullptr;
    if (text) {
        // The extra byte is for the terminating zero, which the copy includes.
        const size_t length = std::strlen(text);
        buffer->name = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
        std::memcpy(buffer->name, text, length + 1);
    }
}

void alBufferOwnData(int32_t id) {
    ContextLock lock;
    if (!lock.context()) return;
    if (MixerBuffer* buffer = FindBuffer(lock.context(), id)) buffer->flags |= MIXER_BUFFER_OWNS_DATA;
}

void alListenerf(int32_t param, float value) {
    ContextLock lock;
    if (!lock.context()) return;
    if (param != AL_GAIN) {
        alSetError(AL_INVALID_ENUM);
    } else if (!(value >= 0.0f)) {
        alSetError(AL_INVALID_VALUE);
    } else {
        lock.context()->listenerGain = value;
    }
}

// Takes only the two parameters made of three floats; gain and orientation do not fit this form
// and are refused with AL_INVALID_ENUM.
void alListener3f(int32_t param, float x, float y, float z) {
    const float values[3] = {x, y, z};
    if (param == AL_POSITION || param == AL_VELOCITY) {
        alListenerfv(param, values);
    } else {
        alSetError(AL_INVALID_ENUM);
    }
}

void alListenerfv(int32_t param, const float* values) {
    ContextLock lock;
    ALCcontext* context = lock.context();
    if (!context) return;
    switch (param) {
    case AL_POSITION: std::memcpy(context->listenerPosition, values, sizeof(float) * 3); break;
    case AL_VELOCITY: std::memcpy(context->listenerVelocity, values, sizeof(float) * 3); break;
    case AL_GAIN: alListenerf(AL_GAIN, values[0]); break;
    // Orientation needs six floats, the "at" vector followed by the "up" vector, so a
    // three-element array would be read past its end.
    case AL_ORIENTATION:
        std::memcpy(context->listenerAt, values, sizeof(float) * 3);
        std::memcpy(context->listenerUp, values + 3, sizeof(float) * 3);
        break;
    default: alSetError(AL_INVALID_ENUM); break;
    }
}
