#!/usr/bin/env python3
"""Draws the demo's HUD art (health bars, flags, head icons) as small PNGs
under demo/content/HudAtlas/. Plain Python: shapes are sampled 4x4 per pixel
for smooth edges. Run it again after changing a shape; bcpack packs the result."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "HudAtlas")


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 at a point (y down); averaged 4x4."""
    out = []
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    c = shade(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4)
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            a = acc[3] / 16
            if a > 0:
                out.append(tuple(int(round(v / acc[3] * 255)) for v in acc[:3]) + (int(round(a * 255)),))
            else:
                out.append((0, 0, 0, 0))
    return out


def rounded(x, y, w, h, r):
    """Signed distance-ish test: inside a rounded rectangle."""
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def bar_fill(top, bottom):
    def shade(x, y):
        w, h = 32, 8
        if not rounded(x, y, w, h, 2.5):
            return (0, 0, 0, 0)
        t = y / h
        base = [top[i] * (1 - t) + bottom[i] * t for i in range(3)]
        if y < 2.2:  # a light edge along the top
            base = [min(1, v + 0.25) for v in base]
        return (*base, 1)
    return render(32, 8, shade)


def bar_back(x, y):
    w, h = 40, 12
    if not rounded(x, y, w, h, 4):
        return (0, 0, 0, 0)
    if not rounded(x - 1.5, y - 1.5, w - 3, h - 3, 2.5):
        return (0.82, 0.68, 0.35, 1)  # gilt rim
    return (0.08, 0.07, 0.09, 0.92)


def pennant(colour, mark):
    def shade(x, y):
        if 2 <= x <= 3.5 and 1 <= y <= 15:
            return (0.55, 0.42, 0.28, 1)  # pole
        if 3.5 < x <= 14 and 2 <= y <= 10 and y - 2 >= (x - 3.5) * 0.25 and 10 - y >= (x - 3.5) * 0.25:
            edge = y < 2.8 or y > 9.2 or x > 13 - abs(y - 6) * 0.1
            c = [min(1, v + 0.2) for v in colour] if edge else colour
            if mark(x, y):
                c = (1, 1, 1)
            return (*c, 1)
        return (0, 0, 0, 0)
    return render(16, 16, shade)


def star_icon(x, y, size=20, colour=(1.0, 0.84, 0.2)):
    cx = cy = size / 2
    ang = math.atan2(y - cy, x - cx) + math.pi / 2
    d = math.hypot(x - cx, y - cy)
    k = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
    r = 4.2 + 4.8 * abs(1 - 2 * k) ** 1.4
    if d <= r + 0.6:
        if d > r - 0.6:
            return (0.45, 0.3, 0.05, 1)
        shine = 0.25 if y < cy else 0
        return (min(1, colour[0] + shine), min(1, colour[1] + shine), min(1, colour[2] + shine), 1)
    return (0, 0, 0, 0)


def crown(x, y):
    w, h = 24, 18
    if 4 <= y <= 16 and 2 <= x <= 22:
        body = y >= 10
        spikes = any(abs(x - px) <= (y - 3) * 0.45 for px in (4, 12, 20)) and y >= 3
        if body or spikes:
            if 12 <= y <= 14 and (abs(x - 8) < 1.4 or abs(x - 16) < 1.4):
                return (0.85, 0.1, 0.2, 1)  # rubies
            if abs(x - 12) < 1.6 and 11.5 <= y <= 14.5:
                return (0.2, 0.5, 0.95, 1)
            edge = y > 15 or x < 3 or x > 21
            return ((0.7, 0.5, 0.1, 1) if edge else (1.0, 0.82, 0.25, 1))
    for px in (4, 12, 20):
        if math.hypot(x - px, y - 3) <= 1.6:
            return (1.0, 0.95, 0.6, 1)
    return (0, 0, 0, 0)


def shield(x, y):
    w, h = 18, 20
    cx = w / 2
    if y < 2 or y > 19:
        return (0, 0, 0, 0)
    half = 7.5 if y < 11 else 7.5 * math.sqrt(max(0, 1 - ((y - 11) / 8.2) ** 2))
    if abs(x - cx) > half:
        return (0, 0, 0, 0)
    if abs(x - cx) > half - 1.3 or y < 3.2:
        return (0.85, 0.85, 0.9, 1)  # steel rim
    if abs(x - cx) < 1.2 or abs(y - 9) < 1.2:
        return (0.95, 0.8, 0.3, 1)  # a gold cross
    return (0.15, 0.35, 0.75, 1)


def gem(x, y):
    cx, cy = 9, 9
    if abs(x - cx) + abs(y - cy) * 1.2 > 8:
        return (0, 0, 0, 0)
    light = 0.3 if x < cx and y < cy else (0.1 if y < cy else -0.1)
    return (min(1, 0.2 + light), min(1, 0.8 + light), min(1, 0.55 + light), 1)


