#!/usr/bin/python3
"""Draws the program's pictures into this folder.

Every shape is filled at several times the final size and averaged down, which gives clean
anti-aliased edges at the native size without hand-placed pixels. Needs Debian's python3-pil
and python3-numpy, and ImageMagick's convert for the animated busy picture.

    /usr/bin/python3 res/images/draw.py
"""

import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_SIZES = (48, 64, 128, 256)


# --- colours and gradients -------------------------------------------------------------------


def rgba(colour, alpha=1.0):
    """'#rrggbb' as (r, g, b, a) in 0..1."""
    c = colour.lstrip("#")
    return tuple(int(c[i : i + 2], 16) / 255 for i in (0, 2, 4)) + (alpha,)


def ramp(t, stops):
    """Colour ramp: t (array) through [(position, '#rrggbb' or rgba tuple), ...] to RGBA."""
    positions = [p for p, _ in stops]
    colours = [rgba(c) if isinstance(c, str) else c for _, c in stops]
    t = np.clip(t, 0.0, 1.0)
    return np.stack([np.interp(t, positions, [c[k] for c in colours]) for k in range(4)], -1)


# --- outlines as polygons --------------------------------------------------------------------


def arc(cx, cy, r, start, end, steps):
    return [
        (cx + r * math.cos(a), cy + r * math.sin(a))
        for a in np.linspace(math.radians(start), math.radians(end), steps)
    ]


def rounded_rect(x0, y0, x1, y1, radii):
    """Rectangle with corner radii (top-left, top-right, bottom-right, bottom-left)."""
    tl, tr, br, bl = radii if isinstance(radii, tuple) else (radii,) * 4
    points = []
    points += arc(x1 - tr, y0 + tr, tr, -90, 0, 24)
    points += arc(x1 - br, y1 - br, br, 0, 90, 24)
    points += arc(x0 + bl, y1 - bl, bl, 90, 180, 24)
    points += arc(x0 + tl, y0 + tl, tl, 180, 270, 24)
    return points


def circle(cx, cy, r):
    return arc(cx, cy, r, 0, 360, 360)


def inset(x0, y0, x1, y1, radii, d):
    """The same rounded rectangle moved inwards by d."""
    if not isinstance(radii, tuple):
        radii = (radii,) * 4
    return rounded_rect(x0 + d, y0 + d, x1 - d, y1 - d, tuple(max(r - d, 0.0) for r in radii))


# --- the canvas ------------------------------------------------------------------------------


