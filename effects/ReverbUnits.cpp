/*
 * Runs two independent reverb units: each channel's input feeds parallel damped combs, whose sum
 * passes through allpasses in series. The set-up derives the delay lengths from the sample rate
 * and clears the delay memory, while the room and damping setters change the loop settings and
 * leave the sound in the buffers. Lengths and settings are held twice, in the records and in the
 * run state; process reads the run state's copies, so the set-up and the setters must keep both in
 * step.
 */
#include "effects/ReverbUnits.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
// Fits one record to the rate and returns the length for the caller to copy into the run state.
// The limits keep the positions inside the buffer and leave at least one entry. A tuning of 1116
// at 48000 Hz gives 1215. Entries beyond the length keep their old data until a later set-up with
// a greater length clears them.
template <typename Record, int32_t Capacity> int32_t setLength(Record& record, int32_t tuning, float rate)
{
    int32_t length = reverbScaledLength(tuning, rate);
    length = length < 1 ? 1 : (length > Capacity ? Capacity : length);
    record.length = length;
    std::memset(record.buffer, 0, sizeof(float) * static_cast<size_t>(length));
    return length;
}

// The position after p in a record of length entries: p + 1, or 0 at length.
inline int32_t nextPosition(int32_t p, int32_t length)
{
    return p + 1 >= length ? 0 : p + 1;
}
} // namespace

void ReverbUnits::setupReverbUnit(int32_t unit)
{
    // Written as a negated comparison so that a NaN rate is refused as well as 0, the value before
    // the first rate is set.
    if (unit < 0 || unit >= kReverbUnits || !(sampleRate > 0))
        return;
    ReverbRunState& r = run[unit];
    for (int i = 0; i < kReverbCombs; ++i)
    {
        r.combLength[i][0] =
            setLength<ReverbComb, kReverbCombCapacity>(combsLeft[unit][i], reverbCombTunings[i], sampleRate);
        r.combLength[i][1] = setLength<ReverbComb, kReverbCombCapacity>(
            combsRight[unit][i], reverbCombTunings[i] + kReverbStereoSpread, sampleRate);
        r.combPosition[i][0] = r.combPosition[i][1] = 0;
        r.combStore[i][0] = r.combStore[i][1] = 0;
    }
    for (int i = 0; i < kReverbAllpasses; ++i)
    {
        r.allpassLength[i][0] = setLength<ReverbAllpass, kReverbAllpassCapacity>(
            allpassesLeft[unit][i], reverbAllpassTunings[i], sampleRate);
        r.allpassLength[i][1] = setLength<ReverbAllpass, kReverbAllpassCapacity>(
            allpassesRight[unit][i], reverbAllpassTunings[i] + kReverbStereoSpread, sampleRate);
        allpassesLeft[unit][i].feedback = 0.5f;
        allpassesRight[unit][i].feedback = 0.5f;
        r.allpassPosition[i][0] = r.allpassPosition[i][1] = 0;
        r.allpassFeedback[i][0] = r.allpassFeedback[i][1] = 0.5f;
    }
}

void ReverbUnits::setReverbSampleRate(float rate)
{
    // Setting the same rate again returns here, so the tails in the buffers keep ringing.
    if (rate == 0 || rate == sampleRate || !std::isfinite(rate))
        return;
    sampleRate = rate;
    setupReverbUnit(0);
    setupReverbUnit(1);
}

void ReverbUnits::setReverbRoomSize(int32_t unit, float value)
{
    if (unit < 0 || unit >= kReverbUnits)
        return;
    // 0 gives 0.65 and 1 gives about 0.98, so for values in 0..1 the feedback stays below 1 and
    // the combs die away.
    roomSize[unit] =
        static_cast<float>(std::log10(20.0 * static_cast<double>(value) + 1.0) * 0.249579 + 0.65);
    writeCombSettings(unit);
}

void ReverbUnits::setReverbDamping(int32_t unit, float value)
{
    if (unit < 0 || unit >= kReverbUnits)
        return;
    damping[unit] = 0.55f * value;
    writeCombSettings(unit);
}

