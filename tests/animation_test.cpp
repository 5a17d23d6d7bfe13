#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/rotation.h"

TEST(ViewProjection, AtAngleZeroTheProfileShowsAt98PercentRaised) {
    const float points[][2] = {{0, 0}, {100, 0}, {300, 120}, {150, -120}, {-20, 7}};
    for (const auto& v : points) {
        ScreenPoint p = rotatedVertex(v[0], v[1], 0);
        EXPECT_NEAR(p.x, 320 - 0.98f * v[0], 1e-3) << v[0] << "," << v[1];
        EXPECT_NEAR(p.y, 183.4f - 0.98f * v[1], 1e-3) << v[0] << "," << v[1];
    }
}

TEST(ViewProjection, NearerPointsShowLowerAndTheAxisStaysPut) {
    // Half a turn mirrors the profile to the right; at 90 degrees it points
    // towards the eye and so shows lower on the screen than at 270.
    ScreenPoint mirrored = rotatedVertex(100, 0, 180);
    EXPECT_NEAR(mirrored.x, 320 + 98, 1e-2);
    EXPECT_GT(rotatedVertex(100, 0, 90).y, rotatedVertex(100, 0, 270).y);
    for (float a = 1; a <= 361; a += 20) EXPECT_EQ(rotatedVertex(0, 50, a).x, 320.0f) << a;
    ScreenPoint centre = viewProjection(0, 0, 0);
    EXPECT_EQ(centre.x, 320.0f);
    EXPECT_NEAR(centre.y, 183.4f, 1e-4);
}

TEST(StoredPosition, RoundsHalfToEvenAndClampsToSixteenBits) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int16_t stored;
    } cases[] = {
        {2.5f, 2},         {3.5f, 4},          {-2.5f, -2},       {183.4f, 183},
        {32767.5f, 32767}, {-32768.5f, -32768}, {1e9f, 32767},     {-1e9f, -32768},
        {inf, 32767},      {-inf, -32768},      {std::nanf(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(storedPosition(c.value), c.stored) << c.value;
}
