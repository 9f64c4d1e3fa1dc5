#include "effects/ReverbUnits.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
template <typename Record, int32_t Capacity> void setLength(Record& record, int32_t tuning, float rate)
{
    int32_t length = reverbScaledLength(tuning, rate);
    length = length < 1 ? 1 : (length > Capacity ? Capacity : length);
    record.length = length;
    record.position = 0;
    std::memset(record.buffer, 0, sizeof(float) * static_cast<size_t>(length));
}

float runChannel(ReverbComb* combs, ReverbAllpass* allpasses, float x)
{
    float sum = 0;
    for (int i = 0; i < kReverbCombs; ++i)
    {
        ReverbComb& c = combs[i];
        if (++c.position >= c.length)
            c.position = 0;
        const float out = c.buffer[c.position] + kReverbBias;
        c.filterStore = c.damp2 * out + kReverbBias + c.filterStore * c.damp1;
        c.buffer[c.position] = c.filterStore * c.feedback + x;
        sum += out;
    }
    float y = sum;
    for (int i = 0; i < kReverbAllpasses; ++i)
    {
        ReverbAllpass& a = allpasses[i];
        if (++a.position >= a.length)
            a.position = 0;
        const float b = a.buffer[a.position] + kReverbBias;
        a.buffer[a.position] = a.feedback * b + y;
        y = b - y;
    }
    return y;
}
} // namespace

void ReverbUnits::setupReverbUnit(int32_t unit)
{
    if (unit < 0 || unit >= kReverbUnits || !(sampleRate > 0))
        return;
    for (int i = 0; i < kReverbCombs; ++i)
    {
        setLength<ReverbComb, kReverbCombCapacity>(combsLeft[unit][i], reverbCombTunings[i], sampleRate);
        setLength<ReverbComb, kReverbCombCapacity>(combsRight[unit][i],
                                                   reverbCombTunings[i] + kReverbStereoSpread, sampleRate);
        combsLeft[unit][i].filterStore = 0;
        combsRight[unit][i].filterStore = 0;
    }
    for (int i = 0; i < kReverbAllpasses; ++i)
    {
        setLength<ReverbAllpass, kReverbAllpassCapacity>(allpassesLeft[unit][i], reverbAllpassTunings[i],
                                                         sampleRate);
        setLength<ReverbAllpass, kReverbAllpassCapacity>(
            allpassesRight[unit][i], reverbAllpassTunings[i] + kReverbStereoSpread, sampleRate);
        allpassesLeft[unit][i].feedback = 0.5f;
        allpassesRight[unit][i].feedback = 0.5f;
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
    outLeft = runChannel(combsLeft[unit], allpassesLeft[unit], inLeft);
    outRight = runChannel(combsRight[unit], allpassesRight[unit], inRight);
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
}
