/*
 * Works out where a song stands at a given sample by replaying the script from the start state on
 * every query. songAt walks the sorted changes, advance plays the stretches between them, and
 * timeAt turns the result into the host's report. Queries store nothing, so they can come in any
 * order.
 */
#include "HostTimeline.h"

#include <algorithm>
#include <cmath>

namespace vsthost
{
HostTimeline::HostTimeline(double rate, double tempo, double startPpq, bool playing)
    : sampleRate(rate), start{startPpq, tempo, playing, 0.0}
{
    start.samplePos = startPpq * samplesPerQuarter(tempo);
}

void HostTimeline::add(int64_t sample, Kind kind, double value)
{
    changes.push_back({std::max<int64_t>(sample, 0), kind, value});
    // The new change is last, so a stable sort puts it behind earlier ones at the same sample.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.sample < b.sample; });
}

void HostTimeline::setTempo(int64_t sample, double tempo)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(tempo > 0.0) || !std::isfinite(tempo))
        return;
    add(sample, Kind::Tempo, tempo);
}

void HostTimeline::play(int64_t sample)
{
    add(sample, Kind::Play, 0.0);
}

void HostTimeline::stop(int64_t sample)
{
    add(sample, Kind::Stop, 0.0);
}

void HostTimeline::locate(int64_t sample, double ppq)
{
    add(sample, Kind::Locate, ppq);
}

void HostTimeline::setCycle(double startPpq, double endPpq)
{
    cycleStart = startPpq;
    cycleEnd = endPpq > startPpq ? endPpq : startPpq;
}

void HostTimeline::setTimeSignature(int num, int den)
{
    if (num > 0 && den > 0)
    {
        numerator = num;
        denominator = den;
    }
}

HostTimeline::Song HostTimeline::advance(const Song& song, int64_t samples) const
{
    if (!song.playing || samples <= 0)
        return song;
    Song after = song;
    // From the change's own position, so that every sample's answer is one product away from it.
    double ppq = song.ppq + static_cast<double>(samples) * (song.tempo / (60.0 * sampleRate));
    const double loopLength = cycleEnd - cycleStart;
    // Wraps only when the stretch began before the loop's end. At 120 BPM and 48000 Hz with a loop
    // from 4 to 8, 48000 samples from quarter 7 reach 9, which becomes 5.
    if (loopLength > 0.0 && song.ppq < cycleEnd && ppq >= cycleEnd)
        ppq = cycleStart + std::fmod(ppq - cycleStart, loopLength);
    after.ppq = ppq;
    after.samplePos = song.samplePos + (ppq - song.ppq) * samplesPerQuarter(song.tempo);
    return after;
}

HostTimeline::Song HostTimeline::songAt(int64_t sample) const
{
    Song song = start;
    int64_t at = 0;
    for (const Change& change : changes)
    {
        if (change.sample > sample)
            break;
        // The stretch before the change must be played with the old tempo and transport state, so
        // this comes before the switch.
        song = advance(song, change.sample - at);
        at = change.sample;
        switch (change.kind)
        {
        case Kind::Tempo:
            song.tempo = change.value;
            break;
        case Kind::Play:
            song.playing = true;
            break;
        case Kind::Stop:
            song.playing = false;
            break;
        case Kind::Locate:
            // Uses the old song.ppq, so it has to run before the next line overwrites it.
            song.samplePos += (change.value - song.ppq) * samplesPerQuarter(song.tempo);
            song.ppq = change.value;
            break;
        }
    }
    return advance(song, sample - at);
}

VstTimeInfo HostTimeline::timeAt(int64_t sample) const
{
    const Song song = songAt(std::max<int64_t>(sample, 0));
    VstTimeInfo info{};
    info.samplePos = song.samplePos;
    info.sampleRate = sampleRate;
    info.ppqPos = song.ppq;
    info.tempo = song.tempo;
    const double quartersPerBar = 4.0 * numerator / denominator;
    // floor rounds down below zero too: in 4/4, position -1 lies in the bar that starts at -4.
    info.barStartPos = std::floor(song.ppq / quartersPerBar) * quartersPerBar;
    info.timeSigNumerator = numerator;
    info.timeSigDenominator = denominator;
    info.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (song.playing)
        info.flags |= kVstTransportPlaying;
    if (cycleEnd > cycleStart)
    {
        info.cycleStartPos = cycleStart;
        info.cycleEndPos = cycleEnd;
        info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    return info;
}
} // namespace vsthost
