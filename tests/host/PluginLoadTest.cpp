// Loads the built Mirn.so as a host does and checks what it reports through the VST interface.

#include "support/TestSupport.h"

#include "sdk/AudioEffectX.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

using testing_support::loadPlugin;
using testing_support::pluginPath;

TEST(PluginLoad, AEffectDescribesTheInstrument)
{
    // The flags, IDs and counts are compared as exact values, because a host reads this struct
    // directly before it sends any opcode.
    auto host = loadPlugin();
    const AEffect* e = host->effect();
    // Stops the test on a null effect, since the lines below dereference it.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 32);
    EXPECT_EQ(e->numParams, 2500);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, 0x111);
    EXPECT_EQ(e->uniqueID, 0x56617A49); // 'VazI'
    EXPECT_EQ(e->version, 1);
    EXPECT_FLOAT_EQ(e->ioRatio, 1.0f);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->process, nullptr);
    // In VST 2 the older process entry adds to the output buffers while processReplacing
    // overwrites them, so one function must not stand in both slots.
    EXPECT_NE(reinterpret_cast<void*>(e->process), reinterpret_cast<void*>(e->processReplacing));
    EXPECT_EQ(e->resvd2, 0);
    EXPECT_EQ(e->initialDelay, 0);
}

TEST(PluginLoad, HostVersionZeroGetsNoEffect)
{
    // The host is put together by hand here because versionAnswer has to be set between loading
    // the module and making the instance.
    vsthost::PluginHost host;
    ASSERT_TRUE(host.loadModule(pluginPath())) << host.error();
    host.versionAnswer = 0;
    EXPECT_FALSE(host.instantiate());
    EXPECT_EQ(host.effect(), nullptr);
    // The versions real hosts answer all make an instance.
    for (int version : {2, 2300, 2400})
    {
        // The same loaded module is used again after the refusal, so a refused attempt must not
        // stop later ones. Closing the instance at the end of each pass lets the next version
        // start without one.
        host.versionAnswer = version;
        EXPECT_TRUE(host.instantiate()) << version;
        host.closeInstance();
    }
}

TEST(PluginLoad, ExportsOnlyTheTwoEntries)
{
    // RTLD_NOW resolves the undefined symbols at load, so a missing one fails here and not at a
    // later call. RTLD_LOCAL keeps the plug-in's symbols out of the lookup for other modules.
    void* module = dlopen(pluginPath(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(dlsym(module, "VSTPluginMain"), nullptr);
    EXPECT_NE(dlsym(module, "main"), nullptr);
    // The internal factory is looked up under its plain name and its mangled C++ name; dlsym finds
    // neither as long as the symbol stays hidden.
    EXPECT_EQ(dlsym(module, "createEffectInstance"), nullptr);
    EXPECT_EQ(dlsym(module, "_Z20createEffectInstancePFlP7AEffectiilPvfE"), nullptr);
    // main refuses a small integer in place of the callback (the file run as a program).
    auto legacy = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "main"));
    // When the file is run as a program, the first argument is argc, which is 1 without arguments.
    // The entry has to return null without calling through that value.
    EXPECT_EQ(legacy(reinterpret_cast<audioMasterCallback>(1)), nullptr);
    dlclose(module);
}

TEST(PluginLoad, NamesVersionAndCategory)
{
    auto host = loadPlugin();
    EXPECT_EQ(host->getString(effGetEffectName), "Mirn");
    EXPECT_EQ(host->getString(effGetProductString), "Mirn");
    EXPECT_EQ(host->getString(effGetVendorString), "Tolm");
    // The temporary string lives until the end of the full expression, so the plug-in writes into
    // a valid buffer while the answer itself is checked.
    EXPECT_EQ(host->dispatch(effGetEffectName, 0, 0, std::string(64, 'x').data()), 1);
    EXPECT_EQ(host->dispatch(effGetVendorVersion), 0x10500);
    EXPECT_EQ(host->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host->dispatch(effGetPlugCategory), kPlugCategSynth);
}

