#pragma once
// Fixture of the playing and presets page views' tests and the MIDI learn menu's: a real instance
// in a headless editor window, scripted dialogs and popup choices, a scratch folder of each test's
// own (named with folderPrefix), and what the host heard.

#include "ControlsTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/MessageSink.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace playviewstest
{
struct PlayViewFixture : ::testing::Test
{
    explicit PlayViewFixture(long width = 640, long height = 240, const char* folderPrefix = "play-views-")
        : editor(width, height)
    {
        previousDialogs = platform::setDialogs(&dialogs);
        char stale[platform::kMaxMessageLength + 1];
        while (platform::takeMessage(stale, sizeof stale))
        {
        }
        folder = testing_support::scratchFolder(
            std::string(folderPrefix) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        controlstest::hostEvents().clear();
    }
    ~PlayViewFixture() override { platform::setDialogs(previousDialogs); }

    SynthPlugin& plugin() { return editor.instance(); }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    void writeFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The messages the editor's next idle shows.
    std::vector<std::string> messages()
    {
        editor.idle();
        std::vector<std::string> shown;
        for (const auto& call : dialogs.calls)
            if (call.kind == "message")
                shown.push_back(call.text);
        return shown;
    }
    std::vector<float> allParameters()
    {
        std::vector<float> values;
        for (int i = 0; i < kNumParams; ++i)
            values.push_back(plugin().getParameter(i));
        return values;
    }
    // The parameters the host was told of, with the last value it heard for each.
    std::map<int, float> automated() const
    {
        std::map<int, float> heard;
        for (const auto& e : controlstest::hostEvents())
            if (e.opcode == audioMasterAutomate)
                heard[e.index] = e.value;
        return heard;
    }
    int automationCount() const
    {
        int n = 0;
        for (const auto& e : controlstest::hostEvents())
            n += e.opcode == audioMasterAutomate;
        return n;
    }
    // The edit brackets the host heard: {begin or end, index} in order.
    std::vector<std::pair<VstInt32, VstInt32>> brackets() const
    {
        std::vector<std::pair<VstInt32, VstInt32>> seen;
        for (const auto& e : controlstest::hostEvents())
            if (e.opcode != audioMasterAutomate)
                seen.push_back({e.opcode, e.index});
        return seen;
    }
    // Right-clicks at where and answers the popup with entry (-1 dismisses).
    void chooseFromMenu(const CPoint& where, long entry)
    {
        chooser.choices.push_back(entry);
        gui::testing::click(editor.window(), where, kRButton);
    }

    controlstest::TestEditor editor;
    controlstest::RecordingMenuChooser chooser;
    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previousDialogs = nullptr;
    std::string folder;
};
} // namespace playviewstest
