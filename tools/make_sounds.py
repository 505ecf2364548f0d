#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/ as 16-bit mono WAV files.

Every clip is made here from sine, square and noise voices with simple envelopes, so the game ships
no recorded or downloaded sound. The noise generator is seeded: running the tool twice gives the
same bytes, and the committed files only change when a recipe does.

    python3 tools/make_sounds.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050  # plenty for short effects, half the size of CD rate


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def envelope(n, attack, release, curve=2.0):
    """Per-sample gain: a linear attack, then a power-law fall to zero over the rest."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / max(1, n - a)
            out.append((1.0 - t) ** curve if release else 1.0)
    return out


def tone(freq, seconds, shape="sine", attack=0.005, curve=2.0, slide=0.0, vibrato=0.0):
    """One voice. `slide` bends the pitch by that factor over the note (0.5: down an octave)."""
    n = int(seconds * RATE)
    env = envelope(n, attack, True, curve)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        f = freq * (1.0 + slide * t) if slide > -1 else freq
        if vibrato:
            f *= 1.0 + 0.01 * math.sin(2 * math.pi * vibrato * i / RATE)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.5
        elif shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        else:
            raise ValueError(shape)
        out.append(v * env[i])
    return out


def noise(seconds, seed, attack=0.002, curve=2.0, lowpass=0.2):
    """Filtered white noise; `lowpass` 0..1 (smaller: darker)."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    env = envelope(n, attack, True, curve)
    out, y = [], 0.0
    for i in range(n):
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * env[i])
    return out


def mix(*parts):
    """Adds (offset seconds, samples, gain) parts into one buffer."""
    length = max(int(off * RATE) + len(s) for off, s, _ in parts)
    out = [0.0] * length
    for off, s, gain in parts:
        start = int(off * RATE)
        for i, v in enumerate(s):
            out[start + i] += v * gain
    return out


def normalise(samples, peak=0.85):
    top = max(1e-9, max(abs(v) for v in samples))
    return [v * peak / top for v in samples]


def note(name):
    """Frequency of a note such as 'C5' or 'F#4'."""
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}
    key, octave = name[:-1], int(name[-1])
    semis = names[key] + 12 * (octave - 4) - 9
    return 440.0 * 2 ** (semis / 12)


def arpeggio(notes, step, length, shape="sine", gain=1.0, curve=2.5):
    return [(i * step, tone(note(n), length, shape, curve=curve), gain) for i, n in enumerate(notes)]


RECIPES = {
    # The table of effects the sound manager knows.
    "step_left": lambda: mix((0, noise(0.07, 1, lowpass=0.08, curve=3), 1.0), (0, tone(110, 0.07, curve=3), 0.6)),
    "step_right": lambda: mix((0, noise(0.07, 2, lowpass=0.09, curve=3), 1.0), (0, tone(123, 0.07, curve=3), 0.6)),
    "coin": lambda: mix((0, tone(note("B5"), 0.07, "square", curve=1), 0.5),
                        (0.06, tone(note("E6"), 0.28, "square", curve=2.5), 0.5)),
    "key": lambda: mix(*arpeggio(["E6", "G#6", "B6", "E7"], 0.045, 0.25, "triangle"),
                       (0, noise(0.35, 3, lowpass=0.9, curve=3), 0.08)),
    "shoot": lambda: tone(900, 0.18, "square", slide=-0.8, curve=1.5),
    "unlock_bit": lambda: tone(note("A5"), 0.12, "triangle", curve=2),
    "win": lambda: mix(*arpeggio(["C5", "E5", "G5", "C6"], 0.11, 0.35, "triangle", curve=1.5),
                       (0.44, tone(note("E6"), 0.8, "triangle", curve=2, vibrato=6), 0.8),
                       (0.44, tone(note("G5"), 0.8, "sine", curve=2), 0.5)),
    "unlock": lambda: mix((0, noise(0.05, 4, lowpass=0.5), 0.6), *arpeggio(["G5", "D6"], 0.07, 0.25, "triangle")),
    "hit_left": lambda: mix((0, noise(0.15, 5, lowpass=0.3, curve=3), 1.0), (0, tone(90, 0.15, slide=-0.5), 0.8)),
    "hit_right": lambda: mix((0, noise(0.15, 6, lowpass=0.3, curve=3), 1.0), (0, tone(80, 0.15, slide=-0.5), 0.8)),
    # What a player of this game hears besides.
    "draw": lambda: mix((0, noise(0.09, 7, attack=0.03, lowpass=0.6, curve=1.5), 0.7),
                        (0, tone(note("C6"), 0.09, "sine", attack=0.02, slide=0.3), 0.25)),
    "path_done": lambda: mix(*arpeggio(["G5", "C6"], 0.08, 0.3, "sine", curve=2)),
    "crash": lambda: mix((0, noise(0.9, 8, lowpass=0.35, curve=2.5), 1.0),
                         (0, tone(70, 0.6, slide=-0.6, curve=2), 0.9),
                         (0.05, noise(0.6, 9, lowpass=0.08, curve=1.5), 0.8)),
    "lose": lambda: mix(*[(i * 0.22, tone(note(n), 0.4, "triangle", curve=1.5, vibrato=5), 1.0)
                          for i, n in enumerate(["G4", "F#4", "F4"])],
                        (0.66, tone(note("E4"), 0.8, "triangle", curve=2, vibrato=5), 1.0)),
    "button": lambda: mix((0, tone(note("E5"), 0.05, "sine", attack=0.001, curve=3), 1.0),
                          (0, noise(0.015, 10, lowpass=0.7), 0.3)),
}


def write(path, samples):
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, recipe in sorted(RECIPES.items()):
        samples = normalise(recipe() + silence(0.01))
        write(os.path.join(out, name + ".wav"), samples)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
