/*
 * Animates one instance's skeleton: frame numbers from the sprite come in, and bone poses, script
 * events and turned bounding polygons come out. Init builds the pose, mix data and track state in
 * that order, and the animation and skin setters then change what the tracks and slots hold.
 * Update turns the difference between the last frame and the new one into seconds, advances the
 * tracks, applies them to the bones, raises the update event and finally measures the bounds.
 * Setters that change the tracks outside Update can set forceUpdate so that the next Update poses
 * even when nothing it compares has changed. Keyed events find their receiver through the global
 * Skeleton_CurrentInstance, and the rates come from Skeleton_Host.
 */
#include "sprites/SkeletonInstance.h"

#include "data/structures/DSMapServices.h"
#include "runtime/containers/Support.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "sprites/SkeletonSkin.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kDefaultRate = 30;

// Stands in until a host is installed, so callers can call through Skeleton_Host without testing
// its pointers.
void PerformNoEvent(CInstance*, int32_t, int32_t) {}
double DefaultRate() { return kDefaultRate; }

// The game rate as the frame functions use it: truncated to a whole number, 0 when it is not
// positive.
int32_t WholeGameRate() {
    const double rate = Skeleton_Host.gameRate();
    // Rates between 0 and 1 also give 0, as does NaN, because the comparison fails. A rate of
    // 29.97 gives 29. The cap comes before the cast, since converting an out-of-range double to
    // int32_t is undefined.
    return rate >= 1 ? int32_t(std::fmin(rate, double(INT_MAX))) : 0;
}

// A whole number of frames, held within the int32 range.
int32_t WholeFrames(double frames) {
    // NaN passes neither range test below, so it has to be caught before the cast.
    if (frames != frames) return 0;
    if (frames <= double(INT_MIN)) return INT_MIN;
    return frames >= double(INT_MAX) ? INT_MAX : int32_t(frames);
}

// Entries that a backward step reaches through a track's mixes move back with it.
void AdvanceMixingFrom(skeleton::TrackEntry* entry, float step) {
    skeleton::TrackEntry* from = entry->mixingFrom.get();
    if (!from) return;
    // The oldest entry of the chain is handled first. The step is negative, so track times fall
    // and stop at 0, while mix time grows by its size: a mix keeps progressing towards its end
    // even when the animation plays backwards. With step -0.1 and timeScale 1, a trackTime of 0.05
    // becomes 0 and mixTime gains 0.1.
    AdvanceMixingFrom(from, step);
    from->trackTime = std::fmax(0.0f, from->trackTime + step * from->timeScale);
    entry->mixTime += std::fabs(step);
}

// An instance that lets go of its skeleton deletes it.
void ReleaseInstanceSkeleton(CSkeletonInstance* skeleton) { skeleton->Delete(); }

}  // namespace

SkeletonHost Skeleton_Host = {PerformNoEvent, DefaultRate, DefaultRate, [](CInstance*) -> CSkeletonInstance* { return nullptr; }};

void Skeleton_DrawSprite(CInstance* instance, const CSprite& sprite, float frame, float x, float y, float xscale,
                         float yscale, float angle, int32_t colour, float alpha) {
    if (!sprite.skeleton) return;
    CSkeletonInstance* skeleton = instance ? Skeleton_Host.instanceSkeleton(instance) : nullptr;
    float frames = 0;
    if (skeleton) {
        frames = skeleton->GetAnimationFrameCount(&sprite, 0);
    } else if (sprite.skeleton->data && !sprite.skeleton->data->animations.empty()) {
        frames = float(Skeleton_SpriteRate(&sprite) * sprite.skeleton->data->animations.front()->duration);
    }
    // Skeleton_OnAnimationEvent sends events to whatever instance this global names. The old value
    // is put back afterwards, so a draw nested inside another leaves the outer one's instance
    // current.
    CInstance* previous = Skeleton_CurrentInstance;
    Skeleton_CurrentInstance = instance;
    sprite.skeleton->Draw(Math_FModPositive(frame, frames), x, y, xscale, yscale, angle, colour, alpha);
    Skeleton_CurrentInstance = previous;
}

double Skeleton_SpriteRate(const CSprite* sprite) {
    if (sprite && sprite->playbackSpeedType != SPRITE_SPEED_FRAMES_PER_GAME_FRAME) return sprite->playbackSpeed;
    return Skeleton_Host.clockFps();
}

