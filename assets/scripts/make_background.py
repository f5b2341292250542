#!/usr/bin/python3
"""Paint the editor background, assets/Cloud-Lake-Base.png (1672 x 941).

A night scene: layered clouds lit by a low moon, a far shore line and a
still lake that mirrors the sky. Everything is procedural (value-noise
fractals) and seeded, so running the script again gives the same file.

Composition follows the editor's layout (the picture is shown scaled by
760/941 with its sides cropped):
  * the top band, behind the title and the preset bar, stays dark and calm
    so that ivory header text reads well;
  * the moon, the brightest clouds and the horizon sit in the middle band,
    the "scenic view" that is visible when no detail panel is open;
  * the lake below is dark and quiet, because the large knobs and the
    footer are drawn over it.

Colours come from the interface palette (Night, Haze, Sand, Ivory) plus
a few deep slate blues between them.

Usage: /usr/bin/python3 assets/scripts/make_background.py [output.png]
Needs python3-numpy and python3-pil.
"""

import os
import sys

import numpy as np
from PIL import Image

W, H = 1672, 941
SEED = 20240611
HORIZON = 548            # y of the far shore / water line
MOON = (1010.0, 392.0)   # centre of the moon disc
MOON_R = 19.0

# Palette (linear 0..1 sRGB values; blending is done in this space on purpose,
# it keeps the soft, slightly milky look of the night sky).
NIGHT = np.array([0x10, 0x17, 0x1D]) / 255.0
DEEP = np.array([0x0B, 0x12, 0x19]) / 255.0
SLATE = np.array([0x1D, 0x2C, 0x38]) / 255.0
DUSK = np.array([0x33, 0x45, 0x52]) / 255.0
HAZE = np.array([0xC3, 0xCD, 0xD4]) / 255.0
SAND = np.array([0xE7, 0xD1, 0xB5]) / 255.0
IVORY = np.array([0xF2, 0xEE, 0xE7]) / 255.0


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def value_noise(rng, w, h, cell_x, cell_y):
    """Smoothly interpolated lattice noise in [0, 1], one lattice point per cell."""
    gw = int(np.ceil(w / cell_x)) + 2
    gh = int(np.ceil(h / cell_y)) + 2
    grid = rng.random((gh, gw))
    ox, oy = rng.random() * cell_x, rng.random() * cell_y
    xs = (np.arange(w) + ox) / cell_x
    ys = (np.arange(h) + oy) / cell_y
    x0 = np.floor(xs).astype(int)
    y0 = np.floor(ys).astype(int)
    tx = xs - x0
    ty = ys - y0
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10)
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10)
    g00 = grid[np.ix_(y0, x0)]
    g10 = grid[np.ix_(y0, x0 + 1)]
    g01 = grid[np.ix_(y0 + 1, x0)]
    g11 = grid[np.ix_(y0 + 1, x0 + 1)]
    top = g00 + (g10 - g00) * tx[None, :]
    bottom = g01 + (g11 - g01) * tx[None, :]
    return top + (bottom - top) * ty[:, None]


def fbm(rng, w, h, cell_x, cell_y, octaves, gain=0.5, lacunarity=2.0):
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    cx, cy = cell_x, cell_y
    for _ in range(octaves):
        total += amp * value_noise(rng, w, h, max(cx, 1.0), max(cy, 1.0))
        norm += amp
        amp *= gain
        cx /= lacunarity
        cy /= lacunarity
    return total / norm


def shifted(a, dy, dx):
    """a moved by (dy, dx) pixels, repeating the edge rows and columns."""
    h, w = a.shape
    ys = np.clip(np.arange(h) - dy, 0, h - 1)
    xs = np.clip(np.arange(w) - dx, 0, w - 1)
    return a[np.ix_(ys, xs)]


def warp_rows(img, shift):
    """Shift each pixel horizontally by shift[y, x] (linear interpolation)."""
    h, w = shift.shape
    xs = np.arange(w)[None, :] + shift
    xs = np.clip(xs, 0, w - 1.001)
    x0 = np.floor(xs).astype(int)
    t = (xs - x0)[..., None]
    rows = np.arange(h)[:, None]
    return img[rows, x0] * (1 - t) + img[rows, x0 + 1] * t


