#!/usr/bin/env python3
"""Writes the sound test fixtures: small WAVE files made here and Ogg Vorbis files
encoded from them with oggenc (vorbis-tools). Run from this folder; the outputs are
committed, so tests never need the encoder."""
import math
import struct
import subprocess
import wave


def write_wave(name, rate, channels, width, frames):
    with wave.open(name, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(width)
        out.setframerate(rate)
        out.writeframes(frames)


def tone16(rate, channels, seconds, freq, amplitude=0.5):
    data = bytearray()
    for i in range(int(rate * seconds)):
        value = int(amplitude * 32767 * math.sin(2 * math.pi * freq * i / rate))
        data += struct.pack("<h", value) * channels
    return bytes(data)


def main():
    # 8-bit mono 22050 Hz: a ramp, so every byte of the data chunk is known.
    write_wave("ramp8.wav", 22050, 1, 1, bytes(i % 256 for i in range(2205)))
    # 16-bit stereo 44100 Hz, 0.05 s: left and right differ.
    data = bytearray()
    for i in range(2205):
        data += struct.pack("<hh", (i * 7) % 65536 - 32768, -((i * 3) % 32768))
    write_wave("stereo16.wav", 44100, 2, 2, bytes(data))
    # Vorbis: an intro and a loop body at one format, and a plain short tone.
    write_wave("tmp_a.wav", 44100, 2, 2, tone16(44100, 2, 0.5, 440))
    write_wave("tmp_b.wav", 44100, 2, 2, tone16(44100, 2, 0.75, 660))
    write_wave("tmp_mono.wav", 22050, 1, 2, tone16(22050, 1, 0.3, 330))
    for source, target in (("tmp_a.wav", "loop_a.ogg"), ("tmp_b.wav", "loop_b.ogg"), ("tmp_mono.wav", "mono.ogg")):
        subprocess.run(["oggenc", "-Q", "-q", "0", "--serial", "7", "-o", target, source], check=True)
    # A WAVE "_a" whose "_b" exists too, for the joint in PCM.
    write_wave("pcm_a.wav", 8000, 1, 2, tone16(8000, 1, 0.1, 200))
    write_wave("pcm_b.wav", 8000, 1, 2, tone16(8000, 1, 0.2, 300))
    # An "_a" without its "_b".
    write_wave("lonely_a.wav", 8000, 1, 1, bytes(range(0, 256, 4)) * 10)
    for name in ("tmp_a.wav", "tmp_b.wav", "tmp_mono.wav"):
        import os
        os.remove(name)


if __name__ == "__main__":
    main()
