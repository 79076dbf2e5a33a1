#!/usr/bin/python3
"""Reads busy.gif block by block and checks the form the dialog's busy picture relies on.

    /usr/bin/python3 res/images/check_busy_gif.py [res/images/busy.gif]

Prints one line per frame and exits non-zero on the first property that does not hold.
"""

import os
import struct
import sys

FRAMES = 8
SIDE = 20
DELAY = 10  # hundredths of a second
DISPOSAL_LEAVE_IN_PLACE = 1
MAX_GLOBAL_COLOURS = 128


class GifError(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise GifError(message)


def skip_sub_blocks(data, pos):
    while True:
        size = data[pos]
        pos += 1
        if size == 0:
            return pos
        pos += size


def check(data):
    expect(data[:6] == b"GIF89a", "header is not GIF89a")
    width, height, flags, background, aspect = struct.unpack_from("<HHBBB", data, 6)
    expect((width, height) == (SIDE, SIDE), f"screen is {width}x{height}")
    expect(flags & 0x80, "no global colour table")
    colours = 2 ** ((flags & 0x07) + 1)
    expect(colours <= MAX_GLOBAL_COLOURS, f"global colour table has {colours} entries")
    print(f"GIF89a {width}x{height}, global colour table of {colours} entries")
    pos = 13 + 3 * colours

    loop = None
    pending = None  # the graphic control of the next image
    frames = []
    while True:
        introducer = data[pos]
        if introducer == 0x3B:  # trailer
            break
        if introducer == 0x21:
            label = data[pos + 1]
            pos += 2
            if label == 0xF9:
                size, packed, delay, transparent = struct.unpack_from("<BBHB", data, pos)
                expect(size == 4, "graphic control block of wrong size")
                pending = {
                    "disposal": (packed >> 2) & 0x07,
                    "delay": delay,
                    "transparent": transparent if packed & 0x01 else None,
                }
                pos = skip_sub_blocks(data, pos + 5)
            elif label == 0xFF:
                size = data[pos]
                ident = data[pos + 1 : pos + 1 + size]
                after = pos + 1 + size
                if ident == b"NETSCAPE2.0":
                    expect(data[after] == 3 and data[after + 1] == 1, "malformed loop block")
                    loop = struct.unpack_from("<H", data, after + 2)[0]
                pos = skip_sub_blocks(data, after)
            else:
                pos = skip_sub_blocks(data, pos)
        elif introducer == 0x2C:
            left, top, w, h, packed = struct.unpack_from("<HHHHB", data, pos + 1)
            expect(pending is not None, f"frame {len(frames)} has no graphic control block")
            expect(not packed & 0x80, f"frame {len(frames)} has a local colour table")
            frames.append(dict(pending, box=(left, top, w, h)))
            pending = None
            pos = skip_sub_blocks(data, pos + 10 + 1)  # descriptor, LZW code size, data
        else:
            raise GifError(f"unexpected byte 0x{introducer:02x} at {pos}")

    expect(loop == 0, f"loop count is {loop}, not 0 (forever)")
    print("NETSCAPE2.0 loop count 0")
    expect(len(frames) == FRAMES, f"{len(frames)} frames")
    for i, frame in enumerate(frames):
        print(
            f"frame {i}: box {frame['box']}, delay {frame['delay']}, "
            f"disposal {frame['disposal']}, transparent index {frame['transparent']}"
        )
        expect(frame["box"] == (0, 0, SIDE, SIDE), f"frame {i} does not cover the picture")
        expect(frame["delay"] == DELAY, f"frame {i} delay")
        expect(frame["disposal"] == DISPOSAL_LEAVE_IN_PLACE, f"frame {i} disposal")
        expect(frame["transparent"] is not None, f"frame {i} has no transparent colour")
        expect(frame["transparent"] < colours, f"frame {i} transparent index outside the table")


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "busy.gif")
    with open(path, "rb") as f:
        data = f.read()
    try:
        check(data)
    except (GifError, IndexError, struct.error) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    print(f"{path}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
