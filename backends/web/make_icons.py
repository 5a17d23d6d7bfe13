#!/usr/bin/env python3
# The page's icons, drawn from the program's own font and colours: the
# character 回 (turning) from unifont in yellow on the program's blue, inside
# a white frame as on its screens. PNG files of the given sizes and a
# favicon.ico holding the 32 x 32 one.
# Usage: make_icons.py UNIFONT_JP_HEX OUT_DIR
import struct
import sys
import zlib

BLUE, YELLOW, WHITE = (0, 0, 255), (255, 255, 0), (255, 255, 255)


def glyph(hex_path, code_point):
    key = '%04X:' % code_point
    with open(hex_path, encoding='ascii') as f:
        for line in f:
            if line.startswith(key):
                bits = int(line[len(key):].strip(), 16)
                return [[(bits >> (255 - (16 * r + c))) & 1 for c in range(16)] for r in range(16)]
    raise SystemExit('make_icons: no glyph U+%04X in %s' % (code_point, hex_path))


def picture(size, rows):
    # The glyph in the middle 5/8 (inside the safe zone of a maskable icon),
    # a white frame at 3/16 of the size around it.
    cell = size * 5 // 8 // 16
    left = (size - 16 * cell) // 2
    frame = size * 3 // 16
    line = max(1, size // 48)
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            colour = BLUE
            inside = frame <= x < size - frame and frame <= y < size - frame
            edge = inside and (x < frame + line or x >= size - frame - line or
                               y < frame + line or y >= size - frame - line)
            if edge:
                colour = WHITE
            gx, gy = (x - left) // cell, (y - left) // cell
            if 0 <= gx < 16 and 0 <= gy < 16 and x >= left and y >= left and rows[gy][gx]:
                colour = YELLOW
            row.append(colour)
        out.append(row)
    return out


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    hex_path, out = sys.argv[1], sys.argv[2]
    rows = glyph(hex_path, 0x56DE)
    for size in (32, 180, 192, 512):
        with open('%s/icon-%d.png' % (out, size), 'wb') as f:
            f.write(png(picture(size, rows)))
    # An ICO file may hold a PNG as it is.
    small = png(picture(32, rows))
    with open('%s/favicon.ico' % out, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 32, len(small), 22) + small)


main()
