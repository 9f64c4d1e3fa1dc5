// Programs: selecting, naming, the loop upgrade and the engine resets of a program change.

#include "support/PluginSupport.h"

#include "params/ParameterIndices.h"
#include "plugin/AudioThread.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Exercises program changes both directly on the plugin and through a host's dispatch calls.
// Selecting a program copies its record into the current values and the compare copy, upgrades old
// loop settings in the current values only, and resets the engine. The reset depends on the
// thread: on the audio thread it runs at once, elsewhere it is left pending for the next block.
// makeEngineBusy dirties the state that engineIsReset inspects, so the two have to be changed
// together.
SynthPlugin& pluginOf(vsthost::PluginHost& host)
{
    return *static_cast<SynthPlugin*>(host.effect()->object);
}

void makeEngineBusy(SynthPlugin& plugin)
{
    plugin.fx.slots[0].delayLeft[100] = 0.5f;
    // The last element of the line, so a clear that stops one short is caught.
    plugin.fx.slots[1].delayRight[kFxDelayLength - 1] = -0.5f;
    plugin.notes.gate[3] = 1;
    plugin.envelopes.envelopeOutput[0][3] = 0.7f;
    plugin.notes.legato.heldNoteCount = 1;
    plugin.notes.legato.heldNotes[0] = 60;
    plugin.notes.lastPitch = 0.25f;
    plugin.notes.arp.arpNoteCount = 2;
    plugin.arp.arpSwingPhase = 1;
}

// Idle is not zero everywhere: the held-note count and each held-note slot rest at -1 and the last
// pitch at -10, while the rest checked here goes back to 0.
bool engineIsReset(const SynthPlugin& plugin)
{
    for (int v = 0; v < kMaxVoices; ++v)
        if (plugin.notes.gate[v] || plugin.envelopes.envelopeOutput[0][v] != 0)
            return false;
    for (int slot = 0; slot < kFxSlots; ++slot)
        for (int i = 0; i < kFxDelayLength; ++i)
            if (plugin.fx.slots[slot].delayLeft[i] != 0 || plugin.fx.slots[slot].delayRight[i] != 0)
                return false;
    for (int note : plugin.notes.legato.heldNotes)
        if (note != -1)
            return false;
    return plugin.notes.legato.heldNoteCount == -1 && plugin.notes.lastPitch == -10 &&
           plugin.notes.arp.arpNoteCount == 0 && plugin.arp.arpSwingPhase == 0;
}
} // namespace

// Valid programs run from 0 to 31, so 32 is the first one refused. The request must be ignored,
// not clamped or wrapped.
TEST(Programs, OutOfRangeProgramChangesNothing)
{
    auto plugin = testing_support::makePlugin();
    plugin->setProgram(4);
    // The edit gives the check its force: applying program 4 again would restore the old value and
    // clear programModified.
    plugin->setParameter(1, 0.123f);
    for (int program : {32, -1, 1000})
    {
        plugin->setProgram(program);
        EXPECT_EQ(plugin->getProgram(), 4);
        EXPECT_EQ(plugin->getParameter(1), 0.123f);
        EXPECT_TRUE(plugin->files.programModified);
    }
    auto host = testing_support::loadPlugin();
    host->dispatch(effSetProgram, 0, 6);
    host->dispatch(effSetProgram, 0, 32);
    host->dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(host->dispatch(effGetProgram), 6);
}

// Choosing a program drops the edit state of the program but says nothing about the bank, so
// bankModified is tried with both starting values.
TEST(Programs, ApplyingKeepsBankModifiedAndClearsProgramModified)
{
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    for (const uint8_t bankBefore : {0, 1})
    {
        // Written into the record directly, so the current values stay different until the program
        // change applies it.
        plugin.parameters.programs[4].values[1] = bankBefore ? 0.2f : 0.8f; // differs from the current
        plugin.files.bankModified = bankBefore;
        plugin.files.programModified = 1;
        host->dispatch(effSetProgram, 0, 4);
        EXPECT_EQ(plugin.files.bankModified, bankBefore);
        EXPECT_FALSE(plugin.files.programModified);
        EXPECT_EQ(host->getParameter(1), plugin.parameters.programs[4].values[1]);
        EXPECT_EQ(
            std::memcmp(plugin.parameters.compareCopy, plugin.parameters.params, sizeof(float) * kNumParams),
            0);
        // Goes back to program 0, so the next round is again a real change to program 4.
        host->dispatch(effSetProgram, 0, 0);
    }
}

