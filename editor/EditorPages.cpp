#include "editor/EditorPages.h"

namespace
{
// Pages 0 Presets, 1 Easy, 2 Alg, 3 PD/WS, 4 Env, 5 Multi-Env, 6 LFO, 7 Mods, 8 Step Seq,
// 9 Sequencer, 10 FX, 11 Global.
const EditorPage kPages[12] = {
    {"Presets", nullptr, nullptr, nullptr},   {"Easy", nullptr, nullptr, nullptr},
    {"Alg", nullptr, nullptr, nullptr},       {"PD/WS", nullptr, nullptr, nullptr},
    {"Env", nullptr, nullptr, nullptr},       {"Multi-Env", nullptr, nullptr, nullptr},
    {"LFO", nullptr, nullptr, nullptr},       {"Mods", nullptr, nullptr, nullptr},
    {"Step Seq", nullptr, nullptr, nullptr},  {"Sequencer", nullptr, nullptr, nullptr},
    {"FX", nullptr, nullptr, nullptr},        {"Global", nullptr, nullptr, nullptr},
};

const EditorPage kNoPage = {"", nullptr, nullptr, nullptr};

const EditorPageHooks kHooks = {};
} // namespace

const EditorPage& editorPage(int page)
{
    return page >= 0 && page < 12 ? kPages[page] : kNoPage;
}

const EditorPageHooks& editorPageHooks()
{
    return kHooks;
}
