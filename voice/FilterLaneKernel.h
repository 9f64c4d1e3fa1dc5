#pragma once
// The filter bank's lane kernels, included by FilterBank.cpp (the base build) and by the translation
// units compiled for AVX2 and AVX-512 (FilterLanesAvx2.cpp, FilterLanesAvx512.cpp), each with its
// MIRN_FILTER_VECTOR_BYTES (16, 32 or 64). Everything here has internal linkage.

#include "voice/FilterBank.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#ifndef MIRN_FILTER_VECTOR_BYTES
#error "define MIRN_FILTER_VECTOR_BYTES before including FilterLaneKernel.h"
#endif

// Every type's step is written once, over a block of lanes held in the compiler's generic vectors of
// MIRN_FILTER_VECTOR_BYTES bytes: 4 lanes (SSE, which every x86-64 has) in the base build, 8 (AVX2)
// or 16 (AVX-512) in the translation units compiled for those sets. A single instance is a block with one
// lane, so it gives the same bits as the same instance run among the lanes. Each operation is the IEEE
// single-precision one of the difference equations, lane by lane; selects replace branches, and the gain gate
// computes the new state in full and keeps the old one where the lane does not run.

namespace
{
typedef float Vf __attribute__((vector_size(MIRN_FILTER_VECTOR_BYTES)));
typedef int32_t Vm
    __attribute__((vector_size(MIRN_FILTER_VECTOR_BYTES))); // a lane mask: all ones or all zeros
constexpr int kBlock = MIRN_FILTER_VECTOR_BYTES / 4;

constexpr float kEps = kFilterEpsilon;
constexpr float kSilentGain = 0.0001f;   // a smaller gain in magnitude gives output 0
constexpr float kLimit = 10.0f;          // every result is limited to +-kLimit before the gain
constexpr float kDriveThreshold = 1.01f; // the drive stage runs from this drive on
constexpr float kSqrt2 = 1.4142135f;     // output scale of the low-pass, high-pass and notch taps
constexpr float kBandScale = 2.0f;       // output scale of the 12 dB band-pass tap
constexpr float kBandCubic = 0.001f;     // soft saturation of the state variable filter's band state
constexpr float kLadderScale = 6.0f;     // output scale of the ladder's band-pass tap
constexpr float kLadderCubic = 0.166666f;

inline Vf splat(float v)
{
    return Vf{} + v;
}

inline Vf select(Vm mask, Vf a, Vf b)
{
    return mask ? a : b;
}

inline Vf absOf(Vf v)
{
    return reinterpret_cast<Vf>(reinterpret_cast<Vm>(v) & (Vm{} + 0x7FFFFFFF));
}

// v where it is finite, 0 where it is a NaN or infinite.
inline Vf finiteOrZero(Vf v)
{
    return select(absOf(v) <= splat(FLT_MAX), v, splat(0.0f));
}

// v limited to lo..hi: (v > lo ? v : lo), then (v < hi ? v : hi), which are exactly SSE's max and min
// (the compiler does not find them in the generic form); a NaN gives lo.
inline Vf clampTo(Vf v, float lo, float hi)
{
#if MIRN_FILTER_VECTOR_BYTES == 64
    return _mm512_min_ps(_mm512_max_ps(v, splat(lo)), splat(hi));
#elif MIRN_FILTER_VECTOR_BYTES == 32
    return _mm256_min_ps(_mm256_max_ps(v, splat(lo)), splat(hi));
#else
    return _mm_min_ps(_mm_max_ps(v, splat(lo)), splat(hi));
#endif
}

// True when any lane of mask is set.
inline bool anyLane(Vm mask)
{
#if MIRN_FILTER_VECTOR_BYTES == 64
    return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(mask), reinterpret_cast<__m512i>(mask)) != 0;
#elif MIRN_FILTER_VECTOR_BYTES == 32
    return _mm256_movemask_ps(reinterpret_cast<__m256>(mask)) != 0;
#else
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#endif
}

inline Vf limit(Vf v)
{
    return clampTo(v, -kLimit, kLimit);
}

