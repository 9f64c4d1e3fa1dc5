/*
 * Builds both sine tables and checks sample entries: a cycle spans 8191 steps, so the last entry
 * repeats the first.
 */
#include "effects/SineTables.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct Tables
{
    SineTables sines;
    Tables() { buildSineTables(sines); }
};
} // namespace

TEST(BuiltInTables, SineTablesCloseTheCycleAt8191)
{
    auto t = std::make_unique<Tables>();
    EXPECT_EQ(t->sines.sineTable[0], 0.0f);
    EXPECT_NEAR(t->sines.sineTable[8191], 0.0f, 1e-6f); // sin(2 pi) in single precision
    EXPECT_EQ(t->sines.unipolarSineTable[0], 0.5f);
    for (int i : {1, 2047, 2048, 4095, 6000})
    {
        const double s = std::sin(2 * M_PI * i / 8191.0);
        // Compared exactly: the entry must equal the double-precision sine rounded once to float,
        // so single-precision building could fail here.
        EXPECT_EQ(t->sines.sineTable[i], static_cast<float>(s));
        EXPECT_EQ(t->sines.unipolarSineTable[i], static_cast<float>(0.5 * s + 0.5));
    }
}
