#!/usr/bin/env python3
"""Writes the game's textures into Quorvel/Texturefiles/.

Run from the repository root:  python3 tools/make_textures.py
Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
All randomness comes from fixed seeds, so every run writes the same files.

The game uploads images with their top row at texture coordinate v = 0, and
the level's texture coordinates are laid out for that: the top of a picture is
the top of a face.

  Blue/Red/Green/Yellow.jpg  the player cubes: one face per image, a bold rim
                             and a friendly face
  concrete.jpg               ground and the cubes' axles; joints every tile
  bricks.jpg                 the wall
  warning.jpg                yellow and black hazard stripes (laser, burner)
  laserbeam.jpg              the beam: a hot core across v, glowing red edges
  blockWarning.jpg           platform blocks: tread plate with hazard edges
  cow.jpg                    atlas: hide in the top three quarters, then four
                             swatches (pink, horn, black, white) that the cow
                             mesh maps its snout, horns and hooves to
  1Dtexture.png              cel-shading ramp, one row, four flat bands
  fire1.png                  soft flame sprite with alpha
  textLookupTable.png        16 x 16 glyph grid, code 32 + 16 * row + column
"""

import math
import os
import random
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter, ImageFont
except ImportError:
    # Pillow may only be installed for the system interpreter.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if (os.path.exists(SYSTEM_PYTHON)
            and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON)):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    sys.exit("make_textures.py needs Pillow (Debian package python3-pil)")

OUTPUT_DIR = os.path.join("Quorvel", "Texturefiles")
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"


# ---------------------------------------------------------------------------
# helpers

def save_jpeg(image, name):
    assert image.mode == "RGB"
    image.save(os.path.join(OUTPUT_DIR, name), "JPEG", quality=92, subsampling=0,
               optimize=False, progressive=False)


def save_png(image, name):
    image.save(os.path.join(OUTPUT_DIR, name), "PNG", optimize=False)


def tiled_blur(image, radius):
    """Gaussian blur that wraps around the edges, so a tiling image stays seamless."""
    w, h = image.size
    big = Image.new(image.mode, (3 * w, 3 * h))
    for i in range(3):
        for j in range(3):
            big.paste(image, (i * w, j * h))
    big = big.filter(ImageFilter.GaussianBlur(radius))
    return big.crop((w, h, 2 * w, 2 * h))


def tileable_noise(size, cells, seed):
    """Smooth value noise (mode L) that tiles with period `size`."""
    rng = random.Random(seed)
    grid = Image.new("L", (cells, cells))
    grid.putdata([rng.randrange(256) for _ in range(cells * cells)])
    big = Image.new("L", (3 * cells, 3 * cells))
    for i in range(3):
        for j in range(3):
            big.paste(grid, (i * cells, j * cells))
    big = big.resize((3 * size, 3 * size), Image.BICUBIC)
    return big.crop((size, size, 2 * size, 2 * size))


def fractal_noise(size, seed, octaves=((8, 0.5), (32, 0.3), (128, 0.2))):
    """Weighted sum of noise layers, 0..255 (mode L)."""
    layers = [tileable_noise(size, cells, seed * 31 + k) for k, (cells, _) in enumerate(octaves)]
    weights = [w for _, w in octaves]
    data = [list(layer.getdata()) for layer in layers]
    mixed = [int(sum(w * d[i] for w, d in zip(weights, data))) for i in range(size * size)]
    out = Image.new("L", (size, size))
    out.putdata(mixed)
    return out


def tint(grey, dark, light):
    """Maps a grey image onto the colour range dark..light."""
    lut = []
    for channel in range(3):
        lut += [int(dark[channel] + (light[channel] - dark[channel]) * v / 255) for v in range(256)]
    return Image.merge("RGB", (grey, grey, grey)).point(lut)


def add_grain(image, seed, amount):
    """Adds per-pixel grain of +-amount to an RGB image."""
    rng = random.Random(seed)
    w, h = image.size
    pixels = image.load()
    for y in range(h):
        for x in range(w):
            g = rng.randint(-amount, amount)
            r, gg, b = pixels[x, y]
            pixels[x, y] = (max(0, min(255, r + g)), max(0, min(255, gg + g)), max(0, min(255, b + g)))
    return image


