#include "effects/ReverbUnits.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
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
    ReverbRunState& r = run[unit];
    const float feedback = r.feedback, damp1 = r.damp1, damp2 = r.damp2;
    float sumLeft = 0, sumRight = 0;
    for (int i = 0; i < kReverbCombs; ++i)
    {
        float* left = combsLeft[unit][i].buffer;
        float* right = combsRight[unit][i].buffer;
        const int32_t pl = nextPosition(r.combPosition[i][0], r.combLength[i][0]);
        const int32_t pr = nextPosition(r.combPosition[i][1], r.combLength[i][1]);
        r.combPosition[i][0] = pl;
        r.combPosition[i][1] = pr;
        const float outL = left[pl] + kReverbBias;
        const float outR = right[pr] + kReverbBias;
        const float storeL = damp2 * outL + kReverbBias + r.combStore[i][0] * damp1;
        const float storeR = damp2 * outR + kReverbBias + r.combStore[i][1] * damp1;
        r.combStore[i][0] = storeL;
        r.combStore[i][1] = storeR;
        left[pl] = storeL * feedback + inLeft;
        right[pr] = storeR * feedback + inRight;
        sumLeft += outL;
        sumRight += outR;
    }
    float yl = sumLeft, yr = sumRight;
    for (int i = 0; i < kReverbAllpasses; ++i)
    {
        float* left = allpassesLeft[unit][i].buffer;
        float* right = allpassesRight[unit][i].buffer;
        const int32_t pl = nextPosition(r.allpassPosition[i][0], r.allpassLength[i][0]);
        const int32_t pr = nextPosition(r.allpassPosition[i][1], r.allpassLength[i][1]);
        r.allpassPosition[i][0] = pl;
        r.allpassPosition[i][1] = pr;
        const float bl = left[pl] + kReverbBias;
        const float br = right[pr] + kReverbBias;
        left[pl] = r.allpassFeedback[i][0] * bl + yl;
        right[pr] = r.allpassFeedback[i][1] * br + yr;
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