# Seven-segment digits: segments a..g as (x0, y0, x1, y1) boxes on a 10 x 14 cell.
SEGMENTS = {"a": (2, 1, 8, 3), "b": (7, 2, 9, 7), "c": (7, 7, 9, 12), "d": (2, 11, 8, 13),
            "e": (1, 7, 3, 12), "f": (1, 2, 3, 7), "g": (2, 6, 8, 8)}
DIGITS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
          "7": "abc", "8": "abcdefg", "9": "abcdfg", "+": "", "-": "g"}


def digit(ch, fill):
    segs = [SEGMENTS[k] for k in DIGITS[ch]]
    if ch == "+":
        segs = [(2, 6, 8, 8), (4, 4, 6, 10)]
    def inside(x, y, grow):
        return any(x0 - grow <= x <= x1 + grow and y0 - grow <= y <= y1 + grow for x0, y0, x1, y1 in segs)
    def shade(x, y):
        x, y = x * 10 / 16, y * 14 / 22  # drawn on a 10 x 14 grid, 16 x 22 pixels
        if inside(x, y, 0):
            t = y / 14
            return (min(1, fill[0] + 0.3 * (1 - t)), min(1, fill[1] + 0.3 * (1 - t)), min(1, fill[2] + 0.3 * (1 - t)), 1)
        if inside(x, y, 1.1):
            return (0.1, 0.05, 0.05, 1)
        return (0, 0, 0, 0)
    return render(16, 22, shade)


def crit_label(x, y):
    # A burst before the number: a jagged gold star, 30 x 24.
    x, y = x * 22 / 30, y * 16 / 24
    cx, cy = 11, 8
    ang = math.atan2((y - cy) * 1.3, x - cx)
    d = math.hypot(x - cx, (y - cy) * 1.3)
    r = 7 + 3 * (1 if int((ang + math.pi) / (math.pi / 6)) % 2 == 0 else 0)
    if d <= r:
        return (1.0, 0.75 if d < r - 2 else 0.45, 0.15, 1)
    return (0, 0, 0, 0)


def main():
    hud = os.path.join(ROOT, "hud")
    write_png(os.path.join(hud, "bar_bg.png"), 40, 12, render(40, 12, bar_back))
    write_png(os.path.join(hud, "bar_red.png"), 32, 8, bar_fill((0.95, 0.25, 0.2), (0.6, 0.05, 0.05)))
    write_png(os.path.join(hud, "bar_green.png"), 32, 8, bar_fill((0.45, 0.9, 0.3), (0.1, 0.5, 0.1)))
    write_png(os.path.join(hud, "bar_blue.png"), 32, 8, bar_fill((0.35, 0.65, 1.0), (0.1, 0.25, 0.7)))
    write_png(os.path.join(hud, "flag_team.png"), 16, 16,
              pennant((0.2, 0.45, 0.9), lambda x, y: math.hypot(x - 8, y - 6) < 1.6))
    write_png(os.path.join(hud, "flag_pk.png"), 16, 16,
              pennant((0.85, 0.12, 0.12), lambda x, y: 5.5 < x < 11 and (abs((x - 5.5) - (y - 3.5)) < 0.9 or abs((x - 5.5) - (8.5 - y)) < 0.9)))
    write_png(os.path.join(hud, "flag_npc.png"), 16, 16,
              pennant((0.95, 0.7, 0.1), lambda x, y: 7.2 < x < 8.8 and (3.5 < y < 7 or 7.8 < y < 9)))
    icons = os.path.join(ROOT, "icons")
    write_png(os.path.join(icons, "icon_star.png"), 20, 20, render(20, 20, star_icon))
    write_png(os.path.join(icons, "icon_crown.png"), 24, 18, render(24, 18, crown))
    write_png(os.path.join(icons, "icon_shield.png"), 18, 20, render(18, 20, shield))
    write_png(os.path.join(icons, "icon_gem.png"), 18, 18, render(18, 18, gem))
    numbers = os.path.join(ROOT, "numbers")
    for prefix, colour in (("num_r", (0.95, 0.2, 0.15)), ("num_g", (0.3, 0.9, 0.3)), ("num_y", (1.0, 0.8, 0.2))):
        for ch, name in [(str(d), str(d)) for d in range(10)] + [("+", "+"), ("-", "-")]:
            write_png(os.path.join(numbers, prefix + name + ".png"), 16, 22, digit(ch, colour))
    write_png(os.path.join(numbers, "num_crit.png"), 30, 24, render(30, 24, crit_label))


if __name__ == "__main__":
    main()
