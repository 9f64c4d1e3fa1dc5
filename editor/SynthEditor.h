#pragma once
// The plug-in's editor: one object per plug-in instance, kept for the instance's whole life. Its
// window (851 x 631) exists only between open and close; each open builds every view anew (the
// oscillator and filter sections, the page tabs, the status display, the program menu, the master
// knob, the info screen and the twelve pages) and close deletes each of them once.
//
// Threads: everything here runs on the host's user-interface thread. The plug-in never calls the
// editor: every parameter write, program change and bank load, on whatever thread it happens, only
// marks the plug-in's editor notices (plugin/EditorNotices.h), and the editor's idle applies them
// to the controls. The editor writes parameters through setParameterAutomated, so the host sees
// each user edit inside the edit bracket the controls open.

#include "controls/MidiLearnMenu.h"
#include "controls/PresetList.h"
#include "editor/EditorViews.h"
#include "gui/Control.h"
#include "gui/Editor.h"
#include "gui/OptionMenu.h"

#include <cstddef>
#include <vector>

class CBitmap;
class CView;
class EditorNotices;
class SynthPlugin;

constexpr int kEditorWidth = 851;
constexpr int kEditorHeight = 631;
constexpr int kMaxBoundControls = 1000;
constexpr int kReadoutSize = 128;        // the hover readout: 127 characters and the terminator
constexpr int kTabBitmapCount = 14;      // the pictures of tabs 0 to 11 and two more of tab 9
constexpr int kArpeggiatorViewSet = 12;  // the second view set of the Sequencer page
constexpr int kSequencerPage = 9;
constexpr int kStepSeqPage = 8;
constexpr int kMultiEnvelopePage = 5;

