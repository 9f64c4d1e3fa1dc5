#pragma once
// The tempo of a block, decided at its head from "Tempo", "Tempo Mode" and the host's tempo.

#include "dsp/Convert.h"
#include "params/OptionLists.h"

// BPM, 1..400. Internal tempo (tempoModeParam above 0.5, or no host tempo: hostTempo exactly 0):
// tempoParam x 200 + 20, 20 to 220 BPM. Otherwise hostTempo times the ratio int(8.99 tempoParam)
// of 1/4, 1/3, 1/2, 2/3, 1, 3/2, 2, 3, 4.
inline float blockTempo(float tempoParam, float tempoModeParam, float hostTempo)
{
    float tempo;
    if (tempoModeParam > 0.5f || hostTempo == 0.0f)
        tempo = tempoParam * 200.0f + 20.0f;
    else
        tempo = hostTempo *
                tempoRatioFactors[dsp::boundedIndex(tempoParam * kTempoRatioFactor, kTempoRatioCount)];
    return tempo < 1.0f ? 1.0f : (tempo > 400.0f ? 400.0f : tempo);
}
