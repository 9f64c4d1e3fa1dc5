#pragma once
// The MIDI learn menu of the knobs and bars, and the controller set-up files (*.stp) it loads and
// saves. A right click on a learn control opens a popup for the parameter of the control's tag:
//   "-G<name>"               greyed title
//   "Set to default"         the init template's value, written with automation
//   "Latch to midi"          arms a latch: 1441 = (tag + 0.5) / 3000, then 1440 = 0.92
//   "Unlatch midi"           arms an unlatch: 1441 as above, then 1439 = 0.92
//   "-"                      separator
//   "Unlatch all controls"   the 128 controller-map entries 1472..1599 = 0
//   "Load controller setup"  reads a *.stp file
//   "Save controller setup"  writes a *.stp file
// The plug-in's MIDI processing does the learning at the next controller message. The menu runs on
// the user-interface thread; its parameter writes are plain setParameter calls (the learn and map
// parameters, unseen by the host) or automated ones (the default and the set-up parameters).
//
// The editor that shows controls with this menu derives from MidiLearnHost as well as from its kit
// editor base; a control finds it through its frame (MidiLearnHost::of).

#include "gui/Geometry.h"

#include <cstddef>

class CControl;
class CDrawContext;
class CFrame;
class CView;
class SynthPlugin;

// The 20 parameters of a controller set-up, in file order: "Volume", "Global Transpose",
// "Port Time", "Bend Up", "Tempo", "Filter Smooth", "Global Tuning", "Oversampling", "Tempo Mode",
// "Play Mode", "Port Mode", "Equalizer", "Low Freq", "Low Vol", "High Freq", "High Vol",
// "Over-Filter Frq", "Over-Filter", "Voices", "Velocity Curve".
inline constexpr int kControllerSetupParameterCount = 20;
extern const int kControllerSetupParameters[kControllerSetupParameterCount];

// Dialog titles and pattern of the set-up files (shared with the Global page's Load and Save).
inline constexpr char kControllerSetupLoadTitle[] = "Control Setup Loader";
inline constexpr char kControllerSetupSaveTitle[] = "Save Control Setup";
inline constexpr char kControllerSetupPattern[] = "*.stp";
// Messages shown (through the plug-in's message queue) when a set-up cannot be read or written.
inline constexpr char kControllerSetupReadFailed[] = "Could not read the .stp file!";
inline constexpr char kControllerSetupInvalid[] = "Invalid .stp file!";
inline constexpr char kControllerSetupSaveFailed[] = "Could not save the .stp file!";

// Reads the set-up file at path whole and checks it (148 finite numbers, read in the "C" locale)
// before anything is applied; then writes the 20 set-up parameters with setParameterAutomated and
// the 128 controller-map entries with setParameter, in file order, each clamped to 0..1 by the
// plug-in. A file that cannot be read or does not pass the check changes nothing, queues a message
// and returns false. User-interface thread.
bool loadControllerSetup(SynthPlugin& plugin, const char* path);
// Writes the 20 set-up parameters and the 128 controller-map entries, one "%f\n" value a line, as
// the whole content of path through a temporary file that replaces it only when every write
// succeeded. False (and a queued message) on failure; the old file then stays as it was.
bool saveControllerSetup(SynthPlugin& plugin, const char* path);

// The learn-menu side of an editor.
class MidiLearnHost
{
  public:
    virtual ~MidiLearnHost() = default;

    // The editor of view's frame, when that editor is a MidiLearnHost; else null.
    static MidiLearnHost* of(const CView& view);

    // Opens the learn menu for control (its current tag) at the mouse position; where is
    // overwritten with that position (control's parent coordinates). Does nothing without a frame
    // or a plug-in, or for a tag that indexes no parameter. Modal: returns after the choice and its
    // action, once the menu is removed from the frame and released and the idle step has run.
    void showMidiLearnMenu(CDrawContext* context, CControl* control, CPoint& where);

    // The init template's value of parameter tag, the default a control bound to tag now restores
    // (also after it was given another tag). False without a plug-in or for a tag that indexes no
    // parameter.
    bool templateValue(long tag, float& value) const;

    // Entry indices of the popup as its getCurrent counts them (separators not counted).
    enum MenuEntry : long
    {
        kTitleEntry = 0,
        kSetDefaultEntry,
        kLatchEntry,
        kUnlatchEntry,
        kUnlatchAllEntry,
        kLoadSetupEntry,
        kSaveSetupEntry,
    };

  protected:
    // The editor's window and plug-in while it is open (null otherwise).
    virtual CFrame* learnMenuFrame() const = 0;
    virtual SynthPlugin* learnMenuPlugin() const = 0;
    // Called after a set-up was loaded, so the views that show its values redraw (the
    // multi-envelope editor).
    virtual void controllerSetupLoaded() {}
    // The path dialogs; path (size bytes) gets the chosen path or "" when cancelled. They ask
    // platform::dialogs() unless an editor routes them elsewhere.
    virtual void chooseLearnMenuOpenFile(const char* title, const char* pattern, char* path, size_t size);
    virtual void chooseLearnMenuSaveFile(const char* title, const char* defaultName, char* path, size_t size);
};
