// The editor hears of the plug-in's changes only through the editor notices: marks made on any
// thread are applied once, at the editor's next idle.

#include "support/PluginSupport.h"

#include "editor/SynthEditor.h"
#include "params/ParameterIndices.h"

#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

namespace
{
// An editor that records what its idle applies.
class RecordingEditor : public SynthEditor
{
  public:
    using SynthEditor::SynthEditor;
    void refreshAllControls() override { ++refreshes; }
    void rebuildProgramMenu() override { ++menuRebuilds; }
    void redrawPageArea() override { ++pageRedraws; }
    void setParameter(int index, float value) override { parameters.emplace_back(index, value); }

    std::vector<std::pair<int, float>> parameters;
    int refreshes = 0, menuRebuilds = 0, pageRedraws = 0;
};

} // namespace

TEST(EditorNotices, AWriteOnAnotherThreadIsAppliedOnceAtIdle)
{
    auto plugin = testing_support::makePlugin();
    RecordingEditor editor(plugin.get());
    editor.idle(); // takes what construction marked
    editor.parameters.clear();
    editor.refreshes = 0;

    std::thread writer(
        [&]
        {
            plugin->setParameter(5, 0.25f);
            plugin->setParameter(2499, 0.75f);
            plugin->setParameter(5, 0.5f);
        });
    writer.join();

    editor.idle();
    ASSERT_EQ(editor.parameters.size(), 2u);
    // Each marked parameter once, in index order, with its value as it stands at idle.
    EXPECT_EQ(editor.parameters[0], std::make_pair(5, 0.5f));
    EXPECT_EQ(editor.parameters[1], std::make_pair(2499, 0.75f));
    EXPECT_EQ(editor.refreshes, 0);

    editor.idle();
    EXPECT_EQ(editor.parameters.size(), 2u);
}

TEST(EditorNotices, ProgramChangesRefreshEveryControlOnce)
{
    auto plugin = testing_support::makePlugin();
    RecordingEditor editor(plugin.get());
    editor.idle(); // takes what construction marked
    const int refreshesAfterConstruction = editor.refreshes;

    plugin->setProgram(3);
    plugin->setProgram(4);
    editor.idle();
    EXPECT_EQ(editor.refreshes, refreshesAfterConstruction + 1);
    editor.idle();
    EXPECT_EQ(editor.refreshes, refreshesAfterConstruction + 1);
}

TEST(EditorNotices, CommandsMarkTheirFlags)
{
    auto plugin = testing_support::makePlugin();
    EditorNotices& notices = plugin->editorNotices;
    notices.takeRefreshAll();
    notices.takeProgramMenu();
    notices.takePageRedraw();

    plugin->setParameter(kBankSaveCommand, 0.5f); // not the trigger: no save, but the page redraws
    EXPECT_TRUE(notices.takePageRedraw());
    EXPECT_FALSE(notices.takePageRedraw());
    EXPECT_FALSE(notices.takeRefreshAll());

    plugin->setParameter(kInitCommand, kCommandTrigger);
    EXPECT_TRUE(notices.takeRefreshAll());
    EXPECT_FALSE(notices.takeProgramMenu());
}

TEST(EditorNotices, MarksOutsideTheParameterRangeAreIgnored)
{
    EditorNotices notices;
    notices.markParameter(-1);
    notices.markParameter(kNumParams);
    notices.markParameter(63);
    notices.markParameter(64);
    std::vector<int> seen;
    notices.drainParameters([&](int index) { seen.push_back(index); });
    EXPECT_EQ(seen, (std::vector<int>{63, 64}));
}

TEST(EditorFactory, TheModulesInstanceHasItsEditor)
{
    std::unique_ptr<AudioEffect> effect(createEffectInstance(nullptr));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->getEditor(), nullptr);
    ERect* rect = nullptr;
    ASSERT_TRUE(effect->getEditor()->getRect(&rect));
    EXPECT_EQ(rect->right - rect->left, kEditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, kEditorHeight);
}