def sky_layer(rng, height):
    """Sky with clouds and moon, painted on `height` rows ending at the horizon."""
    ys = np.arange(height)[:, None] / float(height - 1)   # 0 top .. 1 horizon
    xs = np.arange(W)[None, :] / float(W - 1)

    # Base gradient: near-black blue at the top, slate, then a warm low haze.
    sky = np.empty((height, W, 3))
    t = ys ** 1.35
    for c in range(3):
        sky[..., c] = DEEP[c] + (SLATE[c] - DEEP[c]) * t
    warm = smoothstep(0.55, 1.0, ys) * (0.55 + 0.45 * np.exp(-((xs - MOON[0] / W) / 0.32) ** 2))
    sky += (DUSK - SLATE) * (smoothstep(0.35, 1.0, ys))[..., None] * 0.85
    sky += (SAND * 0.46 - SLATE * 0.3) * (warm * 0.52)[..., None]

    # Moon glow (wide halo plus a tighter corona).
    yy, xx = np.mgrid[0:height, 0:W].astype(float)
    d = np.hypot((xx - MOON[0]) / 1.0, (yy - MOON[1]) / 0.92)
    halo = np.exp(-(d / 260.0) ** 1.25) * 0.20 + np.exp(-(d / 70.0) ** 1.6) * 0.22
    sky += (SAND * 0.7 + HAZE * 0.3)[None, None, :] * halo[..., None]

    # Stars: sparse, only in the upper two thirds, fading towards the moon.
    star_field = rng.random((height, W))
    stars = (star_field > 0.99935).astype(float)
    stars *= rng.random((height, W)) ** 2 * 0.55 + 0.12
    stars *= smoothstep(0.8, 0.25, ys) * smoothstep(60.0, 260.0, d)
    stars *= smoothstep(0.02, 0.12, ys)          # none hugging the very top edge
    # soften: spread each star over a 3x3 kernel
    soft = stars.copy()
    for dy, dx, wgt in ((0, 1, 0.35), (0, -1, 0.35), (1, 0, 0.35), (-1, 0, 0.35)):
        soft += shifted(stars, dy, dx) * wgt
    sky += (IVORY * 0.9)[None, None, :] * np.clip(soft, 0, 1)[..., None]

    # Clouds: three layers, stretched horizontally, each with its own height band.
    layers = (
        # (cell_x, cell_y, centre y, band width, coverage, opacity)
        (700.0, 200.0, 0.22, 0.26, 0.40, 0.55),
        (520.0, 120.0, 0.40, 0.22, 0.44, 0.80),
        (360.0, 70.0, 0.64, 0.20, 0.43, 0.88),
        (260.0, 38.0, 0.87, 0.12, 0.48, 0.72),
    )
    lx, ly = -0.55, -1.0   # direction towards the moon's light (up and to the right)
    for cell_x, cell_y, centre, band, coverage, opacity in layers:
        n = fbm(rng, W, height, cell_x, cell_y, 6, gain=0.52)
        warp = (fbm(rng, W, height, cell_x * 1.6, cell_y * 2.0, 3) - 0.5) * 90.0
        n = warp_rows(n[..., None], warp)[..., 0]
        mask = np.exp(-((ys - centre) / band) ** 2)
        dens = smoothstep(coverage, coverage + 0.30, n * (0.55 + 0.6 * mask))
        dens *= mask
        # Lighting: how much denser the cloud is away from the light.
        away = shifted(dens, int(round(ly * 5)), int(round(lx * 9)))
        rim = np.clip(dens - away, 0.0, 1.0)
        moon_near = np.exp(-(d / 430.0) ** 1.4)
        body = SLATE * 0.8 + (DUSK - SLATE * 0.8) * (0.35 + 0.65 * moon_near)[..., None]
        lit = HAZE * 0.55 + SAND * 0.30
        colour = body + (lit - body) * np.clip(rim * (1.6 + 3.2 * moon_near) + 0.55 * moon_near * dens, 0, 1)[..., None] * 0.8
        # Silver lining right around the moon.
        colour += (IVORY * 0.35)[None, None, :] * (np.exp(-(d / 150.0) ** 2) * rim * 2.5)[..., None]
        a = np.clip(dens * opacity, 0.0, 1.0)[..., None]
        sky = sky * (1 - a) + colour * a

    # Moon disc, partly veiled: drawn after the clouds but dimmed where they are thick.
    disc = smoothstep(MOON_R + 1.2, MOON_R - 1.2, np.hypot(xx - MOON[0], yy - MOON[1]))
    craters = fbm(rng, W, height, 9.0, 9.0, 3)
    disc_col = IVORY * (0.92 + 0.12 * (craters[..., None] - 0.5))
    sky = sky * (1 - disc[..., None] * 0.92) + disc_col * (disc[..., None] * 0.92)
    return sky