class Canvas:
    """Premultiplied RGBA at `scale` times `size`, drawn in native pixel units.

    Shapes are given in a local frame (origin, angle) so that a drawing can be turned as a
    whole; paints are functions of the local coordinates (u, v).
    """

    def __init__(self, size, scale):
        self.size = size
        self.scale = scale
        self.side = size * scale
        self.pixels = np.zeros((self.side, self.side, 4), np.float32)
        centres = (np.arange(self.side, dtype=np.float32) + 0.5) / scale
        self.x, self.y = np.meshgrid(centres, centres)
        self.place((0.0, 0.0), 0.0)

    def place(self, origin, degrees):
        """Local (u, v) is native origin + u * (cos, sin) + v * (-sin, cos) of the angle."""
        self.origin = origin
        self.axis_u = (math.cos(math.radians(degrees)), math.sin(math.radians(degrees)))
        self.axis_v = (-self.axis_u[1], self.axis_u[0])

    def to_native(self, point):
        u, v = point
        return (
            self.origin[0] + u * self.axis_u[0] + v * self.axis_v[0],
            self.origin[1] + u * self.axis_u[1] + v * self.axis_v[1],
        )

    def local(self):
        dx = self.x - self.origin[0]
        dy = self.y - self.origin[1]
        return (
            dx * self.axis_u[0] + dy * self.axis_u[1],
            dx * self.axis_v[0] + dy * self.axis_v[1],
        )

    def coverage_image(self, shapes, holes=(), shift=(0.0, 0.0)):
        image = Image.new("L", (self.side, self.side), 0)
        draw = ImageDraw.Draw(image)
        for polygons, value in ((shapes, 255), (holes, 0)):
            for polygon in polygons:
                points = []
                for p in polygon:
                    x, y = self.to_native(p)
                    points.append(
                        ((x + shift[0]) * self.scale - 0.5, (y + shift[1]) * self.scale - 0.5)
                    )
                draw.polygon(points, fill=value)
        return image

    def coverage(self, shapes, holes=()):
        return np.asarray(self.coverage_image(shapes, holes), np.float32) / 255

    def fill(self, shapes, paint, holes=(), opacity=1.0):
        """Paints the shapes (minus the holes) over what is there."""
        mask = self.coverage(shapes, holes)
        self.composite(mask, paint, opacity)

    def composite(self, mask, paint, opacity=1.0):
        if callable(paint):
            colour = paint(*self.local()).astype(np.float32)
        else:
            colour = np.broadcast_to(np.array(paint, np.float32), self.pixels.shape)
        alpha = mask * colour[..., 3] * opacity
        self.pixels[..., :3] = colour[..., :3] * alpha[..., None] + self.pixels[..., :3] * (
            1 - alpha[..., None]
        )
        self.pixels[..., 3] = alpha + self.pixels[..., 3] * (1 - alpha)

    def cut(self, shapes):
        """Makes the shapes transparent again."""
        self.pixels *= (1 - self.coverage(shapes))[..., None]

    def shadow(self, shapes, offset, blur, opacity):
        """A soft drop shadow of the shapes, moved by offset native pixels."""
        image = self.coverage_image(shapes, shift=offset)
        image = image.filter(ImageFilter.GaussianBlur(blur * self.scale))
        mask = np.asarray(image, np.float32) / 255
        self.composite(mask, (0.0, 0.0, 0.0, 1.0), opacity)

    def image(self):
        n, s = self.size, self.scale
        small = self.pixels.reshape(n, s, n, s, 4).mean(axis=(1, 3))
        alpha = small[..., 3:4]
        colour = np.where(alpha > 0, small[..., :3] / np.maximum(alpha, 1e-6), 0)
        out = np.concatenate([colour, alpha], -1)
        return Image.fromarray(np.round(np.clip(out, 0, 1) * 255).astype(np.uint8), "RGBA")


