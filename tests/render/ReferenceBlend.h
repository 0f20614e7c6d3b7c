// An independent, one-pixel-at-a-time statement of the software renderer's compositing
// formulas, written with floor divisions instead of shifts. Tests compare the renderer
// against it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace velmora::reference {

using Pixel = std::array<int, 4>;  // B, G, R, A

inline int fdiv256(int v) {
  return int(std::floor(double(v) / 256.0));
}
inline int times(int x, int y) {
  return fdiv256(x * y);
}  // x (x) y
inline int clamp255(int v) {
  return std::min(v, 255);
}

// Opaque target: colour bytes per the mode table; the alpha byte only changes for a
// full-alpha opaque copy.
inline Pixel opaqueTarget(int mode, bool alphaSource, int a, Pixel s, Pixel d) {
  const bool full = a == 255;
  const int sa = s[3];
  if (alphaSource && sa == 0) return d;
  if (mode == 0 && full && !alphaSource) return s;
  Pixel out = d;
  for (int c = 0; c < 3; ++c) {
    const int sv = s[c], dv = d[c];
    int t =
        full ? (alphaSource ? fdiv256(sv * sa) : sv) : (alphaSource ? times(sa, times(a, sv)) : times(a, sv));
    switch (mode) {
      case 0:
        out[c] = full ? dv + fdiv256(sa * (sv - dv))
                      : (alphaSource ? dv + times(sa, fdiv256(a * (sv - dv))) : dv + fdiv256(a * (sv - dv)));
        break;
      case 1:
        out[c] = clamp255(dv + t);
        break;
      case 2:
        if (full)
          out[c] = alphaSource ? times(dv, 255 - fdiv256((255 - sv) * sa)) : times(sv, dv);
        else
          out[c] = alphaSource ? times(dv, 255 - times(sa, times(a, 255 - sv)))
                               : times(dv, 255 - times(a, 255 - sv));
        break;
      case 4:
        out[c] = clamp255(dv + t - fdiv256(dv * t));
        break;
    }
  }
  return out;
}

// Alpha target: source-over of the separable modes with one division by the new alpha.
inline Pixel alphaTarget(int mode, bool alphaSource, int a, Pixel s, Pixel d) {
  const bool full = a == 255;
  const int sa = s[3];
  if (alphaSource && sa == 0) return d;
  Pixel out = d;
  if (mode == 0 && full && !alphaSource) return Pixel{s[0], s[1], s[2], 255};
  if (mode == 0 && full && alphaSource) {
    const float k = (255.0f - float(sa)) / 255.0f;
    const float o = float(d[3]) * k + float(sa);
    if (o < 0.5f) return d;
    for (int c = 0; c < 3; ++c)
      out[c] = std::min(
          255,
          int((float(s[c]) * float(sa) / 255.0f + float(d[c]) * (float(d[3]) / 255.0f) * k) / (o / 255.0f)));
    out[3] = std::min(255, int(o));
    return out;
  }
  const int A = full ? (alphaSource ? sa : 255) : (alphaSource ? times(a, sa) : a);
  const int ab = d[3];
  const int o = A + fdiv256(ab * (255 - A));
  if (o == 0) return d;
  for (int c = 0; c < 3; ++c) {
    const int x = fdiv256(d[c] * ab), y = times(A, s[c]);
    int value = 0;
    switch (mode) {
      case 0:
        value = fdiv256(x * (255 - A)) + y;
        break;
      case 1:
        value = times(A, times(ab, clamp255(s[c] + d[c]))) + fdiv256(x * (255 - A)) + fdiv256(y * (255 - ab));
        break;
      case 2:
        value = times(x, y) + fdiv256(x * (255 - A)) + fdiv256(y * (255 - ab));
        break;
      case 4:
        value = clamp255(x + fdiv256(y * (255 - x)));
        break;
    }
    out[c] = std::min(255, int(float(value) / (float(o) / 255.0f)));
  }
  out[3] = o;
  return out;
}

inline Pixel blend(int mode, bool alphaSource, int a, bool alphaTargetKind, Pixel s, Pixel d) {
  return alphaTargetKind ? alphaTarget(mode, alphaSource, a, s, d) : opaqueTarget(mode, alphaSource, a, s, d);
}

}  // namespace velmora::reference
