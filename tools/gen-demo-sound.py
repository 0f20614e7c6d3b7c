#!/usr/bin/env python3
"""Makes every sound of the bundled demo game (games/demo/sound) from code.

Tones, noise and a synthesised voice are computed here with Python's standard library
and written as WAVE; the longer ones are then encoded to Ogg Vorbis with oggenc
(vorbis-tools, installed by scripts/install-deps). The music is an intro (bgm_a) and a
loop (bgm_b) that the engine joins without a gap. A copy of the loop serves the music
benchmark (bench/music_game).

    tools/gen-demo-sound.py [--out DIR]
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 22050


def write_wave(path, channels, samples):
    """samples: a list of floats (mono) or of (left, right) pairs, in -1..1."""
    frames = bytearray()
    for sample in samples:
        for value in (sample if channels == 2 else (sample,)):
            frames += struct.pack("<h", int(max(-1.0, min(1.0, value)) * 32000))
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def encode(wav_path, ogg_path, quality):
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "1", "-o", ogg_path, wav_path], check=True)


def note_frequency(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def pluck(frequency, seconds, level):
    """A soft plucked tone: a few harmonics under an exponential decay, silent at its end."""
    count = int(RATE * seconds)
    out = []
    for i in range(count):
        t = i / RATE
        envelope = math.exp(-3.2 * t / seconds) * min(1.0, t * 200) * (1 - i / count)
        value = sum(math.sin(2 * math.pi * frequency * k * t) / (k * k) for k in (1, 2, 3))
        out.append(level * envelope * value)
    return out


def pad(frequencies, seconds, level):
    """A slow chord: sines that swell in and fade out inside their own slot."""
    count = int(RATE * seconds)
    out = []
    for i in range(count):
        t = i / RATE
        envelope = math.sin(math.pi * i / count) ** 2
        out.append(level * envelope * sum(math.sin(2 * math.pi * f * t) for f in frequencies) / len(frequencies))
    return out


def mix_into(track, start, samples):
    for i, value in enumerate(samples):
        if start + i < len(track):
            track[start + i] += value


def music(chords, seconds_per_chord, arpeggio, pad_level=0.22):
    """Chords as lists of MIDI notes: a pad per chord and an arpeggio over it, with the
    arpeggio a little to the right and the pad a little to the left."""
    slot = int(RATE * seconds_per_chord)
    left = [0.0] * (slot * len(chords))
    right = [0.0] * (slot * len(chords))
    step = slot // 8
    for index, chord in enumerate(chords):
        chord_pad = pad([note_frequency(n - 12) for n in chord], seconds_per_chord, pad_level)
        mix_into(left, index * slot, [v * 1.0 for v in chord_pad])
        mix_into(right, index * slot, [v * 0.7 for v in chord_pad])
        if not arpeggio:
            continue
        for beat in range(8):
            midi = chord[beat % len(chord)] + (12 if beat >= 4 else 0)
            # The last notes die away inside the loop, so the join is seamless.
            length = min(step * 2, slot * len(chords) - (index * slot + beat * step))
            tone = pluck(note_frequency(midi), length / RATE, 0.28)
            mix_into(left, index * slot + beat * step, [v * 0.6 for v in tone])
            mix_into(right, index * slot + beat * step, tone)
    return list(zip(left, right))


def click():
    rng = random.Random(7)
    count = int(RATE * 0.045)
    out, previous = [], 0.0
    for i in range(count):
        previous = 0.55 * previous + 0.45 * rng.uniform(-1, 1)  # a softened noise burst
        out.append(0.9 * previous * math.exp(-i / (count / 6)))
    return out


def chime():
    count = int(RATE * 1.4)
    partials = ((1.0, 1.0), (2.76, 0.5), (5.4, 0.25), (8.93, 0.12))
    return [
        0.5 * sum(a * math.sin(2 * math.pi * 880 * r * i / RATE) * math.exp(-i / RATE * (2.5 + r)) for r, a in partials)
        * min(1.0, i / 40)
        for i in range(count)
    ]


def voice():
    """A short vowel glide ("a-i") on a falling pitch: a pulse train through two
    formant resonators, with a breath of noise."""
    rng = random.Random(11)
    count = int(RATE * 1.3)
    out = []
    phase = 0.0
    state = [[0.0, 0.0], [0.0, 0.0]]
    for i in range(count):
        t = i / count
        pitch = 230 - 60 * t + 12 * math.sin(2 * math.pi * 3 * t)
        phase += pitch / RATE
        pulse = 1.0 if phase >= 1.0 else 0.0
        phase -= math.floor(phase)
        source = pulse + 0.03 * rng.uniform(-1, 1)
        formants = ((750 - 450 * t, 90), (1200 + 1100 * t, 120))
        value = 0.0
        for k, (frequency, bandwidth) in enumerate(formants):
            radius = math.exp(-math.pi * bandwidth / RATE)
            c1 = 2 * radius * math.cos(2 * math.pi * frequency / RATE)
            c2 = -radius * radius
            y = (1 - radius) * source + c1 * state[k][0] + c2 * state[k][1]
            state[k] = [y, state[k][0]]
            value += y
        envelope = math.sin(math.pi * min(1.0, t * 1.15)) ** 0.5 if t < 0.87 else 0.0
        out.append(2.2 * value * envelope)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "games", "demo", "sound"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    c, am, f, g = [60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]
    with tempfile.TemporaryDirectory() as work:
        sounds = {
            "bgm_a": (2, music([c, g], 2.0, False, 0.45), 0),
            "bgm_b": (2, music([c, am, f, g], 2.0, True), 0),
            "se_chime": (1, chime(), 0),
            "voice_hello": (1, voice(), 2),
        }
        for name, (channels, samples, quality) in sounds.items():
            wav_path = os.path.join(work, name + ".wav")
            write_wave(wav_path, channels, samples)
            encode(wav_path, os.path.join(args.out, name + ".ogg"), quality)
    write_wave(os.path.join(args.out, "se_click.wav"), 1, click())
    bench = os.path.join(root, "bench", "music_game")
    if os.path.isdir(bench):
        shutil.copyfile(os.path.join(args.out, "bgm_b.ogg"), os.path.join(bench, "bgm.ogg"))


if __name__ == "__main__":
    main()
