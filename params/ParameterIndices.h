#pragma once
// The parameter index map by name: every index that the engine, the host texts, the store, the
// programs and the editor read, as the first index of a group (`...Base`, member k at base + k, or
// base + k x stride where a stride is given) or as one index (`...Param`, `...Command`). Each comment
// gives the host name pattern ("Osc # Vol": the letter steps with the member, A for the first) or
// "no name" where the host sees an empty name. Indices not listed hold nothing.
//
// The parameter map (ParameterMap.cpp) is built from these names and refuses two groups on one index;
// tests/params/ParameterIndicesTest.cpp checks the host name of the first and the last member of
// every group, so a count, a stride or a group the map names after another shows up as a wrong name.

constexpr int kNumParams = 2500;

// ---------------------------------------------------------------------------------------------
// Group sizes

constexpr int kOscCount = 6;           // oscillators A-F
constexpr int kPwmOscCount = 2;        // oscillators with pulse width and symmetry: A, B
constexpr int kFilterCount = 2;        // filters A, B
constexpr int kFxSlotCount = 2;        // effect slots A, B
constexpr int kEnvelopeSlotCount = 10; // envelope slots; also the step between the envelope groups
constexpr int kLfoSlotCount = 10;      // LFOs; also the step between the LFO groups
constexpr int kMenvCount = 4;          // multi-envelopes ("M-Env A" .. "M-Env D")
constexpr int kMultiEnvPointCount = 16;
constexpr int kStepModCount = 3;      // step modulators ("Step Seq A" .. "Step Seq C")
constexpr int kStepModStepCount = 16; // steps of one step modulator
constexpr int kMatrixSlots = 20;      // modulation matrix slots
constexpr int kShaperPointCount = 65; // points of an oscillator's shaper curve
constexpr int kSeqStepCount = 32;     // steps of one sequencer lane
constexpr int kArpStepCount = 32;     // steps of one arpeggiator lane
constexpr int kControllerCount = 128; // MIDI controller numbers of the controller map
constexpr int kPresetLabelLength = 50;
constexpr int kGlobalOffsetCount = 13;

// Envelope slots e (the member of each envelope group).
constexpr int kEnvelopeSlotVolume = 0;
constexpr int kEnvelopeSlotOscA = 1; // oscillator o at kEnvelopeSlotOscA + o
constexpr int kEnvelopeSlotFilterA = 7;
constexpr int kEnvelopeSlotFilterB = 8; // slot 9 has parameters that no generator runs

// LFO slots k (the member of each LFO group).
constexpr int kLfoSlotPwmA = 0; // PWM B at 1
constexpr int kLfoSlotFilterA = 2;
constexpr int kLfoSlotFilterB = 3;
constexpr int kLfoSlotTremolo = 4;
constexpr int kLfoSlotVibrato = 5;
constexpr int kLfoSlotFreeA = 6; // Free B-D at 7-9

// ---------------------------------------------------------------------------------------------
// Global, oscillator and filter settings (0-119)

constexpr int kVolumeParam = 1;          // "Volume"
constexpr int kPortTimeParam = 2;        // "Port Time"
constexpr int kGlobalTransposeParam = 3; // "Global Transpose"
constexpr int kBendUpParam = 4;          // "Bend Up"
constexpr int kOscVolumeBase = 5;        // "Osc # Vol", 6
constexpr int kOscTuningBase = 11;       // "Osc # Tuning", 6
constexpr int kOscFineTuningBase = 17;   // "Osc # Fine Tuning", 6
constexpr int kOscFeedbackBase = 23;     // "Osc # Feedback", 6
constexpr int kVelocityParam = 29;       // "Velocity"
constexpr int kOscShapingBase = 30;      // "Osc # Shaping" (the amount), 6
constexpr int kOscPwmAmountBase = 36;    // "Osc # PWM Amount", A and B
constexpr int kOscSymmetryBase = 38;     // "Osc # Symmetry", A and B

