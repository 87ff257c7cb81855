#pragma once

#include <cstdint>

// Tags of a track, owned by its tag map and deleted with it; not collected.
enum TrackTagKind : int32_t {
    TRACK_TAG_LINK = 0,
    TRACK_TAG_INVISIBLE = 1,
    TRACK_TAG_DISABLE = 2,
};

class TrackTag {
public:
    explicit TrackTag(int32_t kind) : tag(kind) {}
    virtual ~TrackTag() = default;
    TrackTag(const TrackTag&) = delete;
    TrackTag& operator=(const TrackTag&) = delete;

    int32_t tag;
};

// The track takes its keyframes from the track with this id (which may itself be linked). The
// target is looked up by id each time: a cached pointer could outlive a target that nothing else
// keeps alive.
class TagLink final : public TrackTag {
public:
    explicit TagLink(int32_t target) : TrackTag(TRACK_TAG_LINK), targetId(target) {}
    int32_t targetId;
};

class TagInvisible final : public TrackTag {
public:
    TagInvisible() : TrackTag(TRACK_TAG_INVISIBLE) {}
};

class TagDisable final : public TrackTag {
public:
    TagDisable() : TrackTag(TRACK_TAG_DISABLE) {}
};
