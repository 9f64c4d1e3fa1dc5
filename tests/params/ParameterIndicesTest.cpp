// The named parameter indices against the host names: the first and the last member of every
// group, so a base or a stride that is off by one names a neighbour.

#include "params/ParameterIndices.h"

#include "params/OptionLists.h"
#include "params/ParameterMap.h"
#include "params/ParameterText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

using testing_support::choice;

namespace
{
// A value that another parameter must hold for the name or text to be the one expected.
struct Setting
{
    // The default lets a row without a deciding parameter leave this out: valuesWith skips
    // negative indices, so the name is then read with every parameter at 0.
    int index = -1; // -1: none
    // This is the raw parameter value, not a choice number. Selectors therefore get theirs from
    // choice(), while a switch such as the LFO sync is given 0.5 directly, which already counts as
    // on.
    float value = 0;
};

// One expected host name. Most names depend on the index alone; the names of effect parameters and
// LFO speeds also depend on another parameter, which the row then sets through its third member.
struct NameRow
{
    // Must lie in 0 to kNumParams - 1; the test asserts this before the index is used to look up a
    // name.
    int index;
    const char* name;
    // The empty initializer keeps two-element rows valid and gives them index -1, so nothing is
    // set for them.
    Setting deciding{};
};

// Choice i of a selector with scale factor f, as the editor writes it.
constexpr int last(int base, int count)
{
    // Gives the index of the final member, not one past it: a group of 6 starting at 10 ends at
    // 15. A count that is one too large therefore lands on the parameter after the group, whose
    // name usually differs.
    return base + count - 1;
}

// Index of one setting of filter f, counted from 0. Each filter owns a block of kFilterStride
// parameters, and the offset picks the setting inside it. With a base of 100, a stride of 20 and
// an offset of 3, for example, filter 0 gives 103 and filter 1 gives 123. A wrong stride shows
// only for filter 1, which is why the table asks for both filters.
constexpr int filter(int f, int offset)
{
    return kFilterBase + kFilterStride * f + offset;
}

// The same block layout for the effect slots, with s counted from 0. The table reaches the effect
// parameters both through this formula and through the separate bases kFxParamBaseA and
// kFxParamBaseB, so the two ways of addressing them must agree for the names to match.
constexpr int fxSlot(int s, int offset)
{
    return kFxSlotBase + kFxSlotStride * s + offset;
}

// All 2500 values 0 but the settings given.
std::vector<float> valuesWith(std::initializer_list<Setting> settings)
{
    // Zero is the resting state of the tests: effect type 0, LFO sync off and matrix destination
    // "None". A row only has to list what differs from that.
    std::vector<float> params(kNumParams, 0.0f);
    // Settings are applied in order, so a later one replaces an earlier one for the same index.
    // Negative indices must be skipped before the cast, since -1 as size_t would become a huge
    // subscript. There is no upper check here, so every index passed in has to be below
    // kNumParams.
    for (const Setting& s : settings)
        if (s.index >= 0)
            params[static_cast<size_t>(s.index)] = s.value;
    return params;
}

// Returns the host name as a std::string, so that the test compares characters and not pointers.
// The params pointer must lead to a full set of kNumParams values, because a name can depend on a
// parameter far from the one asked for.
std::string nameOf(const float* params, int index)
{
    char text[kParameterNameSize + 8];
    // sizeof gives the full capacity only because text is an array here; with a char pointer it
    // would give the size of the pointer.
    formatParameterName(params, index, text, sizeof text);
    // The return value is a copy of the characters up to the terminating null, so it outlives the
    // local buffer.
    return text;
}

// Counterpart of nameOf for the text that shows a parameter's value. It is needed for parameters
// whose host name is empty, since their names cannot tell one group from another.
std::string displayOf(const float* params, int index)
{
    char text[kParameterDisplaySize + 8];
    // The formatter gets the whole array rather than a single value, because some texts depend on
    // a second parameter, as a matrix amount's text does on the destination of its slot.
    formatParameterDisplay(params, index, text, sizeof text);
    return text;
}
} // namespace

