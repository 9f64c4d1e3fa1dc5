#pragma once
// The parameter index map: for each of the 2500 parameter indices its host name (or the rule that
// makes it) and the kind of its display text. Built once, at compile time, from a short
// description of the runs of the map (oscillators A-F, envelope slots, LFOs, step modulators...).

#include "params/OptionLists.h"
#include "params/ParameterIndices.h"

#include <cstdint>

constexpr int kMaxParameterNameChars = 21;    // longest host name ("Modulation > Filter A")
constexpr int kMaxParameterDisplayChars = 22; // longest display text ("Sequencer Syncing Auto")
constexpr int kParameterNameSize = kMaxParameterNameChars + 1;
constexpr int kParameterDisplaySize = kMaxParameterDisplayChars + 1;

// How a host name is made.
enum class NameRule : uint8_t
{
    fixed,    // the fixed text of the entry ("" for the indices without a name)
    fxSlotA,  // "FXA:" + effect parameter name of slot A's type
    fxSlotB,  // "FXB:" + effect parameter name of slot B's type
    lfoSpeed, // "LFO Period" while the LFO's sync switch is at 0.5 or more, else "LFO Speed"
};

// The kinds of display text. v is the parameter's own value; see ParameterText.cpp for the
// formula of each.
enum class DisplayKind : uint8_t
{
    empty,
    blank,
    percent,
    percentDouble,
    percentTenths,
    percentPlain,
    bipolarHalf,
    bipolar,
    bipolarPlain,
    masterLevel,
    oscLevel,
    gainLevel,
    semitones,
    cents,
    dryLevel,
    mixBalance,
    panBalance,
    tempoText,
    tempoRatio,
    tuning,
    frequency,
    time,
    syncDivision,
    syncDivisionReversed,
    lfoRate,
    fxRate,
    multiEnvLength,
    bendUp,
    bendDown,
    onOff,
    onOffInverted,
    option,
    voiceCount,
    unisonCount,
    stepCount,
    arpLength,
    modDestinationText,
    modSourceText,
    modAmountText,
    fxParameterText,
    // Effect-only kinds (the cells of kFxParameterKinds).
    noteValue,
    lengthMs,
    stageCount,
    boostDb,
    bitDepth,
    reducedSampleRate,
    preDelayMs,
    roomSize,
    gateMode,
    gateSync,
    ampModel,
};

struct ParameterInfo
{
    char name[kParameterNameSize]{}; // fixed host name, "" when none
    NameRule nameRule = NameRule::fixed;
    DisplayKind kind = DisplayKind::empty;
    OptionList list{}; // the list of an `option` kind
    float factor = 0;  // the index factor of an `option` kind
};

// Entry of parameter index; an index outside 0..2499 gives an entry with no name and an empty display.
const ParameterInfo& parameterInfo(int index);

// Display kind of effect parameter j (0..6) for effect type t (0..16); both are bounded.
DisplayKind fxParameterKind(int fxType, int j);
