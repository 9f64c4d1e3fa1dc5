// The voices' filter coefficients, set by the pitch and filter tick for filter A (instance v) and
// filter B (instance 16 + v) of each worked voice whose filter runs.

#include "plugin/SynthPlugin.h"

#include "voice/FilterCoefficients.h"

void SynthPlugin::updateFilterCoefficients(int instance, int type, float cutoffHz, float resonance,
                                           float distortion)
{
    ::updateFilterCoefficients(filters, instance, type, cutoffHz, resonance, distortion,
                               FilterRate{timing.sampleRateHz, timing.inverseSampleRate}, vowels);
}