// Filter f at kFilterBase + kFilterStride x f, its settings at these offsets.
constexpr int kFilterBase = 40;
constexpr int kFilterStride = 8;
constexpr int kFilterFrequencyOffset = 0;   // "Filter # Frequency"
constexpr int kFilterResonanceOffset = 1;   // "Filter # Resonance"
constexpr int kFilterDistortionOffset = 2;  // "Filter # Distortion"
constexpr int kFilterEnvelopeOffset = 3;    // "Envelope > Filter #"
constexpr int kFilterKeytrackingOffset = 4; // "Filter # keytracking"
constexpr int kFilterVelocityOffset = 5;    // "Velocity > Filter #"
constexpr int kFilterModulationOffset = 6;  // "Modulation > Filter #"
constexpr int kFilterDestOffset = 7;        // "Filter # Dest"

constexpr int kDryVolumeParam = 57; // "Dry Volume"
// "FX # Volume", A and B; the engine reads them as the output levels of filters A and B.
constexpr int kFxVolumeBase = 58;

// Effect slot s at kFxSlotBase + kFxSlotStride x s, its settings at these offsets.
constexpr int kFxSlotBase = 60;
constexpr int kFxSlotStride = 9;
constexpr int kFxMixOffset = 0;                              // "FX # Mix"
constexpr int kFxParamOffset = 1;                            // "FXA:" / "FXB:" + effect parameter name, 7
constexpr int kFxPanOffset = 8;                              // "FX # Pan"
constexpr int kFxParamBaseA = kFxSlotBase + kFxParamOffset;  // 61-67
constexpr int kFxParamBaseB = kFxParamBaseA + kFxSlotStride; // 70-76

constexpr int kTempoParam = 78; // "Tempo": free BPM or the ratio to the host's tempo, by kTempoModeParam

// Global offsets 79-91, bipolar around 0.5.
constexpr int kGlobalFeedbackParam = 79;      // "Global Feedback"
constexpr int kGlobalFmParam = 80;            // "Global FM"
constexpr int kGlobalSymParam = 81;           // "Global Sym"
constexpr int kGlobalPwmParam = 82;           // "Global PWM"
constexpr int kGlobalShapingParam = 83;       // "Global Shaping"
constexpr int kGlobalFilterFreqParam = 84;    // "Global Filter Freq"
constexpr int kGlobalFilterQParam = 85;       // "Global Filter Q"
constexpr int kGlobalFilterDistortParam = 86; // "Global Filter Distort"
constexpr int kGlobalEnvSpeedParam = 87;      // "Global Env Speed"
constexpr int kGlobalEnvAttackParam = 88;     // "Global Env Attack"
constexpr int kGlobalEnvReleaseParam = 89;    // "Global Env Release"
constexpr int kGlobalLfoSpeedParam = 90;      // "Global LFO Speed"
constexpr int kGlobalLfoAmountParam = 91;     // "Global LFO Amount"
constexpr int kGlobalOffsetBase = kGlobalFeedbackParam;

constexpr int kGlobalStepSpeedParam = 92; // "Global Step Speed"
constexpr int kGlobalSeqSpeedParam = 93;  // "Global Seq Speed"
constexpr int kGlobalFxMixBase = 94;      // "FX # Mix", A and B: offsets to the slots' mixes, same names
// No name; above 0.5 the program's M-Env loops become 0.9 when it is applied.
constexpr int kLoopUpgradeIndex = 96;
constexpr int kDryPanParam = 97;         // "Dry Pan"
constexpr int kFilterPanBase = 98;       // "Filter # Pan", A and B
constexpr int kFilterSmoothParam = 100;  // "Filter Smooth"
constexpr int kVelocityCurveParam = 101; // "Velocity Curve"
constexpr int kGlobalTuningParam = 102;  // "Global Tuning"
constexpr int kVelToOscVolumeBase = 103; // "Vel > Osc # Volume", 6
constexpr int kOscPrecisionBase = 109;   // "Osc # Precision", 6
constexpr int kPrecMinSpeedParam = 115;  // "Prec Min Speed"
constexpr int kPrecMaxSpeedParam = 116;  // "Prec Max Spd"

