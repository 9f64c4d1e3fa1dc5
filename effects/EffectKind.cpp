#include "effects/EffectKind.h"

#include "effects/EffectSlot.h"

namespace
{
void noneReset(EffectSlot&) {}
void noneSetup(EffectSlot&, const EffectParameters&, const EffectContext&) {}
void noneProcess(EffectSlot&, const EffectContext&, float, float) {}

// Empty functions, not null pointers, let the slot code call any kind without a check.
const EffectKind kNoneKind = {noneReset, noneSetup, noneProcess};

// In type code order, the order of the effects page's menu ("None" .. "Waveshaper").
const EffectKind* const kKinds[kFxTypeCount] = {
    &kNoneKind,    &kMonoDelayKind, &kStereoDelayKind,   &kChorusKind,      &kFlangerKind,   &kPhaserKind,
    &kDistortKind, &kLowFiKind,     &kStereoWidenerKind, &kReverbKind,      &kCombKind,      &kGatorKind,
    &kAmpSimKind,  &kWahDelayKind,  &kAutoPanKind,       &kChorusDelayKind, &kWaveshaperKind};
} // namespace

const EffectKind& effectKind(int fxType)
{
    // Code -1 gives None and 99 gives Waveshaper.
    return *kKinds[fxType < 0 ? 0 : (fxType >= kFxTypeCount ? kFxTypeCount - 1 : fxType)];
}

void silentReset(EffectSlot&) {}

void silentSetup(EffectSlot&, const EffectParameters&, const EffectContext&) {}

void silentProcess(EffectSlot& slot, const EffectContext&, float, float)
{
    // Without these writes the frame would keep mixing in the previous type's last sample.
    slot.outLeft = 0;
    slot.outRight = 0;
}
