#pragma once
// The program list of the presets page: the 32 program names in 4 columns of 125 pixels and 8 rows
// of 16 (program 8 x column + row), the current one in white with " <<<" behind it while it is
// modified, and under the grid a strip with the preset label (parameters 1600..1648, one character
// code / 256 each). A left click on a name makes that program current through the editor; a left
// click on the strip reports to the listener as a kick button does (value 1, then 0 after the
// release), and the editor asks for a new label.

#include "gui/Control.h"

class CView;
class SynthPlugin;

// The editor side of the list: what a click on a name asks for.
class PresetListHost
{
  public:
    virtual ~PresetListHost() = default;
    // The editor of view's frame, when that editor is a PresetListHost; else null.
    static PresetListHost* of(const CView& view);
    // Makes program (0..31; others are ignored by the plug-in) current and tells the host.
    virtual void selectProgram(int program) = 0;
};

class CPresetList : public CControl
{
  public:
    // Tag 9999.
    CPresetList(const CRect& size, CControlListener* listener);
    ~CPresetList() override = default;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CPresetList"; }

    // The preset label the parameters hold: codes of 32 and more are characters (their low eight
    // bits), 0 ends the label, 1..31 are skipped. out holds kLabelSize bytes.
    static constexpr int kLabelLength = 49;
    static constexpr int kLabelSize = kLabelLength + 1;
    static void presetLabel(SynthPlugin& plugin, char* out);
};