// ---------------------------------------------------------------------------------------------
// Envelope block (120-259): group base + envelope slot e; all ten members share one name.

constexpr int kPreDelayTimeBase = 120;     // "Pre-Delay Time"
constexpr int kAttackTimeBase = 130;       // "Attack Time"
constexpr int kAttackCurveBase = 140;      // "Attack Curve"
constexpr int kHoldTimeBase = 150;         // "Hold Time"
constexpr int kDecayTimeBase = 160;        // "Decay Time"
constexpr int kDecayCurveBase = 170;       // "Decay Curve"
constexpr int kSustainLevelBase = 180;     // "Sustain Level"
constexpr int kFadeLevelBase = 190;        // "Fade Level"
constexpr int kReleaseTimeBase = 200;      // "Release Time"
constexpr int kReleaseCurveBase = 210;     // "Release Curve"
constexpr int kEnvelopeAmountBase = 220;   // "Envelope Amount"
constexpr int kKeyToSpeedBase = 230;       // "Key > Speed"
constexpr int kVelocityToSpeedBase = 240;  // "Velocity > Speed"
constexpr int kEnvRetriggerTimeBase = 250; // "Env Retrigger Time"

// ---------------------------------------------------------------------------------------------
// LFO block (260-339 and 600-629): group base + LFO slot k; all ten members share one name.

constexpr int kLfoSpeedBase = 260;      // "LFO Speed"; "LFO Period" while the LFO's sync is on
constexpr int kLfoAmountBase = 270;     // "LFO Amount"
constexpr int kLfoSmoothBase = 280;     // "LFO Smooth"
constexpr int kLfoSymmetryBase = 290;   // "LFO Symmetry"
constexpr int kKeyToLfoSpeedBase = 300; // "Key > LFO Speed"
constexpr int kLfoAttackBase = 310;     // "LFO Attack"
constexpr int kLfoDecayBase = 320;      // "LFO Decay"
constexpr int kLfoHumanizeBase = 330;   // "LFO Humanize"
constexpr int kLfoShapeBase = 600;      // no name: the waveform
constexpr int kLfoResetModeBase = 610;  // "LFO Reset Mode"
constexpr int kLfoSyncBase = 620;       // "LFO Sync": synced at 0.5 or more

// ---------------------------------------------------------------------------------------------
// Oscillator range, filter routing, pitch bend and multi-envelopes (340-599)

constexpr int kOscVolumeRangeParam = 340; // "Osc. Vol Knob"
constexpr int kFilterModeParam = 350;     // "Filter Mode": parallel or serial
constexpr int kOscRatioBase = 357;        // no name: the frequency ratios, 6
constexpr int kBendDownParam = 364;       // "Bend Down"

// Multi-envelope m at group base + m.
constexpr int kMenvLoopFirst = 372;          // "M-Env # Loop"
constexpr int kMultiEnvPointCountBase = 376; // no name: the number of points
constexpr int kMultiEnvLengthBase = 380;     // "M-Env # Length"
constexpr int kMultiEnvLoopStartBase = 384;  // no name: the loop start point
constexpr int kMultiEnvLoopEndBase = 388;    // no name: the loop end point
constexpr int kMultiEnvReleaseBase = 392;    // "M-Env # Rel"
constexpr int kMultiEnvKeyToEnvBase = 396;   // "M-Env # Key>Env"
constexpr int kMultiEnvSyncBase = 596;       // "M-Env # Sync": synced below 0.5

// The three point lanes, no names: point j of multi-envelope m at
// lane base + kMultiEnvPointCount x m + j.
constexpr int kMultiEnvPointTimeBase = 400;
constexpr int kMultiEnvPointLevelBase = 464;
constexpr int kMultiEnvCurveBase = 528;

