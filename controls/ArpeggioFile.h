#pragma once
// The arpeggio file (*.arp): every arpeggiator parameter, 1800..2049 in index order (250 values):
// the ten settings, then the lanes R, (8 unused), Step, (8 unused), Vel, Tune, Free, S and Len of
// steps 1..32. The step editor's menu loads and saves it through the dialogs; the files follow
// controls/ValueFiles.h.

class SynthPlugin;

namespace controls
{
inline constexpr int kArpeggioFileFirstParameter = 1800;
inline constexpr int kArpeggioFileValueCount = 250;

inline constexpr char kArpeggioLoadTitle[] = "Arpeggio Loader";
inline constexpr char kArpeggioSaveTitle[] = "Save Arpeggio";
inline constexpr char kArpeggioPattern[] = "*.arp";
inline constexpr char kArpeggioReadFailed[] = "Could not read the .arp file!";
inline constexpr char kArpeggioInvalid[] = "Invalid .arp file!";
inline constexpr char kArpeggioSaveFailed[] = "Could not save the .arp file!";

bool loadArpeggioFile(SynthPlugin& plugin, const char* path);
bool saveArpeggioFile(SynthPlugin& plugin, const char* path);
// "Load" and "Save" of the pattern menu: the dialog, then the file. True when a file was loaded or
// saved; false when cancelled or failed.
bool loadArpeggio(SynthPlugin& plugin);
bool saveArpeggio(SynthPlugin& plugin);
} // namespace controls
