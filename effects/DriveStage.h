#pragma once
// The soft drive stage of Distort and Amp Sim: while the drive d is 1.01 or more,
//   t = x d + 1e-15;  x = (x + t) / (|t| + 1), limited to -1..1, plus 1e-15;
// below 1.01 x passes unchanged. Small signals gain 1 + d; large ones approach +-1.

#include <cmath>

constexpr float kDriveThreshold = 1.01f;

inline float driveStage(float x, float drive)
{
    if (!(drive >= kDriveThreshold))
        return x;
    const float t = x * drive + 1e-15f;
    float y = (x + t) / (std::fabs(t) + 1.0f);
    y = y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
    return y + 1e-15f;
}