// ---------------------------------------------------------------------------------------------
// Step modulators, modulation matrix and shaper curves (630-1100); step modulator s at base + s.

constexpr int kStepStartBase = 630;      // no name: the first step
constexpr int kStepEndBase = 633;        // no name: the end step
constexpr int kStepSpeedBase = 636;      // "Step # Speed"
constexpr int kStepResetModeFirst = 639; // "Step # Reset Mode"
constexpr int kStepResetModeLast = kStepResetModeFirst + kStepModCount - 1;
constexpr int kStepSmoothBase = 642; // "Step # Smooth"

// Matrix slot i at base + i.
constexpr int kMatrixDestinationBase = 650; // no name: destination codes
constexpr int kMatrixSourceBase = 670;      // no name: source codes
constexpr int kMatrixAmountBase = 690;      // no name: amounts, bipolar

// The shaper curves, no names: point j of oscillator o at kOscShaperBase + kShaperPointCount x o + j.
constexpr int kOscShaperBase = 710;

// ---------------------------------------------------------------------------------------------
// Sequencer (1101-1359): step q of a lane at lane base + q.

constexpr int kSeqLengthParam = 1101;        // "Seq Length"
constexpr int kSeqRestLaneBase = 1102;       // no name: rest flags, set above 0.5
constexpr int kSeqRetriggerLaneBase = 1134;  // no name: retrigger flags, set above 0.5
constexpr int kSeqTuneLaneBase = 1166;       // no name: tunes
constexpr int kSeqVolumeLaneBase = 1198;     // no name: volumes
constexpr int kSeqFilterALaneBase = 1230;    // no name: filter A values, bipolar
constexpr int kSeqFilterBLaneBase = 1262;    // no name: filter B values, bipolar
constexpr int kSeqSlideLaneBase = 1294;      // no name: slide flags, set above 0.5
constexpr int kSeqFreeLaneBase = 1326;       // no name: free values, a modulation source
constexpr int kSequencerSyncingParam = 1359; // no name: Off, On, Auto

// ---------------------------------------------------------------------------------------------
// Oscillator switches and the global selectors (1360-1443)

constexpr int kOscStatusBase = 1360;      // "Osc # Status", 6
constexpr int kOscKeytrackBase = 1366;    // "Osc # Keytrack", 6
constexpr int kOscWaveBase = 1372;        // no name: the wave codes, 6
constexpr int kOscDestinationBase = 1378; // no name: the oscillator destinations, 6
constexpr int kOscShapingModeBase = 1384; // "Osc # Shaping" (PD or WS; the amounts share the names), 6
constexpr int kOscModeBase = 1390;        // "Osc # Mode", 6
constexpr int kOversamplingParam = 1396;  // "Oversampling"
constexpr int kTempoModeParam = 1397;     // "Tempo Mode"
constexpr int kPlayModeParam = 1398;      // "Play Mode"
constexpr int kPortModeParam = 1399;      // "Port Mode"
constexpr int kOscInvertBase = 1400;      // "Osc # Invert", 6
constexpr int kFmAlgorithmParam = 1406;   // no name
constexpr int kFilterTypeBase = 1407;     // no name: filter A and B type
constexpr int kFxTypeParamA = 1409;       // no name: FX A type; FX B type is the next index

// Editor state, no names: what the editor pages show.
constexpr int kShownMultiEnvParam = 1411;
constexpr int kShownLfoParam = 1412;
constexpr int kShownStepModParam = 1413;
constexpr int kShownEnvelopeParam = 1417;
constexpr int kShownShaperOscParam = 1429;

