#pragma once
// A small rig that runs one effect slot on its own: the slot, the tables and units its types read,
// and a context advanced one sample at a time as the render loop does (counter first, coefficient
// update every 1024 samples).

#include "effects/CabinetResponses.h"
#include "effects/EffectContext.h"
#include "effects/EffectKind.h"
#include "effects/EffectSlot.h"
#include "effects/ReverbUnits.h"
#include "effects/SineTables.h"
#include "voice/FilterBank.h"
#include "voice/VowelFormants.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>

struct EffectRig
{
    EffectSlot slot;
    SineTables sines;
    FilterBank filters;
    VowelFormants vowels;
    ReverbUnits reverb;
    CabinetResponses cabinets;
    EffectContext context;
    int type = 0;
    EffectParameters parameters;
    float mix = 0.5f, mixOffset = 0.5f, pan = 0.5f;

    // A rig for type at rate and tempo, with every parameter at 0.5.
    static std::unique_ptr<EffectRig> make(int type, float rateHz = 44100.0f, float tempo = 120.0f)
    {
        auto rig = std::make_unique<EffectRig>();
        buildSineTables(rig->sines);
        buildVowelFormants(rig->vowels);
        rig->type = type;
        rig->setRate(rateHz, tempo);
        rig->context.sines = &rig->sines;
        rig->context.filters = &rig->filters;
        rig->context.vowels = &rig->vowels;
        rig->context.reverbUnits = &rig->reverb;
        loadCabinetResponses(rig->cabinets);
        rig->context.cabinets = &rig->cabinets;
        for (float& k : rig->parameters.k)
            k = 0.5f;
        rig->setup();
        return rig;
    }

    void setRate(float rateHz, float tempo)
    {
        context.sampleRateHz = rateHz;
        context.inverseSampleRate = 1.0f / rateHz;
        context.tempo = tempo;
        context.rateOverTempo = rateHz / tempo;
        reverb.setReverbSampleRate(rateHz);
    }

    // Sets k1..k7 and runs the coefficient update.
    void set(std::array<float, 7> k)
    {
        for (int j = 0; j < 7; ++j)
            parameters.k[j] = k[j];
        setup();
    }

    void setup() { setupEffectSlot(slot, type, mix, mixOffset, pan, parameters, context); }

    // Everything the slot's types have written back to their construction state: the slot, the
    // filter bank (all zero when made) and the reverb units' buffers; then the coefficients again.
    void reset()
    {
        resetEffectSlot(slot);
        std::memset(static_cast<void*>(&filters), 0, sizeof filters);
        for (int unit = 0; unit < kReverbUnits; ++unit)
            reverb.setupReverbUnit(unit);
        setup();
    }

    void advance()
    {
        const uint32_t n = ++context.sampleCounter;
        context.filterClock.sampleCounter = n;
        // The filter history slots rotate as the render loop's do.
        static constexpr int32_t next[3] = {1, 2, 0}, current[3] = {2, 1, 0}, previous[3] = {0, 2, 1},
                                 older[3] = {1, 0, 2};
        rotation = next[rotation];
        context.filterClock.historyCurrent = current[rotation];
        context.filterClock.historyPrevious = previous[rotation];
        context.filterClock.historyOlder = older[rotation];
        if (n % 1024 == 0)
            setup();
    }

    // One sample through the slot frame: the bus pair after the slot.
    std::pair<float, float> frame(float left, float right)
    {
        advance();
        processEffectSlot(slot, type, context, left, right);
        return {left, right};
    }

    // One sample of the type alone: its wet output.
    std::pair<float, float> wet(float left, float right)
    {
        advance();
        effectKind(type).process(slot, context, left, right);
        return {slot.outLeft, slot.outRight};
    }

    int rotation = 0;
};
