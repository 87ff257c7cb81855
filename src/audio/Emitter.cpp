#include "audio/Emitter.h"

#include "audio/MixerContext.h"

void CEmitter::SetBus(AudioBus* newBus) {
    bus = newBus;
    for (const int32_t source : voiceSources) alSourceSetBus(source, newBus);
}
