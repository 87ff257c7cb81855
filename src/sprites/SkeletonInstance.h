#pragma once

#include "sprites/skeleton/AnimationState.h"
#include "sprites/skeleton/Skeleton.h"
#include "sprites/skeleton/SkeletonBounds.h"
#include "sprites/SkeletonSprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CDS_List;
class CSprite;
class CSkeletonSprite;
class CSkeletonSkin;
class CSkeletonInstance;

// What skeletons need of the runner above them, installed by the runner core when a game loads:
// the instance events and the two frame rates. Until then no event is performed and both rates
// are 30.
struct SkeletonHost {
    // Performs the instance's Other event of that subtype with the instance as self and other,
    // with event_data reading the map (-1 for none) meanwhile.
    void (*performEvent)(CInstance* instance, int32_t subtype, int32_t eventData);
    // Frames per second of the game-speed frame clock.
    double (*clockFps)();
    // The game rate: the clock's rate for format-2 games, else the room's speed (30 without a room).
    double (*gameRate)();
    // The instance's own skeleton, made on demand while its sprite is a skeleton sprite; null.
    CSkeletonInstance* (*instanceSkeleton)(CInstance* instance);
};
extern SkeletonHost Skeleton_Host;

// The Other-event subtypes skeletons raise.
inline constexpr int32_t SKELETON_EVENT_ANIMATION_UPDATE = 58;
inline constexpr int32_t SKELETON_EVENT_ANIMATION_EVENT = 59;
// Tracks above this name no track, so that no script can make the track list huge.
inline constexpr int32_t SKELETON_LAST_TRACK = 1023;

// The sprite rate: the sprite's playback speed in frames per second, else (frames per game frame,
// or no sprite) the game-speed clock's rate.
double Skeleton_SpriteRate(const CSprite* sprite);

// The frames of the first animation of a skeleton sprite, as a skeleton made for the question
// reports them (0 without animations); 1 without skeleton data.
int32_t Skeleton_FirstAnimationFrames(const CSprite& sprite);

// Draws a skeleton sprite for an instance (or none) with the instance as the current one: the
// frame is wrapped into the frames of its own skeleton's animation, else of the sprite's first
// animation, and handed over in frames.
void Skeleton_DrawSprite(CInstance* instance, const CSprite& sprite, float frame, float x, float y, float xscale,
                         float yscale, float angle, int32_t colour, float alpha);

// Where and how a skeleton is posed for a collision test.
struct SkeletonPose {
    float frame, x, y, xscale, yscale, angle;
};

// Where a custom attachment's region lies: a rectangle of a texture, named after the attachment,
// on a page named after the sprite it came from.
struct SkeletonCustomRegion {
    std::string name;
    std::string page;
    int32_t texture = -1;
    int32_t width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

// How a custom attachment sits on its slot's bone, and its colour.
struct SkeletonPlacement {
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    skeleton::Colour colour;
};

// A custom attachment with the one-region atlas its region lives in and the record of the
// borrowed texture that atlas's page draws from. The three go together; the texture stays.
struct SkeletonCustomAttachment {
    std::unique_ptr<SkeletonPageTexture> page;
    std::unique_ptr<skeleton::Atlas> atlas;
    skeleton::AttachmentRef attachment;
};

// One instance's animated skeleton: its pose, tracks, skin and bounding polygons over the sprite's
// shared data. Main thread only. Every operation does nothing (false, 0, empty) without a
// skeleton, state or data.
class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonSprite* sprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // Builds this skeleton as a copy of another of the same data: track 0's animation, the skin,
    // the custom attachments, what each slot shows, the mixes, the collision switch and the pose.
    // The pose takes its frame rate from the sprite when given (an instance copy passes the
    // source's sprite, so that the copy's bones match the source's), else from the game clock.
    void CopyFrom(const CSkeletonInstance& source, const CSprite* rateSprite = nullptr);

    // Frees the skeleton; one that is posing (whose events may reach a script that lets it go)
    // goes when its pose is done.
    void Delete();

