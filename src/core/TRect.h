// TRect: an axis-aligned rectangle of int or float coordinates. right and bottom are
// inclusive (right = left + width - 1), and every setter keeps that relation. An
// all-zero rectangle means "none" wherever a rectangle is optional.
#pragma once

#include <algorithm>

#include "core/TPoint.h"

namespace velmora {

template <typename T>
struct TRect {
  T left{};
  T top{};
  T width{};
  T height{};
  T right{};
  T bottom{};

  TRect() = default;
  TRect(T x, T y, T w, T h) : left(x), top(y), width(w), height(h), right(x + w - 1), bottom(y + h - 1) {}
  virtual ~TRect() = default;
  TRect(const TRect&) = default;
  TRect& operator=(const TRect&) = default;

  // The rectangle spanning two inclusive corners.
  static TRect fromEdges(T l, T t, T r, T b) { return TRect(l, t, r - l + 1, b - t + 1); }

  T getLeft() const { return left; }
  T getTop() const { return top; }
  T getWidth() const { return width; }
  T getHeight() const { return height; }
  T getRight() const { return right; }
  T getBottom() const { return bottom; }
  T area() const { return width * height; }
  bool isZero() const {
    return left == T() && top == T() && width == T() && height == T() && right == T() && bottom == T();
  }

  void setLeft(T value, bool keepWidth) {
    left = value;
    if (keepWidth)
      right = width + left - 1;
    else
      width = right - left + 1;
  }
  void setLeft(T value) { setLeft(value, false); }
  void setTop(T value, bool keepHeight) {
    top = value;
    if (keepHeight)
      bottom = height + top - 1;
    else
      height = bottom - top + 1;
  }
  void setTop(T value) { setTop(value, false); }
  void setRight(T value, bool keepWidth) {
    right = value;
    if (keepWidth)
      left = right - width + 1;
    else
      width = right - left + 1;
  }
  void setRight(T value) { setRight(value, false); }
  void setBottom(T value, bool keepHeight) {
    bottom = value;
    if (keepHeight)
      top = bottom - height + 1;
    else
      height = bottom - top + 1;
  }
  void setBottom(T value) { setBottom(value, false); }
  void setWidth(T value) {
    width = value;
    right = left + width - 1;
  }
  void setHeight(T value) {
    height = value;
    bottom = top + height - 1;
  }

  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height && right == o.right &&
           bottom == o.bottom;
  }
  bool operator!=(const TRect& o) const { return !(*this == o); }

  // Whether the two rectangles share at least one pixel (empty rectangles meet nothing).
  bool intersects(const TRect& o) const {
    return width > 0 && height > 0 && o.width > 0 && o.height > 0 && left <= o.right && o.left <= right &&
           top <= o.bottom && o.top <= bottom;
  }
  // The common part; a zero rectangle when they do not meet.
  TRect intersection(const TRect& o) const {
    if (!intersects(o)) return TRect();
    return fromEdges(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                     std::min(bottom, o.bottom));
  }
  bool contains(const TPoint<T>& p) const {
    return width > 0 && height > 0 && p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  bool contains(const TRect& o) const {
    return o.width > 0 && o.height > 0 && o.left >= left && o.right <= right && o.top >= top &&
           o.bottom <= bottom;
  }
};

}  // namespace velmora
