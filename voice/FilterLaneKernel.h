#pragma once
// The filter bank's lane kernels, included by FilterBank.cpp (the base build) and by the translation
// units compiled for AVX2 and AVX-512 (FilterLanes*Avx2.cpp, FilterLanes*Avx512.cpp), each with its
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

// Bit l set where lane l of mask is set.
inline unsigned laneBits(Vm mask)
{
#if MIRN_FILTER_VECTOR_BYTES == 64
    return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(mask), reinterpret_cast<__m512i>(mask));
#elif MIRN_FILTER_VECTOR_BYTES == 32
    return static_cast<unsigned>(_mm256_movemask_ps(reinterpret_cast<__m256>(mask)));
#else
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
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

// Types 1..4: y = sqrt2 L, sqrt2 H, 2 B or sqrt2 (L - H), for one sample's taps of any lane width.
template <FilterType T, class W> W stateVariableTap(W low, W band, W high)
{
    if constexpr (T == FilterType::LowPass12)
        return kSqrt2 * low;
    else if constexpr (T == FilterType::HighPass12)
        return kSqrt2 * high;
    else if constexpr (T == FilterType::BandPass12)
        return kBandScale * band;
    else
        return kSqrt2 * (low - high);
}

template <FilterType T, class B> void runStateVariable(const B& b, const Front& f, Vf x)
{
    const SvfStep s = stepSvf(b, f.runs, x, T == FilterType::Notch12 ? kEps : -kEps);
    putOutput(b, f, limit(stateVariableTap<T>(s.low, s.band, s.high)) * f.gain);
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
// The run forms: a block of lanes of one type through consecutive samples with its state in registers.
// Each sample is the same sequence of operations as runBlock's (the state a sample leaves is what the
// next one reads, in the same bits), but the state is read once before the run and written once after
// it, and the gain gate, the divisor and the drive test, which do not change within a run, are formed
// once.
//
// A lane that does not run (its gain gated off) keeps its state for the whole run, so the registers carry
// the values a running lane would store (passed through finiteOrZero, as keep stores them, where they
// can overflow) in every lane, and the lanes that do not run take their old state back when the run is
// written. The biquad histories are carried as the three latest values, newest first; that matches the
// slots only when the clocks rotate them one step per sample (see rotatesHistories), which the render
// loop does.

// The lanes of a run form. OneVector: Count (1..kBlock) lanes in one vector, the lanes past Count 0.
template <int Count> struct OneVector
{
    using V = Vf;
    using M = Vm;
    static constexpr int lanes = Count;
    static V load(const float* p) { return loadLanes<Count>(p); }
    static void store(float* p, V v) { storeLanes<Count>(p, v); }
    static V splat(float v) { return ::splat(v); }
    static bool all(M m)
    {
        constexpr unsigned kLanesMask = (1u << Count) - 1u;
        return (laneBits(m) & kLanesMask) == kLanesMask;
    }
};

// Two vectors of kBlock lanes each, every operation done on the low vector and then the high one, so that
// the instructions of the two independent recurrences alternate and the processor overlaps them.
struct Pair
{
    Vf lo, hi;
};
struct MaskPair
{
    Vm lo, hi;
};
#define MIRN_PAIR_OPERATOR(op)                                                                               \
    inline Pair operator op(Pair a, Pair b)                                                                  \
    {                                                                                                        \
        return {a.lo op b.lo, a.hi op b.hi};                                                                 \
    }                                                                                                        \
    inline Pair operator op(Pair a, float b)                                                                 \
    {                                                                                                        \
        return {a.lo op b, a.hi op b};                                                                       \
    }                                                                                                        \
    inline Pair operator op(float a, Pair b)                                                                 \
    {                                                                                                        \
        return {a op b.lo, a op b.hi};                                                                       \
    }
MIRN_PAIR_OPERATOR(+)
MIRN_PAIR_OPERATOR(-)
MIRN_PAIR_OPERATOR(*)
MIRN_PAIR_OPERATOR(/)
#undef MIRN_PAIR_OPERATOR
inline MaskPair operator>=(Pair a, Pair b)
{
    return {a.lo >= b.lo, a.hi >= b.hi};
}
inline MaskPair operator<=(Pair a, Pair b)
{
    return {a.lo <= b.lo, a.hi <= b.hi};
}
inline MaskPair operator==(Pair a, Pair b)
{
    return {a.lo == b.lo, a.hi == b.hi};
}
inline MaskPair operator&(MaskPair a, MaskPair b)
{
    return {a.lo & b.lo, a.hi & b.hi};
}
inline Pair select(MaskPair m, Pair a, Pair b)
{
    return {select(m.lo, a.lo, b.lo), select(m.hi, a.hi, b.hi)};
}
inline Pair absOf(Pair v)
{
    return {absOf(v.lo), absOf(v.hi)};
}
inline Pair finiteOrZero(Pair v)
{
    return {finiteOrZero(v.lo), finiteOrZero(v.hi)};
}
inline Pair clampTo(Pair v, float lo, float hi)
{
    return {clampTo(v.lo, lo, hi), clampTo(v.hi, lo, hi)};
}
inline Pair limit(Pair v)
{
    return {limit(v.lo), limit(v.hi)};
}
inline bool anyLane(MaskPair m)
{
    return anyLane(m.lo | m.hi);
}
inline Pair driveStage(Pair x, Pair drive)
{
    return {driveStage(x.lo, drive.lo), driveStage(x.hi, drive.hi)};
}

struct TwoVectors
{
    using V = Pair;
    using M = MaskPair;
    static constexpr int lanes = 2 * kBlock;
    static V load(const float* p) { return {loadLanes<kBlock>(p), loadLanes<kBlock>(p + kBlock)}; }
    static void store(float* p, V v)
    {
        storeLanes<kBlock>(p, v.lo);
        storeLanes<kBlock>(p + kBlock, v.hi);
    }
    static V splat(float v) { return {::splat(v), ::splat(v)}; }
    static bool all(M m)
    {
        constexpr unsigned kLanesMask = (1u << kBlock) - 1u;
        return (laneBits(m.lo) & laneBits(m.hi)) == kLanesMask;
    }
};

// SvfStep of a layout's vectors.
template <class V> struct SvfStepOf
{
    V low;
    V band;
    V high;
};

template <class L> struct RunFront
{
    using V = typename L::V;
    using M = typename L::M;
    M runs;
    V gain;
    V divisor;
    bool unity; // every gain is 1: x = input g, the same bits as input / g
    V drive;
    bool driven;

    void load(const FilterBank& bank, int first, const float* gainOfLanes)
    {
        gain = L::load(gainOfLanes);
        const V magnitude = absOf(gain);
        runs = (magnitude >= L::splat(kSilentGain)) & (magnitude <= L::splat(FLT_MAX));
        divisor = select(runs, gain, L::splat(1.0f));
        unity = L::all(gain == L::splat(1.0f));
        drive = L::load(bank.drive + first);
        driven = anyLane(drive >= L::splat(kDriveThreshold));
    }

    // x of one sample as front and runBlock form it: the quotient (or product), made finite, then the
    // drive stage where Driven (it leaves x in every lane below the threshold, so it may run for all).
    template <bool Driven> V input(const float* in) const { return inputOf<Driven>(L::load(in)); }
    template <bool Driven> V inputOf(V v) const
    {
        const V x = finiteOrZero(unity ? v * gain : v / divisor);
        if constexpr (Driven)
            return driveStage(x, drive);
        else
            return x;
    }
};

// Writes a run's state: the value where the lane runs, the old state elsewhere (only the value where
// every lane runs).
template <class L> struct RunWriter
{
    const RunFront<L>& front;
    bool all;
    int first;
    // How many of the last clock's history slots the run wrote: current, previous, older (1..3).
    int slots;

    [[gnu::always_inline]] void operator()(float* field, typename L::V value) const
    {
        if (all)
            L::store(field + first, value);
        else
            L::store(field + first, select(front.runs, value, L::load(field + first)));
    }
};

// stepSvf on registers: low and band take the forms keep would store; the raw taps are returned.
template <class V>
[[gnu::always_inline]] inline SvfStepOf<V> svfStep(V x, float bias, V f, V q, V& low, V& band)
{
    const V bandBefore = band + bias - kBandCubic * (band * band * band);
    const V high = x + kEps - low - q * bandBefore;
    const V newBand = f * high + bandBefore + kEps;
    const SvfStepOf<V> s{f * newBand + low + kEps, newBand, high};
    low = finiteOrZero(s.low);
    band = finiteOrZero(s.band);
    return s;
}

// The inputs and output rows of a run: x of sample s as runBlock forms it, and sample s's result gated
// by the gain into its row.
template <class L, bool Driven> struct RunRows
{
    const RunFront<L>& front;
    const float* input;
    int stride;
    float* output;

    [[gnu::always_inline]] typename L::V x(int s) const
    {
        return front.template input<Driven>(input + s * stride);
    }
    [[gnu::always_inline]] typename L::V put(int s, typename L::V value) const
    {
        const typename L::V out = select(front.runs, value, L::splat(0.0f));
        L::store(output + s * stride, out);
        return out;
    }
};

// The lanes L from first of type T with their state in registers: withRunState reads the state into
// locals, calls body(step) with step(x, gain) taking one sample's x (as runBlock forms it) to that
// sample's result before the gain gate, and writes the state back after it. The coefficients are read
// from the bank at every sample: the stores of the output rows might reach the bank as far as the
// compiler knows, so it reads them where they are used rather than holding them in registers the
// state needs (the loads find them in the cache).
template <FilterType T, class L, class Body>
[[gnu::always_inline]] inline void withRunState(FilterBank& bank, int first, const RunWriter<L>& put,
                                                const FilterClock& firstClock, const FilterClock& lastClock,
                                                Body&& body)
{
    using V = typename L::V;
    const auto at = [&](const float(&field)[kFilterInstances]) { return L::load(field + first); };
    if constexpr (T == FilterType::Bypass)
    {
        body([&](V x, V gain) __attribute__((always_inline)) { return limit(x) * gain + kEps; });
    }
    else if constexpr (T >= FilterType::LowPass12 && T <= FilterType::Notch12)
    {
        V low = at(bank.svfLow), band = at(bank.svfBand), high = L::splat(0.0f);
        body([&](V x, V gain) __attribute__((always_inline)) {
            const SvfStepOf<V> st =
                svfStep(x, T == FilterType::Notch12 ? kEps : -kEps, at(bank.svfF), at(bank.svfQ), low, band);
            high = st.high;
            return limit(stateVariableTap<T>(st.low, st.band, st.high)) * gain;
        });
        put(bank.svfLow, low);
        put(bank.svfBand, band);
        put(bank.svfHigh, finiteOrZero(high));
    }
    else if constexpr (T == FilterType::LowPass24 || T == FilterType::HighPass24)
    {
        // The histories as the three latest values, newest first: before a sample the first two are
        // the previous and the older slot; after the run the three go to the last clock's current,
        // previous and older slots.
        const Slots h = slotsOf(firstClock);
        V x1 = at(bank.biquadX[h.previous]), x2 = at(bank.biquadX[h.older]), x3 = L::splat(0.0f);
        V y1 = at(bank.biquadY[h.previous]), y2 = at(bank.biquadY[h.older]), y3 = L::splat(0.0f);
        V low = at(bank.svfLow), band = at(bank.svfBand), high = L::splat(0.0f);
        body([&](V x, V gain) __attribute__((always_inline)) {
            const V xc = x + kEps;
            const V yc = at(bank.biquadB0) * xc + at(bank.biquadB1) * x1 + at(bank.biquadB2) * x2 + kEps -
                         at(bank.biquadA1) * y1 - at(bank.biquadA2) * y2;
            x3 = x2;
            x2 = x1;
            x1 = xc; // x is finite (made so, or limited by the drive stage), and so is x + eps
            y3 = y2;
            y2 = y1;
            y1 = finiteOrZero(yc);
            const SvfStepOf<V> st = svfStep(limit(yc), kEps, at(bank.svfF), at(bank.svfQ), low, band);
            high = st.high;
            return limit(kSqrt2 * (T == FilterType::LowPass24 ? st.low : st.high)) * gain;
        });
        const Slots last = slotsOf(lastClock);
        put(bank.biquadX[last.current], x1);
        put(bank.biquadY[last.current], y1);
        if (put.slots > 1)
        {
            put(bank.biquadX[last.previous], x2);
            put(bank.biquadY[last.previous], y2);
        }
        if (put.slots > 2)
        {
            put(bank.biquadX[last.older], x3);
            put(bank.biquadY[last.older], y3);
        }
        put(bank.svfLow, low);
        put(bank.svfBand, band);
        put(bank.svfHigh, finiteOrZero(high));
    }
    else if constexpr (T == FilterType::BandPass24 || T == FilterType::Notch24)
    {
        V s0 = at(bank.ladderStage[0]), s1 = at(bank.ladderStage[1]), s2 = at(bank.ladderStage[2]);
        V s3 = at(bank.ladderStage[3]), s4 = at(bank.ladderStage[4]);
        body([&](V x, V gain) __attribute__((always_inline)) {
            const V r = at(bank.ladderFeedback), k = at(bank.ladderK), p = at(bank.ladderP);
            const V u = clampTo(x - r * s4, -1.0f, 1.0f);
            const V z1 = limit((s0 + u + kEps) * p - s1 * k);
            const V z2 = limit((z1 + kEps + s1) * p - s2 * k);
            const V z3 = limit((z2 + kEps + s2) * p - s3 * k);
            V z4 = limit((s3 + z3 + kEps) * p - s4 * k) + kEps;
            z4 = z4 * (1.0f - z4 * z4 * kLadderCubic);
            const V n3 = z3 + kEps;
            const V n4 = limit(z4);
            // Every stage is limited (u to +-1, z1..z4 to +-10, a NaN to the low bound), so what
            // keep would store is finite and finiteOrZero would leave it as it is.
            s0 = u + 2.0f * kEps;
            s1 = z1 + kEps;
            s2 = z2 + kEps;
            s3 = n3;
            s4 = n4;
            const V bandTap = kLadderScale * (n3 - n4);
            const V y = T == FilterType::BandPass24 ? bandTap : u + 2.0f * kEps - r * n4 - bandTap;
            return limit(y) * gain + kEps;
        });
        put(bank.ladderStage[0], s0);
        put(bank.ladderStage[1], s1);
        put(bank.ladderStage[2], s2);
        put(bank.ladderStage[3], s3);
        put(bank.ladderStage[4], s4);
    }
    else
    {
        static_assert(T == FilterType::LowPass6 || T == FilterType::HighPass6);
        V state = at(bank.onePoleState);
        body([&](V x, V gain) __attribute__((always_inline)) {
            const V c = at(bank.ladderP);
            const V y = c * x + (1.0f - c) * state + kEps;
            state = finiteOrZero(y);
            return limit(T == FilterType::LowPass6 ? y : x - y) * gain;
        });
        put(bank.onePoleState, state);
    }
}

// The lanes L from first of type T through the samples of a run; the result is the last sample's
// output.
template <FilterType T, class L, bool Driven>
typename L::V runThrough(FilterBank& bank, int first, int samples, const RunRows<L, Driven>& rows,
                         const RunWriter<L>& put, const FilterClock& firstClock, const FilterClock& lastClock)
{
    const typename L::V gain = rows.front.gain;
    typename L::V out = L::splat(0.0f);
    withRunState<T, L>(
        bank, first, put, firstClock, lastClock, [&](auto&& step) __attribute__((always_inline)) {
            for (int s = 0; s < samples; ++s)
                out = rows.put(s, step(rows.x(s), gain));
        });
    return out;
}

// The biquad types, whose histories a run form carries only on clocks that rotate them.
constexpr bool isBiquad(FilterType t)
{
    return t == FilterType::LowPass24 || t == FilterType::HighPass24;
}

// The types with a run form; Ring, Comb and Vox step sample by sample.
constexpr bool hasRunForm(FilterType t)
{
    return t != FilterType::Ring && t != FilterType::Comb && t != FilterType::Vox;
}

// Where each type's run form is compiled: 0 with the dispatch (runFilterLaneRunOf), 1 (the biquad
// types) and 2 (the ladder types) in translation units of their own for each instruction set
// (FilterLaneParts.h), so that the builds of the largest kernels run side by side.
constexpr int runPartOf(FilterType t)
{
    if (isBiquad(t))
        return 1;
    if (t == FilterType::BandPass24 || t == FilterType::Notch24)
        return 2;
    return 0;
}

// True when every clock of the run after the first moves the history slots one step on (the new
// current slot is the older one before, the previous the current, the older the previous) and the
// first clock's slots are three different ones: then the latest three values of a history are in the
// last clock's current, previous and older slots.
inline bool rotatesHistories(const FilterClock* clocks, int samples)
{
    const Slots h = slotsOf(clocks[0]);
    if (h.current == h.previous || h.current == h.older || h.previous == h.older)
        return false;
    for (int s = 1; s < samples; ++s)
    {
        const Slots before = slotsOf(clocks[s - 1]);
        const Slots now = slotsOf(clocks[s]);
        if (now.current != before.older || now.previous != before.current || now.older != before.previous)
            return false;
    }
    return true;
}

// The lanes L from first through the samples of a run.
template <FilterType T, class L>
void runBlockThroughRun(FilterBank& bank, int first, int samples, const float* input, int stride,
                        const float* gain, const FilterClock* clocks, float* output)
{
    RunFront<L> front;
    front.load(bank, first, gain);
    const RunWriter<L> put{front, L::all(front.runs), first, samples < 3 ? samples : 3};
    const auto through = [&]<bool Driven>()
    {
        return runThrough<T, L, Driven>(bank, first, samples,
                                        RunRows<L, Driven>{front, input, stride, output}, put, clocks[0],
                                        clocks[samples - 1]);
    };
    const typename L::V out =
        front.driven ? through.template operator()<true>() : through.template operator()<false>();
    L::store(bank.output + first, out);
}

// count lanes of type T from first through a run: where a block holds 8 lanes, pairs of blocks, then
// blocks of kBlock, four and 1..3 as runLanes divides them.
template <FilterType T>
void runLanesThroughRun(FilterBank& bank, int first, int count, int samples, const float* input, int stride,
                        const float* gain, const FilterClock* clocks, float* output)
{
    int l = 0;
    const auto block = [&]<class L>()
    {
        runBlockThroughRun<T, L>(bank, first + l, samples, input + l, stride, gain + l, clocks, output + l);
        l += L::lanes;
    };
    if constexpr (kBlock == 8)
        for (; l + 2 * kBlock <= count;)
            block.template operator()<TwoVectors>();
    if (l + kBlock <= count)
        block.template operator()<OneVector<kBlock>>();
    if constexpr (kBlock > 4)
        while (l + 4 <= count)
            block.template operator()<OneVector<4>>();
    switch (count - l)
    {
    case 1:
        block.template operator()<OneVector<1>>();
        break;
    case 2:
        block.template operator()<OneVector<2>>();
        break;
    case 3:
        block.template operator()<OneVector<3>>();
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
    const int32_t type = bank.filterType[first];
    int l = 0;
    for (; l + kBlock <= count; l += kBlock)
    {
        Vm types;
        std::memcpy(&types, bank.filterType + first + l, sizeof types);
        if (anyLane(types != (Vm{} + type)))
            return false;
    }
    for (; l < count; ++l)
        if (bank.filterType[first + l] != type)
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

// The run form of the type with code type, where that type's part (runPartOf) is Part.
template <int Part>
void runFilterPartOf(int32_t type, FilterBank& bank, int first, int count, int samples, const float* input,
                     int stride, const float* gain, const FilterClock* clocks, float* output)
{
    visitType(type,
              [&]<FilterType T>()
              {
                  if constexpr (hasRunForm(T) && runPartOf(T) == Part)
                      runLanesThroughRun<T>(bank, first, count, samples, input, stride, gain, clocks, output);
              });
}

// runFilterLanesOf for samples consecutive samples of the same instances and gains: sample s takes
// the row input + s * stride and clocks[s], and the instances' outputs after it are copied to the row
// output + s * stride. The type is chosen once for the run. otherPart(part, type) runs the run form
// of a type compiled in another translation unit (runPartOf), on these same arguments.
template <class OtherPart>
void runFilterLaneRunOf(FilterBank& bank, int first, int count, int samples, const float* input, int stride,
                        const float* gain, const FilterClock* clocks, float* output, OtherPart&& otherPart)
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
                  // With 8-lane blocks a lone sample of the biquad types steps as runBlock does: the
                  // two blocks' histories cost more to carry into registers and out again than to
                  // step once.
                  if constexpr (hasRunForm(T))
                      if (!isBiquad(T) || ((samples > 1 || kBlock > 8) && rotatesHistories(clocks, samples)))
                      {
                          if constexpr (runPartOf(T) == 0)
                              runLanesThroughRun<T>(bank, first, count, samples, input, stride, gain, clocks,
                                                    output);
                          else
                              otherPart(runPartOf(T), type);
                          return;
                      }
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

namespace
{
// The serial form covers the types whose recurrences are long enough that overlapping the two
// filters pays: the state variable, biquad and ladder types. Where the form of filter A's type is
// compiled: by its kind (1 state variable, 2 biquad, 3 ladder) in translation units of their own
// (FilterLaneParts.h), each with every type of filter B, so that their builds run side by side; 0
// for a code without the form.
constexpr int serialPartOf(int32_t code)
{
    const auto t = static_cast<FilterType>(code);
    if (t >= FilterType::LowPass12 && t <= FilterType::Notch12)
        return 1;
    if (isBiquad(t))
        return 2;
    return t == FilterType::BandPass24 || t == FilterType::Notch24 ? 3 : 0;
}

constexpr bool hasSerialForm(FilterType t)
{
    return serialPartOf(static_cast<int32_t>(t)) != 0;
}

// The 16 lanes of filter A and of filter B of types TA and TB in series through a run (see
// processSerialFilterLaneRunAvx512): per sample A's step, B's input from A's output, B's step, each
// formed as runThrough forms it.
template <FilterType TA, FilterType TB, class L>
void runSerialThrough(FilterBank& bank, int samples, const SerialFilterRun& run)
{
    using V = typename L::V;
    static_assert(L::lanes == 16);
    RunFront<L> frontA, frontB;
    frontA.load(bank, kFilterAFirst, run.gainA);
    frontB.load(bank, kFilterBFirst, run.gainB);
    const int slots = samples < 3 ? samples : 3;
    const RunWriter<L> putA{frontA, L::all(frontA.runs), kFilterAFirst, slots};
    const RunWriter<L> putB{frontB, L::all(frontB.runs), kFilterBFirst, slots};
    const FilterClock& firstClock = run.clocks[0];
    const FilterClock& lastClock = run.clocks[samples - 1];
    const V level = L::load(run.levelA);
    const V gainA = frontA.gain, gainB = frontB.gain;
    // The drive stage leaves x in every lane below the threshold, so the test per sample only saves
    // the stage where no lane reaches it, as runBlockThroughRun's choice of form does.
    const bool drivenA = frontA.driven, drivenB = frontB.driven;
    V outA = L::splat(0.0f), outB = L::splat(0.0f);
    withRunState<TA, L>(
        bank, kFilterAFirst, putA, firstClock, lastClock, [&](auto&& stepA) __attribute__((always_inline)) {
            withRunState<TB, L>(
                bank, kFilterBFirst, putB, firstClock,
                lastClock, [&](auto&& stepB) __attribute__((always_inline)) {
                    for (int s = 0; s < samples; ++s)
                    {
                        V xa = frontA.template input<false>(run.inputA + s * run.stride);
                        if (drivenA)
                            xa = driveStage(xa, frontA.drive);
                        outA = select(frontA.runs, stepA(xa, gainA), L::splat(0.0f));
                        const V in = outA * level + kFilterEpsilon + L::load(run.addB + s * run.addStride) +
                                     L::load(run.addAB + s * run.addStride);
                        V xb = frontB.template inputOf<false>(in);
                        if (drivenB)
                            xb = driveStage(xb, frontB.drive);
                        outB = select(frontB.runs, stepB(xb, gainB), L::splat(0.0f));
                        L::store(run.outputB + s * run.stride, outB);
                    }
                });
        });
    L::store(bank.output + kFilterAFirst, outA);
    L::store(bank.output + kFilterBFirst, outB);
}

// The serial form for the type codes of the filters where it covers them and filter A's type is of
// part Part (serialPartOf): the 16 lanes of each filter share one type, both types have the form, and
// where a biquad type takes part the clocks rotate the histories. L holds the 16 lanes.
template <class L, int Part>
bool runSerialFilterLaneRunOf(FilterBank& bank, int samples, const SerialFilterRun& run)
{
    if (samples < 1 || !shareOneType(bank, kFilterAFirst, 16) || !shareOneType(bank, kFilterBFirst, 16))
        return false;
    const int32_t typeA = bank.filterType[kFilterAFirst];
    const int32_t typeB = bank.filterType[kFilterBFirst];
    if ((isBiquad(static_cast<FilterType>(typeA)) || isBiquad(static_cast<FilterType>(typeB))) &&
        !rotatesHistories(run.clocks, samples))
        return false;
    bool ran = false;
    visitType(typeA,
              [&]<FilterType TA>()
              {
                  if constexpr (serialPartOf(static_cast<int32_t>(TA)) == Part)
                      visitType(typeB,
                                [&]<FilterType TB>()
                                {
                                    if constexpr (hasSerialForm(TB))
                                    {
                                        runSerialThrough<TA, TB, L>(bank, samples, run);
                                        ran = true;
                                    }
                                });
              });
    return ran;
}
} // namespace
