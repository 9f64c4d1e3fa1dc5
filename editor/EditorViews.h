#pragma once
// The editor's view fields: every view the editor makes while its window is open, grouped so that
// close can clear them in one assignment. Each view has exactly one owner, the editor's list of
// made views (SynthEditor::ownedViews); these fields, the frame, the page container and the
// bound-control list only refer to views. All fields are null while the window is closed.
//
// The fields of the pages whose builders are not there yet hold kit types (a graphical editor is a
// CControl); their page builders give them their own classes.

#include "params/ParameterIndices.h"

class CBankBrowser;
class CControl;
class CHorizontalBar;
class CRepeatButton;
class CTextKickButton;
class CVerticalBar;
class COnOffButton;
class COptionMenu;
class CKickButton;
class CLearnKnob;
class CStateButton;
class CStaticText;
class CStepPatternRow;
class CStepPositionDisplay;
class CTextDisplay;
class CTextOptionMenu;
class CTextSelectButton;
class CTextSwitch;
class CViewContainer;

constexpr int kEditorPageCount = 12;

struct EditorViews
{
    // Oscillator section (one column per oscillator A to F).
    COnOffButton* oscOnButtons[kOscCount]{};
    COnOffButton* oscInvertButtons[kOscCount]{};
    COnOffButton* oscTrackButtons[kOscCount]{};
    CTextOptionMenu* waveMenus[kOscCount]{};
    // The submenus of each wave menu; the wave menu holds their only reference and frees them.
    CTextOptionMenu* analogueWaveMenus[kOscCount]{};
    CTextOptionMenu* additiveWaveMenus[kOscCount]{};
    CTextOptionMenu* spectralWaveMenus[kOscCount]{};
    CStateButton* wavePrevButtons[kOscCount]{};
    CStateButton* waveNextButtons[kOscCount]{};
    // Entry o - 1 belongs to oscillator o (B to F); oscillator A has no mode switch.
    CTextSwitch* oscModulationSwitches[kOscCount - 1]{};
    CTextSwitch* shaperModeSwitches[kOscCount]{};
    COptionMenu* ratioMenus[kOscCount]{};
    CStateButton* ratioDownButtons[kOscCount]{};
    CStateButton* ratioUpButtons[kOscCount]{};
    CTextOptionMenu* oscDestMenus[kOscCount]{};
    CLearnKnob* oscTuningKnobs[kOscCount]{};
    CLearnKnob* oscFineTuningKnobs[kOscCount]{};
    CLearnKnob* oscShapingKnobs[kOscCount]{};
    CLearnKnob* oscFeedbackKnobs[kOscCount]{};
    CLearnKnob* oscVelocityKnobs[kOscCount]{};
    CLearnKnob* oscVolumeKnobs[kOscCount]{};
    CLearnKnob* pwmAmountKnobs[kPwmOscCount]{};
    CLearnKnob* pwmSymmetryKnobs[kPwmOscCount]{};

    // Filter section (filter A, filter B).
    CTextSwitch* filterModeSwitch = nullptr;
    COptionMenu* filterTypeMenus[kFilterCount]{};
    CTextOptionMenu* filterDestMenus[kFilterCount]{};
    CLearnKnob* filterCutoffKnobs[kFilterCount]{};
    CLearnKnob* filterResonanceKnobs[kFilterCount]{};
    CLearnKnob* filterDistortionKnobs[kFilterCount]{};
    CLearnKnob* filterEnvelopeKnobs[kFilterCount]{};
    CLearnKnob* filterKeytrackKnobs[kFilterCount]{};
    CLearnKnob* filterVelocityKnobs[kFilterCount]{};
    CLearnKnob* filterModulationKnobs[kFilterCount]{};
    CLearnKnob* filterVolumeKnobs[kFilterCount]{};
    CLearnKnob* filterPanKnobs[kFilterCount]{};

    // The rest of the panel.
    COnOffButton* pageTabs[kEditorPageCount]{};
    CLearnKnob* masterVolumeKnob = nullptr;
    CTextDisplay* statusDisplay = nullptr;
    CTextOptionMenu* programMenu = nullptr;
    CViewContainer* pageContainer = nullptr;

    // Info screen.
    CKickButton* infoButton = nullptr;
    CKickButton* infoCloseButton = nullptr;
    CStaticText* versionLabel = nullptr;

    // Views of the pages that the panel's refresh, idle and routing reach (made by the page
    // builders; null until a builder makes them).
    CControl* presetList = nullptr;
    CControl* algorithmView = nullptr;
    CTextSelectButton* shaperOscTabs[kOscCount]{};
    CControl* shaperView = nullptr;
    CControl* envelopeView = nullptr;
    CControl* multiEnvelopeEditor = nullptr;
    CStepPatternRow* gateRows[kFxSlotCount][2]{};
    CControl* modMatrixView = nullptr;
    CControl* stepModEditor = nullptr;
    CControl* sequencerEditor = nullptr;
    CStepPositionDisplay* sequencerStepDisplays[2]{};
    CControl* arpStepEditor = nullptr;
    CStepPositionDisplay* arpStepDisplays[2]{};
    // Play mode, port mode and oversampling menus of the Global page.
    CTextOptionMenu* playModeMenu = nullptr;
    CTextOptionMenu* portModeMenu = nullptr;
    CTextOptionMenu* oversamplingMenu = nullptr;

