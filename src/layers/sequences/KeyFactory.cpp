#include "layers/sequences/KeyFactory.h"

#include "layers/sequences/Keyframe.h"

namespace {

// Every key class, so that one kind number finds its class without a list per factory.
template <typename... K>
struct KeyClassList {
    // make(K*) for the class whose kind it is; null when none is.
    template <typename Result, typename Make>
    static Result* Create(uint32_t kind, Make make) {
        Result* made = nullptr;
        (void)((kind == K::kTrackType ? (made = make(static_cast<K*>(nullptr)), true) : false) || ...);
        return made;
    }
};

using KeyClasses =
    KeyClassList<CGraphicTrackKey, CAudioTrackKey, CRealTrackKey, CColorTrackKey, CBoolTrackKey, CStringTrackKey,
                 CSequenceTrackKey, CSpriteFramesTrackKey, CInstanceTrackKey, CMessageEventKey, CMomentEventKey,
                 CTextTrackKey, CParticleTrackKey>;

}  // namespace

KeyframeBase* Keyframe_Create(uint32_t kind) {
    return KeyClasses::Create<KeyframeBase>(kind, []<typename K>(K*) -> KeyframeBase* { return new Keyframe<K>(); });
}

CTrackKeyBase* TrackKey_Create(uint32_t kind) {
    return KeyClasses::Create<CTrackKeyBase>(kind, []<typename K>(K*) -> CTrackKeyBase* { return new K(); });
}
