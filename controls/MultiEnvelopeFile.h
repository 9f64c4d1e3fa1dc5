#pragma once
// Loading and saving the shown M-Env (parameter 1411) as a multi-envelope file (*.env, see
// formats/MultiEnvelopeText.h). The file holds no M-Env number: it loads into whichever is shown.
// The loop switch and the key tracking are not in the file. User-interface thread.

class SynthPlugin;

// Dialog titles and pattern of the files.
inline constexpr char kMultiEnvelopeLoadTitle[] = "Multi Envelope Loader";
inline constexpr char kMultiEnvelopeSaveTitle[] = "Save Multi Envelope";
inline constexpr char kMultiEnvelopePattern[] = "*.env";
// Messages shown (through the plug-in's message queue) when a file cannot be read or written.
inline constexpr char kMultiEnvelopeReadFailed[] = "Could not read the .env file!";
inline constexpr char kMultiEnvelopeInvalid[] = "Invalid .env file!";
inline constexpr char kMultiEnvelopeSaveFailed[] = "Could not save the .env file!";

// The parameter of file value i (0..53) for M-Env e (0..3).
int multiEnvelopeFileParameter(int e, int i);

// Reads path whole and checks it (54 finite numbers, "C" locale) before anything is applied; then
// writes the 54 parameters of the shown M-Env with setParameterAutomated, in file order, each
// clamped to 0..1 as the plug-in stores it. A file that cannot be read or does not pass the check
// changes nothing, queues a message and returns false.
bool loadMultiEnvelopeFile(SynthPlugin& plugin, const char* path);
// Writes the 54 values of the shown M-Env, "%f\n" each, as the whole content of path through a
// temporary file that replaces it only when every write succeeded. False (and a queued message) on
// failure; the old file then stays as it was.
bool saveMultiEnvelopeFile(SynthPlugin& plugin, const char* path);
