#!/usr/bin/env python3
"""Draws every image of the bundled demo game (games/demo) from code.

Python 3 standard library only: shapes are rasterised here and written as PNG with
zlib and struct. The output is deterministic (a fixed pseudo-random seed, no time
stamps), so running the script again reproduces the committed files; --check
verifies that, comparing the header and the decompressed image data so that another
zlib build does not matter.

    tools/gen-demo-art.py [--out DIR] [--check]
"""

import argparse
import math
import os
import struct
import sys
import zlib

GAME_W, GAME_H = 1280, 720

# ---------------------------------------------------------------------------
# PNG writing


def _filter_rows(raw_rows, bpp):
    """Filters each row with None, Sub or Up, whichever has the smallest sum of
    absolute differences (the usual heuristic); returns the filtered stream."""
    out = bytearray()
    prev = bytes(len(raw_rows[0])) if raw_rows else b""
    for row in raw_rows:
        row = bytes(row)
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(len(row)))
        up = bytes((a - b) & 255 for a, b in zip(row, prev))
        best, best_type, best_cost = row, 0, None
        for kind, data in ((0, row), (1, sub), (2, up)):
            cost = sum(b if b < 128 else 256 - b for b in data)
            if best_cost is None or cost < best_cost:
                best, best_type, best_cost = data, kind, cost
        out.append(best_type)
        out += best
        prev = row
    return bytes(out)


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


# PNG colour types used here: 0 grey, 2 RGB, 6 RGBA.
CHANNELS = {0: 1, 2: 3, 6: 4}


def png_bytes(width, height, color_type, raw_rows):
    """The bytes of an 8-bit PNG file (one IDAT chunk, no ancillary chunks)."""
    stream = _filter_rows(raw_rows, CHANNELS[color_type])
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(stream, 9)) +
            _chunk(b"IEND", b""))
    return data


def png_contents(data):
    """(IHDR body, decompressed image stream) of PNG file bytes, or None when the
    signature, a chunk's length or its CRC is wrong."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    pos, header, idat = 8, None, bytearray()
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4 or struct.unpack(">I", crc)[0] != zlib.crc32(kind + body) & 0xFFFFFFFF:
            return None
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            try:
                return header, zlib.decompress(bytes(idat))
            except zlib.error:
                return None
        pos += 12 + length
    return None


# ---------------------------------------------------------------------------
# Drawing


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


class Rng:
    """A small linear congruential generator, so the art never depends on the
    Python version's random module."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def uniform(self, lo, hi):
        return lo + (hi - lo) * self.next()


