// TPoint: a 2-D point of int or float coordinates.
#pragma once

namespace velmora {

template <typename T>
struct TPoint {
  T x{};
  T y{};
  TPoint() = default;
  TPoint(T px, T py) : x(px), y(py) {}
  bool operator==(const TPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const TPoint& other) const { return !(*this == other); }
};

}  // namespace velmora