TEST(ParameterIndices, EveryGroupStartsAndEndsOnItsHostName)
{
    // Type choice 1 in the first slot makes its parameter names run from "FXA:Length" to "FXA:Mod
    // Speed". With the type left at 0 the name is just the prefix "FXA:".
    const Setting fxAMonoDelay{kFxTypeParamA, choice(1, kFxTypeFactor)};
    // The second slot's type is the parameter right after the first slot's. A different choice is
    // used here so that the names of one slot cannot pass for those of the other. One row also
    // sets only the first slot's type and expects a bare "FXB:", which shows that each slot
    // follows its own type.
    const Setting fxBWahDelay{kFxTypeParamA + 1, choice(13, kFxTypeFactor)};
    // The points of all multi-envelopes lie in one run, envelope after envelope, so the last
    // offset is the product less one. Four envelopes of 10 points, for example, would end at
    // offset 39. The time, level and curve groups all share this offset.
    const int lastMultiEnvPoint = kMultiEnvPointCount * kMenvCount - 1;
    // When adding a group, enter its first and its last member. Where all members share one name,
    // such as "Attack Time", a row only shows that the index has not slipped into a group with
    // another name. An empty string expects a parameter without a host name, so it proves less
    // still. Some names occur in two groups, for example "Osc A Shaping" and "FX A Mix", and a
    // match there does not tell the two groups apart.
    const NameRow rows[] = {
        // Global, oscillator and filter settings
        {kVolumeParam, "Volume"},
        {kPortTimeParam, "Port Time"},
        {kGlobalTransposeParam, "Global Transpose"},
        {kBendUpParam, "Bend Up"},
        {kOscVolumeBase, "Osc A Vol"},
        {kOscVolumeBase + 2, "Osc C Vol"},
        {last(kOscVolumeBase, kOscCount), "Osc F Vol"},
        {kOscTuningBase, "Osc A Tuning"},
        {last(kOscTuningBase, kOscCount), "Osc F Tuning"},
        {kOscFineTuningBase, "Osc A Fine Tuning"},
        {last(kOscFineTuningBase, kOscCount), "Osc F Fine Tuning"},
        {kOscFeedbackBase, "Osc A Feedback"},
        {last(kOscFeedbackBase, kOscCount), "Osc F Feedback"},
        {kVelocityParam, "Velocity"},
        {kOscShapingBase, "Osc A Shaping"},
        {last(kOscShapingBase, kOscCount), "Osc F Shaping"},
        {kOscPwmAmountBase, "Osc A PWM Amount"},
        {last(kOscPwmAmountBase, kPwmOscCount), "Osc B PWM Amount"},
        {kOscSymmetryBase, "Osc A Symmetry"},
        {last(kOscSymmetryBase, kPwmOscCount), "Osc B Symmetry"},
        {filter(0, kFilterFrequencyOffset), "Filter A Frequency"},
        {filter(1, kFilterFrequencyOffset), "Filter B Frequency"},
        {filter(0, kFilterResonanceOffset), "Filter A Resonance"},
        {filter(1, kFilterResonanceOffset), "Filter B Resonance"},
        {filter(0, kFilterDistortionOffset), "Filter A Distortion"},
        {filter(1, kFilterDistortionOffset), "Filter B Distortion"},
        {filter(0, kFilterEnvelopeOffset), "Envelope > Filter A"},
        {filter(1, kFilterEnvelopeOffset), "Envelope > Filter B"},
        {filter(0, kFilterKeytrackingOffset), "Filter A keytracking"},
        {filter(1, kFilterKeytrackingOffset), "Filter B keytracking"},
        {filter(0, kFilterVelocityOffset), "Velocity > Filter A"},
        {filter(1, kFilterVelocityOffset), "Velocity > Filter B"},
        {filter(0, kFilterModulationOffset), "Modulation > Filter A"},
        {filter(1, kFilterModulationOffset), "Modulation > Filter B"},
        {filter(0, kFilterDestOffset), "Filter A Dest"},
        {filter(kFilterCount - 1, kFilterDestOffset), "Filter B Dest"},
        {kDryVolumeParam, "Dry Volume"},
        {kFxVolumeBase, "FX A Volume"},
        {last(kFxVolumeBase, kFxSlotCount), "FX B Volume"},
        // Effect slots; the parameter names follow the slot's type.
        {fxSlot(0, kFxMixOffset), "FX A Mix"},
        {fxSlot(1, kFxMixOffset), "FX B Mix"},
        {fxSlot(0, kFxParamOffset), "FXA:Length", fxAMonoDelay},
        {last(kFxParamBaseA, kFxParameterCount), "FXA:Mod Speed", fxAMonoDelay},
        {kFxParamBaseA, "FXA:"},
        {fxSlot(1, kFxParamOffset), "FXB:Low Range", fxBWahDelay},
        {last(kFxParamBaseB, kFxParameterCount), "FXB:Delay Volume", fxBWahDelay},
        {kFxParamBaseB, "FXB:", fxAMonoDelay},
        {fxSlot(0, kFxPanOffset), "FX A Pan"},
        {fxSlot(kFxSlotCount - 1, kFxPanOffset), "FX B Pan"},
        {kTempoParam, "Tempo"},
        {kGlobalFeedbackParam, "Global Feedback"},
        {kGlobalFmParam, "Global FM"},
        {kGlobalSymParam, "Global Sym"},
        {kGlobalPwmParam, "Global PWM"},
        {kGlobalShapingParam, "Global Shaping"},
        {kGlobalFilterFreqParam, "Global Filter Freq"},
        {kGlobalFilterQParam, "Global Filter Q"},
        {kGlobalFilterDistortParam, "Global Filter Distort"},
        {kGlobalEnvSpeedParam, "Global Env Speed"},
        {kGlobalEnvAttackParam, "Global Env Attack"},
        {kGlobalEnvReleaseParam, "Global Env Release"},
        {kGlobalLfoSpeedParam, "Global LFO Speed"},
        {kGlobalLfoAmountParam, "Global LFO Amount"},
        {kGlobalOffsetBase, "Global Feedback"},
        {last(kGlobalOffsetBase, kGlobalOffsetCount), "Global LFO Amount"},
        {kGlobalStepSpeedParam, "Global Step Speed"},
        {kGlobalSeqSpeedParam, "Global Seq Speed"},
        {kGlobalFxMixBase, "FX A Mix"},
        {last(kGlobalFxMixBase, kFxSlotCount), "FX B Mix"},
        {kLoopUpgradeIndex, ""},
        {kDryPanParam, "Dry Pan"},
        {kFilterPanBase, "Filter A Pan"},
        {last(kFilterPanBase, kFilterCount), "Filter B Pan"},
        {kFilterSmoothParam, "Filter Smooth"},
        {kVelocityCurveParam, "Velocity Curve"},
        {kGlobalTuningParam, "Global Tuning"},
        {kVelToOscVolumeBase, "Vel > Osc A Volume"},
        {last(kVelToOscVolumeBase, kOscCount), "Vel > Osc F Volume"},
        {kOscPrecisionBase, "Osc A Precision"},
        {last(kOscPrecisionBase, kOscCount), "Osc F Precision"},
        {kPrecMinSpeedParam, "Prec Min Speed"},
        {kPrecMaxSpeedParam, "Prec Max Spd"},
        // Envelope block
        {kPreDelayTimeBase, "Pre-Delay Time"},
        {last(kPreDelayTimeBase, kEnvelopeSlotCount), "Pre-Delay Time"},
        {kAttackTimeBase, "Attack Time"},
        {last(kAttackTimeBase, kEnvelopeSlotCount), "Attack Time"},
        {kAttackCurveBase, "Attack Curve"},
        {last(kAttackCurveBase, kEnvelopeSlotCount), "Attack Curve"},
        {kHoldTimeBase, "Hold Time"},
        {last(kHoldTimeBase, kEnvelopeSlotCount), "Hold Time"},
        {kDecayTimeBase, "Decay Time"},
        {last(kDecayTimeBase, kEnvelopeSlotCount), "Decay Time"},
        {kDecayCurveBase, "Decay Curve"},
        {last(kDecayCurveBase, kEnvelopeSlotCount), "Decay Curve"},
        {kSustainLevelBase + kEnvelopeSlotVolume, "Sustain Level"},
        {kSustainLevelBase + kEnvelopeSlotFilterB, "Sustain Level"},
        {last(kSustainLevelBase, kEnvelopeSlotCount), "Sustain Level"},
        {kFadeLevelBase, "Fade Level"},
        {last(kFadeLevelBase, kEnvelopeSlotCount), "Fade Level"},
        {kReleaseTimeBase, "Release Time"},
        {last(kReleaseTimeBase, kEnvelopeSlotCount), "Release Time"},
        {kReleaseCurveBase, "Release Curve"},
        {last(kReleaseCurveBase, kEnvelopeSlotCount), "Release Curve"},
        {kEnvelopeAmountBase, "Envelope Amount"},
        {last(kEnvelopeAmountBase, kEnvelopeSlotCount), "Envelope Amount"},
        {kKeyToSpeedBase, "Key > Speed"},
        {last(kKeyToSpeedBase, kEnvelopeSlotCount), "Key > Speed"},
        {kVelocityToSpeedBase, "Velocity > Speed"},
        {last(kVelocityToSpeedBase, kEnvelopeSlotCount), "Velocity > Speed"},
        {kEnvRetriggerTimeBase, "Env Retrigger Time"},
        {last(kEnvRetriggerTimeBase, kEnvelopeSlotCount), "Env Retrigger Time"},
        // LFO block; the speed's name follows the LFO's own sync switch.
        {kLfoSpeedBase, "LFO Speed"},
        {last(kLfoSpeedBase, kLfoSlotCount), "LFO Speed", {kLfoSyncBase, 0.5f}},
        {last(kLfoSpeedBase, kLfoSlotCount), "LFO Period", {last(kLfoSyncBase, kLfoSlotCount), 0.5f}},
        {kLfoAmountBase, "LFO Amount"},
        {last(kLfoAmountBase, kLfoSlotCount), "LFO Amount"},
        {kLfoSmoothBase, "LFO Smooth"},
        {last(kLfoSmoothBase, kLfoSlotCount), "LFO Smooth"},
        {kLfoSymmetryBase, "LFO Symmetry"},
        {last(kLfoSymmetryBase, kLfoSlotCount), "LFO Symmetry"},
        {kKeyToLfoSpeedBase, "Key > LFO Speed"},
        {last(kKeyToLfoSpeedBase, kLfoSlotCount), "Key > LFO Speed"},
        {kLfoAttackBase, "LFO Attack"},
        {last(kLfoAttackBase, kLfoSlotCount), "LFO Attack"},
        {kLfoDecayBase, "LFO Decay"},
        {last(kLfoDecayBase, kLfoSlotCount), "LFO Decay"},
        {kLfoHumanizeBase, "LFO Humanize"},
        {last(kLfoHumanizeBase, kLfoSlotCount), "LFO Humanize"},
        {kLfoShapeBase, ""},
        {last(kLfoShapeBase, kLfoSlotCount), ""},
        {kLfoResetModeBase, "LFO Reset Mode"},
        {last(kLfoResetModeBase, kLfoSlotCount), "LFO Reset Mode"},
        {kLfoSyncBase, "LFO Sync"},
        {last(kLfoSyncBase, kLfoSlotCount), "LFO Sync"},
        // Oscillator range, filter routing, pitch bend and multi-envelopes
        {kOscVolumeRangeParam, "Osc. Vol Knob"},
        {kFilterModeParam, "Filter Mode"},
        {kOscRatioBase, ""},
        {last(kOscRatioBase, kOscCount), ""},
        {kBendDownParam, "Bend Down"},
        {kMenvLoopFirst, "M-Env A Loop"},
        {last(kMenvLoopFirst, kMenvCount), "M-Env D Loop"},
        {kMultiEnvPointCountBase, ""},
        {last(kMultiEnvPointCountBase, kMenvCount), ""},
        {kMultiEnvLengthBase, "M-Env A Length"},
        {last(kMultiEnvLengthBase, kMenvCount), "M-Env D Length"},
        {kMultiEnvLoopStartBase, ""},
        {last(kMultiEnvLoopStartBase, kMenvCount), ""},
        {kMultiEnvLoopEndBase, ""},
        {last(kMultiEnvLoopEndBase, kMenvCount), ""},
        {kMultiEnvReleaseBase, "M-Env A Rel"},
        {last(kMultiEnvReleaseBase, kMenvCount), "M-Env D Rel"},
        {kMultiEnvKeyToEnvBase, "M-Env A Key>Env"},
        {last(kMultiEnvKeyToEnvBase, kMenvCount), "M-Env D Key>Env"},
        {kMultiEnvPointTimeBase, ""},
        {kMultiEnvPointTimeBase + lastMultiEnvPoint, ""},
        {kMultiEnvPointLevelBase, ""},
        {kMultiEnvPointLevelBase + lastMultiEnvPoint, ""},
        {kMultiEnvCurveBase, ""},
        {kMultiEnvCurveBase + lastMultiEnvPoint, ""},
        {kMultiEnvSyncBase, "M-Env A Sync"},
        {last(kMultiEnvSyncBase, kMenvCount), "M-Env D Sync"},
        // Step modulators, modulation matrix and shaper curves
        {kStepStartBase, ""},
        {last(kStepStartBase, kStepModCount), ""},
        {kStepEndBase, ""},
        {last(kStepEndBase, kStepModCount), ""},
        {kStepSpeedBase, "Step A Speed"},
        {last(kStepSpeedBase, kStepModCount), "Step C Speed"},
        {kStepResetModeFirst, "Step A Reset Mode"},
        {kStepResetModeLast, "Step C Reset Mode"},
        {kStepSmoothBase, "Step A Smooth"},
        {last(kStepSmoothBase, kStepModCount), "Step C Smooth"},
        {kMatrixDestinationBase, ""},
        {last(kMatrixDestinationBase, kMatrixSlots), ""},
        {kMatrixSourceBase, ""},
        {last(kMatrixSourceBase, kMatrixSlots), ""},
        {kMatrixAmountBase, ""},
        {last(kMatrixAmountBase, kMatrixSlots), ""},
        {kOscShaperBase, ""},
        {kOscShaperBase + kShaperPointCount * kOscCount - 1, ""},
        // Sequencer
        {kSeqLengthParam, "Seq Length"},
        {kSeqRestLaneBase, ""},
        {last(kSeqRestLaneBase, kSeqStepCount), ""},
        {kSeqRetriggerLaneBase, ""},
        {last(kSeqRetriggerLaneBase, kSeqStepCount), ""},
        {kSeqTuneLaneBase, ""},
        {last(kSeqTuneLaneBase, kSeqStepCount), ""},
        {kSeqVolumeLaneBase, ""},
        {last(kSeqVolumeLaneBase, kSeqStepCount), ""},
        {kSeqFilterALaneBase, ""},
        {last(kSeqFilterALaneBase, kSeqStepCount), ""},
        {kSeqFilterBLaneBase, ""},
        {last(kSeqFilterBLaneBase, kSeqStepCount), ""},
        {kSeqSlideLaneBase, ""},
        {last(kSeqSlideLaneBase, kSeqStepCount), ""},
        {kSeqFreeLaneBase, ""},
        {last(kSeqFreeLaneBase, kSeqStepCount), ""},
        {kSequencerSyncingParam, ""},
        // Oscillator switches and the global selectors
        {kOscStatusBase, "Osc A Status"},
        {last(kOscStatusBase, kOscCount), "Osc F Status"},
        {kOscKeytrackBase, "Osc A Keytrack"},
        {last(kOscKeytrackBase, kOscCount), "Osc F Keytrack"},
        {kOscWaveBase, ""},
        {last(kOscWaveBase, kOscCount), ""},
        {kOscDestinationBase, ""},
        {last(kOscDestinationBase, kOscCount), ""},
        {kOscShapingModeBase, "Osc A Shaping"},
        {last(kOscShapingModeBase, kOscCount), "Osc F Shaping"},
        {kOscModeBase, "Osc A Mode"},
        {last(kOscModeBase, kOscCount), "Osc F Mode"},
        {kOversamplingParam, "Oversampling"},
        {kTempoModeParam, "Tempo Mode"},
        {kPlayModeParam, "Play Mode"},
        {kPortModeParam, "Port Mode"},
        {kOscInvertBase, "Osc A Invert"},
        {last(kOscInvertBase, kOscCount), "Osc F Invert"},
        {kFmAlgorithmParam, ""},
        {kFilterTypeBase, ""},
        {last(kFilterTypeBase, kFilterCount), ""},
        {kFxTypeParamA, ""},
        {kFxTypeParamA + kFxSlotCount - 1, ""},
        {kShownMultiEnvParam, ""},
        {kShownLfoParam, ""},
        {kShownStepModParam, ""},
        {kShownEnvelopeParam, ""},
        {kShownShaperOscParam, ""},
        {kFxRoutingParam, "FX Routing"},
        {kSeqSpeedParam, "Seq Speed"},
        {kEqualizerParam, "Equalizer"},
        {kLowFreqParam, "Low Freq"},
        {kLowVolParam, "Low Vol"},
        {kHighFreqParam, "High Freq"},
        {kHighVolParam, "High Vol"},
        {kOverFilterFreqParam, "Over-Filter Frq"},
        {kSeqSlideParam, "Seq Slide"},
        {kSeqSwingParam, "Seq Swing"},
        {kSeqVolSmoothParam, "Seq Vol Smooth"},
        {kOverFilterParam, "Over-Filter"},
        {kVoicesParam, "Voices"},
        {kMonoUnisonParam, "Mono Unison"},
        {kCompareCommand, ""},
        {kBankSaveCommand, ""},
        {kProgramSaveCommand, ""},
        {kProgramLoadCommand, ""},
        {kBankLoadCommand, ""},
        {kInitCommand, ""},
        {kPasteCommand, ""},
        {kCopyCommand, ""},
        {kMidiUnlatchCommand, ""},
        {kMidiLatchCommand, ""},
        {kMidiLearnTargetParam, ""},
        // Controller map, preset label, step modulator values, arpeggiator
        {kControllerMapBase, ""},
        {last(kControllerMapBase, kControllerCount), ""},
        {kPresetLabelBase, ""},
        {last(kPresetLabelBase, kPresetLabelLength), ""},
        {kStepValueBase, ""},
        {kStepValueBase + kStepModStepCount * kStepModCount - 1, ""},
        {kArpModeParam, "Arp Mode"},
        {kArpLatchParam, "Arp Latch"},
        {kArpSpeedParam, "Arp Speed"},
        {kArpOctavesParam, "Arp Octaves"},
        {kArpLengthParam, "Arp Length"},
        {kArpSwingParam, "Arp Swing"},
        {kArpNoStepsParam, "Arp No Steps"},
        {kArpSlideParam, "Arp Slide"},
        {kVelKeyArpMixParam, "Vel Key/Arp Mix"},
        {kArpSyncParam, "Arp Sync"},
        {kArpRetriggerLaneBase, ""},
        {last(kArpRetriggerLaneBase, kArpStepCount), ""},
        {kArpRestLaneBase, ""},
        {last(kArpRestLaneBase, kArpStepCount), ""},
        {kArpVelocityLaneBase, ""},
        {last(kArpVelocityLaneBase, kArpStepCount), ""},
        {kArpTuneLaneBase, ""},
        {last(kArpTuneLaneBase, kArpStepCount), ""},
        {kArpFreeLaneBase, ""},
        {last(kArpFreeLaneBase, kArpStepCount), ""},
        {kArpSlideLaneBase, ""},
        {last(kArpSlideLaneBase, kArpStepCount), ""},
        {kArpLengthLaneBase, ""},
        {last(kArpLengthLaneBase, kArpStepCount), ""},
        {kMenuButtonParam, "Menu Button"},
    };
    // Each row gets a fresh set of values, so a deciding parameter set for one row cannot affect
    // the next. The same index may therefore appear twice with different names: the last LFO speed
    // stays "LFO Speed" when only the first LFO is synced and becomes "LFO Period" when its own
    // sync is on.
    for (const NameRow& row : rows)
    {
        // These two checks are assertions, so the test ends here instead of looking up a name
        // outside the value array. The name is printed because the index itself is what is wrong.
        ASSERT_GE(row.index, 0) << row.name;
        ASSERT_LT(row.index, kNumParams) << row.name;
        // The temporary vector lives until the end of the full expression, so the pointer from
        // data() stays valid while nameOf runs. The index is added to the message because many
        // rows expect the same name or an empty one.
        EXPECT_EQ(nameOf(valuesWith({row.deciding}).data(), row.index), row.name) << "index " << row.index;
    }
}

