#pragma once
// Helpers of the graphical view tests: what the host was told, popup choices by path with a copy of
// every menu and submenu shown, and a few parameter shortcuts.

#include "ControlsTestSupport.h"

#include <map>
#include <set>

namespace viewstest
{
// The indices the host saw automated since the last clear, and the value of each last write.
inline std::map<VstInt32, float> automatedValues()
{
    std::map<VstInt32, float> values;
    for (const controlstest::HostEvent& e : controlstest::hostEvents())
        if (e.opcode == audioMasterAutomate)
            values[e.index] = e.value;
    return values;
}
inline std::set<VstInt32> automatedIndices()
{
    std::set<VstInt32> indices;
    for (const auto& [index, value] : automatedValues())
        indices.insert(index);
    return indices;
}
// Edit brackets the host saw, as (opcode, index) in order.
inline std::vector<std::pair<VstInt32, VstInt32>> editBrackets()
{
    std::vector<std::pair<VstInt32, VstInt32>> brackets;
    for (const controlstest::HostEvent& e : controlstest::hostEvents())
        if (e.opcode != audioMasterAutomate)
            brackets.push_back({e.opcode, e.index});
    return brackets;
}

// Answers each popup with the next path (entry indices, separators counted, down through
// submenus; an empty path dismisses) and copies the entries of the popup and of its submenus.
class PathChooser
{
  public:
    struct Menu
    {
        std::vector<std::string> entries;
        std::vector<bool> greyed;
        std::vector<Menu> submenus; // one per entry (empty for plain entries)
        long style = 0;
        long tag = 0;
        CRect anchor;
    };
    PathChooser()
    {
        previous = gui::setMenuChooser(
            [this](COptionMenu& menu, CFrame*, const CRect& anchor)
            {
                Menu seen = copy(menu);
                seen.anchor = anchor;
                shown.push_back(seen);
                gui::MenuChoice choice;
                if (paths.empty())
                    return choice;
                const std::vector<long> path = paths.front();
                paths.erase(paths.begin());
                COptionMenu* m = &menu;
                for (size_t i = 0; m && i + 1 < path.size(); ++i)
                    m = m->getSubMenu(path[i]);
                if (m && !path.empty() && gui::isChoosable(*m, path.back()))
                    choice = gui::MenuChoice{m, path.back()};
                return choice;
            });
    }
    ~PathChooser() { gui::setMenuChooser(std::move(previous)); }
    std::vector<std::vector<long>> paths;
    std::vector<Menu> shown;

  private:
    static Menu copy(const COptionMenu& menu)
    {
        Menu m;
        m.style = menu.getStyle();
        m.tag = menu.getTag();
        for (long i = 0; i < menu.getNbEntries(); ++i)
        {
            m.entries.push_back(menu.getEntryText(i));
            m.greyed.push_back(menu.isGreyed(i));
            m.submenus.push_back(menu.getSubMenu(i) ? copy(*menu.getSubMenu(i)) : Menu{});
        }
        return m;
    }
    gui::MenuChooser previous;
};

// A selector value that reads back as index with factor (int(v x factor)).
inline float selector(int index, float scale)
{
    return (static_cast<float>(index) + 0.5f) / scale;
}
} // namespace viewstest