void ReverbUnits::process(int32_t unit, float inLeft, float inRight, float& outLeft, float& outRight)
{
    // The combs' positions, damping stores and writes run as lanes, comb i of the left channel in
    // lane 2i and of the right in 2i + 1, four lanes at a time; each lane does the same IEEE
    // single-precision operations as a comb on its own. The buffers are read before any is written
    // (each comb has its own), and the outputs are summed in comb order per channel.
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int32_t Indices __attribute__((vector_size(16)));
    constexpr int kCombLanes = 2 * kReverbCombs;
    static_assert(kCombLanes % 4 == 0, "whole groups of four lanes");
    ReverbRunState& r = run[unit];
    ReverbComb* left = combsLeft[unit];
    ReverbComb* right = combsRight[unit];
    // The [comb][channel] pairs lie contiguously, so the flat index 2i + channel matches the lane
    // order.
    int32_t* positions = &r.combPosition[0][0];
    const int32_t* lengths = &r.combLength[0][0];
    float* stores = &r.combStore[0][0];
    const Lanes damp1 = {r.damp1, r.damp1, r.damp1, r.damp1};
    const Lanes damp2 = {r.damp2, r.damp2, r.damp2, r.damp2};
    const Lanes feedback = {r.feedback, r.feedback, r.feedback, r.feedback};
    const Lanes inputs = {inLeft, inRight, inLeft, inRight};
    const Lanes bias = {kReverbBias, kReverbBias, kReverbBias, kReverbBias};
    int32_t at[kCombLanes];
    float out[kCombLanes];
    float written[kCombLanes];
    for (int g = 0; g < kCombLanes; g += 4)
    {
        Indices p, length;
        std::memcpy(&p, positions + g, sizeof p);
        std::memcpy(&length, lengths + g, sizeof length);
        p += 1;
        // The choice is made per lane: a lane that has reached its length restarts at 0 while the
        // others keep p.
        p = p >= length ? Indices{0, 0, 0, 0} : p;
        std::memcpy(positions + g, &p, sizeof p);
        std::memcpy(at + g, &p, sizeof p);
        // Four lanes hold two combs of both channels: g = 4 covers combs 2 and 3.
        const int i = g / 2;
        const Lanes o = Lanes{left[i].buffer[p[0]], right[i].buffer[p[1]], left[i + 1].buffer[p[2]],
                              right[i + 1].buffer[p[3]]} +
                        bias;
        Lanes store;
        std::memcpy(&store, stores + g, sizeof store);
        // Once the damping is set, damp1 and damp2 add up to 1, so this low-pass leaves a steady
        // level unchanged and the feedback alone sets how fast it decays.
        store = damp2 * o + bias + store * damp1;
        std::memcpy(stores + g, &store, sizeof store);
        const Lanes w = store * feedback + inputs;
        std::memcpy(out + g, &o, sizeof o);
        std::memcpy(written + g, &w, sizeof w);
    }
    float sumLeft = 0, sumRight = 0;
    for (int i = 0; i < kReverbCombs; ++i)
    {
        left[i].buffer[at[2 * i]] = written[2 * i];
        right[i].buffer[at[2 * i + 1]] = written[2 * i + 1];
        sumLeft += out[2 * i];
        sumRight += out[2 * i + 1];
    }
    float yl = sumLeft, yr = sumRight;
    for (int i = 0; i < kReverbAllpasses; ++i)
    {
        float* bufferLeft = allpassesLeft[unit][i].buffer;
        float* bufferRight = allpassesRight[unit][i].buffer;
        // The entry reached now was last written a full length of samples ago, which makes the
        // length the delay.
        const int32_t pl = nextPosition(r.allpassPosition[i][0], r.allpassLength[i][0]);
        const int32_t pr = nextPosition(r.allpassPosition[i][1], r.allpassLength[i][1]);
        r.allpassPosition[i][0] = pl;
        r.allpassPosition[i][1] = pr;
        const float bl = bufferLeft[pl] + kReverbBias;
        const float br = bufferRight[pr] + kReverbBias;
        // The buffer takes the stage's input, so this must come before yl and yr are replaced by
        // the stage's output.
        bufferLeft[pl] = r.allpassFeedback[i][0] * bl + yl;
        bufferRight[pr] = r.allpassFeedback[i][1] * br + yr;
        yl = bl - yl;
        yr = br - yr;
    }
    outLeft = yl;
    outRight = yr;
}

void ReverbUnits::writeCombSettings(int32_t unit)
{
    for (ReverbComb* channel : {combsLeft[unit], combsRight[unit]})
    {
        for (int i = 0; i < kReverbCombs; ++i)
        {
            channel[i].feedback = roomSize[unit];
            channel[i].damp1 = damping[unit];
            channel[i].damp2 = 1 - damping[unit];
        }
    }
    run[unit].feedback = roomSize[unit];
    run[unit].damp1 = damping[unit];
    run[unit].damp2 = 1 - damping[unit];
}
