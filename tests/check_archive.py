#!/usr/bin/env python3
"""Checks an archival recording (--record FILE.mkv) against the same run's
--raw --frames PNG files and --wav file, as a player decodes it (ffmpeg):
every 5th or 6th row of each decoded frame is the frame byte for byte, the
sound is every sample of the WAV file, each frame comes a whole number of
lines after the one before, to the nanosecond, and the picture is shown 4:3.

check_archive.py FILE.mkv FRAMES_DIR FILE.wav; prints one line, status 1 on a difference."""
import os
import struct
import subprocess
import sys

WIDTH, HEIGHT = 336, 1260
LINE_NS = 800 / 25.175e6 * 1e9  # a line of 800 dots at 25.175 MHz


def run(*args):
    return subprocess.run(args, check=True, capture_output=True).stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def wav_samples(path):
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return b""


def main(mkv, frames_dir, wav):
    names = sorted(os.listdir(frames_dir))
    width, height = png_size(os.path.join(frames_dir, names[0]))
    first = int(names[0][len("frame_"):-len(".png")])
    repeat = HEIGHT // height
    probe = run("ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                "stream=codec_name,width,height,display_aspect_ratio", "-of", "csv=p=0", mkv).decode().strip()
    if probe != "ffv1,%d,%d,4:3" % (WIDTH, HEIGHT):
        return "video stream is %s, not ffv1 %dx%d shown 4:3" % (probe, WIDTH, HEIGHT)
    decoded = run("ffmpeg", "-v", "error", "-i", mkv, "-map", "0:v", "-fps_mode", "passthrough",
                  "-f", "rawvideo", "-pix_fmt", "rgb24", "-")
    frames = run("ffmpeg", "-v", "error", "-start_number", str(first), "-i", os.path.join(frames_dir, "frame_%06d.png"),
                 "-f", "rawvideo", "-pix_fmt", "rgb24", "-")
    row, picture, frame = WIDTH * 3, WIDTH * HEIGHT * 3, width * height * 3
    count = len(decoded) // picture
    if width != WIDTH or count != len(names) or len(frames) != count * frame:
        return "%d frames decoded, %d written (%dx%d)" % (count, len(names), width, height)
    for n in range(count):
        p = decoded[n * picture:(n + 1) * picture]
        rows = b"".join(p[y * repeat * row:(y * repeat + 1) * row] for y in range(height))
        if rows != frames[n * frame:(n + 1) * frame]:
            return "frame %d (%s): every %d. row is not the frame" % (n, names[n], repeat)
    sound = run("ffmpeg", "-v", "error", "-i", mkv, "-map", "0:a", "-f", "s16le", "-")
    expected = wav_samples(wav)
    if sound != expected:
        return "sound: %d bytes, the WAV file %d, first difference at byte %d" % (
            len(sound), len(expected), next((i for i, (a, b) in enumerate(zip(sound, expected)) if a != b), -1))
    times = [int(t) for t in run("ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts",
                                 "-of", "csv=p=0", mkv).split()]
    steps = sorted(set(b - a for a, b in zip(times, times[1:])))
    lines = round(steps[0] / LINE_NS)
    if steps[-1] - steps[0] > 1 or abs(steps[0] - lines * LINE_NS) > 1:
        return "frame times are not a whole number of lines apart: %s ns" % steps
    return "ok: %d frames of %dx%d (rows repeated %d times), %d sound frames, frames %d ns (%d lines) apart" % (
        count, width, height, repeat, len(sound) // 4, steps[0], lines)


if __name__ == "__main__":
    said = main(*sys.argv[1:4])
    print(said)
    sys.exit(0 if said.startswith("ok") else 1)