constexpr int kFxRoutingParam = 1414;      // "FX Routing"
constexpr int kSeqSpeedParam = 1416;       // "Seq Speed"
constexpr int kEqualizerParam = 1418;      // "Equalizer"
constexpr int kLowFreqParam = 1419;        // "Low Freq"
constexpr int kLowVolParam = 1420;         // "Low Vol"
constexpr int kHighFreqParam = 1421;       // "High Freq"
constexpr int kHighVolParam = 1422;        // "High Vol"
constexpr int kOverFilterFreqParam = 1423; // "Over-Filter Frq"
constexpr int kSeqSlideParam = 1424;       // "Seq Slide"
constexpr int kSeqSwingParam = 1426;       // "Seq Swing"
constexpr int kSeqVolSmoothParam = 1428;   // "Seq Vol Smooth"
constexpr int kOverFilterParam = 1431;     // "Over-Filter"
constexpr int kVoicesParam = 1432;         // "Voices"
constexpr int kMonoUnisonParam = 1433;     // "Mono Unison"

// The command parameters, no names: writing exactly kCommandTrigger runs the action.
constexpr int kCompareCommand = 1427;
constexpr int kBankSaveCommand = 1435;
constexpr int kProgramSaveCommand = 1436;
constexpr int kProgramLoadCommand = 1437;
constexpr int kBankLoadCommand = 1438;
constexpr int kInitCommand = 1442;
constexpr int kPasteCommand = 1443;
constexpr int kCopyCommand = 2494;

constexpr int kCommandIndices[] = {kCompareCommand,     kBankSaveCommand, kProgramSaveCommand,
                                   kProgramLoadCommand, kBankLoadCommand, kInitCommand,
                                   kPasteCommand,       kCopyCommand};

// MIDI learn, no names: the MIDI processing acts on the two commands at the next controller message.
constexpr int kMidiUnlatchCommand = 1439;
constexpr int kMidiLatchCommand = 1440;
constexpr int kMidiLearnTargetParam = 1441; // the learn target, (tag + 0.5) / 3000

// ---------------------------------------------------------------------------------------------
// Controller map, preset label, step modulator values, arpeggiator (1472-2495)

constexpr int kControllerMapBase = 1472; // no name: the entry of controller number n at base + n
constexpr int kPresetLabelBase = 1600;   // no name: character t at base + t
// No names: step q of step modulator s at kStepValueBase + kStepModStepCount x s + q.
constexpr int kStepValueBase = 1700;

constexpr int kArpModeParam = 1800;      // "Arp Mode"
constexpr int kArpLatchParam = 1801;     // "Arp Latch"
constexpr int kArpSpeedParam = 1802;     // "Arp Speed"
constexpr int kArpOctavesParam = 1803;   // "Arp Octaves"
constexpr int kArpLengthParam = 1804;    // "Arp Length"
constexpr int kArpSwingParam = 1805;     // "Arp Swing"
constexpr int kArpNoStepsParam = 1806;   // "Arp No Steps"
constexpr int kArpSlideParam = 1807;     // "Arp Slide"
constexpr int kVelKeyArpMixParam = 1808; // "Vel Key/Arp Mix"
constexpr int kArpSyncParam = 1809;      // "Arp Sync": on below 0.5

// Arpeggiator lanes: step q at lane base + q; the lanes lie 32 apart except for the gaps 1842-1849
// and 1882-1889.
constexpr int kArpRetriggerLaneBase = 1810; // no name: "R", the step starts new notes above 0.75
constexpr int kArpRestLaneBase = 1850;      // no name: "Step", the step is a rest above 0.5
constexpr int kArpVelocityLaneBase = 1890;  // no name: "Vel", 1.0 = velocity 127
constexpr int kArpTuneLaneBase = 1922;      // no name: "Tune"
constexpr int kArpFreeLaneBase = 1954;      // no name: "Free", a modulation source
constexpr int kArpSlideLaneBase = 1986;     // no name: "S", the note slides from the previous one
constexpr int kArpLengthLaneBase = 2018; // no name: "Len", the gate length while "Arp Length" is below 0.01

constexpr int kMenuButtonParam = 2495; // "Menu Button"