def hazard_stripes(width, height, period, scale=4):
    """Yellow and black stripes at 45 degrees, antialiased by supersampling."""
    big = Image.new("RGB", (width * scale, height * scale), (20, 20, 20))
    draw = ImageDraw.Draw(big)
    p = period * scale
    total = (width + height) * scale
    for start in range(-2 * p, total + 2 * p, p):
        draw.polygon([(start, 0), (start + p // 2, 0),
                      (start + p // 2 - height * scale, height * scale),
                      (start - height * scale, height * scale)], fill=(250, 200, 20))
    return big.resize((width, height), Image.LANCZOS)


# ---------------------------------------------------------------------------
# the cube faces

CUBE_COLOURS = {
    "Blue": (30, 110, 255),
    "Red": (235, 40, 45),
    "Green": (40, 200, 70),
    "Yellow": (255, 210, 0),
}


def make_cube_face(colour):
    size, scale = 256, 4
    s = size * scale
    light = tuple(min(255, int(c * 0.75 + 255 * 0.25)) for c in colour)
    dark = tuple(int(c * 0.55) for c in colour)
    image = Image.new("RGB", (s, s), dark)
    draw = ImageDraw.Draw(image)
    rim = 22 * scale
    # face area: a vertical gradient, lighter at the top
    face = Image.new("RGB", (s - 2 * rim, s - 2 * rim))
    face_draw = ImageDraw.Draw(face)
    for y in range(face.size[1]):
        t = y / (face.size[1] - 1)
        face_draw.line([(0, y), (face.size[0], y)],
                       fill=tuple(int(light[c] * (1 - t) + colour[c] * t) for c in range(3)))
    mask = Image.new("L", face.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, face.size[0] - 1, face.size[1] - 1],
                                           radius=28 * scale, fill=255)
    image.paste(face, (rim, rim), mask)
    # a thin highlight line inside the rim
    draw.rounded_rectangle([rim - 3 * scale, rim - 3 * scale, s - rim + 3 * scale, s - rim + 3 * scale],
                           radius=31 * scale, outline=light, width=3 * scale)
    # eyes: white, black pupils looking slightly up, a shine spot
    ink = (25, 25, 35)
    for cx in (0.35, 0.65):
        x, y = cx * s, 0.40 * s
        rx, ry = 0.085 * s, 0.11 * s
        draw.ellipse([x - rx, y - ry, x + rx, y + ry], fill=(255, 255, 255), outline=ink, width=4 * scale)
        px, py, pr = x + 0.01 * s, y - 0.01 * s, 0.05 * s
        draw.ellipse([px - pr, py - pr, px + pr, py + pr], fill=ink)
        sr = 0.017 * s
        draw.ellipse([px - 0.02 * s - sr, py - 0.025 * s - sr, px - 0.02 * s + sr, py - 0.025 * s + sr],
                     fill=(255, 255, 255))
    # rosy cheeks
    cheek = tuple(min(255, int(c * 0.5 + v * 0.5)) for c, v in zip(colour, (255, 120, 140)))
    for cx in (0.24, 0.76):
        x, y, r = cx * s, 0.60 * s, 0.055 * s
        draw.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=cheek)
    # smile
    draw.arc([0.32 * s, 0.47 * s, 0.68 * s, 0.74 * s], start=20, end=160, fill=ink, width=9 * scale)
    return image.resize((size, size), Image.LANCZOS)


# ---------------------------------------------------------------------------
# level surfaces

def make_concrete():
    size = 512
    grey = fractal_noise(size, 11)
    image = tint(grey, (95, 93, 90), (175, 172, 166))
    # stains: broad soft darker patches
    stains = tileable_noise(size, 4, 12).point(lambda v: max(0, v - 150) * 2)
    image = Image.composite(tint(grey, (80, 78, 74), (140, 137, 130)), image, tiled_blur(stains, 12))
    # pebbles and pores
    rng = random.Random(13)
    draw = ImageDraw.Draw(image)
    for _ in range(1400):
        x, y = rng.randrange(size), rng.randrange(size)
        r = rng.choice((1, 1, 1, 2))
        v = rng.choice((60, 70, 80, 190, 200))
        draw.ellipse([x - r, y - r, x + r, y + r], fill=(v, v - 2, v - 5))
    # expansion joints along the tile border
    for offset, v in ((0, 70), (1, 70), (2, 110), (size - 1, 110)):
        draw.line([(offset, 0), (offset, size)], fill=(v, v - 2, v - 4))
        draw.line([(0, offset), (size, offset)], fill=(v, v - 2, v - 4))
    return add_grain(image, 14, 6)


