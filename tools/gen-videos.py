#!/usr/bin/env python3
"""Makes the videos of the scenario tests and the demo's opening movie.

Scenario videos are colour-coded: every frame is one flat colour, so a frame can be
recognised on screen after lossy coding. Ogg Theora is encoded by the ffmpeg command
(libtheora), bit-exact so that a run reproduces the committed files with the same
ffmpeg; ".mja" files (the engine's motion JPEG: "MJA", a flags byte, the frame rate as
a 32-bit little-endian number, then length-prefixed JPEG frames) are put together here
from JPEG frames that ffmpeg encodes.

    tools/gen-videos.py [--root DIR]
"""

import argparse
import os
import struct
import subprocess

COLOURS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "blue": (0, 0, 255),
    "white": (255, 255, 255),
    "black": (0, 0, 0),
}


def ffmpeg(args, data=None):
    command = ["ffmpeg", "-v", "error", "-y"] + args
    return subprocess.run(command, input=data, check=True, capture_output=True).stdout


def raw_frames(colours, width, height):
    return b"".join(bytes(COLOURS[c]) * (width * height) for c in colours)


def theora(path, colours, width, height, fps):
    ffmpeg(["-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-r", str(fps), "-i", "-",
            "-c:v", "libtheora", "-q:v", "10", "-g", "1", "-fflags", "+bitexact", "-flags", "+bitexact",
            "-map_metadata", "-1", path], raw_frames(colours, width, height))


def jpeg(colour, width, height, grey=False):
    pixel_format = "gray" if grey else "rgb24"
    pixel = bytes([COLOURS[colour][0]]) if grey else bytes(COLOURS[colour])
    return ffmpeg(["-f", "rawvideo", "-pix_fmt", pixel_format, "-s", f"{width}x{height}", "-i", "-",
                   "-frames:v", "1", "-c:v", "mjpeg", "-q:v", "2", "-fflags", "+bitexact",
                   "-flags", "+bitexact", "-f", "mjpeg", "-"], pixel * (width * height))


def mja(path, colours, width, height, fps, masks=None):
    data = b"MJA" + bytes([1 if masks else 0]) + struct.pack("<I", fps)
    for index, colour in enumerate(colours):
        frame = jpeg(colour, width, height)
        data += struct.pack("<I", len(frame)) + frame
        if masks:
            mask = jpeg(masks[index], width, height, grey=True)
            data += struct.pack("<I", len(mask)) + mask
    with open(path, "wb") as out:
        out.write(data)


def scenario_videos(root):
    layer = os.path.join(root, "tests/scenarios/videolayer")
    # "colors" names both files; the .mja wins, so the .ogv is all black.
    mja(os.path.join(layer, "colors.mja"), ["red", "green", "blue", "white"], 64, 48, 10)
    theora(os.path.join(layer, "colors.ogv"), ["black"] * 4, 64, 48, 10)
    theora(os.path.join(layer, "only.ogv"), ["red", "green", "blue", "white"], 64, 48, 10)
    # Opaque left half, see-through right half (mask white / black per frame).
    mja(os.path.join(layer, "masked.mja"), ["blue", "blue"], 64, 48, 10, masks=["white", "black"])
    movie = os.path.join(root, "tests/scenarios/videomovie")
    theora(os.path.join(movie, "movie.ogv"), ["red", "green", "blue"], 64, 32, 10)
    with open(os.path.join(movie, "notvideo.ogv"), "wb") as out:
        out.write(b"This is no video at all.\n" * 20)
    with open(os.path.join(movie, "empty.mja"), "wb") as out:
        out.write(b"MJA\0" + struct.pack("<I", 30))


def demo_opening(root):
    # Two and a half seconds of drifting colour gradients behind a light band, fading
    # in and out; small and scaled up by the player.
    path = os.path.join(root, "games/demo/video/opening.ogv")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ffmpeg(["-f", "lavfi", "-i", "gradients=s=320x180:r=24:d=2.5:speed=0.03:seed=7:c0=0x1d2b53:c1=0x7e2553:"
            "c2=0xff77a8:c3=0x29adff:n=4",
            "-vf", "drawbox=x=40:y=78:w=240:h=24:color=white@0.35:t=fill,fade=in:0:12,fade=out:48:12",
            "-c:v", "libtheora", "-q:v", "7", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
            path])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    scenario_videos(args.root)
    demo_opening(args.root)


if __name__ == "__main__":
    main()
