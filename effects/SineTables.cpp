#include "effects/SineTables.h"

#include <cmath>
#include <numbers>

void buildSineTables(SineTables& tables)
{
    // The divisor is 8191 so that the last entry closes the cycle at 0 again.
    for (int i = 0; i < kSineTableSize; ++i)
    {
        const double s = std::sin(2.0 * std::numbers::pi * i / 8191.0);
        tables.sineTable[i] = static_cast<float>(s);
        tables.unipolarSineTable[i] = static_cast<float>(0.5 * s + 0.5);
    }
}
