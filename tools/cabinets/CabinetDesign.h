#pragma once
// The five 64-tap cabinet responses of the Amp Sim effect, designed from their measured openings.
// Each model starts with 16 given taps; the rest continues the response in the model's own shape:
// a bridge to a stated peak, a decaying ringing, and for "4x10" a second, negative lobe. The result
// is on the grid of 16-bit audio (integers, to be divided by 32768) and deterministic: the same
// numbers on every run and machine. effects/CabinetResponses.cpp holds the output, written by
// mirn_make_cabinet_responses.

#include <array>
#include <cstdint>
#include <string>

namespace cabinetdesign
{
constexpr int kModels = 5; // "4x10", "4x12", "Bass", "Combo", "Radio"
constexpr int kTaps = 64;
constexpr int kGivenTaps = 16;

using Response = std::array<int32_t, kTaps>;

// The designed responses in model order (model m + 1 at index m), each tap times 32768.
std::array<Response, kModels> designResponses();

// The C++ source of effects/CabinetResponses.cpp for the responses.
std::string responsesSource(const std::array<Response, kModels>& responses);
} // namespace cabinetdesign
