#pragma once
// Host names and display texts of the parameters, made from the current values. The SynthPlugin
// methods (getParameterName, getParameterDisplay, getParameterLabel) and the editor's readouts
// call these. Every function writes a NUL-terminated text into the caller's buffer of size bytes
// and never more; nothing is kept between calls, so concurrent callers with their own buffers do
// not disturb each other. Numbers are formatted as in the "C" locale.

#include <cstddef>

// Host name of parameter index, at most 21 characters; "" for an index without a name and for
// any index outside 0..2499. params holds the 2500 current values. The names of the effect
// parameters (from kFxParamBaseA and kFxParamBaseB) follow their slot's effect type, those of the
// LFO speeds (from kLfoSpeedBase) the LFO sync switches.
void formatParameterName(const float* params, int index, char* text, size_t size);

// Display text of parameter index's current value, at most 22 characters; "" for an index
// outside 0..2499 (no value is read then). A null text writes nothing.
void formatParameterDisplay(const float* params, int index, char* text, size_t size);

// Time text of a value v (0..1): ms = floor(2^(14 v)), 1 to 16384; "%.0f ms" below 1000, else
// "%.1f sec" of ms / 1000.
void formatTimeText(char* text, size_t size, float v);

// Frequency text of a value v (0..1): f = 20 x 2^(10 v) Hz, 20 to 20480; "%.0f Hz" below 1000,
// else "%.1f kHz" of f / 1000.
void formatFrequencyText(char* text, size_t size, float v);
