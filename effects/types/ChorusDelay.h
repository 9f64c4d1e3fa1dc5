#pragma once
// "Chorus/Delay" (type 15): the two-voice chorus of the Chorus type (without its filter and widen),
// followed by a tempo-synced echo of the chorus signal on the slot's delay lines.

#include "effects/EffectKind.h"

#include <cstdint>

struct ChorusDelayState
{
    int32_t chorusDelayLength = 1; // the echo delay, 1..262143 samples
    float chorusDelayFeedback = 0; // 0..1
    float chorusDelayVolume = 0;   // 0..1
};

extern const EffectKind kChorusDelayKind;
