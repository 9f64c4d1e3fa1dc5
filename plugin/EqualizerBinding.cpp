// The output equaliser's coefficients, recomputed by every engine update.

#include "plugin/SynthPlugin.h"

#include "effects/EqualizerCoefficients.h"

void SynthPlugin::updateEqCoefficients()
{
    const float* p = parameters.params;
    ::updateEqCoefficients(fx.eq, p[kLowFreqParam], p[kLowVolParam], p[kHighFreqParam], p[kHighVolParam],
                           timing.inverseSampleRate);
}
