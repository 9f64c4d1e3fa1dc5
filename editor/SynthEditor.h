#pragma once
// The plug-in's editor. Until the window and its pages are built, it is a closed editor that
// reports its size and ignores the plug-in's notices; the plug-in already calls it at every point
// where the editor must hear of a change.

#include "sdk/AudioEffect.h"

class CControl;
class CViewContainer;
class COptionMenu;

constexpr int kEditorWidth = 851;
constexpr int kEditorHeight = 631;
constexpr int kMaxBoundControls = 1000;

class SynthEditor : public AEffEditor
{
public:
    explicit SynthEditor(AudioEffect* effect);
    ~SynthEditor() override;

    bool getRect(ERect** rect) override;

    // A parameter was written; refreshes the controls bound to index while the window is open.
    void setParameter(int index, float value);
    // Refreshes every control from the plug-in's parameters while the window is open.
    virtual void refreshAllControls();
    // The first bound control whose tag is index, or null.
    CControl* findBoundControl(int index) const;
    // Rebuilds the program menu from the plug-in's program names while the window is open.
    void rebuildProgramMenu();
    // Marks the page area for redrawing.
    void redrawPageArea();

    CControl* editedControl = nullptr;
    CControl* boundControls[kMaxBoundControls]{};
    int boundControlCount = 0;
    CViewContainer* pageContainer = nullptr;
    COptionMenu* programMenu = nullptr;

private:
    ERect rect{0, 0, kEditorHeight, kEditorWidth};
};
