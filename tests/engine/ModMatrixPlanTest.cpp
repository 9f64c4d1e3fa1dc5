// The matrix evaluated from a plan decoded once against the evaluation that decodes the parameters
// itself: over many slot layouts (several slots on one destination, slots of every law and source
// kind, "None" ending the walk early, destinations 0 and out of range, unnamed source codes, zero
// and neutral amounts) and source rows with ordinary, large, negative zero and NaN values, every
// voice's destination row, its record lanes, its M-Env speeds and the use flags must be the same
// bits, whatever the state held before.

#include "engine/ModMatrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kDestinationParam = 650;
constexpr int kSourceParam = 670;
constexpr int kAmountParam = 690;
constexpr int kParamCount = 4096;

struct Side
{
    std::unique_ptr<ModulationState> modulation = std::make_unique<ModulationState>();
    std::unique_ptr<ModMatrixState> matrix = std::make_unique<ModMatrixState>();
};

// A slot layout drawn from seed: mostly named codes, with the odd code outside the lists, the odd
// "None" source (which ends the walk) and amounts at 0, 0.5, 1 or anywhere between.
std::vector<float> drawParameters(std::mt19937& rng)
{
    std::vector<float> params(kParamCount);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float& p : params)
        p = unit(rng);
    // Few distinct destinations, so that several slots act on one of them.
    const int destinations[] = {0,  1,  2,  3,  5,  8,  9,  11, 12, 17, 22,
                                40, 61, 63, 65, 77, 81, 85, 89, 93, 95, 200};
    const int kDestinationChoices = static_cast<int>(std::size(destinations));
    for (int i = 0; i < kMatrixSlots; ++i)
    {
        const int destination = destinations[rng() % kDestinationChoices];
        const int r = static_cast<int>(rng() % 40);
        const int source = r < 37 ? r : (r == 37 ? 37 : (r == 38 ? 120 : 200)); // some unnamed
        params[kDestinationParam + i] = (static_cast<float>(destination) + 0.5f) / 200.0f;
        params[kSourceParam + i] = (static_cast<float>(source) + 0.5f) / 200.0f;
        const float amounts[] = {0.0f, 0.5f, 1.0f, unit(rng), unit(rng)};
        params[kAmountParam + i] = amounts[rng() % 5];
    }
    // Keep the walk long in most layouts: "None" ends it.
    if (rng() % 4 != 0)
        for (int i = 0; i < kMatrixSlots - 1; ++i)
            if (static_cast<int>(200.0f * params[kSourceParam + i]) == 0)
                params[kSourceParam + i] = 12.5f / 200.0f;
    return params;
}

void drawSources(std::mt19937& rng, ModulationState& modulation)
{
    std::uniform_real_distribution<float> unit(-1.0f, 2.0f);
    for (int v = 0; v < kMaxVoices; ++v)
        for (int s = 0; s < kModRowSize; ++s)
        {
            const unsigned kind = rng() % 16;
            float e = unit(rng), l = unit(rng);
            if (kind == 0)
                e = l = -0.0f;
            else if (kind == 1)
                e = l = 1e30f; // enough to reach the "x exp" limit
            else if (kind == 2)
                e = std::numeric_limits<float>::quiet_NaN();
            modulation.modSourceExp[v][s] = e;
            modulation.modSourceLin[v][s] = l;
        }
}

TEST(ModMatrixPlan, EveryVoiceGetsTheBitsOfItsOwnEvaluation)
{
    std::mt19937 rng(0x5EED1234u);
    Side planned, direct;
    ModMatrixPlan plan;
    for (int layout = 0; layout < 400; ++layout)
    {
        SCOPED_TRACE(layout);
        const std::vector<float> params = drawParameters(rng);
        drawSources(rng, *direct.modulation);
        std::memcpy(planned.modulation.get(), direct.modulation.get(), sizeof(ModulationState));
        // The outputs hold the previous layout's values (or garbage) before the evaluation.
        std::memset(static_cast<void*>(direct.matrix.get()), layout & 0xFF, sizeof(ModMatrixState));
        std::memcpy(planned.matrix.get(), direct.matrix.get(), sizeof(ModMatrixState));

        prepareModMatrixPlan(plan, params.data());
        for (int v = 0; v < kMaxVoices; ++v)
        {
            evaluateModMatrix(*direct.matrix, *direct.modulation, params.data(), v);
            evaluateModMatrixWithPlan(*planned.matrix, *planned.modulation, plan, v);
            ASSERT_EQ(std::memcmp(direct.matrix.get(), planned.matrix.get(), sizeof(ModMatrixState)), 0)
                << "voice " << v;
            ASSERT_EQ(std::memcmp(direct.modulation.get(), planned.modulation.get(), sizeof(ModulationState)),
                      0)
                << "voice " << v;
        }
    }
}

TEST(ModMatrixPlan, AVoiceOutsideTheLanesChangesNothing)
{
    std::mt19937 rng(7);
    Side side;
    const std::vector<float> params = drawParameters(rng);
    ModMatrixPlan plan;
    prepareModMatrixPlan(plan, params.data());
    std::memset(static_cast<void*>(side.matrix.get()), 0x3C, sizeof(ModMatrixState));
    std::vector<unsigned char> before(sizeof(ModMatrixState));
    std::memcpy(before.data(), side.matrix.get(), before.size());
    for (int voice : {-1, kMaxVoices, 1000})
        evaluateModMatrixWithPlan(*side.matrix, *side.modulation, plan, voice);
    EXPECT_EQ(std::memcmp(before.data(), side.matrix.get(), before.size()), 0);
}
} // namespace