// What a skeleton made for the question reports, without making one: a new skeleton plays the
// first animation on track 0.
int32_t Skeleton_FirstAnimationFrames(const CSprite& sprite) {
    if (!sprite.skeleton || !sprite.skeleton->data) return 1;
    const auto& animations = sprite.skeleton->data->animations;
    if (animations.empty()) return 0;
    // Rounding to float before truncating matters: a duration stored as 0.69999999 at 30 frames
    // per second gives 20.9999997, which becomes 21 as a float but would truncate to 20 as a
    // double.
    return WholeFrames(float(animations.front()->duration * Skeleton_SpriteRate(&sprite)));
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite) {
    Instance_SkeletonHooks.release = ReleaseInstanceSkeleton;
    if (sprite) spriteSerial = sprite->serial;
    // Without data no member is built, Ready() stays false and the operations return early.
    if (sprite && sprite->data) Init(sprite->data.get());
}

// Teardown runs against the order of building: the skin is detached while the skeleton still
// exists, and the state goes before the stateData it was constructed on.
CSkeletonInstance::~CSkeletonInstance() {
    ReleaseSkinObject();
    state.reset();
    stateData.reset();
    bounds.reset();
    skeleton.reset();
}

// While Update is on the stack, the object is just marked, and the outermost Update deletes it on
// its way out. Otherwise it is gone when this returns, so it must have been made with new and the
// caller must drop its pointer.
void CSkeletonInstance::Delete() {
    if (posing_ > 0) {
        deletePending_ = true;
        return;
    }
    delete this;
}

void CSkeletonInstance::Init(const skeleton::SkeletonData* skeletonData) {
    data = skeletonData;
    skeleton = std::make_unique<skeleton::Skeleton>(*skeletonData);
    stateData = std::make_unique<skeleton::AnimationStateData>(*skeletonData);
    state = std::make_unique<skeleton::AnimationState>(*stateData);
    state->rendererObject = this;
    state->listener = Skeleton_OnAnimationEvent;
    // Null names pick the first animation and the default skin. Both setters test Ready(), so they
    // have to come after data, skeleton and state are set.
    if (!skeletonData->animations.empty()) SetAnimation(nullptr, true, nullptr);
    SetSkin(nullptr);
    bounds = std::make_unique<skeleton::SkeletonBounds>();
}

// An entry without an animation counts as no entry, so callers can read entry->animation once the
// result is not null.
skeleton::TrackEntry* CSkeletonInstance::Entry(int32_t track) const {
    if (!Ready() || track < 0 || track > SKELETON_LAST_TRACK) return nullptr;
    skeleton::TrackEntry* entry = state->GetCurrent(track);
    return entry && entry->animation ? entry : nullptr;
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance) {
    return SetAnimationExt(name, 0, loop, instance);
}

// True means that track 0 took the animation and is mixing into it. Other tracks return false even
// when the animation was set, so false alone does not tell failure from success.
bool CSkeletonInstance::SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance) {
    if (!Ready() || track < 0 || track > SKELETON_LAST_TRACK) return false;
    const skeleton::Animation* animation = nullptr;
    if (name)
        animation = data->FindAnimation(name);
    else if (!data->animations.empty())
        animation = data->animations.front().get();
    if (!animation) return false;
    // When no mix time is set between the two animations, an empty entry with a mix of 0 takes the
    // track first, so the new entry follows that one instead of the old animation.
    if (const skeleton::TrackEntry* current = Entry(track); current && stateData->GetMix(current->animation, animation) == 0) {
        state->SetEmptyAnimation(track, 0);
        // A still instance would never move the empty entry out of the way.
        if (instance && instance->imageSpeed == 0) state->Update(0.001f);
    }
    const skeleton::TrackEntry* entry = state->SetAnimation(track, animation, loop);
    // currentAnimation and lastFrame follow track 0 alone, so other tracks leave them as they are.
    if (track != 0) return false;
    currentAnimation = animation;
    // An animation that starts at once counts its frames from 0. Had lastFrame stayed at 12, say,
    // the next Update would step the new animation by the distance from frame 12. During a mix
    // lastFrame is kept.
    if (entry->mixDuration == 0) {
        lastFrame = 0;
        forceUpdate = true;
        return false;
    }
    return true;
}

void CSkeletonInstance::ClearTrack(int32_t track) {
    if (Ready() && track >= 0 && track < state->TrackCount()) state->ClearTrack(track);
}

