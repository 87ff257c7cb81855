/*
 * Draws a particle track at the head position, keeping at most one live system per track id in the
 * sequence instance. Two maps carry state between draws: the system's id, with -1 for none, and
 * the key drawn last.
 */
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceDraw.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/Track.h"
#include "simulation/particles/ParticleAssets.h"
#include "simulation/particles/ParticleSystem.h"

// A particle track's system is made by the first draw of its key and lives while that key stays
// the one drawn; the sequence, not the particle manager, updates and draws it.
void Draw_ParticleTrack(const TrackDraw& at) {
    CSequenceInstance* instance = at.instance;
    if (!instance) return;
    const IKeyframeStore* store = Track_GetKeyframeStore(at.track);
    CParticleTrackKey* key =
        FirstKey(KeyframeAt<CParticleTrackKey>(store, store ? store->FindKeyAt(at.head, at.sequence->length) : -1));
    const int32_t id = at.track->id;
    auto* system = instance->particleMap.Find(id);
    // Moving off all keyframes makes key null, which also differs from the last key and ends the
    // system.
    if (const auto* last = instance->lastDrawnMap.Find(id); last && last->value != key && system && system->value != -1) {
        ParticleSystem_Destroy(system->value);
        system->value = -1;
    }
    if (!system || system->value == -1) {
        const int32_t made = key && key->particleSystemIndex != -1
                                 ? ParticleSystem_CreateFromAsset(key->particleSystemIndex, -1, false)
                                 : -1;
        if (made == -1) {
            // The key is recorded even when no system was made, so the next draw compares with the
            // right one.
            instance->lastDrawnMap.Insert(id, key);
            return;
        }
        ParticleSystem_SetAutoDraw(made, false);
        ParticleSystem_SetAutoUpdate(made, false);
        instance->particleMap.Insert(id, made);
    }
    const TrackTint tint = Track_TintedColour(at.node, at.element);
    // Looked up again because system may be null or outdated after the Insert above.
    ParticleSystem_Draw(instance->particleMap.Find(id)->value, tint.colour, tint.alpha);
    instance->lastDrawnMap.Insert(id, key);
}
