#pragma once
// The contract of an effect type towards its slot, and the one table of the 17 types.
//
// Each type lives in one file pair, effects/types/<Type>.{h,cpp}: the header declares the type's own
// state struct (a member of EffectSlot, see effects/EffectSlot.h) and its kind, k<Type>Kind; the
// source defines the three functions and the kind. effectKind() maps a type code to its kind.
//
// - reset puts the type's own state back to its construction state (all zero unless the type says
//   otherwise); the state the slot shares between types is reset by resetEffectSlot.
// - setup is the type's share of the coefficient update (control rate: every 1024 samples and at
//   every engine update): it reads the seven parameters and the context and writes the type's
//   coefficient fields. It never allocates.
// - process runs one sample: it reads the slot's bus values left and right (it never writes the
//   bus), advances the type's state exactly once and stores its wet output in slot.outLeft and
//   slot.outRight. Dry gain, wet gain and pan are the slot frame's (effects/EffectSlot.h). It never
//   reads the parameters, allocates, locks or calls out.

#include "params/OptionLists.h"

struct EffectSlot;
struct EffectContext;

// The seven values k1..k7 of a slot (parameters kFxParamBase{A,B} + 0..6), each 0..1.
struct EffectParameters
{
    float k[kFxParameterCount]{};
};

struct EffectKind
{
    void (*reset)(EffectSlot& slot);
    void (*setup)(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context);
    void (*process)(EffectSlot& slot, const EffectContext& context, float left, float right);
};

// The kind of type code fxType (0 "None" .. 16 "Waveshaper"); codes outside 0..16 are bounded to it.
// The None kind does nothing: the slot frame handles None itself.
const EffectKind& effectKind(int fxType);

// A type that does not run yet: no state, no coefficients, and an output of 0.
void silentReset(EffectSlot& slot);
void silentSetup(EffectSlot& slot, const EffectParameters& parameters, const EffectContext& context);
void silentProcess(EffectSlot& slot, const EffectContext& context, float left, float right);
