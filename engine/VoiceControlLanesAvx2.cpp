// The pitch and filter tick's lanes compiled for AVX2 (8 lanes).

#include "engine/VoiceControlLaneKernel.h"
#include "engine/VoiceControlLanes.h"

void tickVoiceLanesAvx2(const VoiceTickJob& job, VoiceControlState& state, VoiceState& voices,
                        const VoiceControlInputs& in, uint32_t voiceMask, VoiceTickCutoffs& out)
{
    tickVoiceLanesWith<8>(job, state, voices, in, voiceMask, out);
}