def supersampling(size):
    return max(4, min(8, 1024 // size))


def line_width(size, per_pixel):
    """Outline width: one native pixel at small sizes, growing slowly with the size."""
    return max(1.0, size * per_pixel)


# --- the emblem ------------------------------------------------------------------------------


def draw_emblem(canvas, cx, cy, r, lw):
    """The quovane mark: a teal badge with a white ring and a white 'q'."""
    canvas.place((cx, cy), 0.0)
    canvas.shadow([circle(0, 0, r)], (0.35 * lw, 0.8 * lw), 0.9 * lw, 0.45)
    canvas.fill([circle(0, 0, r)], rgba("#0b4338"))
    ring = max(lw, 0.1 * r)
    canvas.fill([circle(0, 0, r - lw)], lambda u, v: ramp((v / r + 1) / 2, [(0, "#ffffff"), (1, "#d9e4e1")]))
    inner = r - lw - ring

    def teal(u, v):
        d = np.hypot(u + 0.35 * inner, v + 0.45 * inner) / (1.6 * inner)
        return ramp(d, [(0, "#5ee0bd"), (0.45, "#1d9c7e"), (1, "#0a5a4a")])

    canvas.fill([circle(0, 0, inner)], teal)

    s = inner / 0.78  # the glyph is designed for a badge face of radius 0.78
    stem, stem_right, bottom, outer = 0.20 * s, 0.28 * s, 0.56 * s, 0.38 * s
    if stem < 3.0:
        # Small sizes: the stem's edges and foot sit on pixel boundaries so that it stays
        # sharp, and the bowl keeps an open counter.
        stem = max(2.0, float(round(stem)))
        stem_right = round(cx + stem_right) - cx
        bottom = round(cy + bottom) - cy
        outer = max(outer, stem + 1.25)
    bowl_x, bowl_y = stem_right - outer, -0.13 * s
    spur = 0.17 * s

    def q_shapes(dx, dy):
        """The 'q': a round bowl with its stem on the right, ending in a short spur."""
        x1, y0, y1 = stem_right + dx, bowl_y - outer + dy, bottom + dy
        shapes = [
            circle(bowl_x + dx, bowl_y + dy, outer),
            rounded_rect(x1 - stem, y0, x1, y1, (0, 0, 0.1 * stem, 0.5 * stem)),
            rounded_rect(x1 - stem, y1 - 0.9 * stem, x1 + spur, y1, (0.45 * stem, 0.45 * stem, 0.45 * stem, 0)),
        ]
        holes = [circle(bowl_x + dx, bowl_y + dy, outer - 1.02 * stem)]
        return shapes, holes

    shapes, holes = q_shapes(0.0, 0.045 * inner)
    canvas.fill(shapes, rgba("#063a30", 0.55), holes)
    shapes, holes = q_shapes(0.0, 0.0)
    canvas.fill(shapes, rgba("#ffffff"), holes)

    # A faint gloss over the upper half of the face.
    gloss = [
        [
            (0.86 * inner * math.cos(a), -0.1 * inner + 0.62 * inner * math.sin(a))
            for a in np.linspace(math.pi, 2 * math.pi, 90)
        ]
    ]
    canvas.fill(gloss, lambda u, v: ramp((v / inner + 0.75) / 0.65, [(0, rgba("#ffffff", 0.32)), (1, rgba("#ffffff", 0.0))]))


# --- the USB stick ---------------------------------------------------------------------------

# The stick lies along u with the plug at +u; v runs across it, light comes from -v.
BODY = (-42.0, -16.0, 17.0, 16.0, (12.0, 4.0, 4.0, 12.0))
PLUG = (15.0, -11.0, 44.0, 11.0, 1.5)
PANEL = (-29.0, -8.5, 7.0, 8.5, 4.5)
RING_HOLE = (-34.5, 0.0, 3.0)


def silver(top, bottom):
    def paint(u, v):
        t = (v - top) / (bottom - top)
        return ramp(
            t,
            [
                (0.00, "#fbfcfd"),
                (0.10, "#eef1f4"),
                (0.42, "#d2d7dc"),
                (0.55, "#c1c7cd"),
                (0.68, "#d5d9de"),
                (0.86, "#b9bfc6"),
                (1.00, "#9aa1a9"),
            ],
        )

    return paint


def steel(top, bottom):
    def paint(u, v):
        t = (v - top) / (bottom - top)
        return ramp(
            t,
            [(0.0, "#f6f8fa"), (0.3, "#dfe3e8"), (0.5, "#c8ced5"), (0.62, "#e2e6ea"), (1.0, "#a3abb4")],
        )

    return paint


def draw_stick(canvas, size):
    k = size / 96
    lw = 1.1 * k
    outline = rgba("#545c65")
    canvas.place((size * 0.47, size * 0.50), -45.0)

    def scaled(rect):
        *box, radii = rect
        box = [c * k for c in box]
        radii = tuple(r * k for r in radii) if isinstance(radii, tuple) else radii * k
        return (*box, radii)

    body, plug, panel = scaled(BODY), scaled(PLUG), scaled(PANEL)
    hole_u, hole_v, hole_r = (c * k for c in RING_HOLE)

    canvas.shadow([rounded_rect(*body), rounded_rect(*plug)], (1.2 * k, 2.4 * k), 1.8 * k, 0.38)

    # Plug: a steel sleeve with the two square windows of a USB-A connector.
    canvas.fill([rounded_rect(*plug)], outline)
    canvas.fill([inset(*plug, lw)], steel(plug[1], plug[3]))
    for v0, v1 in ((-7.0, -2.5), (2.5, 7.0)):
        window = rounded_rect(31.0 * k, v0 * k, 38.0 * k, v1 * k, 0.6 * k)
        canvas.fill([window], lambda u, v, a=v0, b=v1: ramp((v / k - a) / (b - a), [(0, "#23282e"), (1, "#59616a")]))
    canvas.fill([rounded_rect(plug[0], plug[1] + lw, plug[2] - lw, plug[1] + 1.6 * lw, 0)], rgba("#ffffff", 0.6))

    # Body: brushed silver with a rounded back.
    canvas.fill([rounded_rect(*body)], outline)
    canvas.fill([inset(*body, lw)], silver(body[1], body[3]))
    # Bright edge along the lit side and a seam before the plug.
    canvas.fill(
        [rounded_rect(body[0] + 6 * k, body[1] + lw, body[2] - 3 * k, body[1] + 1.8 * lw, 0.4 * lw)],
        rgba("#ffffff", 0.85),
    )
    seam = 12.0 * k
    canvas.fill([rounded_rect(seam - 0.5 * lw, body[1] + lw, seam + 0.5 * lw, body[3] - lw, 0)], rgba("#6b737c", 0.55))
    canvas.fill([rounded_rect(seam + 0.5 * lw, body[1] + lw, seam + 1.3 * lw, body[3] - lw, 0)], rgba("#ffffff", 0.7))

    # A shallow recessed panel: shadow on the lit edge, light on the far edge, darker floor.
    x0, y0, x1, y1, r = panel
    canvas.fill([rounded_rect(x0, y0 - 0.9 * lw, x1, y1, r)], rgba("#5c646d", 0.55))
    canvas.fill([rounded_rect(x0, y0, x1, y1 + 0.9 * lw, r)], rgba("#ffffff", 0.9))
    canvas.fill(
        [rounded_rect(x0, y0, x1, y1, r)],
        lambda u, v: ramp((v - y0) / (y1 - y0), [(0, "#b4bac1"), (0.5, "#c9ced4"), (1, "#dde1e5")]),
    )

    # Key-ring hole through the back, with a bevelled rim.
    canvas.fill([circle(hole_u, hole_v, hole_r + 1.4 * lw)], lambda u, v: ramp((v - hole_v) / (2.8 * hole_r) + 0.5, [(0, "#ffffff"), (1, "#8f979f")]))
    canvas.fill([circle(hole_u, hole_v, hole_r + 0.6 * lw)], outline)
    canvas.cut([circle(hole_u, hole_v, hole_r)])


# --- the golden disc -------------------------------------------------------------------------


def draw_disc(canvas, cx, cy, r, lw):
    canvas.place((cx, cy), 0.0)
    canvas.shadow([circle(0, 0, r)], (0.35 * lw, 0.9 * lw), 0.9 * lw, 0.35)
    canvas.fill([circle(0, 0, r)], rgba("#7a5410"))

    def gold(u, v):
        angle = np.arctan2(v, u)
        radius = np.hypot(u, v) / r
        # Light caught by the tracks: two broad sheens and two narrow glints across the disc.
        sheen = (0.5 + 0.5 * np.cos(2 * (angle + math.radians(50)))) ** 2
        glint = (0.5 + 0.5 * np.cos(2 * (angle - math.radians(25)))) ** 18
        t = 0.22 + 0.55 * sheen + 0.35 * glint - 0.12 * radius
        return ramp(t, [(0.0, "#a8740e"), (0.3, "#d29e2c"), (0.6, "#ecc45a"), (0.85, "#f8e08e"), (1.0, "#fff6d2")])

    canvas.fill([circle(0, 0, r - lw)], gold)
    # The edge of the data area and the clear hub round the hole.
    canvas.fill([circle(0, 0, r - 1.6 * lw)], rgba("#fff3c4", 0.35), holes=[circle(0, 0, r - 2.2 * lw)])
    hub = 0.37 * r
    canvas.fill([circle(0, 0, hub)], rgba("#9a6d16", 0.85))
    canvas.fill(
        [circle(0, 0, hub - 0.8 * lw)],
        lambda u, v: ramp((u + v) / (4 * hub) + 0.5, [(0, "#fffaf0"), (1, "#e4cf9a")]),
    )
    canvas.fill([circle(0, 0, 0.25 * r)], rgba("#b89040", 0.5), holes=[circle(0, 0, 0.25 * r - 0.6 * lw)])
    hole = 0.13 * r
    canvas.fill([circle(0, 0, hole + 0.8 * lw)], rgba("#8a6418"))
    canvas.cut([circle(0, 0, hole)])


# --- the pictures ----------------------------------------------------------------------------


def stick(with_emblem):
    size = 96
    canvas = Canvas(size, supersampling(size))
    draw_stick(canvas, size)
    if with_emblem:
        draw_emblem(canvas, 74.5, 74.5, 19.0, 1.25)
    return canvas.image()


def app_icon(size):
    canvas = Canvas(size, supersampling(size))
    k = size / 32
    lw = line_width(size, 1 / 64)
    draw_disc(canvas, 15.0 * k, 15.0 * k, 14.4 * k, lw)
    draw_emblem(canvas, 23.7 * k, 23.7 * k, 8.2 * k, lw)
    return canvas.image()


def busy_frames():
    """Eight spokes; the darkest leads and the trail fades behind it, one step clockwise a frame.

    A GIF has only on/off transparency, so the soft edges are blended onto a light window
    grey and only the faintest edge pixels are left transparent.
    """
    size, scale = 20, 8
    matte = np.array(rgba("#efefef")[:3], np.float32)
    shades = [0.20, 0.34, 0.46, 0.57, 0.66, 0.73, 0.78, 0.81]  # grey level by steps behind
    frames = []
    for frame in range(8):
        canvas = Canvas(size, scale)
        for spoke in range(8):
            behind = (frame - spoke) % 8
            canvas.place((10.0, 10.0), -90.0 + 45.0 * spoke)
            g = shades[behind]
            canvas.fill([rounded_rect(4.0, -1.3, 9.5, 1.3, 1.3)], (g, g, g, 1.0))
        n = size
        small = canvas.pixels.reshape(n, scale, n, scale, 4).mean(axis=(1, 3))
        alpha = small[..., 3:4]
        colour = small[..., :3] + matte * (1 - alpha)
        grey = np.round(colour.mean(-1) * 255 / 4) * 4  # 64 greys keep the palette small
        grey = np.clip(grey, 0, 255).astype(np.uint8)
        opaque = (alpha[..., 0] >= 0.3).astype(np.uint8) * 255
        frames.append(Image.fromarray(np.dstack([grey, grey, grey, opaque]), "RGBA"))
    return frames


def write_busy_gif(path):
    with tempfile.TemporaryDirectory() as work:
        names = []
        for i, frame in enumerate(busy_frames()):
            names.append(os.path.join(work, f"frame{i}.png"))
            frame.save(names[-1])
        subprocess.run(
            ["convert", "-dispose", "1", "-delay", "10", "-loop", "0", *names, "+map", "GIF:" + path],
            check=True,
        )


def save_png(image, path):
    image.save(path, optimize=True)
    print(path)


def main():
    save_png(stick(False), os.path.join(HERE, "stick.png"))
    save_png(stick(True), os.path.join(HERE, "stick-emblem.png"))
    save_png(app_icon(32), os.path.join(HERE, "quovane.png"))
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for size in ICON_SIZES:
        save_png(app_icon(size), os.path.join(HERE, "icons", f"quovane-{size}.png"))
    write_busy_gif(os.path.join(HERE, "busy.gif"))
    print(os.path.join(HERE, "busy.gif"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
