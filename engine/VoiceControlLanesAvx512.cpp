// The pitch and filter tick's lanes compiled for AVX-512 (16 lanes).

#include "engine/VoiceControlLaneKernel.h"
#include "engine/VoiceControlLanes.h"

void tickVoiceLanesAvx512(const VoiceTickJob& job, VoiceControlState& state, VoiceState& voices,
                          const VoiceControlInputs& in, uint32_t voiceMask, VoiceTickCutoffs& out)
{
    tickVoiceLanesWith<16>(job, state, voices, in, voiceMask, out);
}