TEST(PluginLoad, CanDoAnswers)
{
    auto host = loadPlugin();
    const struct
    {
        // The match is exact: a lower-case spelling, a trailing space and an empty string all get
        // 0. In VST 2 a 0 means "don't know", while -1 would be a firm no.
        const char* feature;
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1},
        {"sendVstMidiEvent", 0},
        {"sendVstEvents", 0},
        {"offline", 0},
        {"bypass", 0},
        {"midiProgramNames", 0},
        {"receivevstevents", 0},
        {"receiveVstEvents ", 0},
        {"", 0},
        {"hasCockosExtensions", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host->dispatch(effCanDo, 0, 0, const_cast<char*>(c.feature)), c.answer) << c.feature;
    EXPECT_EQ(host->dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(PluginLoad, OutputPinProperties)
{
    auto host = loadPlugin();
    for (int pin = 0; pin < 2; ++pin)
    {
        VstPinProperties props{};
        std::memset(props.shortLabel, 'q', sizeof props.shortLabel);
        props.arrangementType = 77;
        EXPECT_EQ(host->dispatch(effGetOutputProperties, pin, 0, &props), 1);
        EXPECT_STREQ(props.label, pin == 0 ? "Mirn 1" : "Mirn 2");
        EXPECT_EQ(props.flags, 3);
        EXPECT_EQ(props.arrangementType, 77); // left as the host gave it
    }
    VstPinProperties untouched{};
    std::memset(&untouched, 0x5A, sizeof untouched);
    VstPinProperties probe = untouched;
    // Pin 2 is the first past the two outputs. The memcmp covers the whole struct, so a refused
    // pin must leave each byte at 0x5A.
    EXPECT_EQ(host->dispatch(effGetOutputProperties, 2, 0, &probe), 0);
    EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0);
    EXPECT_EQ(host->dispatch(effGetOutputProperties, -1, 0, &probe), 0);
    // The effect reports two inputs, yet it answers 0 when asked for the properties of one.
    EXPECT_EQ(host->dispatch(effGetInputProperties, 0, 0, &probe), 0);
}

TEST(PluginLoad, IndexedProgramNames)
{
    auto host = loadPlugin();
    for (int p = 0; p < 32; ++p)
    {
        // The buffer starts full of 'x', so the terminator that strlen finds has to come from the
        // plug-in. The 8 spare bytes let a slightly overlong name show up as a failed length
        // check.
        char name[kVstMaxProgNameLen + 8];
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(host->dispatch(effGetProgramNameIndexed, p, 0, name), 1);
        EXPECT_LT(std::strlen(name), static_cast<size_t>(kVstMaxProgNameLen));
    }
    char name[32] = "keep";
    EXPECT_EQ(host->dispatch(effGetProgramNameIndexed, 32, 0, name), 0);
    EXPECT_EQ(host->dispatch(effGetProgramNameIndexed, -1, 0, name), 0);
    EXPECT_STREQ(name, "keep");
}

TEST(PluginLoad, CallsBeforeOpenAreAnswered)
{
    // MusE asks the category before effOpen; Ardour suspends a plug-in it never resumed.
    auto host = loadPlugin();
    EXPECT_EQ(host->dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host->dispatch(effMainsChanged, 0, 0), 0);
    // The host passes the address of a pointer, and the plug-in stores the address of its own
    // rectangle there.
    ERect* rect = nullptr;
    EXPECT_EQ(host->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 851);
    EXPECT_EQ(rect->bottom - rect->top, 631);
    EXPECT_EQ(host->dispatch(effEditIdle), 0);
    EXPECT_EQ(host->dispatch(effEditClose), 0);
    // No answer is compared in this sweep; reaching the end is the pass. The skipped opcodes are
    // effClose, which would end the instance the later ones need, and two that work on a pointer
    // argument: the parent window and the event list.
    for (VstInt32 opcode = 0; opcode < 80; ++opcode)
    {
        // Unknown and deprecated opcodes with null pointers must answer, never crash.
        if (opcode == effClose || opcode == effEditOpen || opcode == effProcessEvents)
            continue;
        host->dispatch(opcode, 0, 0, nullptr, 0);
    }
}

TEST(PluginLoad, ResumeAnnouncesMidiInput)
{
    auto host = loadPlugin();
    host->start(48000, 512);
    EXPECT_GE(host->wantMidiCount, 1);
    std::vector<float> left, right;
    host->process(left, right, 512);
    // Counted after process, since the time request is expected by the end of the first block.
    EXPECT_GE(host->getTimeCount, 1);
    // Silence: nothing sounds, and the output stage adds only its 1e-15 anti-denormal offset.
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_LE(std::fabs(left[i]), 1e-15f);
}

TEST(PluginLoad, EditBracketReachesTheHost)
{
    auto host = loadPlugin();
    // The object field leads from the C struct to the C++ instance, so the test can call its
    // methods directly. The cast holds while test and plug-in share the same class layout.
    auto* plugin = static_cast<AudioEffectX*>(host->effect()->object);
    EXPECT_TRUE(plugin->beginEdit(12));
    EXPECT_TRUE(plugin->endEdit(12));
    // 9999 lies beyond the 2500 parameters but is still passed on, which is why two begin edits
    // are expected below.
    EXPECT_TRUE(plugin->beginEdit(9999));
    ASSERT_EQ(host->beginEdits.size(), 2u);
    EXPECT_EQ(host->beginEdits[0], 12);
    EXPECT_EQ(host->endEdits.at(0), 12);
    // One call has two effects: the host is told of the change, and the plug-in's own value
    // changes, as getParameter confirms.
    plugin->setParameterAutomated(5, 0.25f);
    ASSERT_EQ(host->automation.size(), 1u);
    EXPECT_EQ(host->automation[0].index, 5);
    EXPECT_FLOAT_EQ(host->automation[0].value, 0.25f);
    EXPECT_FLOAT_EQ(host->getParameter(5), 0.25f);
}