bool CSkeletonInstance::SetMix(const char* from, const char* to, float seconds) {
    return Ready() && from && to && stateData->SetMixByName(from, to, seconds);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
    const skeleton::TrackEntry* entry = Entry(track);
    return entry ? entry->animation->name : std::string();
}

float CSkeletonInstance::GetAnimationFrameCount(const CSprite* sprite, int32_t track) const {
    const skeleton::TrackEntry* entry = Entry(track);
    return entry ? float(entry->animation->duration * Skeleton_SpriteRate(sprite)) : 0;
}

// Track time can run past the duration, so the frame is wrapped. At a rate of 30 with a 2 second
// animation, a trackTime of 2.5 is 75 frames, wrapped by 60 to frame 15. This uses the whole game
// rate, not the sprite's rate.
float CSkeletonInstance::GetFrame(int32_t track) const {
    const skeleton::TrackEntry* entry = Entry(track);
    const int32_t rate = WholeGameRate();
    if (!entry || rate <= 0) return 0;
    return Math_FModPositive(float(rate) * entry->trackTime, float(rate) * entry->animation->duration);
}

void CSkeletonInstance::SetFrame(int32_t track, float frame) {
    skeleton::TrackEntry* entry = Entry(track);
    const int32_t rate = WholeGameRate();
    if (!entry || rate <= 0) return;
    entry->trackTime = Math_FModPositive(frame, float(rate) * entry->animation->duration) / float(rate);
    forceUpdate = true;
}

// A looping entry is never finished, however long it has played; one that stands exactly at its
// duration is.
bool CSkeletonInstance::IsFinished(int32_t track) const {
    const skeleton::TrackEntry* entry = Entry(track);
    return entry && !entry->loop && entry->trackTime >= entry->animation->duration;
}

