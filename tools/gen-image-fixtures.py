#!/usr/bin/env python3
"""Writes the image fixtures of tests/render/data and the seed corpora of
fuzz/corpus/{png,jpg,psd}, together with tests/render/data/expected.txt: for every
fixture the surface format, size and pixel bytes the loader must produce, computed
here from the pixels the file was made from.

PNG and PSD files are written with the standard library only; JPEG files are made
from PPM/PGM pictures by cjpeg (Debian package libjpeg-turbo-progs).

Run from the repository root:  tools/gen-image-fixtures.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "render", "data")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")

GREY, RGB, ARGB = 0, 1, 2
manifest = []  # (file, alpha file or "-", format, width, height, tolerance, bytes)


def expect(name, fmt, width, height, pixels, tolerance=0, alpha_file="-"):
    manifest.append((name, alpha_file, fmt, width, height, tolerance, bytes(pixels)))


def write(relative, data):
    path = os.path.join(DATA, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


# ---------------------------------------------------------------- PNG

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Packs a row of samples MSB first (depth < 8) or big-endian (16)."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, accumulator, bits = bytearray(), 0, 0
    for s in samples:
        accumulator = (accumulator << depth) | s
        bits += depth
        if bits == 8:
            out.append(accumulator)
            accumulator, bits = 0, 0
    if bits:
        out.append(accumulator << (8 - bits))
    return bytes(out)


def scanlines(image, width, height, depth, interlace):
    """image[y][x] is a tuple of samples; returns the filtered (type 0) data stream."""
    def rows(xs, ys):
        return b"".join(b"\0" + pack_row([s for x in xs for s in image[y][x]], depth) for y in ys)
    if not interlace:
        return rows(range(width), range(height))
    data = b""
    for x0, y0, dx, dy in ADAM7:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if len(xs) and len(ys):
            data += rows(xs, ys)
    return data


def png(width, height, depth, colour_type, image, interlace=0, before_idat=(), first=()):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    data = zlib.compress(scanlines(image, width, height, depth, interlace), 9)
    body = b"".join(first) + chunk(b"IHDR", header) + b"".join(before_idat)
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def sample(x, y, seed, maximum):
    return (x * 37 + y * 91 + seed * 53 + x * y * 7) % (maximum + 1)


def grey_fixture(name, depth, width=7, height=5, interlace=0, trns=False):
    top = (1 << depth) - 1
    image = [[(sample(x, y, depth, top),) for x in range(width)] for y in range(height)]
    extra = [chunk(b"tRNS", struct.pack(">H", image[0][0][0]))] if trns else []
    write(name, png(width, height, depth, 0, image, interlace, extra))
    if depth == 16:
        pixels = [image[y][x][0] >> 8 for y in range(height) for x in range(width)]
    else:
        pixels = [image[y][x][0] * 255 // top for y in range(height) for x in range(width)]
    expect(name, GREY, width, height, pixels)


def grey_alpha_fixture(name, depth, width=7, height=5):
    top = (1 << depth) - 1
    image = [[(sample(x, y, 1, top), sample(x, y, 2, top)) for x in range(width)] for y in range(height)]
    write(name, png(width, height, depth, 4, image))
    shift = 8 if depth == 16 else 0
    pixels = []
    for y in range(height):
        for x in range(width):
            g, a = (v >> shift for v in image[y][x])
            pixels += [g, g, g, a]
    expect(name, ARGB, width, height, pixels)


def colour_fixture(name, depth, alpha, width=7, height=5, interlace=0, trns=False):
    top = (1 << depth) - 1
    channels = 4 if alpha else 3
    image = [[tuple(sample(x, y, c + 3, top) for c in range(channels)) for x in range(width)]
             for y in range(height)]
    extra = []
    if trns:  # a transparent colour is ignored: RGB stays opaque
        extra.append(chunk(b"tRNS", b"".join(struct.pack(">H", v) for v in image[0][0])))
    write(name, png(width, height, depth, 6 if alpha else 2, image, interlace, extra))
    shift = 8 if depth == 16 else 0
    pixels = []
    for y in range(height):
        for x in range(width):
            v = [s >> shift for s in image[y][x]]
            pixels += [v[2], v[1], v[0], v[3] if alpha else 255]
    expect(name, ARGB if alpha else RGB, width, height, pixels)


def palette_fixture(name, depth, transparency, width=7, height=5):
    entries = 1 << depth if depth < 8 else 40
    palette = [((i * 67) % 256, (i * 29 + 11) % 256, (i * 151 + 5) % 256) for i in range(entries)]
    trns = [(i * 97) % 256 for i in range(entries // 2)] if transparency else []
    image = [[(sample(x, y, 9, entries - 1),) for x in range(width)] for y in range(height)]
    extra = [chunk(b"PLTE", b"".join(bytes(p) for p in palette))]
    if trns:
        extra.append(chunk(b"tRNS", bytes(trns)))
    write(name, png(width, height, depth, 3, image, 0, extra))
    pixels = []
    for y in range(height):
        for x in range(width):
            i = image[y][x][0]
            r, g, b = palette[i]
            pixels += [b, g, r, (trns[i] if i < len(trns) else 255) if transparency else 255]
    expect(name, ARGB if transparency else RGB, width, height, pixels)


def png_fixtures():
    for depth in (1, 2, 4, 8, 16):
        grey_fixture("png/grey%d.png" % depth, depth)
    grey_fixture("png/grey8_trns.png", 8, trns=True)
    grey_alpha_fixture("png/grey_alpha8.png", 8)
    grey_alpha_fixture("png/grey_alpha16.png", 16)
    colour_fixture("png/rgb8.png", 8, False)
    colour_fixture("png/rgb16.png", 16, False)
    colour_fixture("png/rgb8_trns.png", 8, False, trns=True)
    colour_fixture("png/rgba8.png", 8, True)
    colour_fixture("png/rgba16.png", 16, True)
    palette_fixture("png/palette8.png", 8, False)
    palette_fixture("png/palette4_trns.png", 4, True)
    palette_fixture("png/palette8_trns.png", 8, True)
    colour_fixture("png/rgba8_interlaced.png", 8, True, width=13, height=11, interlace=1)
    grey_fixture("png/grey2_interlaced.png", 2, width=13, height=11, interlace=1)

    # A file whose first chunk is not IHDR is refused (no expected pixels).
    image = [[(1, 2, 3)]]
    write("png/ihdr_not_first.png", png(1, 1, 8, 2, image, first=[chunk(b"tEXt", b"k\0v")]))

    # Comments: two tEXt chunks, one with an empty text, and a compressed one that is skipped.
    texts = [chunk(b"tEXt", b"Title\0Velmora screenshot"), chunk(b"tEXt", b"Empty\0"),
             chunk(b"zTXt", b"Zipped\0\0" + zlib.compress(b"not read"))]
    write("png/comments.png", png(2, 1, 8, 2, [[(10, 20, 30), (40, 50, 60)]], before_idat=texts))
    expect("png/comments.png", RGB, 2, 1, [30, 20, 10, 255, 60, 50, 40, 255])


# ---------------------------------------------------------------- extension choice

def solid_png(rgb):
    return png(1, 1, 8, 2, [[rgb]])


def extension_fixtures(jpeg_of):
    red, green, blue = (255, 0, 0), (0, 255, 0), (0, 0, 255)
    write("ext/a.PNG", solid_png(red))
    expect("ext/a.PNG", RGB, 1, 1, [0, 0, 255, 255])
    write("ext/a.Png", solid_png(green))
    expect("ext/a.Png", RGB, 1, 1, [0, 255, 0, 255])
    # A PNG behind a JPEG name: the JPEG loader refuses it, then every loader is tried.
    write("ext/misnamed.jpg", solid_png(blue))
    expect("ext/misnamed.jpg", RGB, 1, 1, [255, 0, 0, 255])
    # bg.png and bg.jpg: the name "bg" finds the PNG, registered first.
    write("ext/bg.png", solid_png(green))
    write("ext/bg.jpg", jpeg_of("ppm", 8, 8, [red] * 64, []))
    # photo exists only as photo.jpeg.
    write("ext/photo.jpeg", jpeg_of("ppm", 8, 8, [blue] * 64, []))


# ---------------------------------------------------------------- JPEG

def netpbm(kind, width, height, pixels):
    if kind == "pgm":
        return b"P5 %d %d 255\n" % (width, height) + bytes(pixels)
    return b"P6 %d %d 255\n" % (width, height) + b"".join(bytes(p) for p in pixels)


def make_jpeg_writer(workdir):
    def jpeg_of(kind, width, height, pixels, options):
        source = os.path.join(workdir, "in." + kind)
        with open(source, "wb") as out:
            out.write(netpbm(kind, width, height, pixels))
        command = ["cjpeg", "-quality", "100", "-sample", "1x1"] + options + [source]
        return subprocess.run(command, check=True, capture_output=True).stdout
    return jpeg_of


def quadrants(colours, size=16):
    """A size x size picture of four flat 8-aligned quadrants (exact under the DCT)."""
    half = size // 2
    return [colours[(y >= half) * 2 + (x >= half)] for y in range(size) for x in range(size)]


def jpeg_fixtures(jpeg_of):
    colours = [(200, 30, 40), (20, 180, 60), (30, 60, 220), (250, 250, 250)]
    picture = quadrants(colours)
    bgra = [v for r, g, b in picture for v in (b, g, r, 255)]
    write("jpg/baseline.jpg", jpeg_of("ppm", 16, 16, picture, ["-baseline"]))
    expect("jpg/baseline.jpg", RGB, 16, 16, bgra, tolerance=3)
    write("jpg/progressive.jpg", jpeg_of("ppm", 16, 16, picture, ["-progressive"]))
    expect("jpg/progressive.jpg", RGB, 16, 16, bgra, tolerance=3)

    greys = quadrants([0, 90, 170, 255])
    write("jpg/grey.jpg", jpeg_of("pgm", 16, 16, greys, []))
    expect("jpg/grey.jpg", GREY, 16, 16, greys, tolerance=1)

    # Partial blocks on both edges.
    odd = [(120, 200, 80)] * (13 * 9)
    write("jpg/odd_size.jpg", jpeg_of("ppm", 13, 9, odd, []))
    expect("jpg/odd_size.jpg", RGB, 13, 9, [v for r, g, b in odd for v in (b, g, r, 255)], tolerance=3)

    # A colour image with its separate alpha JPEG (the frame layout of motion-JPEG video).
    alpha = quadrants([0, 64, 200, 255])
    write("jpg/alpha_colour.jpg", jpeg_of("ppm", 16, 16, picture, []))
    write("jpg/alpha_mask.jpg", jpeg_of("pgm", 16, 16, alpha, []))
    rgba = [v for (r, g, b), a in zip(picture, alpha) for v in (b, g, r, a)]
    expect("jpg/alpha_colour.jpg", ARGB, 16, 16, rgba, tolerance=3, alpha_file="jpg/alpha_mask.jpg")


# ---------------------------------------------------------------- PSD

def packbits(row):
    """PackBits with runs of 3 or more as repeats (header 257 - n) and literals otherwise."""
    out, i = bytearray(), 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            out += bytes([257 - run, row[i]])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128:
            if i + 2 < len(row) and row[i] == row[i + 1] == row[i + 2]:
                break
            i += 1
        out += bytes([i - start - 1]) + bytes(row[start:i])
    return bytes(out)


def psd(width, height, planes, compression, packed_rows=None):
    """planes: one list of height rows (bytes) per channel."""
    header = b"8BPS" + struct.pack(">H", 1) + b"\0" * 6
    header += struct.pack(">HIIHH", len(planes), height, width, 8, 3)
    sections = struct.pack(">I", 0)  # colour mode data
    resources = b"8BIM" + struct.pack(">HBBI", 1005, 0, 0, 4) + b"\0\0\0\0"
    sections += struct.pack(">I", len(resources)) + resources
    layers = b"\0" * 6  # a layer and mask section the loader must step over
    sections += struct.pack(">I", len(layers)) + layers
    body = struct.pack(">H", compression)
    if compression == 0:
        body += b"".join(row for plane in planes for row in plane)
    else:
        rows = packed_rows or [packbits(row) for plane in planes for row in plane]
        body += b"".join(struct.pack(">H", len(r)) for r in rows) + b"".join(rows)
    return header + sections + body


def c_divide(a, b):
    """Integer division truncating toward zero, as the engine's C++ does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def unmatte(c, a):
    return max(0, min(255, c_divide((c - 255) * 256, a) + 255))


