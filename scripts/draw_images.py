#!/usr/bin/python3
"""Draws the viewer's images (buttons, icons, logos, backgrounds) into one folder.

Run by scripts/setup with the folder as its argument. Every picture is drawn here from plain
shapes; a file is rewritten only when its bytes change, so repeated runs leave it alone.
"""
import io
import os
import sys

from PIL import Image, ImageDraw, ImageFont

# The theme: a dark slate panel with a blue accent.
PANEL = (34, 40, 49)
PANEL_LIGHT = (57, 66, 79)
EDGE = (92, 104, 120)
ACCENT = (0, 122, 204)
ACCENT_DARK = (0, 84, 148)
INK = (230, 234, 240)
INK_DIM = (140, 150, 164)
RED = (214, 64, 52)
CLEAR = (0, 0, 0, 0)

BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(size):
    try:
        return ImageFont.truetype(BOLD_FONT, size)
    except OSError:
        return ImageFont.load_default()


def canvas(w, h, fill=CLEAR):
    image = Image.new("RGBA", (w, h), fill)
    return image, ImageDraw.Draw(image)


def vertical_gradient(w, h, top, bottom):
    image = Image.new("RGB", (w, h))
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return image


def centred_text(draw, box, text, size, fill):
    f = font(size)
    left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
    x = box[0] + (box[2] - box[0] - (right - left)) / 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) / 2 - top
    draw.text((x, y), text, font=f, fill=fill)


def main_background():
    image = vertical_gradient(1280, 720, (44, 52, 64), (18, 21, 26))
    draw = ImageDraw.Draw(image)
    for x in range(0, 1280, 80):  # a faint grid, as behind a video wall
        draw.line([(x, 0), (x, 719)], fill=(50, 58, 70))
    for y in range(0, 720, 80):
        draw.line([(0, y), (1279, y)], fill=(50, 58, 70))
    return image


def control_background():
    image = vertical_gradient(320, 240, PANEL_LIGHT, PANEL)
    ImageDraw.Draw(image).rectangle([0, 0, 319, 239], outline=EDGE)
    return image


def wide_button(pushed):
    image, draw = canvas(120, 32)
    face = ACCENT_DARK if pushed else PANEL_LIGHT
    draw.rounded_rectangle([0, 0, 119, 31], radius=6, fill=face, outline=ACCENT if pushed else EDGE)
    if not pushed:  # a highlight along the top edge; a pushed button sits flat
        draw.line([(6, 1), (113, 1)], fill=(84, 96, 112))
    return image


def title_logo():
    image, draw = canvas(240, 48)
    draw.rounded_rectangle([2, 6, 42, 42], radius=8, fill=ACCENT)
    draw.ellipse([12, 14, 32, 34], outline=INK, width=3)  # a lens
    draw.ellipse([19, 21, 25, 27], fill=INK)
    centred_text(draw, (50, 0, 238, 48), "CMS VIEWER", 20, INK)
    return image


def menu_glyph(draw, kind, colour):
    """One of five 24 x 24 glyphs, drawn at (12, 12) of a 48 x 48 icon."""
    if kind == 1:  # live view: a 2 x 2 grid
        for x, y in ((12, 12), (26, 12), (12, 26), (26, 26)):
            draw.rectangle([x, y, x + 9, y + 9], fill=colour)
    elif kind == 2:  # playback: a triangle in a circle
        draw.ellipse([10, 10, 37, 37], outline=colour, width=3)
        draw.polygon([(20, 16), (20, 32), (32, 24)], fill=colour)
    elif kind == 3:  # search: a magnifier
        draw.ellipse([11, 11, 29, 29], outline=colour, width=3)
        draw.line([(27, 27), (37, 37)], fill=colour, width=5)
    elif kind == 4:  # devices: a camera body and lens
        draw.rounded_rectangle([10, 16, 30, 32], radius=3, fill=colour)
        draw.polygon([(30, 20), (38, 15), (38, 33), (30, 28)], fill=colour)
    else:  # settings: a gear
        draw.ellipse([14, 14, 34, 34], outline=colour, width=5)
        for x0, y0, x1, y1 in ((22, 8, 26, 14), (22, 34, 26, 40), (8, 22, 14, 26), (34, 22, 40, 26)):
            draw.rectangle([x0, y0, x1, y1], fill=colour)


def menu_icon(kind, on):
    image, draw = canvas(48, 48)
    if on:
        draw.rounded_rectangle([0, 0, 47, 47], radius=8, fill=ACCENT)
    menu_glyph(draw, kind, INK if on else INK_DIM)
    return image


def window_button(kind):
    image, draw = canvas(24, 24)
    draw.rounded_rectangle([0, 0, 23, 23], radius=4, fill=RED if kind == "close" else PANEL_LIGHT)
    if kind == "min":
        draw.line([(6, 16), (17, 16)], fill=INK, width=2)
    elif kind == "max":
        draw.rectangle([6, 6, 17, 17], outline=INK, width=2)
    else:
        draw.line([(7, 7), (16, 16)], fill=INK, width=2)
        draw.line([(16, 7), (7, 16)], fill=INK, width=2)
    return image


