// Reading back what the effects drew: pixels of the bound framebuffer and simple statistics.
#pragma once

#include "Gl.h"

#include <cstdint>
#include <vector>

namespace effectstest {

// The RGB pixels of a rectangle of the bound read framebuffer, bottom row first.
struct Pixels {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at(int px, int py) const
    {
        return &rgb[3 * static_cast<std::size_t>((py - y) * width + (px - x))];
    }
    int brightness(int px, int py) const
    {
        const std::uint8_t* p = at(px, py);
        return (p[0] + p[1] + p[2]) / 3;
    }
};

inline Pixels readPixels(int x, int y, int width, int height)
{
    Pixels out;
    out.x = x;
    out.y = y;
    out.width = width;
    out.height = height;
    out.rgb.resize(3 * static_cast<std::size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, out.rgb.data());
    return out;
}

// Pixels inside [x0, x1) x [y0, y1) whose mean channel is at least `threshold`.
inline int countBright(const Pixels& pixels, int x0, int y0, int x1, int y1, int threshold)
{
    int count = 0;
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px)
            if (pixels.brightness(px, py) >= threshold)
                ++count;
    return count;
}

// The window's back buffer as the drawing target, cleared to black with depth 1.
inline void clearWindowTarget(int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace effectstest