def make_bricks():
    size = 512
    rows, per_row = 8, 4
    bh, bw = size // rows, size // per_row
    mortar = 6
    rng = random.Random(21)
    grey = fractal_noise(size, 22, ((16, 0.5), (64, 0.3), (256, 0.2)))
    image = tint(grey, (150, 145, 135), (200, 195, 185))  # mortar
    draw = ImageDraw.Draw(image)
    shade_noise = fractal_noise(size, 23, ((32, 0.6), (128, 0.4)))
    for row in range(rows):
        offset = (bw // 2) if row % 2 else 0
        for col in range(-1, per_row + 1):
            base = rng.choice(((160, 62, 42), (145, 55, 40), (172, 75, 50), (130, 50, 38), (155, 70, 55)))
            x0 = col * bw + offset + mortar // 2
            y0 = row * bh + mortar // 2
            x1, y1 = x0 + bw - mortar, y0 + bh - mortar
            for shift in (-size, 0, size):
                if x1 + shift < 0 or x0 + shift >= size:
                    continue
                draw.rectangle([x0 + shift, y0, x1 + shift, y1], fill=base)
                # darker lower edge, lighter upper edge
                draw.line([(x0 + shift, y1), (x1 + shift, y1)],
                          fill=tuple(int(c * 0.7) for c in base), width=3)
                draw.line([(x0 + shift, y0), (x1 + shift, y0)],
                          fill=tuple(min(255, int(c * 1.2)) for c in base), width=2)
    # texture inside the bricks
    dark = Image.eval(image, lambda v: int(v * 0.78))
    image = Image.composite(image, dark, shade_noise.point(lambda v: min(255, v + 70)))
    return add_grain(image, 24, 8)


def make_warning():
    image = hazard_stripes(256, 256, 64)
    grime = fractal_noise(256, 31, ((8, 0.6), (64, 0.4)))
    dirty = Image.eval(image, lambda v: int(v * 0.8))
    image = Image.composite(image, dirty, grime.point(lambda v: min(255, v + 90)))
    return add_grain(image, 32, 5)


def make_laserbeam():
    size = 256
    image = Image.new("RGB", (size, size))
    pixels = image.load()
    for y in range(size):
        v = (y + 0.5) / size
        core = math.exp(-((v - 0.5) / 0.16) ** 2)
        glow = math.exp(-((v - 0.5) / 0.42) ** 2)
        for x in range(size):
            pulse = 0.9 + 0.1 * math.sin(2 * math.pi * 4 * x / size)
            r = 150 + 105 * glow
            g = 255 * core ** 1.5 * pulse + 20 * glow
            b = 235 * core ** 1.8 * pulse + 30 * glow
            pixels[x, y] = (min(255, int(r)), min(255, int(g)), min(255, int(b)))
    return image


def make_block_warning():
    size = 512
    band = 44
    # tread plate: grey steel with raised diagonal bars
    grey = fractal_noise(size, 41, ((8, 0.5), (32, 0.3), (128, 0.2)))
    image = tint(grey, (100, 104, 110), (150, 155, 162))
    draw = ImageDraw.Draw(image)
    step = 32
    for j in range(size // step):
        for i in range(size // step):
            cx, cy = i * step + step // 2, j * step + step // 2
            d = 8 if (i + j) % 2 else -8
            draw.line([(cx - 8, cy - d), (cx + 8, cy + d)], fill=(90, 94, 100), width=6)
            draw.line([(cx - 8, cy - d - 1), (cx + 8, cy + d - 1)], fill=(185, 190, 198), width=2)
    # hazard band around the block
    stripes = hazard_stripes(size, size, 64)
    mask = Image.new("L", (size, size), 255)
    ImageDraw.Draw(mask).rectangle([band, band, size - band - 1, size - band - 1], fill=0)
    image = Image.composite(stripes, image, mask)
    # dark seams between blocks and on the inner edge of the band
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, size - 1, size - 1], outline=(30, 30, 30), width=4)
    draw.rectangle([band, band, size - band - 1, size - band - 1], outline=(45, 45, 45), width=4)
    # rivets in the corners of the plate
    for x in (band + 18, size - band - 19):
        for y in (band + 18, size - band - 19):
            draw.ellipse([x - 8, y - 8, x + 8, y + 8], fill=(80, 82, 86))
            draw.ellipse([x - 6, y - 7, x + 4, y + 3], fill=(190, 194, 200))
    return add_grain(image, 42, 5)


def make_cow():
    size = 512
    hide_rows = size * 3 // 4
    white = (245, 243, 236)
    black = (22, 22, 24)
    # hide: black blobs on white, from random circles blurred and thresholded
    rng = random.Random(51)
    blobs = Image.new("L", (size, hide_rows), 0)
    draw = ImageDraw.Draw(blobs)
    for _ in range(9):
        cx, cy = rng.randrange(size), rng.randrange(hide_rows)
        for _ in range(7):
            x = cx + rng.randint(-50, 50)
            y = cy + rng.randint(-40, 40)
            r = rng.randint(18, 42)
            draw.ellipse([x - r, y - r, x + r, y + r], fill=255)
    blobs = blobs.filter(ImageFilter.GaussianBlur(10))
    edge = fractal_noise(size, 52, ((16, 0.6), (64, 0.4))).crop((0, 0, size, hide_rows))
    mix = Image.blend(blobs, edge, 0.25)
    mask = mix.point(lambda v: 0 if v < 95 else (255 if v > 105 else (v - 95) * 25))
    hide = Image.composite(Image.new("RGB", mask.size, black), Image.new("RGB", mask.size, white), mask)
    image = Image.new("RGB", (size, size), white)
    image.paste(hide, (0, 0))
    # swatches along the bottom quarter
    swatches = [(240, 150, 165), (232, 222, 186), black, white]
    draw = ImageDraw.Draw(image)
    for k, colour in enumerate(swatches):
        draw.rectangle([k * 128, hide_rows, k * 128 + 127, size - 1], fill=colour)
    return add_grain(image, 53, 4)


# ---------------------------------------------------------------------------
# shading ramp, fire, glyphs

def make_ramp():
    levels = (0.35, 0.6, 0.85, 1.0)
    width = 256
    image = Image.new("RGB", (width, 1))
    for x in range(width):
        v = int(round(255 * levels[x * len(levels) // width]))
        image.putpixel((x, 0), (v, v, v))
    return image


def make_fire():
    size = 128
    noise = fractal_noise(size, 61, ((4, 0.5), (16, 0.5)))
    image = Image.new("RGBA", (size, size))
    pixels = image.load()
    centre = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx = (x - centre) / centre
            dy = (y - centre) / centre
            # a little taller than wide, tapering towards the top
            r = math.sqrt((dx * (1.15 + 0.25 * max(0.0, -dy))) ** 2 + (dy * 0.9) ** 2)
            r *= 0.9 + 0.2 * noise.getpixel((x, y)) / 255
            if r >= 1.0:
                pixels[x, y] = (255, 80, 0, 0)
                continue
            heat = 1.0 - r
            # red-orange rim, orange body, yellow-white core
            alpha = int(255 * min(1.0, heat ** 1.2 * 1.6))
            red = 255
            green = int(70 + 185 * heat ** 1.5)
            blue = int(220 * max(0.0, heat - 0.7) / 0.3)
            pixels[x, y] = (red, min(255, green), min(255, blue), alpha)
    return image


def make_text_table():
    cell, grid = 32, 16
    image = Image.new("RGBA", (cell * grid, cell * grid), (255, 255, 255, 0))
    # the largest size at which every glyph stays one pixel inside its cell
    for font_size in range(30, 10, -1):
        font = ImageFont.truetype(FONT_FILE, font_size)
        ascent, descent = font.getmetrics()
        advance = font.getlength("M")
        x0 = (cell - advance) / 2
        baseline = (cell - (ascent + descent)) / 2 + ascent
        fits = True
        for code in range(33, 127):
            left, top, right, bottom = font.getbbox(chr(code), anchor="ls")
            if (x0 + left < 1 or x0 + right > cell - 1
                    or baseline + top < 1 or baseline + bottom > cell - 1):
                fits = False
                break
        if fits:
            break
    # Every character advances by a whole cell on screen, so each glyph is widened to fill its
    # cell: the text then reads as words rather than as letters spread far apart.
    alpha = Image.new("L", image.size, 0)
    strip_width = int(math.ceil(advance)) + 2
    for code in range(33, 127):  # 32 is the blank, 127 has no glyph
        row, column = divmod(code - 32, grid)
        strip = Image.new("L", (strip_width, cell), 0)
        ImageDraw.Draw(strip).text((1, baseline), chr(code), fill=255, font=font, anchor="ls")
        wide = strip.resize((cell - 2, cell), Image.LANCZOS)
        alpha.paste(wide, (column * cell + 1, row * cell))
    image.putalpha(alpha)
    return image, font_size


def main():
    if not os.path.isdir(OUTPUT_DIR):
        os.makedirs(OUTPUT_DIR)
    for name, colour in CUBE_COLOURS.items():
        save_jpeg(make_cube_face(colour), name + ".jpg")
    save_jpeg(make_concrete(), "concrete.jpg")
    save_jpeg(make_bricks(), "bricks.jpg")
    save_jpeg(make_warning(), "warning.jpg")
    save_jpeg(make_laserbeam(), "laserbeam.jpg")
    save_jpeg(make_block_warning(), "blockWarning.jpg")
    save_jpeg(make_cow(), "cow.jpg")
    save_png(make_ramp(), "1Dtexture.png")
    save_png(make_fire(), "fire1.png")
    table, font_size = make_text_table()
    save_png(table, "textLookupTable.png")
    print("wrote the textures into %s (glyphs at %d px)" % (OUTPUT_DIR, font_size))


if __name__ == "__main__":
    main()
