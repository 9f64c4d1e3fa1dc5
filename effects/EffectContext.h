#pragma once
// What an effect type reads besides its own slot: the rate and tempo, the sample counter, the shared
// tables, the host's position for the block, the smoothed mod wheel, and the shared units that some
// types work through (the filter bank's effect instances, the reverb units, the cabinet responses).
// The plug-in fills one context per instance: the rate and tempo once per block, the counter and the
// filter clock once per sample, before the slots run.

#include "effects/SineTables.h"
#include "voice/FilterBank.h"

#include <cstdint>

struct VowelFormants;
class ReverbUnits;
struct CabinetResponses;

// The host's time info of the current block as the Gator reads it (VstTimeInfo's flags and ppqPos).
constexpr int32_t kHostTransportPlaying = 1 << 1; // kVstTransportPlaying
constexpr int32_t kHostPpqPosValid = 1 << 9;      // kVstPpqPosValid

struct HostPosition
{
    bool present = false; // the host gave time info for this block
    int32_t flags = 0;    // its flags; read only while present
    double ppqPos = 0;    // its position in quarter notes; read only while present and kHostPpqPosValid
};

struct EffectContext
{
    float sampleRateHz = 44100.0f;              // 1..512000
    float inverseSampleRate = 1.0f / 44100.0f;  // 1 / sampleRateHz
    float tempo = 120.0f;                       // beats per minute of the block, 1..400
    float rateOverTempo = 44100.0f / 120.0f;    // sampleRateHz / tempo: a whole note lasts 240 x this
    uint32_t sampleCounter = 0;                 // the engine's sample count, already advanced for this sample
    FilterClock filterClock;                    // history slots and counter for the filter bank calls
    const SineTables* sines = nullptr;          // the LFO tables
    HostPosition host;                          // the host's position for the block
    float modWheelSmoothed = 0;                 // 0..1, as the global control tick leaves it
    FilterBank* filters = nullptr;              // instances 32..43 belong to the effect slots
    const VowelFormants* vowels = nullptr;      // for the filter coefficient updates
    ReverbUnits* reverbUnits = nullptr;         // unit 0 serves FX A, unit 1 FX B
    const CabinetResponses* cabinets = nullptr; // the Amp Sim's cabinet responses
};
