#!/usr/bin/env python3
"""Build step: a PNG picture as the pixels the windows draw, so a window that must appear at once shows
its picture without loading an image decoder (read back by rules/PackedPicture.h).

Output: width and height (32-bit little-endian each), then the rows top to bottom, each pixel as
blue, green, red, alpha with the colour premultiplied by alpha (Windows' 32-bit DIB and Qt's
premultiplied ARGB32 on a little-endian machine alike), packed in runs: a count byte n below 128 is
followed by n + 1 pixels as they are, one of 128 or more by one pixel that stands n - 126 times.
Usage: raw_picture.py PICTURE.png OUTPUT WIDTH HEIGHT (the size the picture must have)
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise SystemExit(f"{path}: only 8-bit RGB or RGBA PNG without interlacing is read here")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                raise SystemExit(f"{path}: unknown row filter {kind}")
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    if len(sys.argv) != 5:
        raise SystemExit("usage: raw_picture.py PICTURE.png OUTPUT WIDTH HEIGHT")
    source, target, want_w, want_h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    width, height, channels, rows = read_png(source)
    if (width, height) != (want_w, want_h):
        raise SystemExit(f"{source} is {width}x{height}, not {want_w}x{want_h}")
    pixels = []
    for line in rows:
        for i in range(0, len(line), channels):
            r, g, b = line[i], line[i + 1], line[i + 2]
            a = line[i + 3] if channels == 4 else 255
            pixels.append(bytes(((b * a + 127) // 255, (g * a + 127) // 255, (r * a + 127) // 255, a)))
    with open(target, "wb") as f:
        f.write(struct.pack("<II", width, height) + pack(pixels))


def pack(pixels):
    """Runs of two or more equal pixels as one; the others as they are, up to 128 at a time."""
    out, i, n = bytearray(), 0, len(pixels)
    while i < n:
        j = i + 1
        while j < n and j - i < 129 and pixels[j] == pixels[i]:
            j += 1
        if j - i >= 2:
            out.append(126 + j - i)
            out += pixels[i]
            i = j
            continue
        j = i + 1
        while j < n and j - i < 128 and not (j + 1 < n and pixels[j] == pixels[j + 1]):
            j += 1
        out.append(j - i - 1)
        for k in range(i, j):
            out += pixels[k]
        i = j
    return out


if __name__ == "__main__":
    main()
