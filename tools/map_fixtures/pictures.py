"""A small RGBA canvas for the fixture pictures: flat shapes drawn row by row and written as PNG with zlib.

Nothing here is random unless the caller passes a seeded random.Random, so the bytes are the same on
every run (the generators' --check compares them).
"""
import struct
import zlib


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [bytearray(bytes(colour) * width) for _ in range(height)]

    def rect(self, x, y, w, h, colour):
        """Fills the box (x, y from the top-left corner), cut to the canvas."""
        x0, y0 = max(0, int(x)), max(0, int(y))
        x1, y1 = min(self.width, int(x + w)), min(self.height, int(y + h))
        if x1 <= x0 or y1 <= y0:
            return
        span = bytes(colour) * (x1 - x0)
        for row in range(y0, y1):
            self.rows[row][x0 * 4:x1 * 4] = span

    def frame(self, x, y, w, h, t, colour):
        """A border t thick just inside the box."""
        self.rect(x, y, w, t, colour)
        self.rect(x, y + h - t, w, t, colour)
        self.rect(x, y, t, h, colour)
        self.rect(x + w - t, y, t, h, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        if rx <= 0 or ry <= 0:
            return
        for row in range(max(0, int(cy - ry)), min(self.height, int(cy + ry) + 1)):
            d = (row + 0.5 - cy) / ry
            if abs(d) > 1.0:
                continue
            half = rx * (1.0 - d * d) ** 0.5
            self.rect(round(cx - half), row, round(cx + half) - round(cx - half), 1, colour)

    def polygon(self, points, colour):
        """A filled polygon (even-odd), sampled at pixel centres."""
        ys = [p[1] for p in points]
        for row in range(max(0, int(min(ys))), min(self.height, int(max(ys)) + 1)):
            yc = row + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                self.rect(round(a), row, round(b) - round(a), 1, colour)

    def line(self, x0, y0, x1, y1, t, colour):
        """A straight stroke t wide, drawn as squares along it."""
        steps = max(1, int(max(abs(x1 - x0), abs(y1 - y0))))
        for k in range(steps + 1):
            x = x0 + (x1 - x0) * k / steps
            y = y0 + (y1 - y0) * k / steps
            self.rect(round(x - t / 2), round(y - t / 2), t, t, colour)

    def speckle(self, x, y, w, h, rng, count, size, colour):
        for _ in range(count):
            self.rect(x + rng.randrange(max(1, w - size)), y + rng.randrange(max(1, h - size)), size, size, colour)

    def blit(self, other, x, y):
        """Copies another canvas in (no blending)."""
        for row in range(other.height):
            if 0 <= y + row < self.height:
                x0, x1 = max(0, x), min(self.width, x + other.width)
                if x1 > x0:
                    self.rows[y + row][x0 * 4:x1 * 4] = other.rows[row][(x0 - x) * 4:(x1 - x) * 4]

    def png(self):
        raw = b"".join(b"\0" + bytes(r) for r in self.rows)
        return png_bytes(self.width, self.height, 6, raw)


def png_bytes(width, height, colour_type, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shade(colour, k):
    """The colour lighter (k > 1) or darker (k < 1), alpha kept."""
    return tuple(min(255, int(c * k)) for c in colour[:3]) + tuple(colour[3:])


def sprite_sheet(picture, entries, width=1024):
    """A format-2 sprite sheet and its picture. entries: (frame names, canvas, source width, source height,
    x, y): the canvas is the trimmed picture of every named frame, lying at (x, y) from the top-left corner
    of the untrimmed source box. Returns (plist text, PNG bytes)."""
    placed, x, y, row_height = [], 0, 0, 0
    for names, canvas, sw, sh, px, py in entries:
        if x + canvas.width > width:
            x, y, row_height = 0, y + row_height, 0
        placed.append((names, canvas, sw, sh, px, py, x, y))
        x += canvas.width
        row_height = max(row_height, canvas.height)
    height = max(1, y + row_height)
    sheet = Canvas(width, height)
    frames = []
    for names, canvas, sw, sh, px, py, fx, fy in placed:
        sheet.blit(canvas, fx, fy)
        w, h = canvas.width, canvas.height
        # The offset is the trimmed box's centre from the source box's centre, y up.
        ox, oy = px + w / 2 - sw / 2, sh / 2 - (py + h / 2)
        for name in names:
            frames.append("        <key>%s</key>\n        <dict>\n"
                          "            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                          "            <key>offset</key><string>{%g,%g}</string>\n"
                          "            <key>rotated</key><false/>\n"
                          "            <key>sourceColorRect</key><string>{{%d,%d},{%d,%d}}</string>\n"
                          "            <key>sourceSize</key><string>{%d,%d}</string>\n"
                          "        </dict>\n" % (name, fx, fy, w, h, ox, oy, px, py, w, h, sw, sh))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n    <key>frames</key>\n    <dict>\n' + "".join(frames) +
            "    </dict>\n    <key>metadata</key>\n    <dict>\n"
            "        <key>format</key><integer>2</integer>\n"
            "        <key>textureFileName</key><string>%s</string>\n"
            "        <key>size</key><string>{%d,%d}</string>\n    </dict>\n</dict>\n</plist>\n"
            % (picture, width, height))
    return text, sheet.png()