class Canvas:
    """An RGBA picture with straight (not premultiplied) alpha, channels 0-255."""

    def __init__(self, w, h, color=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(int(c) for c in color) * (w * h))

    def fill_row(self, y, color):
        r, g, b = (int(round(c)) for c in color[:3])
        a = int(round(color[3])) if len(color) > 3 else 255
        self.px[y * self.w * 4:(y + 1) * self.w * 4] = bytes((r, g, b, a)) * self.w

    def blend(self, x, y, color, alpha):
        """Source-over of colour (r, g, b) with coverage alpha 0-1 onto one pixel."""
        if alpha <= 0.0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        i = (y * self.w + x) * 4
        p = self.px
        da = p[i + 3] / 255.0
        oa = alpha + da * (1.0 - alpha)
        if oa <= 0.0:
            return
        for c in range(3):
            p[i + c] = int(round((color[c] * alpha + p[i + c] * da * (1.0 - alpha)) / oa))
        p[i + 3] = int(round(oa * 255))

    def shape(self, box, sdf, paint, alpha=1.0):
        """Fills the pixels of box (x0, y0, x1, y1) where the signed distance sdf(x, y)
        is negative, with a one-pixel soft edge; paint(x, y) gives (r, g, b) or
        (r, g, b, a) with a 0-1."""
        x0, y0, x1, y1 = (int(v) for v in box)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                d = sdf(x + 0.5, y + 0.5)
                if d >= 0.5:
                    continue
                color = paint(x + 0.5, y + 0.5)
                a = clamp(0.5 - d) * alpha * (color[3] if len(color) > 3 else 1.0)
                self.blend(x, y, color, a)

    def draw(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                i = (y * other.w + x) * 4
                a = other.px[i + 3]
                if a:
                    self.blend(ox + x, oy + y, other.px[i:i + 3], a / 255.0)

    def rows(self, channels):
        stride = self.w * 4
        for y in range(self.h):
            row = self.px[y * stride:(y + 1) * stride]
            if channels == 4:
                yield row
            elif channels == 3:
                out = bytearray(self.w * 3)
                out[0::3], out[1::3], out[2::3] = row[0::4], row[1::4], row[2::4]
                yield out
            else:
                yield row[0::4]

    def crop(self, x0, y0, w, h):
        out = Canvas(w, h)
        for y in range(h):
            src = ((y0 + y) * self.w + x0) * 4
            out.px[y * w * 4:(y + 1) * w * 4] = self.px[src:src + w * 4]
        return out


def sdf_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sdf_round_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hw, hh = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return sdf


def sdf_polygon(points):
    """Signed distance to a closed polygon (negative inside, even-odd rule)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def sdf(x, y):
        best, inside = 1e9, False
        for (ax, ay), (bx, by) in edges:
            ex, ey = bx - ax, by - ay
            t = clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -best if inside else best

    return sdf


def solid(color):
    return lambda x, y: color


def vertical_gradient(y0, y1, top, bottom):
    return lambda x, y: mix(top, bottom, clamp((y - y0) / float(y1 - y0)))


def blur_alpha(mask, w, h, radius):
    """Separable box blur (two passes, close to a Gaussian) of a list of floats."""
    def box(src, n, stride, count, step):
        out, size = src[:], 2 * radius + 1
        for line in range(count):
            base = line * stride
            prefix = [0.0]
            for i in range(n):
                prefix.append(prefix[-1] + src[base + i * step])
            for i in range(n):
                lo, hi = max(0, i - radius), min(n, i + radius + 1)
                out[base + i * step] = (prefix[hi] - prefix[lo]) / size
        return out

    for _ in range(2):
        mask = box(mask, w, w, h, 1)
        mask = box(mask, h, 1, w, w)
    return mask


# ---------------------------------------------------------------------------
# The built-in bitmap font: 5x7 capitals, '#' is ink.

FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    " ": ["....."] * 7,
}
GLYPH_W, GLYPH_H = 5, 7


def text_cells(text):
    """The ink cells (column, row) of a word set in the bitmap font, one column of
    space between letters; returns (cells, columns)."""
    cells = []
    for n, ch in enumerate(text):
        for row, line in enumerate(FONT[ch]):
            for col, bit in enumerate(line):
                if bit == "#":
                    cells.append((n * (GLYPH_W + 1) + col, row))
    return cells, len(text) * (GLYPH_W + 1) - 1


def draw_text(canvas, text, cx, cy, cell, color, shadow=None):
    """Sets a word centred on (cx, cy) with square cells of the given size."""
    cells, cols = text_cells(text)
    x0 = int(round(cx - cols * cell / 2.0))
    y0 = int(round(cy - GLYPH_H * cell / 2.0))
    layers = ([(shadow, max(1, cell // 3))] if shadow else []) + [(color, 0)]
    for paint, offset in layers:
        for col, row in cells:
            x, y = x0 + col * cell + offset, y0 + row * cell + offset
            for yy in range(y, y + cell):
                for xx in range(x, x + cell):
                    canvas.blend(xx, yy, paint[:3], paint[3] if len(paint) > 3 else 1.0)


# ---------------------------------------------------------------------------
# The pictures


def sky(canvas, stops):
    """Vertical gradient through (position 0-1, colour) stops, one colour per row."""
    for y in range(canvas.h):
        t = y / float(canvas.h - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                canvas.fill_row(y, mix(c0, c1, (t - t0) / (t1 - t0)) + (255,))
                break


def stars(canvas, rng, count, max_y):
    for _ in range(count):
        x, y = rng.uniform(0, canvas.w), rng.uniform(0, max_y)
        r = rng.uniform(0.6, 1.6)
        bright = clamp(1.2 - y / max_y) * rng.uniform(0.4, 1.0)
        canvas.shape((x - 3, y - 3, x + 4, y + 4), sdf_circle(x, y, r), solid((255, 250, 235)), bright)


def moon(canvas, cx, cy, r, color):
    glow = lambda x, y: color + (0.25 * (1.0 - clamp((math.hypot(x - cx, y - cy) - r) / (2.2 * r))) ** 2,)
    canvas.shape((cx - 3.3 * r, cy - 3.3 * r, cx + 3.3 * r, cy + 3.3 * r), sdf_circle(cx, cy, 3.2 * r), glow)
    canvas.shape((cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2), sdf_circle(cx, cy, r), solid(color))


def hills(canvas, base, waves, top_color, bottom_color):
    """A ridge y = base + sum of sines, filled down to the bottom edge with a soft top."""
    for x in range(canvas.w):
        ridge = base + sum(a * math.sin(x * f + p) for a, f, p in waves)
        for y in range(max(0, int(ridge) - 1), canvas.h):
            cover = clamp(y + 1 - ridge)
            t = clamp((y - ridge) / float(canvas.h - ridge + 1))
            canvas.blend(x, y, mix(top_color, bottom_color, t), cover)


def cloud(canvas, cx, cy, scale, color, alpha):
    puffs = [(-1.6, 0.3, 0.8), (-0.7, -0.2, 1.1), (0.4, -0.4, 1.2), (1.4, 0.1, 0.9), (0.0, 0.4, 1.0)]
    circles = [(cx + dx * scale, cy + dy * scale, r * scale) for dx, dy, r in puffs]
    sdf = lambda x, y: min(math.hypot(x - px, y - py) - r for px, py, r in circles)
    top, bottom = cy - 1.8 * scale, cy + 1.5 * scale
    shade = lambda x, y: mix(color, (color[0] * 0.8, color[1] * 0.78, color[2] * 0.9), clamp((y - top) / (bottom - top)))
    canvas.shape((cx - 2.6 * scale, top, cx + 2.6 * scale, bottom), sdf, shade, alpha)


def title_background():
    c = Canvas(GAME_W, GAME_H)
    sky(c, [(0.0, (18, 20, 58)), (0.45, (72, 58, 120)), (0.72, (220, 130, 120)), (1.0, (250, 200, 150))])
    stars(c, Rng(7), 140, 330)
    moon(c, 1010, 150, 46, (255, 244, 214))
    for cx, cy, s in ((260, 250, 40), (760, 330, 30), (1120, 390, 26)):
        cloud(c, cx, cy, s, (250, 214, 214), 0.55)
    hills(c, 500, [(28, 0.006, 0.5), (12, 0.017, 2.0)], (120, 84, 140), (90, 60, 120))
    hills(c, 560, [(34, 0.0045, 2.3), (10, 0.021, 0.7)], (70, 62, 110), (50, 44, 86))
    hills(c, 630, [(26, 0.007, 4.1), (8, 0.027, 1.3)], (34, 36, 66), (24, 24, 48))
    return c


def street_background():
    c = Canvas(GAME_W, GAME_H)
    sky(c, [(0.0, (8, 10, 30)), (0.55, (28, 34, 78)), (1.0, (46, 40, 82))])
    stars(c, Rng(11), 90, 260)
    moon(c, 210, 120, 34, (236, 238, 255))
    rng = Rng(23)
    # Two rows of buildings: far ones pale and tall, near ones dark with lit windows.
    for row, (color, base, lit) in enumerate((((40, 44, 86), 560, 0.0), ((20, 20, 42), 590, 0.45))):
        x = -20 if row else 10
        while x < GAME_W:
            w = int(rng.uniform(90, 170))
            top = int(base - rng.uniform(160, 330) + row * 60)
            c.shape((x, top, x + w, base + 1), lambda px, py, x=x, w=w, t=top: max(x - px, px - x - w, t - py), solid(color))
            if lit:
                for wy in range(top + 22, base - 30, 38):
                    for wx in range(x + 14, x + w - 26, 30):
                        if rng.next() < lit:
                            warm = mix((255, 210, 120), (255, 236, 180), rng.next())
                            c.shape((wx, wy, wx + 14, wy + 20), lambda px, py: -1.0, solid(warm))
            x += w + int(rng.uniform(4, 24))
    # Pavement and road.
    for y in range(590, GAME_H):
        c.fill_row(y, (52, 50, 70) if y < 624 else mix((30, 30, 42), (18, 18, 26), (y - 624) / 96.0))
    c.fill_row(624, (90, 88, 110))
    for x0 in range(40, GAME_W, 200):
        c.shape((x0, 668, x0 + 110, 676), sdf_round_rect(x0, 668, x0 + 110, 676, 3), solid((200, 190, 150)), 0.6)
    # Street lamps with a warm pool of light.
    for lx in (180, 640, 1100):
        glow = lambda x, y, lx=lx: (255, 214, 140, 0.45 * (1.0 - clamp(math.hypot(x - lx, (y - 430) * 1.2) / 170.0)) ** 2)
        c.shape((lx - 180, 260, lx + 180, 624), lambda x, y: -1.0, glow)
        c.shape((lx - 4, 430, lx + 4, 624), lambda x, y, lx=lx: max(lx - 3 - x, x - lx - 3, 434 - y), solid((16, 16, 28)))
        c.shape((lx - 18, 416, lx + 18, 440), sdf_round_rect(lx - 16, 418, lx + 16, 438, 6), solid((255, 236, 190)))
    return c


def logo():
    cell, pad = 18, 30
    cells, cols = text_cells("VELMORA")
    w, h = cols * cell + 2 * pad, GLYPH_H * cell + 2 * pad
    mask = [0.0] * (w * h)
    for col, row in cells:
        for y in range(pad + row * cell, pad + (row + 1) * cell):
            for x in range(pad + col * cell, pad + (col + 1) * cell):
                mask[y * w + x] = 1.0
    glow = blur_alpha(mask, w, h, 6)
    c = Canvas(w, h, (40, 20, 70, 0))
    for y in range(h):
        for x in range(w):
            g = glow[y * w + x]
            if g > 0.002:
                c.blend(x, y, (40, 20, 70), min(1.0, g * 1.6) * 0.85)
    top, bottom = pad, pad + GLYPH_H * cell
    for col, row in cells:
        x0, y0 = pad + col * cell, pad + row * cell
        # Each block is a slightly rounded tile with a vertical gold gradient, so the
        # letters keep their built-from-blocks look.
        c.shape((x0, y0, x0 + cell, y0 + cell), sdf_round_rect(x0 + 0.5, y0 + 0.5, x0 + cell - 0.5, y0 + cell - 0.5, 3),
                vertical_gradient(top, bottom, (255, 246, 210), (236, 164, 70)))
        c.shape((x0 + 3, y0 + 3, x0 + cell - 3, y0 + 6), sdf_round_rect(x0 + 3, y0 + 3, x0 + cell - 3, y0 + 6, 1.5),
                solid((255, 255, 255)), 0.5)
    return c


BUTTON_W, BUTTON_H = 320, 72


def button(word, hover):
    c = Canvas(BUTTON_W, BUTTON_H, (30, 30, 60, 0))
    body = sdf_round_rect(2, 2, BUTTON_W - 2, BUTTON_H - 2, 20)
    if hover:
        fill = vertical_gradient(2, BUTTON_H, (255, 214, 140, 0.95), (226, 140, 90, 0.95))
        border, ink, shadow = (255, 248, 222), (60, 28, 50), (255, 255, 255, 0.35)
    else:
        fill = vertical_gradient(2, BUTTON_H, (60, 56, 120, 0.78), (30, 28, 70, 0.78))
        border, ink, shadow = (190, 180, 240), (246, 240, 255), (10, 8, 30, 0.6)
    c.shape((0, 0, BUTTON_W, BUTTON_H), lambda x, y: abs(body(x, y) + 1.5) - 1.5, solid(border))
    c.shape((0, 0, BUTTON_W, BUTTON_H), lambda x, y: body(x, y) + 3.0, fill)
    draw_text(c, word, BUTTON_W / 2.0, BUTTON_H / 2.0, 4, ink, shadow)
    return c


def message_frame():
    w, h = 1200, 200
    c = Canvas(w, h, (16, 18, 40, 0))
    body = sdf_round_rect(3, 3, w - 3, h - 3, 24)
    c.shape((0, 0, w, h), lambda x, y: body(x, y) + 2.0, vertical_gradient(0, h, (30, 32, 72, 0.78), (12, 14, 36, 0.84)))
    c.shape((0, 0, w, h), lambda x, y: abs(body(x, y) + 1.5) - 1.5, solid((210, 200, 255, 0.9)))
    inner = sdf_round_rect(12, 12, w - 12, h - 12, 16)
    c.shape((0, 0, w, h), lambda x, y: abs(inner(x, y)) - 0.6, solid((210, 200, 255, 0.35)))
    return c


def emblem_frame(n, frames=8):
    """A gold ring holding a star that turns one fifth of a turn over the loop (so the
    loop is seamless) and bobs up and down."""
    size = 128
    c = Canvas(size, size, (120, 80, 20, 0))
    cx, cy = 64.0, 64.0 + 5.0 * math.sin(2 * math.pi * n / frames)
    c.shape((0, 0, size, size), sdf_circle(cx + 2, cy + 3, 52), solid((20, 10, 40, 0.35)))
    ring = sdf_circle(cx, cy, 50)
    c.shape((0, 0, size, size), lambda x, y: abs(ring(x, y) + 5) - 5,
            vertical_gradient(cy - 50, cy + 50, (255, 236, 160), (200, 120, 40)))
    c.shape((0, 0, size, size), sdf_circle(cx, cy, 40), vertical_gradient(cy - 40, cy + 40, (70, 50, 130, 0.9), (40, 26, 90, 0.9)))
    turn = 2 * math.pi / 5 * n / frames - math.pi / 2
    points = []
    for k in range(10):
        r = 34 if k % 2 == 0 else 14
        a = turn + k * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.shape((cx - 36, cy - 36, cx + 36, cy + 36), sdf_polygon(points),
            vertical_gradient(cy - 34, cy + 34, (255, 250, 220), (250, 190, 80)))
    return c


def rule_iris():
    """Grey rule for an iris: black at the centre, white at the corners, so a rule
    transition opens a circle from the middle."""
    c = Canvas(GAME_W, GAME_H)
    far = math.hypot(GAME_W / 2.0, GAME_H / 2.0)
    for y in range(GAME_H):
        dy = y + 0.5 - GAME_H / 2.0
        row = bytes(int(255 * math.hypot(x + 0.5 - GAME_W / 2.0, dy) / far) for x in range(GAME_W))
        c.px[y * GAME_W * 4:(y + 1) * GAME_W * 4:4] = row
    return c


def rule_diagonal():
    """Grey rule for a wipe from the top left to the bottom right corner."""
    c = Canvas(GAME_W, GAME_H)
    span = float(GAME_W + GAME_H - 2)
    for y in range(GAME_H):
        c.px[y * GAME_W * 4:(y + 1) * GAME_W * 4:4] = bytes(int(255 * (x + y) / span) for x in range(GAME_W))
    return c


def emblem_strip():
    frames = [emblem_frame(n) for n in range(8)]
    strip = Canvas(128 * 8, 128)
    for n, frame in enumerate(frames):
        for y in range(128):
            dst = (y * strip.w + n * 128) * 4
            strip.px[dst:dst + 128 * 4] = frame.px[y * 512:(y + 1) * 512]
    return strip, frames


def pictures():
    """Yields (relative path, canvas, PNG colour type) for every image of the game."""
    yield "image/title_bg.png", title_background(), 2
    yield "image/street_bg.png", street_background(), 2
    yield "image/logo.png", logo(), 6
    for word in ("START", "GALLERY", "QUIT"):
        yield "image/button_%s.png" % word.lower(), button(word, False), 6
        yield "image/button_%s_on.png" % word.lower(), button(word, True), 6
    yield "image/message_frame.png", message_frame(), 6
    strip, frames = emblem_strip()
    yield "image/emblem_strip.png", strip, 6
    for n, frame in enumerate(frames):
        yield "image/emblem/emblem_%d.png" % n, frame, 6
    yield "rule/iris.png", rule_iris(), 0
    yield "rule/diagonal.png", rule_diagonal(), 0


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "games", "demo"), help="game folder")
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in the game folder instead of writing")
    args = parser.parse_args()
    stale = 0
    for rel, canvas, color_type in pictures():
        data = png_bytes(canvas.w, canvas.h, color_type, list(canvas.rows(CHANNELS[color_type])))
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, "rb") as f:
                    found = png_contents(f.read())
            except OSError:
                found = None
            if found != png_contents(data):
                print("gen-demo-art: %s differs from what the script draws" % rel, file=sys.stderr)
                stale += 1
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("%-34s %5dx%-4d %8d bytes" % (rel, canvas.w, canvas.h, len(data)))
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
