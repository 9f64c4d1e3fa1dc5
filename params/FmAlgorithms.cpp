#include "params/FmAlgorithms.h"

#include "params/OptionLists.h"

namespace
{
// One algorithm as the editor's algorithm list describes it: the FM input of B..F as the letters
// of the oscillators summed into it ("-" for none), the heard oscillators and the modulated ones.
// Oscillator A never takes an FM input.
struct RoutingText
{
    const char* inputs[kOscCount - 1];
    const char* heard;
    const char* modulated;
};

// Rows in the order of the algorithm list. Three rows differ from what their names suggest: in
// "#30 A (BCD)-E-F" F takes no FM input and E is heard; in "#7" and "#15" F is flagged modulated
// without an FM input (its input is then 0).
constexpr RoutingText kRoutingTexts[kFmAlgorithmRows] = {
    /* #1 ABCDEF        */ {{"-", "-", "-", "-", "-"}, "ABCDEF", "-"},
    /* #2 AB C-F DE     */ {{"-", "-", "-", "-", "C"}, "ABDEF", "F"},
    /* #3 AB (CD)-F E   */ {{"-", "-", "-", "-", "CD"}, "ABEF", "F"},
    /* #4 AB (CDE)-F    */ {{"-", "-", "-", "-", "CDE"}, "ABF", "F"},
    /* #5 AB C-E D-F    */ {{"-", "-", "-", "C", "D"}, "ABEF", "EF"},
    /* #6 AB (CD)-E-F   */ {{"-", "-", "-", "CD", "E"}, "ABF", "EF"},
    /* #7 AB C-D-E F    */ {{"-", "-", "C", "D", "-"}, "ABEF", "DEF"},
    /* #8 AB C-D-E-F    */ {{"-", "-", "C", "D", "E"}, "ABF", "DEF"},
    /* #9 A-B CDEF      */ {{"A", "-", "-", "-", "-"}, "BCDEF", "B"},
    /* #10 A-B C-F DE   */ {{"A", "-", "-", "-", "C"}, "BDEF", "BF"},
    /* #11 A-B (CD)-F E */ {{"A", "-", "-", "-", "CD"}, "BEF", "BF"},
    /* #12 A-B (CDE)-F  */ {{"A", "-", "-", "-", "CDE"}, "BF", "BF"},
    /* #13 A-B C-E D-F  */ {{"A", "-", "-", "C", "D"}, "BEF", "BEF"},
    /* #14 A-B (CD)-E-F */ {{"A", "-", "-", "CD", "E"}, "BF", "BEF"},
    /* #15 A-B C-D-E F  */ {{"A", "-", "C", "D", "-"}, "BEF", "BDEF"},
    /* #16 A-B C-D-E-F  */ {{"A", "-", "C", "D", "E"}, "BF", "BDEF"},
    /* #17 (ABCDE)-F    */ {{"-", "-", "-", "-", "ABCDE"}, "F", "F"},
    /* #18 (ABCD)-E F   */ {{"-", "-", "-", "ABCD", "-"}, "EF", "E"},
    /* #19 (ABCD)-E-F   */ {{"-", "-", "-", "ABCD", "E"}, "F", "EF"},
    /* #20 A-B-C D-E-F  */ {{"A", "B", "-", "D", "E"}, "CF", "BCEF"},
    /* #21 (AB)-C D-E-F */ {{"-", "AB", "-", "D", "E"}, "CF", "CEF"},
    /* #22 (AB)-C (DE)-F*/ {{"-", "AB", "-", "-", "DE"}, "CF", "CF"},
    /* #23 A-B-C DEF    */ {{"A", "B", "-", "-", "-"}, "CDEF", "BC"},
    /* #24 (AB)-C D E F */ {{"-", "AB", "-", "-", "-"}, "CDEF", "C"},
    /* #25 A-B-C-D-E F  */ {{"A", "B", "C", "D", "-"}, "EF", "BCDE"},
    /* #26 A-B-C-D-E-F  */ {{"A", "B", "C", "D", "E"}, "F", "BCDEF"},
    /* #27 A B-C D-E-F  */ {{"-", "B", "-", "D", "E"}, "ACF", "CEF"},
    /* #28 A (BC)-D E-F */ {{"-", "-", "BC", "-", "E"}, "ADF", "DF"},
    /* #29 A (BC)-D-E-F */ {{"-", "-", "BC", "D", "E"}, "AF", "DEF"},
    /* #30 A (BCD)-E-F  */ {{"-", "-", "-", "BCD", "-"}, "AEF", "E"},
    /* #31 A (BCDE)-F   */ {{"-", "-", "-", "-", "BCDE"}, "AF", "F"},
    /* #32 A B-C-D-E-F  */ {{"-", "B", "C", "D", "E"}, "AF", "CDEF"},
};
static_assert(kFmAlgorithmRows == kFmAlgorithmCount, "one routing per entry of the algorithm list");

// The mask of the oscillator letters A..F in text ("-" and other characters add nothing).
constexpr uint8_t letterMask(const char* text)
{
    uint8_t mask = 0;
    for (; *text != 0; ++text)
        if (*text >= 'A' && *text < 'A' + kOscCount)
            mask = static_cast<uint8_t>(mask | (1u << (*text - 'A')));
    return mask;
}

constexpr FmAlgorithmRouting routingOf(const RoutingText& text)
{
    FmAlgorithmRouting routing{};
    const uint8_t heard = letterMask(text.heard);
    const uint8_t modulated = letterMask(text.modulated);
    for (int i = 0; i < kOscCount; ++i)
    {
        routing.fmInputs[i] = i == 0 ? 0 : letterMask(text.inputs[i - 1]);
        routing.carriers[i] = (heard >> i) & 1u;
        routing.modulated[i] = (modulated >> i) & 1u;
    }
    return routing;
}

struct RoutingTable
{
    FmAlgorithmRouting rows[kFmAlgorithmRows];
    FmAlgorithmRouting oscillatorAAlone;
};

constexpr RoutingTable buildTable()
{
    RoutingTable table{};
    for (int a = 0; a < kFmAlgorithmRows; ++a)
        table.rows[a] = routingOf(kRoutingTexts[a]);
    table.oscillatorAAlone = routingOf({{"-", "-", "-", "-", "-"}, "A", "-"});
    return table;
}

constexpr RoutingTable kTable = buildTable();
} // namespace

const FmAlgorithmRouting& fmAlgorithmRouting(int32_t fmAlgorithm)
{
    if (fmAlgorithm < 0 || fmAlgorithm >= kFmAlgorithmRows)
        return kTable.oscillatorAAlone;
    return kTable.rows[fmAlgorithm];
}

uint8_t fmCarrier(int32_t fmAlgorithm, int osc)
{
    if (osc < 0 || osc >= kOscCount)
        return 0;
    return fmAlgorithmRouting(fmAlgorithm).carriers[osc];
}
