#pragma once
// The lane width of the per-sample voice paths: one lane per voice, so a field of the voice state is
// an array across all voices and the per-sample loops run over kLanes in voice order.

constexpr int kLanes = 16;
