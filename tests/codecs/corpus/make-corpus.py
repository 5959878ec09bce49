#!/usr/bin/env python3
"""Writes the picture corpus of the judging test into this folder, with the expected pixels of
every file a reference decoder accepts (djpeg for JPEG, ImageMagick's convert for BMP and for
Exif orientation), as binary PPM beside it. Needs libjpeg-turbo-progs and imagemagick; run once
by hand when the corpus changes: python3 make-corpus.py"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def write(name, data):
    with open(path(name), 'wb') as f:
        f.write(data)


def run(args, data=None):
    return subprocess.run(args, input=data, capture_output=True, check=False)


def expect(name, args):
    """Runs the reference decoder; its PPM becomes NAME.ppm. ImageMagick warns of an end of the
    picture before its last row, which the format allows, and gives the pixels all the same."""
    out = run(args + [path(name)] if args[0] == 'djpeg' else args[:1] + [path(name)] + args[1:])
    allowed = out.returncode == 0 or out.stderr.decode().count('unexpected end-of-file') == 1
    assert allowed and out.stdout.startswith(b'P6'), (name, out.stderr)
    write(name + '.ppm', out.stdout)


# ---- BMP -----------------------------------------------------------------------------------

PALETTE = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
           (0, 255, 255), (255, 0, 255), (128, 64, 32), (32, 64, 128), (200, 200, 200),
           (90, 10, 160), (10, 160, 90), (160, 90, 10), (70, 70, 70), (250, 128, 114)]


def bmp(width, height, bits, compression, pixels, palette=PALETTE, colours_used=0, core=False):
    """A BMP file; palette entries as given (3 bytes each for the core header)."""
    if core:
        info = struct.pack('<IHHHH', 12, width, height & 0xFFFF, 1, bits)
        pal = b''.join(bytes((b, g, r)) for r, g, b in palette)
    else:
        info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(pixels),
                           2835, 2835, colours_used or len(palette), 0)
        pal = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(pal)
    head = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    return head + info + pal + pixels


def known_pixels(width, height, palette, index):
    """PPM of the picture a palette file was written from, for files the reference decoder reads
    wrong: it takes an old core header's palette as always full."""
    data = bytes(c for y in range(height) for x in range(width) for c in palette[index(x, y)])
    return b'P6\n%d %d\n255\n' % (width, height) + data


def rle(*codes):
    return bytes(codes)


def plain_rows(width, height, bits, index):
    data = b''
    for r in range(height):
        y = height - 1 - r
        acc, nbits, row = 0, 0, b''
        for x in range(width):
            acc = (acc << bits) | index(x, y)
            nbits += bits
            if nbits == 8:
                row += bytes((acc,))
                acc, nbits = 0, 0
        if nbits:
            row += bytes(((acc << (8 - nbits)) & 255,))
        row += b'\0' * (-len(row) % 4)
        data += row
    return data


BMPS = {
    # Moves, an early end of a row and an early end of the picture: skipped pixels are colour 0.
    'rle8-moves-and-early-ends.bmp': (True, bmp(8, 6, 8, 1, rle(
        3, 2, 0, 3, 4, 5, 6, 0,   # row 0: a run of 2, then three literal pixels
        0, 2, 1, 1,               # move 1 right, 1 down
        1, 7, 0, 0,               # one pixel; the rest of row 1 skipped
        0, 4, 1, 2, 3, 4,         # row 2: literal of 4
        0, 0,
        8, 9, 0, 0,               # row 3 whole
        1, 5, 0, 1))),            # row 4 one pixel; end of picture
    'rle4-moves-and-early-ends.bmp': (True, bmp(7, 5, 4, 2, rle(
        5, 0x2A, 0, 0,            # row 0: alternating 2 and 10
        0, 3, 0x34, 0x50, 0, 0,   # row 1: literal of 3 (odd), padded
        0, 2, 3, 1,               # move 3 right, 1 down
        2, 0x7F, 0, 0,
        0, 1))),
    'rle8-run-past-the-row.bmp': (False, bmp(4, 2, 8, 1, rle(5, 1, 0, 0, 4, 2, 0, 1))),
    'rle8-literal-past-the-row.bmp': (False, bmp(4, 2, 8, 1, rle(2, 1, 0, 3, 1, 2, 3, 0, 0, 1))),
    'rle4-move-past-the-row.bmp': (False, bmp(4, 2, 4, 2, rle(0, 2, 5, 0, 0, 1))),
    'rle8-rows-past-the-last.bmp': (False, bmp(4, 2, 8, 1, rle(4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 1))),
    'rle8-move-below-the-last-row.bmp': (False, bmp(4, 2, 8, 1, rle(0, 2, 1, 3, 2, 2, 0, 1))),
    'rle8-cut-inside-a-row.bmp': (False, bmp(4, 3, 8, 1, rle(4, 1, 0, 0, 2, 2))),
    'rle8-top-down.bmp': (False, bmp(4, -2, 8, 1, rle(4, 1, 0, 0, 4, 2, 0, 1))),
    'rle4-index-past-the-palette.bmp': (False, bmp(4, 1, 4, 2, rle(4, 0x1E, 0, 1), PALETTE[:8])),
    'pal8-index-past-the-palette.bmp': (False, bmp(
        4, 2, 8, 0, plain_rows(4, 2, 8, lambda x, y: 9 if (x, y) == (2, 1) else x), PALETTE[:4], 4)),
    'pal8-colours-used.bmp': (True, bmp(
        5, 3, 8, 0, plain_rows(5, 3, 8, lambda x, y: (x + 2 * y) % 6), PALETTE[:6], 6)),
    # The old core header states no palette size: the room before the pixels tells it.
    'bits-30000.bmp': (False, bmp(4, 4, 30000, 0, b'\0' * 64, [])),
    'rle-at-24-bits.bmp': (False, bmp(4, 4, 24, 1, rle(4, 1, 0, 1), [])),
}