bool CSkeletonInstance::IsLooping(int32_t track) const {
    const skeleton::TrackEntry* entry = Entry(track);
    return entry && entry->loop;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const skeleton::Animation* animation = Ready() && name ? data->FindAnimation(name) : nullptr;
    if (!animation) {
        if (Ready()) g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return animation->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const {
    const skeleton::Animation* animation = Ready() && name ? data->FindAnimation(name) : nullptr;
    if (!animation) {
        if (Ready()) g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Adding 0.5 rounds to the nearest frame: 0.75 seconds at 30 is 22.5, plus 0.5 gives 23.
    return WholeFrames(double(WholeGameRate()) * double(animation->duration) + 0.5);
}

bool CSkeletonInstance::GetEventFrames(const char* animationName, const char* eventName,
                                       std::vector<float>* frames) const {
    if (!Ready() || !animationName || !eventName) return false;
    const skeleton::Animation* animation = data->FindAnimation(animationName);
    if (!animation) {
        g_DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", animationName);
        return false;
    }
    if (animation->timelines.empty()) {
        g_DebugConsole->Output("WARNING: Animation \"%s\" has no timelines\n", animationName);
        return false;
    }
    // The search stops at the first event timeline; keys in any further one are not read.
    const auto timeline = std::find_if(animation->timelines.begin(), animation->timelines.end(),
                                       [](const skeleton::Timeline& t) { return t.kind == skeleton::TimelineKind::Event; });
    if (timeline == animation->timelines.end()) {
        g_DebugConsole->Output("WARNING: Could not find any events in animation \"%s\"\n", animationName);
        return false;
    }
    const double rate = Skeleton_Host.gameRate();
    // Frames are appended to what the caller's vector already holds, so success is judged by
    // growth, not by the vector being non-empty. The rate is not truncated here: an event at 0.5
    // seconds gives 15 at a rate of 30.
    const size_t before = frames->size();
    for (const skeleton::Event& event : timeline->events)
        if (event.data->name == eventName) frames->push_back(float(rate * double(event.time)));
    if (frames->size() == before) {
        g_DebugConsole->Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", eventName,
                               animationName);
        return false;
    }
    return true;
}

void CSkeletonInstance::ReleaseSkinObject() {
    if (!skinObject) return;
    // The skeleton must stop pointing at the skin before the hold is given up, since that may be
    // the last one.
    if (skeleton) skeleton->SetSkin(nullptr);
    skinObject->Release();
    skinObject = nullptr;
}

void CSkeletonInstance::SetSkin(const char* name) {
    if (!Ready()) return;
    // Detaching a script skin first keeps the name test below from matching a script skin that
    // shares its name with a data skin. If the data has no default skin, a null name ends here
    // with the script skin gone.
    ReleaseSkinObject();
    std::string skinName;
    if (name) {
        skinName = name;
    } else if (data->defaultSkin) {
        skinName = data->defaultSkin->Name();
    } else {
        return;
    }
    if (skeleton->skin && skeleton->skin->Name() == skinName) return;
    skeleton->SetSkinByName(skinName);
    skeleton->SetSlotsToSetupPose();
}

void CSkeletonInstance::SetSkinObject(CSkeletonSkin* skin) {
    // Setting the skin already in use does nothing, so the slots are not reset to their setup
    // pose.
    if (!Ready() || !skin || skin->skin.get() == skeleton->skin) return;
    ReleaseSkinObject();
    skin->Hold();
    skinObject = skin;
    skeleton->SetSkin(skin->skin.get());
    skeleton->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const {
    return Ready() && skeleton->skin ? skeleton->skin->Name() : std::string();
}

// Names that are not found are reported and passed over, so the new skin may be empty. Null comes
// back just when the skeleton is not ready.
CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& names) const {
    if (!Ready()) return nullptr;
    auto skin = std::make_unique<skeleton::Skin>(name ? name : "");
    for (const std::string& each : names) {
        if (const skeleton::Skin* found = data->FindSkin(each))
            skin->AddSkin(*found);
        else
            g_DebugConsole->Output("Skin %s not found in skeleton\n", each.c_str());
    }
    return new CSkeletonSkin(std::move(skin));
}

// Expects a negative step and a ready state. Update calls it to rewind the tracks itself, then
// advances the state by 0.
void CSkeletonInstance::StepBack(float step) {
    for (int32_t track = 0; track < state->TrackCount(); ++track) {
        skeleton::TrackEntry* entry = state->GetCurrent(track);
        if (!entry) continue;
        entry->trackTime += step;
        AdvanceMixingFrom(entry, step);
        if (entry->trackTime < 0) {
            const float duration = entry->animation ? entry->animation->duration : 0;
            // A loop re-enters from its end: with a duration of 2, a time of 0.3 stepped by -0.5
            // is -0.2 and becomes 1.8. A track that does not loop, or has no length, stops at 0.
            entry->trackTime = entry->loop && duration > 0 ? duration - std::fmod(-entry->trackTime, duration) : 0;
        }
    }
}

bool CSkeletonInstance::Update(float frame, float x, float y, float xscale, float yscale, float angle,
                               CInstance* instance, const CSprite* sprite) {
    if (!skeleton) return false;
    const bool frameChanged = std::fabs(double(lastFrame - frame)) > 0.00001;
    const bool unchanged = !forceUpdate && !frameChanged && x == skeleton->x && y == skeleton->y &&
                           xscale == skeleton->scaleX && yscale == skeleton->scaleY && angle == lastAngle;
    // With an instance the call goes on even when nothing changed, because the update event and
    // the bounds are still due; the result is then false.
    if (unchanged && !instance) return false;
    // Events raised below can run code that calls Delete or Update on this skeleton. The count
    // covers nested calls, and deletion waits until it returns to 0.
    ++posing_;
    bool posed = false;
    if (!unchanged && Ready()) {
        if (!sprite && instance) sprite = Sprite_Get(instance->spriteIndex);
        const double rate = Skeleton_SpriteRate(sprite);
        const skeleton::TrackEntry* entry = Entry(0);
        const float length = entry ? float(entry->animation->duration * rate) : 0;
        float newPos = Math_FModPositive(frame, length);
        float oldPos = Math_FModPositive(lastFrame, length);
        // With no length there is no frame position to step to, so a forced pose advances the
        // state by a full second.
        if (forceUpdate && length == 0) {
            state->Update(1);
        } else if (frameChanged && newPos != oldPos) {
            // Worked out from the wrapped positions before they are unwrapped below. A jump of
            // half the length or more has no clear direction and gives 0; the result serves the
            // next call, while this one uses the direction stored before.
            const int32_t dir = std::fabs(newPos - oldPos) >= length / 2 ? 0 : newPos > oldPos ? 1 : -1;
            // Keeps playback going the same way across the loop's end. With length 60, direction 1
            // and a move from 58 to 2, newPos becomes 62 and the step is 4 frames forward, not 56
            // back. A real turn back from 20 to 18 also goes round once, as 58 frames forward, and
            // then stores -1.
            if (direction > 0 && oldPos > newPos)
                newPos += length;
            else if (direction < 0 && newPos > oldPos)
                oldPos += length;
            // A rate of 0 or less has no seconds per frame: the pose stays where it is.
            float step = rate > 0 ? float((newPos - oldPos) / rate) : 0;
            if (step < 0) {
                StepBack(step);
                step = 0;
            }
            state->Update(step);
            direction = dir;
            lastFrame = frame;
        }
        state->Apply(*skeleton);
        skeleton->x = x;
        skeleton->y = y;
        skeleton->scaleX = xscale;
        skeleton->scaleY = yscale;
        lastAngle = angle;
        forceUpdate = false;
        posed = true;
        ++poses_;
    }
    // Raised after Apply and before the world transform in UpdateBounds, so changes its handler
    // makes to the bones count in the bounds. The handler may call Delete, which is why the flag
    // is tested again afterwards.
    if (instance && !deletePending_) Skeleton_Host.performEvent(instance, SKELETON_EVENT_ANIMATION_UPDATE, -1);
    if (!deletePending_) UpdateBounds();
    // After the delete no member may be touched; posed is a local, so it can still be returned.
    if (--posing_ == 0 && deletePending_) delete this;
    return posed;
}

void CSkeletonInstance::UpdateBounds() {
    if (!skeleton || !bounds) return;
    // The setting is static and so shared by all bones; it must be in place before the world
    // transform is computed.
    skeleton::Bone::SetYDown(true);
    skeleton->UpdateWorldTransform();
    bounds->Update(*skeleton, true);
    // The angle is in degrees and negated because y points down. At 90, c is about 0 and s is -1,
    // so a vertex 10 to the right of the skeleton's position ends up 10 above it.
    const double a = -double(lastAngle) * double(3.1415927f) / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float cx = skeleton->x, cy = skeleton->y;
    bool first = true;
    for (skeleton::SkeletonBounds::Polygon& polygon : bounds->polygons) {
        for (size_t i = 0; i + 1 < polygon.vertices.size(); i += 2) {
            const float vx = polygon.vertices[i] - cx, vy = polygon.vertices[i + 1] - cy;
            const float rx = cx + c * vx - s * vy, ry = cy + s * vx + c * vy;
            polygon.vertices[i] = rx;
            polygon.vertices[i + 1] = ry;
            // The first turned vertex replaces the box of the unturned polygons; growing that box
            // instead would leave it too large. Without vertices the box stays as bounds->Update
            // left it.
            if (first) {
                bounds->minX = bounds->maxX = rx;
                bounds->minY = bounds->maxY = ry;
                first = false;
            }
            bounds->minX = std::min(bounds->minX, rx);
            bounds->maxX = std::max(bounds->maxX, rx);
            bounds->minY = std::min(bounds->minY, ry);
            bounds->maxY = std::max(bounds->maxY, ry);
        }
    }
}

void Skeleton_OnAnimationEvent(skeleton::AnimationState*, int32_t kind, skeleton::TrackEntry* entry,
                               const skeleton::Event* event) {
    CInstance* instance = Skeleton_CurrentInstance;
    // Other kinds of track notice are ignored, and a keyed event is dropped when no instance is
    // current to receive it.
    if (kind != skeleton::EVENT_KIND_EVENT || !event || !event->data || !instance) return;
    const skeleton::EventData& eventData = *event->data;
    // The string keyed on the event wins over the default in its event data.
    const std::string& text = event->hasString ? event->stringValue : eventData.stringValue;
    // Each of the 5 entries is a key, a number and a string. A null string marks a numeric entry,
    // and the 0.0 beside a string is filler. An event without an entry reports track 0.
    const int32_t map = DS_CreateMapFromPairs(5, "name", 0.0, eventData.name.c_str(), "track",
                                              double(entry ? entry->trackIndex : 0), nullptr, "integer",
                                              double(event->intValue), nullptr, "float", double(event->floatValue),
                                              nullptr, "string", 0.0, text.c_str());
    Skeleton_Host.performEvent(instance, SKELETON_EVENT_ANIMATION_EVENT, map);
    // The map lives just as long as the event, so a handler that needs the values later must copy
    // them. A negative index means there is no map to destroy.
    if (map >= 0) DS_DestroyMapByIndex(map);
}