// The record and the compare copy keep the stored 1.0 and 0.2, while the current values become 0
// and 0.9. Writing the upgrade back would change what a bank save stores.
TEST(Programs, LoopUpgradeChangesOnlyTheCurrentValues)
{
    auto plugin = testing_support::makePlugin();
    ProgramRecord& record = plugin->parameters.programs[7];
    record.values[kLoopUpgradeIndex] = 1.0f;
    for (int m = 0; m < kMenvCount; ++m)
        record.values[kMenvLoopFirst + m] = 0.2f;
    plugin->setProgram(7);
    EXPECT_EQ(plugin->getParameter(kLoopUpgradeIndex), 0.0f);
    EXPECT_EQ(record.values[kLoopUpgradeIndex], 1.0f);
    EXPECT_EQ(plugin->parameters.compareCopy[kLoopUpgradeIndex], 1.0f);
    for (int m = 0; m < kMenvCount; ++m)
    {
        EXPECT_EQ(plugin->getParameter(kMenvLoopFirst + m), 0.9f);
        EXPECT_EQ(record.values[kMenvLoopFirst + m], 0.2f);
        EXPECT_EQ(plugin->parameters.compareCopy[kMenvLoopFirst + m], 0.2f);
    }
    // A flag of 0.5 or less upgrades nothing.
    record.values[kLoopUpgradeIndex] = 0.5f;
    plugin->setProgram(7);
    EXPECT_EQ(plugin->getParameter(kLoopUpgradeIndex), 0.5f);
    EXPECT_EQ(plugin->getParameter(kMenvLoopFirst), 0.2f);
}

// Trailing blanks are stripped and the stored name is cut at 67 characters; a name of blanks alone
// becomes empty.
TEST(Programs, Names)
{
    const std::string hundred(100, 'x');
    const struct
    {
        std::string given;
        std::string stored;
    } cases[] = {
        {"Pad   ", "Pad"},
        {"   ", ""},
        {" Lead\t", " Lead\t"}, // only trailing blanks go
        {hundred, hundred.substr(0, 67)},
        {"", ""},
    };
    auto host = testing_support::loadPlugin();
    SynthPlugin& plugin = pluginOf(*host);
    for (const auto& c : cases)
    {
        // The host call takes a writable buffer, so the case's text is copied first.
        std::string text = c.given;
        host->dispatch(effSetProgramName, 0, 0, text.data());
        EXPECT_EQ(plugin.parameters.programs[plugin.getProgram()].name, c.stored) << c.given;
    }
    // A null name is accepted and empties the stored one.
    plugin.setProgramName(nullptr);
    EXPECT_STREQ(plugin.parameters.programs[plugin.getProgram()].name, "");

    std::string forty(40, 'n');
    host->dispatch(effSetProgramName, 0, 0, forty.data());
    // All 40 characters fit the stored name, so the cut to 23 happens only when the name is handed
    // to the host.
    EXPECT_EQ(host->getString(effGetProgramName), forty.substr(0, 23));
}

// Clearing delay lines and voices while another thread renders from them would be a data race, so
// a change made elsewhere only raises engineResetPending.
TEST(Programs, EngineResetsRunOnTheAudioThread)
{
    auto plugin = testing_support::makePlugin();
    float left[64], right[64];
    float* outs[2] = {left, right};
    // Has to run first: a reset still pending from construction would hide whether setProgram
    // raised the flag.
    plugin->processReplacing(nullptr, outs, 64); // the constructor's program changes are done

    // From the user-interface thread: nothing the audio thread renders from changes until its next block.
    makeEngineBusy(*plugin);
    plugin->setProgram(1);
    EXPECT_EQ(plugin->notes.gate[3], 1);
    EXPECT_EQ(plugin->fx.slots[0].delayLeft[100], 0.5f);
    EXPECT_TRUE(plugin->engineResetPending.load());
    // The block carries out the pending reset and lowers the flag, so the reset happens once per
    // request.
    plugin->processReplacing(nullptr, outs, 64);
    EXPECT_TRUE(engineIsReset(*plugin));
    EXPECT_FALSE(plugin->engineResetPending.load());

    // On the audio thread itself (a MIDI program change) the resets run at once.
    makeEngineBusy(*plugin);
    {
        AudioThreadScope audio(plugin->audioThread);
        plugin->setProgram(2);
        EXPECT_TRUE(engineIsReset(*plugin));
    }
    // The reset has already run, so nothing may be left pending that would cut off notes started
    // after the change.
    EXPECT_FALSE(plugin->engineResetPending.load());

    // A block without a pending change leaves the engine alone.
    makeEngineBusy(*plugin);
    plugin->processReplacing(nullptr, outs, 64);
    // The gate would be 0 if the block had reset the engine again.
    EXPECT_EQ(plugin->notes.gate[3], 1);
}
