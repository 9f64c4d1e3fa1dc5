// The skin pictures drawn at build time are linked in as ("PNG", id) with the sizes the editor
// computes its rectangles from.
#include "gui/Bitmap.h"

#include <gtest/gtest.h>

TEST(Skin, All43PicturesAreLinkedWithTheirSizes)
{
    struct Case
    {
        long firstId, lastId, width, height;
    };
    const Case cases[] = {
        {10001, 10001, 851, 631}, {10100, 10100, 851, 631}, {10002, 10004, 35, 2275},
        {10005, 10006, 29, 1820}, {10007, 10008, 100, 19},  {10010, 10015, 31, 54},
        {10020, 10021, 31, 42},   {10030, 10030, 186, 16},  {10031, 10031, 77, 16},
        {10032, 10032, 60, 16},   {10035, 10035, 42, 16},   {10033, 10034, 9, 51},
        {10040, 10053, 64, 38},   {10060, 10061, 15, 32},   {10062, 10063, 16, 32},
        {10064, 10065, 26, 32},
    };
    int count = 0;
    for (const Case& tc : cases)
        for (long id = tc.firstId; id <= tc.lastId; ++id, ++count)
        {
            CBitmap bitmap(id);
            ASSERT_TRUE(bitmap.isLoaded()) << id;
            EXPECT_EQ(bitmap.getWidth(), tc.width) << id;
            EXPECT_EQ(bitmap.getHeight(), tc.height) << id;
        }
    EXPECT_EQ(count, 43);
    // Knob strips: 65 different images, the first and last lit differently.
    CBitmap strip(10003);
    const auto& px = strip.getPixels();
    EXPECT_NE(std::vector<uint32_t>(px.begin(), px.begin() + 35 * 35),
              std::vector<uint32_t>(px.end() - 35 * 35, px.end()));
    EXPECT_FALSE(CBitmap(10009).isLoaded());
}
