#pragma once
// State of voice synthesis: the wave-table bank with the harmonic spectra, filter history rotation,
// and the oscillators' per-voice state.

#include <cstdint>

constexpr int kWaveSlots = 100;
constexpr int kWaveLength = 4096;
constexpr int kHarmonicSpectra = 71;
constexpr int kHarmonicsPerSpectrum = 64;
constexpr int kHarmonicNameSize = 256;
constexpr int kFirstSpectralSlot = 14;

struct WaveTableBank
{
    float waveTables[kWaveSlots][kWaveLength]{};
    char harmonicNames[kHarmonicSpectra][kHarmonicNameSize]{};
    float harmonicAmplitude[kHarmonicSpectra][kHarmonicsPerSpectrum]{};
    float harmonicPhase[kHarmonicSpectra][kHarmonicsPerSpectrum]{};
};

// Scratch arrays of the spectral wave builder: the 4096 bins in natural order and, transformed in
// place, in bit-reversed order. They carry nothing from one build to the next.
struct SpectralScratch
{
    float spectrumReal[kWaveLength]{};
    float spectrumImag[kWaveLength]{};
    float fftReal[kWaveLength]{};
    float fftImag[kWaveLength]{};
};

struct VoiceSynthState
{
    int32_t biquadHistoryIndex = 0;
    int32_t historyCurrent = 0;
    int32_t historyPrevious = 0;
    int32_t historyOlder = 0;
    float voiceOut[6]{}; // one voice's sample: dry left/right, FX A send left/right, FX B send left/right
};