    // Track 0; false when the new animation starts at once (no mix), also when it is unknown.
    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance);
    void ClearTrack(int32_t track);
    bool SetMix(const char* from, const char* to, float seconds);
    std::string GetAnimationName(int32_t track) const;
    float GetAnimationFrameCount(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    bool IsFinished(int32_t track) const;
    bool IsLooping(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    // The frames at which the named event is keyed in the animation; false, with a warning, when
    // there are none.
    bool GetEventFrames(const char* animation, const char* event, std::vector<float>* frames) const;

    void SetSkin(const char* name);
    void SetSkinObject(CSkeletonSkin* skin);
    std::string GetSkinName() const;
    // A new script skin holding the named data skins' attachments.
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& names) const;

    // Poses the skeleton for the frame, position, scale and angle; true when it posed.
    bool Update(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
                const CSprite* sprite);
    // World transform, then the bounding polygons and their box turned by the last angle.
    void UpdateBounds();
    // What the last UpdateBounds found: the box (false without a polygon), the polygon count, and
    // a polygon's attachment name and x, y pairs (false for an index outside the polygons).
    bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY) const;
    int32_t GetBoundsCount() const;
    bool GetBounds(int32_t index, std::string* name, std::vector<float>* vertices) const;

    // The box of the bounding polygons posed for an instance's bounding box (the current
    // instance's sprite as the rate's); false when the pose holds no polygon.
    bool GetBoundingBox(float box[4], const SkeletonPose& pose);
    // Whether what GetBoundingBox found last no longer holds: asked for another pose, posed
    // since, or told to pose again; true before it was first asked.
    bool PoseChanged(const SkeletonPose& pose) const;
    // Collision tests of the posed bounding polygons (room coordinates, turned by the angle).
    // Polygons wholly inside the other shape, crossing none of its edges, are not found.
    bool CollidePoint(const SkeletonPose& pose, float px, float py);
    bool CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    bool CollideRectangle(const SkeletonPose& pose, float left, float top, float right, float bottom);
    bool CollideSkeleton(const SkeletonPose& pose, CSkeletonInstance* other, const SkeletonPose& otherPose);
    // The whole pixels of the ellipse inside the box (left, top) .. (right, bottom) that lie in
    // the skeleton's box and in one of its polygons.
    bool CollideEllipse(const SkeletonPose& pose, float left, float top, float right, float bottom);
    // The whole pixels of the skeleton's box and the other instance's box where a polygon and a
    // solid pixel of the sprite's frame, placed with the other pose, meet.
    bool CollideMask(const SkeletonPose& pose, const CSprite* sprite, int32_t frame, const float otherBox[4],
                     const SkeletonPose& otherPose);

    // Slot colours: red, green and blue from a colour number, or the alpha, each clamped to
    // [0, 1]; an unknown slot changes nothing, reads alpha 1 and colour 4294967295.
    void SetSlotColour(const std::string& slot, int32_t colour);
    void SetSlotAlpha(const std::string& slot, float alpha);
    uint32_t GetSlotColour(const std::string& slot) const;
    float GetSlotAlpha(const std::string& slot) const;
    // The shown attachment's name; empty for an unknown or empty slot.
    std::string GetSlotAttachment(const std::string& slot) const;
    // Shows in the slot the current skin's attachment of that name, else another skin's; none
    // (null) empties the slot. An unknown slot or attachment changes nothing; a skeleton without
    // a skin says so on the debug console.
    void SetAttachment(const std::string& slot, const char* name);
    // Custom attachments: a region over a texture made into an attachment that slots may show.
    // A name in use is reported; with replace the old one is replaced (and every slot showing it
    // shows the new one), else the new one is added after it. False without a skin in the data.
    bool AddCustomAttachment(const SkeletonCustomRegion& region, const SkeletonPlacement& placement, bool replace);
    // The same over a bitmap sprite's frame (wrapped into its frames; negative frames are the
    // caller's to refuse), placed relative to the frame's untrimmed origin.
    bool AddAttachmentFromSprite(const char* name, const CSprite& sprite, int32_t frame, const SkeletonPlacement& placement,
                                 bool replace);
    // Empties every slot showing it, then lets it go; false when no custom attachment has the name.
    bool DestroyCustomAttachment(const std::string& name);
    // Brings each slot in line with the source's slot of the same name: a custom attachment of the
    // name the source shows (none of that name leaves the slot as it is), or nothing.
    void ShowCustomAttachmentsOf(const CSkeletonInstance& source);
    // Whether a skin holds the attachment for the slot (unless customOnly) or a custom attachment
    // has the name.
    bool FindAttachment(const std::string& slot, const std::string& name, bool customOnly) const;
    // Per slot, in skeleton order, a new map of its name, bone and shown attachment.
    void ListSlotState(CDS_List* list) const;

    // A bone through a map: setup values (length, x, y, angle, scales, parent) or the posed state
    // (local and world values). False, changing nothing, for an unknown bone or map.
    bool GetBoneData(const std::string& bone, int32_t map) const;
    bool SetBoneData(const std::string& bone, int32_t map);
    bool GetBoneState(const std::string& bone, int32_t map) const;
    bool SetBoneState(const std::string& bone, int32_t map);

    float lastFrame = 0;
    int32_t direction = 0;
    bool drawCollision = false;
    bool forceUpdate = false;
    float lastAngle = 0;
    std::unique_ptr<skeleton::Skeleton> skeleton;
    std::unique_ptr<skeleton::SkeletonBounds> bounds;
    const skeleton::Animation* currentAnimation = nullptr;
    std::unique_ptr<skeleton::AnimationStateData> stateData;
    std::unique_ptr<skeleton::AnimationState> state;
    const skeleton::SkeletonData* data = nullptr;
    CSkeletonSkin* skinObject = nullptr;
    // The serial of the sprite skeleton it was made from; 0 when made from none.
    uint64_t spriteSerial = 0;

private:
    void Init(const skeleton::SkeletonData* skeletonData);
    bool Ready() const { return skeleton && state && data; }
    skeleton::TrackEntry* Entry(int32_t track) const;
    void ReleaseSkinObject();
    void StepBack(float step);
    // The attachment a slot may show by name: the current skin's, else another skin's of the data,
    // else the first custom one of that name.
    skeleton::Attachment* FindShowable(int32_t slot, const std::string& name) const;
    void ReplaceAttachmentInSlots(const skeleton::Attachment* old, skeleton::Attachment* replacement);
    int32_t FindCustom(const std::string& name) const;

    std::vector<SkeletonCustomAttachment> customAttachments_;

    // Poses made so far, and the pose asked for and that count when GetBoundingBox last measured.
    uint64_t poses_ = 0;
    bool measured_ = false;
    uint64_t measuredPoses_ = 0;
    SkeletonPose measuredPose_{};

    int32_t posing_ = 0;
    bool deletePending_ = false;
};

// The state's listener: keyed events go to the current instance's animation-event handler with
// an event_data map of "name", "track", "integer", "float" and "string".
void Skeleton_OnAnimationEvent(skeleton::AnimationState* state, int32_t kind, skeleton::TrackEntry* entry,
                               const skeleton::Event* event);
