#pragma once
// The sequence file (*.seq): the 32-step sequencer's settings and its eight lanes, 261 values.
//   line 1 "Seq Length", 2 "Seq Speed", 3 the Slide flag of step 1 (again on line 12), 4 "Seq Swing",
//   5 "Seq Vol Smooth"; then per step i = 0..31 the lanes Step, R, Tune, Vol, Filt A, Filt B,
//   Slide, Free (lines 6 + 8i .. 13 + 8i). "Seq Slide" is not in the file.
// The step editor's menu loads and saves it through the dialogs; the files follow controls/ValueFiles.h.

#include <array>

class SynthPlugin;

namespace controls
{
inline constexpr int kSequenceFileValueCount = 261;
// The parameter of each line, in file order.
extern const std::array<int, kSequenceFileValueCount> kSequenceFileParameters;

inline constexpr char kSequenceLoadTitle[] = "Sequence Loader";
inline constexpr char kSequenceSaveTitle[] = "Save Sequence";
inline constexpr char kSequencePattern[] = "*.seq";
inline constexpr char kSequenceReadFailed[] = "Could not read the .seq file!";
inline constexpr char kSequenceInvalid[] = "Invalid .seq file!";
inline constexpr char kSequenceSaveFailed[] = "Could not save the .seq file!";

// The file at path, as controls/ValueFiles.h loads and saves value files.
bool loadSequenceFile(SynthPlugin& plugin, const char* path);
bool saveSequenceFile(SynthPlugin& plugin, const char* path);
// "Load" and "Save" of the step editor's menu: the dialog, then the file. True when a file was
// loaded (the views that show the lanes then redraw) or saved; false when cancelled or failed.
bool loadSequence(SynthPlugin& plugin);
bool saveSequence(SynthPlugin& plugin);
} // namespace controls