// Count (1..kBlock) consecutive floats from p into the low lanes; the other lanes are 0.
template <int Count> inline Vf loadLanes(const float* p)
{
    if constexpr (Count == kBlock)
    {
        Vf v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    Vf v = splat(0.0f);
    for (int l = 0; l < Count; ++l)
        v[l] = p[l];
    return v;
}

template <int Count> inline void storeLanes(float* p, Vf v)
{
    if constexpr (Count == kBlock)
        std::memcpy(p, &v, sizeof v);
    else
        for (int l = 0; l < Count; ++l)
            p[l] = v[l];
}

struct Slots
{
    int current;
    int previous;
    int older;
};

inline int boundedSlot(int32_t slot)
{
    return static_cast<uint32_t>(slot) < static_cast<uint32_t>(kFilterHistory) ? slot : 0;
}

inline Slots slotsOf(const FilterClock& clock)
{
    return {boundedSlot(clock.historyCurrent), boundedSlot(clock.historyPrevious),
            boundedSlot(clock.historyOlder)};
}

// A block of lanes: Count (1..kBlock) instances from first, with the clock.
template <int Count> struct Block
{
    static constexpr int count = Count;
    FilterBank& bank;
    int first;
    Slots h;
    uint32_t sampleCounter;

    Vf get(const float (&field)[kFilterInstances]) const { return loadLanes<Count>(field + first); }
    void put(float (&field)[kFilterInstances], Vf v) const { storeLanes<Count>(field + first, v); }
    // Writes value where the lane runs and keeps old elsewhere. A value that overflowed to infinity or
    // a NaN (an input far beyond +-1 can carry the state variable filter's cubic term or an unlimited
    // biquad there) is stored as 0, so that nothing non-finite stays in the state.
    void keep(float (&field)[kFilterInstances], Vm runs, Vf value, Vf old) const
    {
        put(field, select(runs, finiteOrZero(value), old));
    }
};

// The gain gate and x = input / gain. A lane runs while |gain| is at least kSilentGain and finite;
// a non-finite quotient (a NaN or infinite input, or an overflow) is taken as 0.
struct Front
{
    Vm runs;
    Vf x;
    Vf gain;
};

template <int Count> inline Front front(const float* input, const float* gain)
{
    const Vf g = loadLanes<Count>(gain);
    const Vf magnitude = absOf(g);
    const Vm runs = (magnitude >= splat(kSilentGain)) & (magnitude <= splat(FLT_MAX));
    const Vf in = loadLanes<Count>(input);
    if constexpr (Count < kBlock)
    {
        bool unity = true;
        for (int l = 0; l < Count; ++l)
            unity = unity && g[l] == 1.0f;
        if (unity)
            return {runs, finiteOrZero(in * g), g};
    }
    const Vf x = in / select(runs, g, splat(1.0f));
    return {runs, finiteOrZero(x), g};
}

// Drive stage, while drive >= 1.01: t = drive x + eps, x = (x + t) / (|t| + 1) limited to +-1, + eps.
inline Vf driveStage(Vf x, Vf drive)
{
    const Vf t = drive * x + kEps;
    const Vf shaped = clampTo((x + t) / (absOf(t) + 1.0f), -1.0f, 1.0f) + kEps;
    return select(drive >= splat(kDriveThreshold), shaped, x);
}

template <class B> inline void putOutput(const B& b, const Front& f, Vf value)
{
    b.put(b.bank.output, select(f.runs, value, splat(0.0f)));
}

// One step of the state variable filter with frequency coefficient f and damping q, on input x:
//   B' = B + bias - 0.001 B^3      (bias -eps for the 12 dB low, high and band taps, else +eps)
//   H  = x + eps - L - q B'
//   B  = f H + B' + eps
//   L  = f B + L + eps             (with the new B)
// L, B and H are the low-pass, band-pass and high-pass of x, tuned by f = 2 sin(pi fc).
struct SvfStep
{
    Vf low;
    Vf band;
    Vf high;
};

template <class B> inline SvfStep stepSvf(const B& b, Vm runs, Vf x, float bias)
{
    FilterBank& bank = b.bank;
    const Vf f = b.get(bank.svfF);
    const Vf q = b.get(bank.svfQ);
    const Vf low = b.get(bank.svfLow);
    const Vf band = b.get(bank.svfBand);
    const Vf bandBefore = band + bias - kBandCubic * (band * band * band);
    const Vf high = x + kEps - low - q * bandBefore;
    const Vf newBand = f * high + bandBefore + kEps;
    const SvfStep s{f * newBand + low + kEps, newBand, high};
    b.keep(bank.svfLow, runs, s.low, low);
    b.keep(bank.svfBand, runs, s.band, band);
    b.keep(bank.svfHigh, runs, s.high, b.get(bank.svfHigh));
    return s;
}

// Types 1..4: y = sqrt2 L, sqrt2 H, 2 B or sqrt2 (L - H).
template <FilterType T, class B> void runStateVariable(const B& b, const Front& f, Vf x)
{
    const SvfStep s = stepSvf(b, f.runs, x, T == FilterType::Notch12 ? kEps : -kEps);
    Vf y;
    if constexpr (T == FilterType::LowPass12)
        y = kSqrt2 * s.low;
    else if constexpr (T == FilterType::HighPass12)
        y = kSqrt2 * s.high;
    else if constexpr (T == FilterType::BandPass12)
        y = kBandScale * s.band;
    else
        y = kSqrt2 * (s.low - s.high);
    putOutput(b, f, limit(y) * f.gain);
}

// Types 5 and 6: the biquad
//   X[c] = x + eps,  Y[c] = b0 X[c] + b1 X[p] + b2 X[o] + eps - a1 Y[p] - a2 Y[o]  (stored unlimited)
// feeds limit(Y[c]) to the state variable filter, whose low (5) or high (6) tap is y.
template <FilterType T, class B> void runBiquadStateVariable(const B& b, const Front& f, Vf x)
{
    FilterBank& bank = b.bank;
    const Slots& h = b.h;
    const Vf xc = x + kEps;
    const Vf yc = b.get(bank.biquadB0) * xc + b.get(bank.biquadB1) * b.get(bank.biquadX[h.previous]) +
                  b.get(bank.biquadB2) * b.get(bank.biquadX[h.older]) + kEps -
                  b.get(bank.biquadA1) * b.get(bank.biquadY[h.previous]) -
                  b.get(bank.biquadA2) * b.get(bank.biquadY[h.older]);
    b.keep(bank.biquadX[h.current], f.runs, xc, b.get(bank.biquadX[h.current]));
    b.keep(bank.biquadY[h.current], f.runs, yc, b.get(bank.biquadY[h.current]));
    const SvfStep s = stepSvf(b, f.runs, limit(yc), kEps);
    const Vf y = kSqrt2 * (T == FilterType::LowPass24 ? s.low : s.high);
    putOutput(b, f, limit(y) * f.gain);
}

// Types 7 and 8: four one-pole stages z = limit((in + in_prev) p - z_prev k) with feedback r from the
// last stage, whose output is softened by z (1 - z^2 / 6):
//   u  = x - r s4 limited to +-1
//   z1 = limit((s0 + u + eps) p - s1 k)         s1 = z1 + eps
//   z2 = limit((z1 + eps + s1_old) p - s2 k)    s2 = z2 + eps
//   z3 = limit((z2 + eps + s2_old) p - s3 k)    s3 = z3 + eps
//   z4 = limit((s3_old + z3 + eps) p - s4 k) + eps, z4 (1 - z4^2 0.166666), s4 = limit of that
//   s0 = u + 2 eps
// y = 6 (s3 - s4) (band-pass, 7) or u + 2 eps - r s4 - 6 (s3 - s4) (8), with the new s3 and s4.
template <FilterType T, class B> void runLadder(const B& b, const Front& f, Vf x)
{
    FilterBank& bank = b.bank;
    const Vf r = b.get(bank.ladderFeedback);
    const Vf k = b.get(bank.ladderK);
    const Vf p = b.get(bank.ladderP);
    const Vf s0 = b.get(bank.ladderStage[0]);
    const Vf s1 = b.get(bank.ladderStage[1]);
    const Vf s2 = b.get(bank.ladderStage[2]);
    const Vf s3 = b.get(bank.ladderStage[3]);
    const Vf s4 = b.get(bank.ladderStage[4]);
    const Vf u = clampTo(x - r * s4, -1.0f, 1.0f);
    const Vf z1 = limit((s0 + u + kEps) * p - s1 * k);
    const Vf z2 = limit((z1 + kEps + s1) * p - s2 * k);
    const Vf z3 = limit((z2 + kEps + s2) * p - s3 * k);
    Vf z4 = limit((s3 + z3 + kEps) * p - s4 * k) + kEps;
    z4 = z4 * (1.0f - z4 * z4 * kLadderCubic);
    const Vf n3 = z3 + kEps;
    const Vf n4 = limit(z4);
    b.keep(bank.ladderStage[0], f.runs, u + 2.0f * kEps, s0);
    b.keep(bank.ladderStage[1], f.runs, z1 + kEps, s1);
    b.keep(bank.ladderStage[2], f.runs, z2 + kEps, s2);
    b.keep(bank.ladderStage[3], f.runs, n3, s3);
    b.keep(bank.ladderStage[4], f.runs, n4, s4);
    const Vf band = kLadderScale * (n3 - n4);
    const Vf y = T == FilterType::BandPass24 ? band : u + 2.0f * kEps - r * n4 - band;
    putOutput(b, f, limit(y) * f.gain + kEps);
}

// Type 9: y = ((1 - d) + d sin(n w)) x + eps, n the sample counter, n w formed in double precision.
template <class B> void runRing(const B& b, const Front& f, Vf x)
{
    const Vf d = b.get(b.bank.ringDepth);
    const Vf w = b.get(b.bank.ringIncrement);
    Vf wave = splat(0.0f);
    for (int l = 0; l < b.count; ++l)
        wave[l] =
            static_cast<float>(std::sin(static_cast<double>(b.sampleCounter) * static_cast<double>(w[l])));
    const Vf y = ((1.0f - d) + d * wave) * x + kEps;
    putOutput(b, f, limit(y) * f.gain);
}

// Type 10: y[n] = x[n - m] + feedback y[n - m], m the delay rounded up to whole samples. The write
// position P steps by 256 (one sample in 1/256 units) and the read index is (P - delay) >> 8 wrapped
// to the ring, which rounds a fractional delay up to whole samples. Stored values are limited to +-10.
template <class B> void runComb(const B& b, const Front& f, Vf x)
{
    FilterBank& bank = b.bank;
    constexpr uint32_t kRingMask = kCombRingSize - 1;
    uint32_t write[kBlock] = {};
    Vf feedback = splat(0.0f);
    for (int l = 0; l < b.count; ++l)
    {
        if (!f.runs[l])
            continue;
        const int i = b.first + l;
        const uint32_t position =
            (static_cast<uint32_t>(bank.combWritePos[i]) + kCombPositionStep) & kCombPositionMask;
        // The arithmetic shift of the signed difference keeps the same low bits as this unsigned one.
        const uint32_t read = ((position - static_cast<uint32_t>(bank.combDelay[i])) >> 8) & kRingMask;
        write[l] = position >> 8;
        bank.combWritePos[i] = static_cast<int32_t>(position);
        bank.combInput[i][write[l]] = x[l] + kEps;
        feedback[l] = bank.combOutput[i][read] * bank.combFeedback[i] + bank.combInput[i][read];
    }
    const Vf stored = limit(feedback) + kEps;
    for (int l = 0; l < b.count; ++l)
        if (f.runs[l])
            bank.combOutput[b.first + l][write[l]] = stored[l];
    putOutput(b, f, limit(stored) * f.gain);
}

// Type 11: four band-pass sections in parallel,
//   X[k][c] = x,  Y[k][c] = (X[k][c] - X[k][o]) b0 + eps - a1 Y[k][p] - a2 Y[k][o],
// y = the sum of the four Y[k][c] + 3 eps.
template <class B> void runVox(const B& b, const Front& f, Vf x)
{
    FilterBank& bank = b.bank;
    const Slots& h = b.h;
    Vf section[kVoxSections];
    for (int k = 0; k < kVoxSections; ++k)
    {
        section[k] = (x - b.get(bank.voxX[k][h.older])) * b.get(bank.voxB0[k]) + kEps -
                     b.get(bank.voxA1[k]) * b.get(bank.voxY[k][h.previous]) -
                     b.get(bank.voxA2[k]) * b.get(bank.voxY[k][h.older]);
        b.keep(bank.voxX[k][h.current], f.runs, x, b.get(bank.voxX[k][h.current]));
        b.keep(bank.voxY[k][h.current], f.runs, section[k], b.get(bank.voxY[k][h.current]));
    }
    const Vf y = section[0] + section[1] + section[2] + section[3] + 3.0f * kEps;
    putOutput(b, f, limit(y) * f.gain);
}

// Types 12 and 13: S = c x + (1 - c) S + eps; y = S (low-pass) or x - S (high-pass).
template <FilterType T, class B> void runOnePole(const B& b, const Front& f, Vf x)
{
    const Vf c = b.get(b.bank.ladderP);
    const Vf old = b.get(b.bank.onePoleState);
    const Vf s = c * x + (1.0f - c) * old + kEps;
    b.keep(b.bank.onePoleState, f.runs, s, old);
    putOutput(b, f, limit(T == FilterType::LowPass6 ? s : x - s) * f.gain);
}

// Every type but Ring, Comb and Vox passes the drive stage.
constexpr bool isDriven(FilterType t)
{
    return t != FilterType::Ring && t != FilterType::Comb && t != FilterType::Vox;
}

// One sample through the block's lanes, all of type T.
template <FilterType T, int Count> void runBlock(const Block<Count>& b, const float* input, const float* gain)
{
    const Front f = front<Count>(input, gain);
    Vf x = f.x;
    if constexpr (isDriven(T))
    {
        // The stage selects x in every lane below the threshold, so it is left out where no lane
        // reaches it.
        const Vf drive = b.get(b.bank.drive);
        if (anyLane(drive >= splat(kDriveThreshold)))
            x = driveStage(x, drive);
    }
    if constexpr (T == FilterType::Bypass)
        putOutput(b, f, limit(x) * f.gain + kEps);
    else if constexpr (T >= FilterType::LowPass12 && T <= FilterType::Notch12)
        runStateVariable<T>(b, f, x);
    else if constexpr (T == FilterType::LowPass24 || T == FilterType::HighPass24)
        runBiquadStateVariable<T>(b, f, x);
    else if constexpr (T == FilterType::BandPass24 || T == FilterType::Notch24)
        runLadder<T>(b, f, x);
    else if constexpr (T == FilterType::Ring)
        runRing(b, f, x);
    else if constexpr (T == FilterType::Comb)
        runComb(b, f, x);
    else if constexpr (T == FilterType::Vox)
        runVox(b, f, x);
    else
        runOnePole<T>(b, f, x);
}

// count lanes of type T from first, in blocks of kBlock.
template <FilterType T>
void runLanes(FilterBank& bank, int first, int count, const float* input, const float* gain,
              const FilterClock& clock)
{
    const Slots h = slotsOf(clock);
    int l = 0;
    for (; l + kBlock <= count; l += kBlock)
        runBlock<T>(Block<kBlock>{bank, first + l, h, clock.sampleCounter}, input + l, gain + l);
    // The rest of a wide block in fours (only where a block holds more than four lanes), then 1..3.
    for (; l + 4 <= count; l += 4)
        runBlock<T>(Block<4>{bank, first + l, h, clock.sampleCounter}, input + l, gain + l);
    switch (count - l)
    {
    case 1:
        runBlock<T>(Block<1>{bank, first + l, h, clock.sampleCounter}, input + l, gain + l);
        break;
    case 2:
        runBlock<T>(Block<2>{bank, first + l, h, clock.sampleCounter}, input + l, gain + l);
        break;
    case 3:
        runBlock<T>(Block<3>{bank, first + l, h, clock.sampleCounter}, input + l, gain + l);
        break;
    default:
        break;
    }
}

// Calls visit.template operator()<T>() for the FilterType of code; any other code calls nothing.
template <class Visit> void visitType(int32_t code, Visit&& visit)
{
    switch (code)
    {
    case 0:
        visit.template operator()<FilterType::Bypass>();
        break;
    case 1:
        visit.template operator()<FilterType::LowPass12>();
        break;
    case 2:
        visit.template operator()<FilterType::HighPass12>();
        break;
    case 3:
        visit.template operator()<FilterType::BandPass12>();
        break;
    case 4:
        visit.template operator()<FilterType::Notch12>();
        break;
    case 5:
        visit.template operator()<FilterType::LowPass24>();
        break;
    case 6:
        visit.template operator()<FilterType::HighPass24>();
        break;
    case 7:
        visit.template operator()<FilterType::BandPass24>();
        break;
    case 8:
        visit.template operator()<FilterType::Notch24>();
        break;
    case 9:
        visit.template operator()<FilterType::Ring>();
        break;
    case 10:
        visit.template operator()<FilterType::Comb>();
        break;
    case 11:
        visit.template operator()<FilterType::Vox>();
        break;
    case 12:
        visit.template operator()<FilterType::LowPass6>();
        break;
    case 13:
        visit.template operator()<FilterType::HighPass6>();
        break;
    default:
        break;
    }
}
} // namespace

