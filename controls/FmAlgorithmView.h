#pragma once
// The Alg page's diagram of an FM algorithm: six operator boxes "A" to "F" on a falling diagonal
// over an output line "Out", a line from every carrier down to the output and an angled line from
// every modulator to the operator it modulates. The picture is read from the algorithm's name,
// which spells the routing ("#17 (ABCDE)-F": A to E each modulate F; "A-B-C": a chain). A left or
// right click opens the algorithm menu, whose three submenus list the 32 algorithms; a choice writes
// parameter 1406 with setParameterAutomated and shows the algorithm's name at once (the editor's
// refresh of 1406 brings the page's name display and oscillator labels along).

#include "gui/Control.h"

#include <cstddef>

// The routing a diagram text spells: which operators (0 = "A" .. 5 = "F") are carriers and which
// modulations (source modulates target) it names, in the order the text is read (right to left).
struct FmDiagram
{
    static constexpr int kOperators = 6;
    static constexpr int kMaxModulations = 32;
    struct Modulation
    {
        int source;
        int target;
    };
    bool carrier[kOperators] = {};
    int modulationCount = 0;
    Modulation modulations[kMaxModulations] = {};
};

// Reads text (null as empty) from its last character to its first. An operator letter is a carrier
// and becomes the current target; "X-" hands the current target a modulation from X and makes X the
// target (X is then no carrier); ")-" hands every operator of the group back to its "(" a
// modulation of the current target. Other characters (blanks, digits, "#") mean nothing. The walk
// never reads before the text's first character: a group without "(" ends at the start, a "-" at the
// start is ignored.
FmDiagram parseFmDiagram(const char* text);

class CFmAlgorithmView : public CControl
{
  public:
    static constexpr size_t kDiagramSize = 20; // 19 characters and the terminator

    explicit CFmAlgorithmView(const CRect& size);
    ~CFmAlgorithmView() override;

    void draw(CDrawContext* context) override;
    // Left or right button: the algorithm menu; other buttons do nothing.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    const char* getClassName() const override { return "CFmAlgorithmView"; }

    // Copies text (null as empty), cut to 19 characters, and sets the view dirty.
    void setDiagram(const char* text);
    // The algorithm popup at the mouse. A choice writes 1406 = (algorithm + 0.5) / 99.99 and shows
    // the algorithm's name; the returned algorithm is 0..31, or -1 when the menu was dismissed (or
    // the view has no plug-in). The view's container is redrawn either way.
    int showAlgorithmMenu(CDrawContext* context);

    // Submenu titles of the algorithm menu and the first algorithm each lists.
    static constexpr int kSubmenuCount = 3;
    static const char* const kSubmenuTitles[kSubmenuCount];
    static const int kSubmenuFirst[kSubmenuCount + 1];

    char diagram[kDiagramSize] = "A (BCDE)-F";
};
