// Integer points and rectangles in pixels. Arithmetic on them wraps like 32-bit machine integers.
#pragma once
#include <cstdint>

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Rectangle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Overlap in at least one pixel, edges exclusive.
    bool Collides(const Rectangle& other) const;
    // Entirely within other, edges inclusive.
    bool Inside(const Rectangle& other) const;
};

namespace wrapping {
inline std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t Subtract(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t Multiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// The caller guarantees b != 0. The smallest value divided by -1 wraps to itself.
inline std::int32_t Divide(std::int32_t a, std::int32_t b) {
    return b == -1 ? Subtract(0, a) : a / b;
}
} // namespace wrapping

inline bool Rectangle::Collides(const Rectangle& other) const {
    using wrapping::Add;
    return x < Add(other.x, other.width) && other.x < Add(x, width) && y < Add(other.y, other.height) &&
           other.y < Add(y, height);
}

inline bool Rectangle::Inside(const Rectangle& other) const {
    using wrapping::Add;
    return x >= other.x && Add(x, width) <= Add(other.x, other.width) && y >= other.y &&
           Add(y, height) <= Add(other.y, other.height);
}