// The groups without a host name that have a display text: their texts tell them apart.
TEST(ParameterIndices, NamelessGroupsShowTheirOwnTexts)
{
    // The value 0 gives "None" for both matrix sources and destinations, so the first members
    // alone would not separate the two groups. At 1 the destinations end on "Sequencer Speed" and
    // the sources on "Arp Free", which does.
    const struct
    {
        int index;
        // The raw value given to the tested parameter itself, where 1 is the top of its range.
        float value;
        // Compared character by character, so the leading space in " +400 %" is part of the
        // expected text.
        const char* display;
        // For the amounts this sets the destination of the same slot to choice 4, "Tremelo Speed".
        // In the row for the last slot all other destinations stay at "None", so an amount that
        // looked at the wrong slot would not find a speed there.
        Setting deciding;
    } rows[] = {
        {kMatrixDestinationBase, 0, "None", {}},
        {last(kMatrixDestinationBase, kMatrixSlots), 1, "Sequencer Speed", {}},
        {kMatrixSourceBase, 0, "None", {}},
        {last(kMatrixSourceBase, kMatrixSlots), 1, "Arp Free", {}},
        // The amount's text follows the destination of its own slot ("Tremelo Speed" is a speed).
        {kMatrixAmountBase, 1, " +400 %", {kMatrixDestinationBase, choice(4, kModCodeFactor)}},
        {last(kMatrixAmountBase, kMatrixSlots),
         1,
         " +400 %",
         {last(kMatrixDestinationBase, kMatrixSlots), choice(4, kModCodeFactor)}},
        {kSequencerSyncingParam, 1, "Sequencer Syncing Auto", {}},
    };
    // The row type has no name, so auto is the simple way to refer to it.
    for (const auto& row : rows)
    {
        // The deciding setting comes first and the tested value second, so the tested value would
        // win if both named the same index. Rows with an empty deciding setting carry index -1 and
        // change only their own parameter.
        const std::vector<float> params = valuesWith({row.deciding, {row.index, row.value}});
        // This check does not stop the test, so one run lists every group whose text is wrong.
        EXPECT_EQ(displayOf(params.data(), row.index), row.display) << "index " << row.index;
    }
}