class SynthEditor : public AEffGUIEditor, public CControlListener, public MidiLearnHost, public PresetListHost,
                    public EditorViews
{
  public:
    explicit SynthEditor(SynthPlugin* plugin);
    ~SynthEditor() override;

    // Builds the window inside parent (an X11 window id; null builds a headless window for tests)
    // and shows the page stored as the "Panel" setting. Answers true. A second open without a
    // close first closes the window that is there.
    bool open(void* parent) override;
    // Deletes the frame and every view; a second close does nothing.
    void close() override;
    bool isOpen() const override { return frame != nullptr; }
    // The kit's idle, then the plug-in's notices, the hover readout, the step indicators, the
    // minus and plus buttons and the program's modified sign.
    void idle() override;
    // The arrow keys step through the programs (left/right by 8, up/down by 1) and answer true.
    bool onKeyDown(int character, int virtualKey, int modifiers) override;
    // The edit bracket of the controls: notes the bound control being edited (the hover readout
    // follows it), then tells the host.
    void beginEdit(long index) override;
    void endEdit(long index) override;

    // The listener of every control of the window.
    void valueChanged(CDrawContext* context, CControl* control) override;
    // Writes a parameter for the user (setParameterAutomated) inside an edit bracket of its index:
    // the bracket of the control that is editing it, or one opened for this write. Indices outside
    // the parameters are ignored.
    void automate(int index, float value);

    // Applies what was marked since the last call: a refresh of every control, a rebuild of the
    // program menu, a redraw of the page area, then each marked parameter once.
    void applyNotices(EditorNotices& notices);
    // Brings the open window in line with parameter index (the value is read back from the plug-in).
    virtual void setParameter(int index, float value);
    // Sets every view of the open window from the plug-in's current parameters.
    virtual void refreshAllControls();
    // Refills the program menu with the 32 program names while the window is open.
    virtual void rebuildProgramMenu();
    // Marks the page area for redrawing.
    virtual void redrawPageArea();

    // Makes page (0..11) current: its tab lit, its views in the page container, its refresh run,
    // the number stored as "Panel". Nothing while the window is closed; another number shows an
    // empty page area.
    void setPage(int page);
    // Makes program n (0..31) current and refills the program menu.
    void selectProgram(int program) override;
    // The FM algorithm the Alg page shows: int(p1406 x 99.99) limited to 0..31; 0 without a plug-in.
    int currentFmAlgorithm() const;
    // The first bound control whose tag is index, or null.
    CControl* findBoundControl(int index) const;

    // Bound controls: registers control while the window is being built (default value from the
    // init template at its tag); ignored when the window is closed or the list is full.
    void addControl(CControl* control);
    // Binds a bound control to parameter tag from now on (the pages that show one member of a
    // family re-tag their controls): its tag, its default value (the init template's at tag, which
    // a control + click restores) and its value. A tag outside the parameters is refused.
    void retagControl(CControl* control, long tag);
    // count learn knobs over a strip of 65 images (rectangle: one image, from (x + i x xStep, y)),
    // tags firstTag + i x tagStep; stored in knobs[i], owned and registered.
    void addKnobRow(long firstTag, long tagStep, long count, long x, long xStep, long y, CLearnKnob** knobs,
                    CBitmap* strip);
    // count text switches on background (its size), tags firstTag + i x tagStep, in the line
    // colour and kNormalFontSmall; stored in switches[i], owned and registered.
    void addTextSwitchRow(long firstTag, long tagStep, long count, long x, long xStep, long y,
                          CTextSwitch** switches, CBitmap* background, const char* const* texts, long textCount);

    // Reads the stored setting name into text (capacity bytes, terminated): a value longer than
    // capacity - 1 characters is cut there; a missing one, or one that cannot be read, gives "".
    static void readSetting(const char* name, char* text, size_t capacity);

    // Takes ownership of view (made with new): close deletes it once. Returns view.
    template <class View> View* own(View* view)
    {
        ownView(view);
        return view;
    }
    // As own, and lists view among the views that setPage adds for page (0..11, or
    // kArpeggiatorViewSet), in the order of the calls.
    template <class View> View* ownOnPage(int page, View* view)
    {
        ownView(view);
        listOnPage(page, view);
        return view;
    }
    // The views listed for page, in order.
    const std::vector<CView*>& pageViews(int page) const;

    // Hook of the page tables: the view set that setPage adds for the Sequencer page now.
    int sequencerViewSet() const;

    SynthPlugin* getPlugin() const { return plugin; }
    const char* getLastReadout() const { return lastReadout; }
    bool isInfoScreenShown() const { return infoScreenShown != 0; }
    int getCurrentPage() const { return currentPage; }

    // Public for the plug-in's readers and the tests.
    CControl* boundControls[kMaxBoundControls]{};
    int boundControlCount = 0;
    CControl* editedControl = nullptr;
    int currentPage = 0;
    const char* waveNames[100]{};

    // The panel's pictures, made by the constructor and kept until the destructor.
    CBitmap* backgroundBitmap = nullptr;
    CBitmap* infoBitmap = nullptr;
    CBitmap* tabBitmaps[kTabBitmapCount]{};
    // The skin pictures open loads; the bar pictures are kept for the page builders.
    CBitmap* smallMenuBitmap = nullptr;
    CBitmap* waveMenuBitmap = nullptr;
    CBitmap* displayBitmap = nullptr;
    CBitmap* bipolarKnobBitmap = nullptr;
    CBitmap* unipolarKnobBitmap = nullptr;
    CBitmap* masterKnobBitmap = nullptr;
    CBitmap* smallBipolarKnobBitmap = nullptr;
    CBitmap* smallUnipolarKnobBitmap = nullptr;
    CBitmap* unipolarBarBitmap = nullptr;
    CBitmap* bipolarBarBitmap = nullptr;
    CBitmap* ratioMenuBitmap = nullptr;

  protected:
    // MidiLearnHost.
    CFrame* learnMenuFrame() const override { return frame; }
    SynthPlugin* learnMenuPlugin() const override { return frame ? plugin : nullptr; }
    void controllerSetupLoaded() override
    {
        if (multiEnvelopeEditor)
            multiEnvelopeEditor->setDirty(true);
    }

  private:
    friend struct EditorPages;

    void ownView(CView* view);
    void listOnPage(int page, CView* view);
    // The window build, by section.
    void loadSkinBitmaps();
    void buildOscillatorSection();
    void buildFilterSection();
    void buildPanelViews();
    void buildInfoScreen();
    void addCommonViews();
    void addPageViews(int page);
    // The info screen: shown and left at the next idle after the press, once the pressed button's
    // mouse loop is over (the button leaves the frame with the switch).
    void showInfoScreen();
    void leaveInfoScreen();
    // Routing of the common views; true when the control was one of them and acted.
    bool routeOscillatorControl(CControl* control);
    bool routeFilterControl(CControl* control);
    void stepWave(int oscillator, int direction);
    // Refresh parts.
    void showWaveTitle(int oscillator);
    void showPlayMode();
    void showProgramTitle();
    // Idle parts.
    void updateHoverReadout(CView* hovered);
    void updateStepIndicators();
    void updateMenuButtons(CView* hovered);
    void updateModifiedSign();
    CView* hoveredView() const;
    // Every parameter value, each loaded once, into parameterSnapshot.
    const float* snapshotParameters();
    void deleteControls();
    void clearControlPointers();
    void releaseSkinBitmaps();

    SynthPlugin* plugin = nullptr;
    long openEditIndex = -1; // the index of the edit bracket a control holds open, or -1
    char lastReadout[kReadoutSize] = {};
    unsigned char infoScreenShown = 0;
    enum class ScreenRequest
    {
        None,
        Info,
        Panel
    };
    ScreenRequest screenRequest = ScreenRequest::None;
    COptionMenuScheme menuScheme;
    std::vector<CView*> ownedViews;
    float parameterSnapshot[kNumParams]{};
    std::vector<CView*> pageViewLists[kEditorPageCount + 1];
};
