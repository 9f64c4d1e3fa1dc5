#pragma once
// The Multi-Env page's editor of one multi-point envelope (M-Env A to D, as parameter 1411 selects):
// up to 16 points joined by curved segments, 512 x 160 pixels, with the loop start and end lines
// and, while the envelope follows the tempo, a beat grid. The view keeps no envelope of its own:
// each draw reads the M-Env's parameters (and writes back point times it finds out of order), and
// every edit goes through setParameterAutomated.
//
// Mouse: a press on a point (within 10 pixels, horizontal plus vertical distance) drags it; a press
// between points bends the segment's curve; shift + left click or a double click adds a point and
// drags it; alt / control + click on a point set the loop start / end; the right button opens the
// menu (undo, points, loop, copy and paste, clear, load, save, preset shapes). One level of undo.
// The M-Env file (*.env, 54 values) is in MultiEnvelopeFile.h.
//
// Encodings (parameter index map): count n as ((n - 1) + 0.5) / 15.99, read int(v x 15.999) + 1;
// point indices as (i + 0.5) / 15.99, read int(v x 15.999); x = time x 512; y = 157 - level x 155.

#include "gui/Control.h"

#include <cstddef>

class SynthPlugin;

class CMultiEnvelopeEditor : public CControl
{
  public:
    static constexpr int kPoints = 16;
    static constexpr int kWidth = 512;
    // The settings kept by the undo snapshot and the clipboard, in their order (+ e).
    static constexpr int kSettingCount = 8;
    static const int kSettingBases[kSettingCount];
    // Main menu entries as getCurrent counts them (separators not counted).
    enum MenuEntry : long
    {
        kUndoEntry = 0,
        kAddPointEntry,
        kDelPointEntry,
        kLoopStartEntry,
        kLoopEndEntry,
        kLoopSwitchEntry,
        kLoopAllEntry,
        kCopyEntry,
        kPasteEntry,
        kClearEntry,
        kLoadEntry,
        kSaveEntry,
    };
    static constexpr int kPresetCount = 11;
    static const char* const kPresetNames[kPresetCount];

    explicit CMultiEnvelopeEditor(const CRect& size);
    ~CMultiEnvelopeEditor() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CMultiEnvelopeEditor"; }

    // Inserts a point at (x, y) in view coordinates when fewer than 16 are in use; the loop points
    // move along with the points they name.
    void addPoint(const CPoint& where);
    // Keeps the shown M-Env (the lanes as last drawn and its eight settings) for "Undo".
    void takeUndoSnapshot();
    // The menu at the mouse for the press at where (view coordinates) and the point hit (-1: none).
    void showMultiEnvelopeMenu(CDrawContext* context, const CPoint& where, int hit);
    // Runs main menu entry (MenuEntry) for the press at where (view coordinates) and the point hit,
    // as a choice in the menu does; runPreset runs preset entry 0..10 (after the menu's snapshot).
    void runMenuEntry(long entry, const CPoint& where, int hit);
    void runPreset(long preset);
    // The time and level under the mouse at (x, y) in the coordinates of the view's rectangle:
    // "%.2f qb, %.1f %%" while the M-Env follows the tempo, "%.0f ms, %.1f %%" otherwise. text
    // (capacity bytes) is left untouched without a plug-in.
    void getPointReadout(char* text, size_t capacity, long x, long y);
    // Asks for a path and loads / saves the shown M-Env (MultiEnvelopeFile.h); the view is redrawn.
    void loadFromFile();
    void saveToFile();

    // The lanes of the shown M-Env as read at the last draw.
    float pointTimes[kPoints] = {};
    float pointLevels[kPoints] = {};
    float pointCurves[kPoints] = {};
    // Undo snapshot: per point time, level, curve; the settings; its M-Env (-1: none yet).
    float undoPoints[3 * kPoints] = {};
    float undoSettings[kSettingCount] = {};
    int undoEnvelope = -1;
    int pointCount = 1;
    int envelopeIndex = 0;

    // The clipboard of "Copy" / "Paste", one for the whole process: the lanes per point, then the
    // eight settings.
    static float multiEnvelopeClipboard[3 * kPoints + kSettingCount];
    static bool multiEnvelopeClipboardValid;

  private:
    void setLoopStart(int point);
    void setLoopEnd(int point);
    void dragPoint(CDrawContext* context, int point, long buttons, bool snapshotTaken);
    void dragCurve(CDrawContext* context, int segment, long buttons);
    void deletePoint(int point);
    // Parameter helpers for the shown M-Env e.
    float param(int index) const;
    void write(int index, float value);
    int pointIndexAt(int base) const; // int(p(base + e) x 15.999)
    void writePointIndex(int base, int point);

    SynthPlugin* effect = nullptr;
};