def grid_icon(n, size=32, colour=INK, back=PANEL_LIGHT):
    """An n x n layout of views."""
    image, draw = canvas(size, size)
    draw.rounded_rectangle([0, 0, size - 1, size - 1], radius=4, fill=back)
    gap, inner = 2, size - 8
    cell = (inner - gap * (n - 1)) / n
    for row in range(n):
        for col in range(n):
            x = 4 + col * (cell + gap)
            y = 4 + row * (cell + gap)
            draw.rectangle([round(x), round(y), round(x + cell) - 1, round(y + cell) - 1], fill=colour)
    return image


def sub_icon(index):
    """Sub-menu icons: layouts of 1, 4, 6, 8, 9 and 16 views, as (span, cells in grid units)."""
    def grid(n):
        return [(c, r, c + 1, r + 1) for r in range(n) for c in range(n)]

    span, cells = {
        1: (1, grid(1)),
        2: (2, grid(2)),
        3: (3, [(0, 0, 2, 2), (2, 0, 3, 1), (2, 1, 3, 2), (0, 2, 1, 3), (1, 2, 2, 3), (2, 2, 3, 3)]),
        4: (4, [(0, 0, 3, 3)] + [(3, r, 4, r + 1) for r in range(3)] + [(c, 3, c + 1, 4) for c in range(4)]),
        5: (3, grid(3)),
        6: (4, grid(4)),
    }[index]
    image, draw = canvas(32, 32)
    draw.rounded_rectangle([0, 0, 31, 31], radius=4, fill=PANEL_LIGHT)
    unit = 26 / span
    for c0, r0, c1, r1 in cells:
        draw.rectangle([round(4 + c0 * unit), round(4 + r0 * unit),
                        round(4 + c1 * unit) - 2, round(4 + r1 * unit) - 2], fill=INK)
    return image


def arrow_icon(right):
    image, draw = canvas(24, 24)
    points = [(8, 4), (17, 12), (8, 20)] if right else [(16, 4), (7, 12), (16, 20)]
    draw.line(points, fill=INK, width=3, joint="curve")
    return image


def page_icon():
    image, draw = canvas(24, 24)
    draw.polygon([(5, 2), (14, 2), (19, 7), (19, 22), (5, 22)], outline=INK, fill=PANEL_LIGHT)
    draw.line([(14, 2), (14, 7), (19, 7)], fill=INK)
    for y in (11, 14, 17):
        draw.line([(8, y), (16, y)], fill=INK_DIM)
    return image


def left_pane_icon():
    image, draw = canvas(24, 24)
    draw.rectangle([2, 4, 21, 19], outline=INK, width=2)
    draw.rectangle([2, 4, 9, 19], fill=INK)
    return image


def no_signal_logo():
    image, draw = canvas(256, 128)
    draw.rounded_rectangle([88, 16, 148, 60], radius=6, fill=INK_DIM)  # camera body
    draw.polygon([(148, 28), (168, 18), (168, 58), (148, 48)], fill=INK_DIM)
    draw.ellipse([104, 24, 132, 52], fill=PANEL)  # lens
    draw.line([(84, 70), (172, 6)], fill=RED, width=6)  # struck through
    centred_text(draw, (0, 76, 256, 124), "NO SIGNAL", 24, INK)
    return image


def solid(colour):
    return Image.new("RGB", (8, 8), colour)


IMAGES = {
    "main_bg1.bmp": main_background,
    "custom_control_bk4.bmp": control_background,
    "button_wide.png": lambda: wide_button(False),
    "button2_wide.png": lambda: wide_button(True),
    "cms_tittle.png": title_logo,
    **{f"menu{k}_{state}.png": (lambda k=k, on=(state == "on"): menu_icon(k, on))
       for k in range(1, 6) for state in ("on", "off")},
    "btn_min.png": lambda: window_button("min"),
    "btn_max.png": lambda: window_button("max"),
    "btn_close.png": lambda: window_button("close"),
    **{f"sub0{i}.png": (lambda i=i: sub_icon(i)) for i in range(1, 7)},
    "icon_left.png": lambda: arrow_icon(False),
    "icon_right.png": lambda: arrow_icon(True),
    "icon_page.png": page_icon,
    "icon_left_pane.png": left_pane_icon,
    **{f"icon_center{n}.png": (lambda n=n: grid_icon(n)) for n in range(1, 5)},
    "nosignal_logo.png": no_signal_logo,
    "white.png": lambda: solid((255, 255, 255)),
    "black.png": lambda: solid((0, 0, 0)),
}


def encode(name, image):
    out = io.BytesIO()
    if name.endswith(".bmp"):
        image.convert("RGB").save(out, format="BMP")  # 24 bits, bottom row first
    else:
        image.save(out, format="PNG", optimize=True)
    return out.getvalue()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_images.py FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in IMAGES.items():
        data = encode(name, draw())
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