def shore_line(rng):
    """Height (in px above the horizon) of the far hills and tree line for each column."""
    xs = np.arange(W)
    hills = fbm(rng, W, 1, 420.0, 1.0, 5, gain=0.55)[0]
    hills = 10.0 + 46.0 * smoothstep(0.35, 0.75, hills)
    # a second, lower ridge with a gentle slope towards the right
    ridge = fbm(rng, W, 1, 150.0, 1.0, 4)[0]
    ridge = 6.0 + 20.0 * ridge + 14.0 * np.exp(-((xs - 260) / 300.0) ** 2)
    # a tree fringe: fine, spiky detail on top
    fringe = fbm(rng, W, 1, 6.0, 1.0, 2)[0]
    fringe = (fringe - 0.5) * 7.0
    return np.maximum(hills, ridge) + fringe, ridge


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "Cloud-Lake-Base.png")
    rng = np.random.default_rng(SEED)

    img = np.zeros((H, W, 3))
    sky = sky_layer(rng, HORIZON)
    img[:HORIZON] = sky

    # Far shore: dark silhouettes with a faint mist at their foot.
    shore, ridge = shore_line(rng)
    ys = np.arange(HORIZON)[:, None]
    above = HORIZON - ys                           # px above the water line
    land = smoothstep(shore[None, :] + 0.8, shore[None, :] - 0.8, above)
    near_ridge = smoothstep(ridge[None, :] + 0.8, ridge[None, :] - 0.8, above)
    land_col = NIGHT * 0.85 + SLATE * 0.12
    near_col = DEEP * 0.9
    mist = np.exp(-(above / 16.0) ** 2)[..., None] * 0.35
    hill = land_col + (DUSK - land_col) * mist
    img[:HORIZON] = img[:HORIZON] * (1 - land[..., None]) + hill * land[..., None]
    img[:HORIZON] = img[:HORIZON] * (1 - near_ridge[..., None]) + (near_col + (DUSK * 0.6 - near_col) * mist) * near_ridge[..., None]

    # Lake: a mirrored, darkened, rippled copy of everything above the water line.
    depth = H - HORIZON
    yl = np.arange(depth)[:, None].astype(float)    # 0 at the water line
    src_y = np.clip(HORIZON - 1 - yl * 0.92, 0, HORIZON - 1)  # slight vertical squash
    ripple = (fbm(rng, W, depth, 300.0, 5.0, 4) - 0.5)
    ripple_amp = 3.0 + 26.0 * (yl / depth) ** 1.2
    sy = np.clip(src_y + ripple * 6.0, 0, HORIZON - 1)
    sx = np.clip(np.arange(W)[None, :] + ripple * ripple_amp, 0, W - 1)
    y0 = np.floor(sy).astype(int)
    x0 = np.floor(sx).astype(int)
    y1 = np.minimum(y0 + 1, HORIZON - 1)
    x1 = np.minimum(x0 + 1, W - 1)
    ty = (sy - y0)[..., None]
    tx = (sx - x0)[..., None]
    upper = img[:HORIZON]
    refl = (upper[y0, x0] * (1 - tx) + upper[y0, x1] * tx) * (1 - ty) + \
           (upper[y1, x0] * (1 - tx) + upper[y1, x1] * tx) * ty
    fade = 0.62 * np.exp(-yl / 330.0) + 0.12
    water = NIGHT * 0.9 + (refl - NIGHT * 0.9) * fade[..., None]
    # Fine horizontal glints on the water, strongest in the moon's path.
    glint_noise = fbm(rng, W, depth, 60.0, 2.0, 3)
    path = np.exp(-((np.arange(W)[None, :] - MOON[0]) / (40.0 + yl * 0.55)) ** 2)
    glints = smoothstep(0.60, 0.78, glint_noise) * path * np.exp(-yl / 260.0)
    water += (SAND * 0.5 + IVORY * 0.3)[None, None, :] * glints[..., None] * 0.55
    # Thin line of light right at the water's edge.
    edge = np.exp(-(yl / 2.2) ** 2) * 0.05          # (depth, 1)
    water += edge[..., None] * HAZE[None, None, :]
    # Darken towards the bottom, where the footer sits.
    water *= (1.0 - 0.45 * smoothstep(0.25, 1.0, yl / depth))[..., None]
    img[HORIZON:] = water

    # Gentle vignette at the sides and the top edge.
    yy, xx = np.mgrid[0:H, 0:W].astype(float)
    vx = (xx / (W - 1) - 0.5) * 2.0
    vign = 1.0 - 0.28 * np.abs(vx) ** 2.2
    vign *= 1.0 - 0.25 * smoothstep(0.18, 0.0, yy / H)
    img *= vign[..., None]

    # Ordered dither to keep the slow gradients free of banding.
    dither = (rng.random((H, W, 1)) - 0.5) / 255.0 * 0.9
    img = np.clip(img + dither, 0.0, 1.0)
    pix = (img * 255.0 + 0.5).astype(np.uint8)
    Image.fromarray(pix, "RGB").save(out, "PNG", optimize=True, compress_level=9)
    print("wrote %s (%d bytes)" % (os.path.normpath(out), os.path.getsize(out)))


if __name__ == "__main__":
    main()