for name, (accepted, data) in BMPS.items():
    write(name, data)
    if accepted:
        expect(name, ['convert', '-depth', '8', 'ppm:-'])

SHORT_PALETTES = {
    'os2-pal8-short-palette.bmp': (6, 4, 8, PALETTE[8:13], lambda x, y: (x + y) % 5),
    'os2-pal4-short-palette.bmp': (5, 3, 4, PALETTE[9:12], lambda x, y: (x * y) % 3),
}
for name, (w, h, bits, pal, index) in SHORT_PALETTES.items():
    write(name, bmp(w, h, bits, 0, plain_rows(w, h, bits, index), pal, core=True))
    write(name + '.ppm', known_pixels(w, h, pal, index))

# ---- JPEG ----------------------------------------------------------------------------------

# A picture that shows every turn and mirror: no symmetry, colour everywhere.
SOURCE = path('source.ppm')
run(['convert', '-size', '24x16', 'xc:', '-fx', 'r=i/w; g=j/h; b=(i*j)%7/7', '-depth', '8', SOURCE])
with open(SOURCE, 'rb') as f:
    SOURCE_PPM = f.read()
os.remove(SOURCE)
BASE = run(['cjpeg', '-quality', '95', '-sample', '1x1'], SOURCE_PPM).stdout


def with_exif(jpeg, orientation, big_endian):
    order = '>' if big_endian else '<'
    tiff = (b'MM' if big_endian else b'II') + struct.pack(order + 'HI', 42, 8)
    tiff += struct.pack(order + 'H', 1) + struct.pack(order + 'HHI', 0x0112, 3, 1)
    tiff += struct.pack(order + 'H', orientation) + b'\0\0' + struct.pack(order + 'I', 0)
    body = b'Exif\0\0' + tiff
    return jpeg[:2] + b'\xFF\xE1' + struct.pack('>H', len(body) + 2) + body + jpeg[2:]


for orientation in range(1, 9):
    name = 'exif-orientation-%d.jpg' % orientation
    write(name, with_exif(BASE, orientation, orientation % 2 == 0))
    expect(name, ['convert', '-auto-orient', '-depth', '8', 'ppm:-'])

# CMYK as ImageMagick writes it (Adobe, inverted).
cmyk = run(['convert', 'ppm:-', '-colorspace', 'CMYK', '-quality', '90', 'jpg:-'], SOURCE_PPM).stdout
write('cmyk.jpg', cmyk)
expect('cmyk.jpg', ['djpeg'])

# Damaged entropy data whose only report is extra bytes before a marker: the decoder stopped
# reading a restart interval early, so its pixels were lost.
good = run(['cjpeg', '-quality', '90', '-restart', '1'], SOURCE_PPM).stdout
good_pixels = run(['djpeg'], good).stdout
sos = good.index(b'\xFF\xDA')
found = None
for at in range(sos + 20, len(good) - 4):
    if good[at] == 0xFF or good[at - 1] == 0xFF:
        continue
    for value in (0x00, 0x80, 0x3F, 0xC0, 0x07):
        damaged = good[:at] + bytes((value,)) + good[at + 1:]
        out = run(['djpeg'], damaged)
        warnings = out.stderr.decode().strip().splitlines()
        if out.returncode in (0, 2) and len(warnings) == 1 and 'extraneous bytes before marker' in warnings[0] \
                and out.stdout != good_pixels:
            found = damaged
            break
    if found:
        break
assert found, 'no damage with extra bytes as the only report'
write('entropy-damaged-extra-bytes.jpg', found)

print('corpus written')
