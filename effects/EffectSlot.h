#pragma once
// One effect slot ("FX A" or "FX B"): the state its types share, one state struct per type, its
// gains and its output, and the slot frame that every type runs inside.
//
// The slot frame, once per sample: type 0 ("None") scales the bus by the dry gain and stops; every
// other type runs its process step (effects/EffectKind.h) and the frame then mixes
//   bus = bus x dryGain + 1e-15 + out x panGain
// per side. The gains come from the mix law at every coefficient update: with
// m = clamp(Mix - 0.5 + mix offset, 0, 1), dry = min(1, 2 - 2m), wet = min(1, 2m), and the wet
// signal panned by p = Pan: left min(1, 2 - 2p) x wet, right min(1, 2p) x wet.
//
// Nothing is reset when the type changes: the lines, the tone filter pair, the phases and every
// type's fields carry over, so a new type starts from what the last one left.

#include "effects/EffectCommon.h"
#include "effects/types/AmpSim.h"
#include "effects/types/AutoPan.h"
#include "effects/types/Chorus.h"
#include "effects/types/ChorusDelay.h"
#include "effects/types/Comb.h"
#include "effects/types/Distort.h"
#include "effects/types/Flanger.h"
#include "effects/types/Gator.h"
#include "effects/types/LowFi.h"
#include "effects/types/MonoDelay.h"
#include "effects/types/Phaser.h"
#include "effects/types/Reverb.h"
#include "effects/types/StereoDelay.h"
#include "effects/types/StereoWidener.h"
#include "effects/types/WahDelay.h"
#include "effects/types/Waveshaper.h"

#include <cstdint>

struct EffectContext;
struct EffectParameters;

constexpr int kFxSlots = 2;
constexpr int kFxSides = 2; // left, right

// The delay lines of the delay types: 263000 floats per side, 262144 of them used as a ring.
constexpr int kFxDelayLength = 263000;
constexpr int32_t kFxDelayRing = 262144;
constexpr uint32_t kFxDelayMask = kFxDelayRing - 1;

// The chorus lines of Chorus, Flanger and Chorus/Delay: a ring of 32768 per side, long enough for
// every length these types ask for up to 512 kHz.
constexpr int32_t kChorusRing = 32768;
constexpr uint32_t kChorusMask = kChorusRing - 1;

// The Comb's four lines per slot (left input, right input, comb 1 output, comb 2 output).
constexpr int kCombLinesPerSlot = 4;
constexpr int kCombLineLength = 8500;

// The one-pole low-pass and high-pass pair that the delay, chorus, flanger, widener and reverb types
// share: lp = lp (1 - c) + 1e-15 + x c; hp = hp (1 - h) + 1e-15 + h lp; the band is lp - hp.
struct TonePair
{
    float lowpassCoef = 0;
    float highpassCoef = 0;
    float lowpassState[kFxSides]{};
    float highpassState[kFxSides]{};
};

// The low-pass step of side: lp = lp (1 - c) + 1e-15 + x c; returns the new lp.
inline float lowpassStep(TonePair& tone, int side, float x)
{
    const float c = tone.lowpassCoef;
    float& lp = tone.lowpassState[side];
    lp = lp * (1.0f - c) + 1e-15f + x * c;
    return lp;
}

// The high-pass's inner low-pass of side, fed with the new lp: hp = hp (1 - h) + 1e-15 + h lp;
// returns the new hp (the high-passed signal is lp - hp).
inline float highpassStep(TonePair& tone, int side, float lp)
{
    const float h = tone.highpassCoef;
    float& hp = tone.highpassState[side];
    hp = hp * (1.0f - h) + 1e-15f + h * lp;
    return hp;
}

struct EffectSlot
{
    // The frame: gains from the mix law, and the type's wet output of the current sample.
    float dryGain = 0;
    float wetGain = 0;
    float panGain[kFxSides]{};
    float outLeft = 0;
    float outRight = 0;

    // State shared between types of this slot.
    float delayLeft[kFxDelayLength]{}; // Mono Delay, Stereo Delay, Chorus/Delay, Wah/Delay
    float delayRight[kFxDelayLength]{};
    float chorusLines[kFxSides][kChorusRing]{}; // Chorus, Flanger, Chorus/Delay
    float combLines[kCombLinesPerSlot][kCombLineLength]{};
    TonePair tone;
    uint32_t delayModPhase = 0; // the 24-bit modulation phase of Mono Delay and Stereo Delay
    ChorusState chorus;         // Chorus; its phases also serve Flanger and Chorus/Delay
    float fxLfoPhase = 0;       // the Gator's step position; a note on with no voice gated zeroes it

    // Each type's own fields.
    MonoDelayState monoDelay;
    StereoDelayState stereoDelay;
    FlangerState flanger;
    PhaserState phaser;
    DistortState distort;
    LowFiState lowFi;
    StereoWidenerState widener;
    ReverbState reverb;
    CombState comb;
    GatorState gator;
    AmpSimState ampSim;
    WahDelayState wahDelay;
    AutoPanState autoPan;
    ChorusDelayState chorusDelay;
    WaveshaperState waveshaper;

    // The process step of type runningType, looked up again only when the slot's type changes, so
    // that a sample costs one indirect call and no table lookup.
    int32_t runningType = -1;
    void (*runningProcess)(EffectSlot& slot, const EffectContext& context, float left, float right) = nullptr;

    // The slot's index: 0 FX A, 1 FX B (the types that use per-slot filter instances or reverb
    // units pick theirs by it).
    int32_t index = 0;
};

// The mix law: the dry, wet and pan gains from Mix, the global mix offset and Pan (each 0..1).
void updateSlotGains(EffectSlot& slot, float mix, float mixOffset, float pan);

// The slot's share of the coefficient update: the mix law, then the setup of type fxType (0..16,
// bounded; None computes nothing more).
void setupEffectSlot(EffectSlot& slot, int fxType, float mix, float mixOffset, float pan,
                     const EffectParameters& parameters, const EffectContext& context);

// The type code of "None": the slot puts its dry gain on the pair and computes nothing else.
constexpr int kNoneFxType = 0;

// The factor a "None" slot puts on each side of its pair: the dry gain plus the 1e-15 bias.
inline float noneSlotFactor(const EffectSlot& slot)
{
    return slot.dryGain + kFxBias;
}

// One sample of the slot on its bus pair, in place (the slot frame above).
void processEffectSlot(EffectSlot& slot, int fxType, const EffectContext& context, float& left, float& right);

// Zeroes the slot's delay lines (a program change does this and nothing more).
void clearDelayLines(EffectSlot& slot);

// Puts the whole slot back to its construction state: every line, the shared state, the frame's
// gains and output and every type's own state (through each kind's reset). The index stays.
void resetEffectSlot(EffectSlot& slot);