    // Easy page: the global offsets and speeds.
    CHorizontalBar* easyBars[18]{};
    CStaticText* easyLabels[18]{};
    // Alg page.
    CRepeatButton* algorithmPrev = nullptr;
    CRepeatButton* algorithmNext = nullptr;
    CTextDisplay* algorithmName = nullptr;
    // PD/WS page (the oscillator tabs and the curve view are above).
    CStaticText* shaperPdLabel = nullptr;
    CStaticText* shaperWsLabel = nullptr;
    // Env page: tab i selects envelope slot i; bars and labels by the envelope bar table.
    CTextSelectButton* envelopeTabs[9]{};
    CStaticText* envelopeLabels[11]{};
    CHorizontalBar* envelopeBars[15]{};
    int lastEnvelopeSlot = -1; // the slot the page showed last (-1: none yet)
    // Multi-Env page.
    CTextSelectButton* multiEnvelopeTabs[kMenvCount]{};
    CStaticText* envLengthLabel = nullptr;
    CHorizontalBar* envLengthBar = nullptr;
    CTextSwitch* envSyncSwitch = nullptr;
    CTextSwitch* envReleaseSwitch = nullptr;
    CTextSwitch* envLoopSwitch = nullptr;
    CStaticText* keyToEnvLabel = nullptr;
    CHorizontalBar* keyToEnvBar = nullptr;
    // LFO page.
    CTextSelectButton* lfoTabs[kLfoSlotCount]{};
    CStaticText* lfoLabels[10]{};
    CHorizontalBar* lfoBars[7]{};
    CTextOptionMenu* lfoShapeMenu = nullptr;
    CTextSwitch* lfoSwitches[2]{};
    CVerticalBar* lfoAmountBar = nullptr;
    CStaticText* lfoAmountLabel = nullptr;
    // Mods page.
    CTextSelectButton* matrixPageTabs[2]{};
    // Step Seq page.
    CTextSelectButton* stepSeqTabs[kStepModCount]{};
    CStaticText* stepSeqLabels[4]{};
    CTextOptionMenu* stepSeqStartMenu = nullptr;
    CTextOptionMenu* stepSeqEndMenu = nullptr;
    CTextSwitch* stepSeqResetSwitch = nullptr;
    CHorizontalBar* stepSeqSpeedBar = nullptr;
    CHorizontalBar* stepSeqSmoothBar = nullptr;
    // Global page (its menus are above): 31 labels and the set-up label, 24 bars, 4 switches.
    CStaticText* globalLabels[32]{};
    CHorizontalBar* globalBars[24]{};
    CTextSwitch* globalSwitches[4]{};
    CTextKickButton* setupLoadButton = nullptr;
    CTextKickButton* setupSaveButton = nullptr;

    // Presets page (the program list is above).
    CBankBrowser* bankBrowser = nullptr;
    CTextKickButton* renameButton = nullptr;
    CTextKickButton* copyButton = nullptr;
    CTextKickButton* pasteButton = nullptr;
    CTextKickButton* clearButton = nullptr;
    CTextKickButton* programLoadButton = nullptr;
    CTextKickButton* programSaveButton = nullptr;
    CTextKickButton* compareButton = nullptr;
    CTextKickButton* goDefaultButton = nullptr;
    CTextKickButton* setDefaultButton = nullptr;
    CTextKickButton* bankLoadButton = nullptr;
    CTextKickButton* bankSaveButton = nullptr;
    CRepeatButton* browserScrollUpButton = nullptr;
    CRepeatButton* browserScrollDownButton = nullptr;
    CKickButton* browserTopButton = nullptr;
    CKickButton* browserParentButton = nullptr;
    // FX page: titles "FX A", "FX B", "FX Routing"; labels 9 s + j of slot s (bars 0..6, Mix, Pan)
    // and 18 + 2 s + r of its gate rows; bars 0..6, Mix, Pan per slot. The per-type settings: the
    // defaults, and per slot the values each type had last while the window is open.
    CStaticText* effectTitles[3]{};
    CTextOptionMenu* effectTypeMenus[kFxSlotCount]{};
    CStaticText* effectLabels[22]{};
    CHorizontalBar* effectBars[kFxSlotCount][9]{};
    CTextSwitch* routingSwitch = nullptr;
    float effectTypeDefaults[20][9]{};
    float effectTypeMemory[kFxSlotCount][20][9]{};
    // Sequencer page, sequencer set (the editor and its step displays are above).
    CTextSelectButton* sequencerPageTabs[2]{};
    CStaticText* sequencerLabels[5]{};
    CHorizontalBar* sequencerBars[5]{};
    CTextSwitch* sequencerSyncSwitch = nullptr;
    // Sequencer page, arpeggiator set.
    CStaticText* arpLabels[10]{};
    CHorizontalBar* arpBars[5]{};
    CTextOptionMenu* arpModeMenu = nullptr;
    CTextOptionMenu* arpOctaveMenu = nullptr;
    CTextOptionMenu* arpStepsMenu = nullptr;
    CTextSwitch* arpLatchSwitch = nullptr;
    CTextSwitch* arpSyncSwitch = nullptr;
};
