#pragma once
// A scripted song transport: what a host's audioMasterGetTime reports at any sample of a render.
// The script is a list of changes at render samples (samples since the first processed sample):
// tempo changes, transport start and stop, relocations, and one loop (cycle) between two song
// positions. A PluginHost given a timeline answers each block's time request with timeAt(the
// block's first sample), as a host does.
//
// Positions are computed from the script, not accumulated block by block: the answer for a sample is
// the same whichever blocks led there, so renders in different block sizes see the same reports at
// the samples they share.
//
//     vsthost::HostTimeline song(48000, 120);   // stopped at quarter 0
//     song.play(0);
//     song.setTempo(96000, 140);                // from 2 s on
//     song.setCycle(4.0, 8.0);                  // bars 2 and 3 (4/4) loop while playing
//     host.timeline = &song;

#include "sdk/VstAbi.h"

#include <cstdint>
#include <vector>

namespace vsthost
{
class HostTimeline
{
  public:
    // A song at sampleRate (Hz, above 0) and tempo (BPM, above 0), standing at startPpq (quarter
    // notes), stopped unless playing.
    HostTimeline(double sampleRate, double tempo, double startPpq = 0, bool playing = false);

    // Script changes, each taking effect at render sample (0 or more); changes may be added in any
    // order, and changes at one sample act in the order they were added.
    // The tempo from sample on (BPM, above 0; other values are ignored).
    void setTempo(int64_t sample, double tempo);
    void play(int64_t sample);
    void stop(int64_t sample);
    // The song position jumps to ppq (quarter notes) at sample.
    void locate(int64_t sample, double ppq);
    // While the transport plays and the position reaches endPpq from below, it goes on from startPpq
    // (reported with kVstTransportCycleActive and the cycle positions). endPpq at or below startPpq
    // removes the loop.
    void setCycle(double startPpq, double endPpq);
    // The time signature reported, and the bar starts counted from quarter 0 (both above 0).
    void setTimeSignature(int numerator, int denominator);

    // The time info at sample (0 or more): samplePos (samples the song has played from its start,
    // moved by a jump as much as the jump's quarter notes take at the tempo then), sampleRate,
    // ppqPos, tempo, barStartPos, the cycle, the time signature, and the flags kVstPpqPosValid,
    // kVstTempoValid, kVstBarsValid, kVstTimeSigValid, kVstTransportPlaying while it plays, and
    // kVstTransportCycleActive with kVstCyclePosValid while a loop is set. kVstTransportChanged is
    // the host's to add (it depends on the report before).
    VstTimeInfo timeAt(int64_t sample) const;

  private:
    enum class Kind
    {
        Tempo,
        Play,
        Stop,
        Locate
    };
    struct Change
    {
        int64_t sample;
        Kind kind;
        double value;
    };
    struct Song
    {
        double ppq;
        double tempo;
        bool playing;
        double samplePos;
    };
    void add(int64_t sample, Kind kind, double value);
    // The song at sample: the start state carried through every change at or before it.
    Song songAt(int64_t sample) const;
    // The song played on for samples samples without a change in between.
    Song advance(const Song& song, int64_t samples) const;
    double samplesPerQuarter(double tempo) const { return 60.0 * sampleRate / tempo; }

    double sampleRate;
    Song start;
    std::vector<Change> changes; // kept sorted by sample, stable
    double cycleStart = 0, cycleEnd = 0;
    int numerator = 4, denominator = 4;
};
} // namespace vsthost
