#!/usr/bin/env python3
"""Draws the switch's two built-in pictures: 32 x 48, 4 bits per pixel,
standard 16-colour palette (886-byte BMP files). Run from this folder to
regenerate marker_off_builtin.bmp and marker_on_builtin.bmp."""
import struct

W, H = 32, 48
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, SILVER, GREY, RED, LIME, WHITE = 0, 1, 2, 3, 7, 8, 9, 10, 15
# The switch draws its pictures with the bottom-left colour as transparent, so
# the ground uses a colour the drawing itself never needs.
GROUND = OLIVE


def box(px, x0, y0, x1, y1, face, light, shade):
    """Raised box from (x0, y0) to (x1, y1) inclusive."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = face
    for x in range(x0, x1 + 1):
        px[y0][x], px[y1][x] = light, shade
    for y in range(y0, y1 + 1):
        px[y][x0], px[y][x1] = light, shade


def draw(on):
    px = [[GROUND] * W for _ in range(H)]
    box(px, 3, 1, 28, 46, SILVER, WHITE, BLACK)  # mounting plate
    box(px, 12, 6, 19, 41, BLACK, GREY, WHITE)  # slot, sunken
    face, shade = (LIME, GREEN) if on else (RED, MAROON)
    top = 6 if on else 26
    box(px, 8, top, 23, top + 15, face, WHITE, shade)  # lever knob
    for x in range(10, 22):  # grip ridges
        px[top + 5][x] = px[top + 10][x] = shade
    return px


def bmp(px):
    row_bytes = W // 2
    pixels = b"".join(
        bytes((px[y][x] << 4) | px[y][x + 1] for x in range(0, W, 2)) for y in reversed(range(H)))
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, row_bytes * H, 3780, 3780, 16, 0)
    return header + info + palette + pixels


for name, on in (("marker_off_builtin.bmp", False), ("marker_on_builtin.bmp", True)):
    with open(name, "wb") as f:
        f.write(bmp(draw(on)))
