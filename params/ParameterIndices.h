#pragma once
// Parameter indices that the parameter store, the commands and the programs act on by number.

constexpr int kNumParams = 2500;

constexpr int kLoopUpgradeIndex = 96; // above 0.5: the program's M-Env loops become 0.9 when applied
constexpr int kMenvLoopFirst = 372;   // "M-Env A Loop" .. "M-Env D Loop": 372..375
constexpr int kMenvCount = 4;
constexpr int kStepResetModeFirst = 639; // reset modes of Step Seq A..C: 639..641
constexpr int kStepResetModeLast = 641;

// The command parameters: writing exactly kCommandTrigger runs the action.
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
