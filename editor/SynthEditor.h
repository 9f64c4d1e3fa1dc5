#pragma once
// The plug-in's editor. Until the window and its pages are built, it is a closed editor that
// reports its size. It hears of the plug-in's changes only through the plug-in's editor notices,
// which its idle drains on the user-interface thread.

#include "sdk/AudioEffect.h"

class CControl;
class CViewContainer;
class COptionMenu;
class EditorNotices;
class SynthPlugin;

constexpr int kEditorWidth = 851;
constexpr int kEditorHeight = 631;
constexpr int kMaxBoundControls = 1000;

class SynthEditor : public AEffEditor
{
  public:
    explicit SynthEditor(SynthPlugin* plugin);
    ~SynthEditor() override;

    bool getRect(ERect** rect) override;
    // Drains the plug-in's editor notices and applies them to the controls.
    void idle() override;

    // Applies what was marked since the last call: a refresh of every control, a rebuild of the
    // program menu, a redraw of the page area, then each marked parameter once.
    void applyNotices(EditorNotices& notices);

    // A parameter was written; refreshes the controls bound to index while the window is open.
    virtual void setParameter(int index, float value);
    // Refreshes every control from the plug-in's parameters while the window is open.
    virtual void refreshAllControls();
    // The first bound control whose tag is index, or null.
    CControl* findBoundControl(int index) const;
    // Rebuilds the program menu from the plug-in's program names while the window is open.
    virtual void rebuildProgramMenu();
    // Marks the page area for redrawing.
    virtual void redrawPageArea();

    CControl* editedControl = nullptr;
    CControl* boundControls[kMaxBoundControls]{};
    int boundControlCount = 0;
    CViewContainer* pageContainer = nullptr;
    COptionMenu* programMenu = nullptr;

  protected:
    SynthPlugin* plugin;

  private:
    ERect rect{0, 0, kEditorHeight, kEditorWidth};
};