def psd_expected(width, height, planes, do_unmatte=True):
    pixels = []
    any_alpha = len(planes) == 4 and any(b for row in planes[3] for b in row)
    for y in range(height):
        for x in range(width):
            r, g, b = (planes[c][y][x] for c in range(3))
            a = planes[3][y][x] if len(planes) == 4 else 255
            if len(planes) == 4 and do_unmatte and 0 < a < 255:
                r, g, b = unmatte(r, a), unmatte(g, a), unmatte(b, a)
            pixels += [b, g, r, a if any_alpha else 255]
    return pixels


def psd_planes(width, height, channels, alpha=None):
    planes = []
    for c in range(channels):
        rows = []
        for y in range(height):
            if c == 3 and alpha is not None:
                rows.append(bytes(alpha(x, y) for x in range(width)))
            else:  # runs and literals both
                rows.append(bytes((x // 3 * 40 + y * 17 + c * 60) % 256 for x in range(width)))
        planes.append(rows)
    return planes


def psd_fixture(name, width, height, channels, compression, alpha=None, packed_rows=None):
    planes = psd_planes(width, height, channels, alpha)
    write(name, psd(width, height, planes, compression, packed_rows))
    expect(name, ARGB if channels == 4 else RGB, width, height, psd_expected(width, height, planes))


def psd_fixtures():
    ramp = lambda x, y: (x * 50 + y * 30) % 256  # includes 0, 255 and values between
    psd_fixture("psd/raw3.psd", 9, 4, 3, 0)
    psd_fixture("psd/raw4.psd", 9, 4, 4, 0, alpha=ramp)
    psd_fixture("psd/rle3.psd", 9, 4, 3, 1)
    psd_fixture("psd/rle4.psd", 9, 4, 4, 1, alpha=ramp)
    psd_fixture("psd/alpha_zero.psd", 5, 3, 4, 1, alpha=lambda x, y: 0)

    # The worked example: alpha 128 keeps red 255 and turns red 128 into 1.
    planes = [[bytes([255, 128])], [bytes([255, 0])], [bytes([0, 255])], [bytes([128, 128])]]
    write("psd/unmatte.psd", psd(2, 1, planes, 0))
    expect("psd/unmatte.psd", ARGB, 2, 1, psd_expected(2, 1, planes))

    # Header 128 repeats 129 times: a 130-pixel row of 129 x 7 and one literal 9.
    width = 130
    planes = [[bytes([7] * 129 + [9])] for _ in range(3)]
    packed = [bytes([128, 7, 0, 9])] * 3
    write("psd/rle_header128.psd", psd(width, 1, planes, 1, packed))
    expect("psd/rle_header128.psd", RGB, width, 1, psd_expected(width, 1, planes))


# ---------------------------------------------------------------- output

def write_manifest():
    lines = ["# file alpha-file format width height tolerance pixels(hex), written by tools/gen-image-fixtures.py"]
    for name, alpha_file, fmt, width, height, tolerance, pixels in manifest:
        lines.append("%s %s %d %d %d %d %s" % (name, alpha_file, fmt, width, height, tolerance, pixels.hex()))
    write("expected.txt", ("\n".join(lines) + "\n").encode())


def write_corpora():
    seeds = {
        "png": ["png/grey1.png", "png/palette4_trns.png", "png/rgba8_interlaced.png", "png/rgb16.png",
                "png/comments.png", "png/grey_alpha16.png"],
        "jpg": ["jpg/baseline.jpg", "jpg/progressive.jpg", "jpg/grey.jpg", "jpg/odd_size.jpg"],
        "psd": ["psd/raw4.psd", "psd/rle3.psd", "psd/rle4.psd", "psd/rle_header128.psd"],
    }
    for kind, files in seeds.items():
        folder = os.path.join(CORPUS, kind)
        os.makedirs(folder, exist_ok=True)
        for name in files:
            shutil.copyfile(os.path.join(DATA, name), os.path.join(folder, os.path.basename(name)))


def main():
    if shutil.which("cjpeg") is None:
        sys.exit("gen-image-fixtures: cjpeg not found (install libjpeg-turbo-progs)")
    with tempfile.TemporaryDirectory() as workdir:
        jpeg_of = make_jpeg_writer(workdir)
        png_fixtures()
        jpeg_fixtures(jpeg_of)
        extension_fixtures(jpeg_of)
        psd_fixtures()
    write_manifest()
    write_corpora()


if __name__ == "__main__":
    main()