namespace
{
// True when the instances first .. first + count - 1 all have the first one's filter type.
inline bool shareOneType(const FilterBank& bank, int first, int count)
{
    for (int l = 1; l < count; ++l)
        if (bank.filterType[first + l] != bank.filterType[first])
            return false;
    return true;
}

// processFilterLanes for count lanes that exist (first .. first + count - 1 within the bank).
inline void runFilterLanesOf(FilterBank& bank, int first, int count, const float* input, const float* gain,
                      const FilterClock& clock)
{
    const int32_t type = bank.filterType[first];
    if (!shareOneType(bank, first, count))
    {
        for (int l = 0; l < count; ++l)
            processFilterSample(bank, first + l, input[l], gain[l], clock);
        return;
    }
    visitType(type, [&]<FilterType T>() { runLanes<T>(bank, first, count, input, gain, clock); });
}

// runFilterLanesOf for samples consecutive samples of the same instances and gains: sample s takes
// the row input + s * stride and clocks[s], and the instances' outputs after it are copied to the row
// output + s * stride. The type is chosen once for the run.
inline void runFilterLaneRunOf(FilterBank& bank, int first, int count, int samples, const float* input,
                               int stride, const float* gain, const FilterClock* clocks, float* output)
{
    const int32_t type = bank.filterType[first];
    const auto copyOutput = [&](int s)
    { std::memcpy(output + s * stride, bank.output + first, sizeof(float) * static_cast<size_t>(count)); };
    if (!shareOneType(bank, first, count))
    {
        for (int s = 0; s < samples; ++s)
        {
            for (int l = 0; l < count; ++l)
                processFilterSample(bank, first + l, input[s * stride + l], gain[l], clocks[s]);
            copyOutput(s);
        }
        return;
    }
    bool ran = false;
    visitType(type,
              [&]<FilterType T>()
              {
                  ran = true;
                  for (int s = 0; s < samples; ++s)
                  {
                      runLanes<T>(bank, first, count, input + s * stride, gain, clocks[s]);
                      copyOutput(s);
                  }
              });
    if (!ran) // no filter: the outputs stay
        for (int s = 0; s < samples; ++s)
            copyOutput(s);
}
} // namespace
