// The bindings of the two effect slots: the context their types read, the coefficient update of
// both slots, and the slot processors on the mix buses.

#include "plugin/SynthPlugin.h"

#include "params/ParameterIndices.h"

#include <cmath>

void SynthPlugin::bindEffectContext()
{
    EffectContext& context = fx.context;
    context.sines = &sines;
    context.filters = &filters;
    context.vowels = &vowels;
    context.reverbUnits = &reverbUnits;
    context.cabinets = &fx.cabinets;
    for (int s = 0; s < kFxSlots; ++s)
        fx.slots[s].index = s;
}

void SynthPlugin::refreshEffectBlockContext()
{
    EffectContext& context = fx.context;
    context.sampleRateHz = timing.sampleRateHz;
    context.inverseSampleRate = timing.inverseSampleRate;
    context.tempo = timing.tempo;
    context.rateOverTempo = timing.rateOverTempo;
    context.host.present = timeInfo != nullptr;
    context.host.flags = timeInfo ? timeInfo->flags : 0;
    // A host position that is not a finite number is read as the song's start.
    context.host.ppqPos = timeInfo && std::isfinite(timeInfo->ppqPos) ? timeInfo->ppqPos : 0.0;
}

void SynthPlugin::refreshEffectSampleContext(const FilterClock& clock)
{
    EffectContext& context = fx.context;
    context.sampleCounter = clock.sampleCounter;
    // The Gator follows the host's position at its own sample, carried on from the block's report,
    // so its steps fall where the song's do whatever the host's block size.
    if (context.host.present)
    {
        const double ppq = hostTimeAt(hostClock, clock.sampleCounter).ppqPos;
        context.host.ppqPos = std::isfinite(ppq) ? ppq : 0.0;
    }
    context.filterClock = clock;
}

void SynthPlugin::updateFxCoefficients()
{
    // The engine update may run before the first block head has filled the context.
    refreshEffectBlockContext();
    fx.context.modWheelSmoothed = global.modWheelSmoothed;
    const float* params = parameters.params;
    for (int s = 0; s < kFxSlots; ++s)
    {
        const int base = kFxSlotBase + kFxSlotStride * s;
        EffectParameters k;
        for (int j = 0; j < kFxParameterCount; ++j)
            k.k[j] = params[base + kFxParamOffset + j];
        setupEffectSlot(fx.slots[s], engine.routing.fxType[s], params[base + kFxMixOffset],
                        params[kGlobalFxMixBase + s], params[base + kFxPanOffset], k, fx.context);
    }
}

void SynthPlugin::processFxA()
{
    processEffectSlot(fx.slots[0], engine.routing.fxType[0], fx.context, fx.mixBus[0], fx.mixBus[1]);
}

void SynthPlugin::processFxB()
{
    processEffectSlot(fx.slots[1], engine.routing.fxType[1], fx.context, fx.mixBus[2], fx.mixBus[3]);
}
