"""Drawing primitives for the results-screen generator.

A Canvas is an RGB screen plus the list of text runs drawn on it. Every run records the tight
ink box of its text, so the ideal OCR lines of a capture fall out of the drawing itself and can
never drift from the pixels.
"""

import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype"

# name -> (regular, bold), relative to FONT_DIR. The first group is used for tuning; the second
# is held back: only the held-back set draws from it, so adapter tuning never sees these faces.
TUNING_FONTS = {
    "DejaVu Sans": ("dejavu/DejaVuSans.ttf", "dejavu/DejaVuSans-Bold.ttf"),
    "Liberation Sans": ("liberation2/LiberationSans-Regular.ttf",
                        "liberation2/LiberationSans-Bold.ttf"),
    "Liberation Serif": ("liberation2/LiberationSerif-Regular.ttf",
                         "liberation2/LiberationSerif-Bold.ttf"),
    "FreeSans": ("freefont/FreeSans.ttf", "freefont/FreeSansBold.ttf"),
    "Noto Sans": ("noto/NotoSans-Regular.ttf", "noto/NotoSans-Bold.ttf"),
    "Carlito": ("crosextra/Carlito-Regular.ttf", "crosextra/Carlito-Bold.ttf"),
    "DejaVu Serif": ("dejavu/DejaVuSerif.ttf", "dejavu/DejaVuSerif-Bold.ttf"),
}
HELD_BACK_FONTS = {
    "Caladea": ("crosextra/Caladea-Regular.ttf", "crosextra/Caladea-Bold.ttf"),
    "Noto Serif": ("noto/NotoSerif-Regular.ttf", "noto/NotoSerif-Bold.ttf"),
    "FreeSerif": ("freefont/FreeSerif.ttf", "freefont/FreeSerifBold.ttf"),
    "DejaVu Sans Condensed": ("dejavu/DejaVuSansCondensed.ttf",
                              "dejavu/DejaVuSansCondensed-Bold.ttf"),
}
# Faces of the final check only: neither tuning nor the held-back set ever draws them, so the
# final check still measures unseen type after the held-back set has been looked at.
FINAL_CHECK_FONTS = {
    "DejaVu Serif Condensed": ("dejavu/DejaVuSerifCondensed.ttf",
                               "dejavu/DejaVuSerifCondensed-Bold.ttf"),
    "Noto Sans Display": ("noto/NotoSansDisplay-Regular.ttf", "noto/NotoSansDisplay-Bold.ttf"),
}
# Faces that no set draws unless named with --faces (tools/setup_html.sh installs them), for a
# measure on type that no tuning ever saw. Absolute paths: some are OpenType files elsewhere.
_OT = "/usr/share/fonts/opentype"
_TG = "/usr/share/texmf/fonts/opentype/public/tex-gyre"
PROBE_FONTS = {
    "Arimo": ("croscore/Arimo-Regular.ttf", "croscore/Arimo-Bold.ttf"),
    "Tinos": ("croscore/Tinos-Regular.ttf", "croscore/Tinos-Bold.ttf"),
    "Charis SIL": ("charis/CharisSIL-Regular.ttf", "charis/CharisSIL-Bold.ttf"),
    "Nimbus Sans": (f"{_OT}/urw-base35/NimbusSans-Regular.otf",
                    f"{_OT}/urw-base35/NimbusSans-Bold.otf"),
    "Nimbus Roman": (f"{_OT}/urw-base35/NimbusRoman-Regular.otf",
                     f"{_OT}/urw-base35/NimbusRoman-Bold.otf"),
    "TeX Gyre Heros": (f"{_TG}/texgyreheros-regular.otf",
                       f"{_TG}/texgyreheros-bold.otf"),
    "TeX Gyre Termes": (f"{_TG}/texgyretermes-regular.otf",
                        f"{_TG}/texgyretermes-bold.otf"),
}
ALL_FONTS = {**TUNING_FONTS, **HELD_BACK_FONTS, **FINAL_CHECK_FONTS, **PROBE_FONTS}

_font_cache = {}


def font(name, size, bold=False):
    key = (name, int(size), bold)
    f = _font_cache.get(key)
    if f is None:
        rel = ALL_FONTS[name][1 if bold else 0]
        path = os.path.join(FONT_DIR, rel)
        if not os.path.exists(path):
            where = "tools/setup_html.sh" if name in PROBE_FONTS else "tools/setup.sh"
            raise FileNotFoundError(f"font file {path} is missing (install the fonts listed in "
                                    f"{where})")
        f = ImageFont.truetype(path, int(size))
        _font_cache[key] = f
    return f


def _scaled_font(fnt, k):
    key = (fnt.path, fnt.size * k, "path")
    f = _font_cache.get(key)
    if f is None:
        f = ImageFont.truetype(fnt.path, fnt.size * k)
        _font_cache[key] = f
    return f


# Ink threshold for the truth box: antialiasing fringes fainter than this are not "ink" an OCR
# engine would box.
INK_THRESHOLD = 64


class TextRun:
    __slots__ = ("text", "box", "role")

    def __init__(self, text, box, role):
        self.text = text
        self.box = box  # (left, top, right, bottom), right/bottom exclusive, canvas pixels
        self.role = role


class Canvas:
    def __init__(self, width, height, bg):
        self.img = Image.new("RGB", (int(width), int(height)), bg)
        self.draw = ImageDraw.Draw(self.img)
        self.runs = []

    @property
    def size(self):
        return self.img.size

    def rect(self, box, fill=None, outline=None, width=1):
        l, t, r, b = [int(round(v)) for v in box]
        if r <= l or b <= t:
            return
        self.draw.rectangle([l, t, r - 1, b - 1], fill=fill, outline=outline, width=width)

    def hline(self, x0, x1, y, fill, width=1):
        y = int(round(y))
        self.draw.rectangle([int(round(x0)), y, int(round(x1)) - 1, y + width - 1], fill=fill)

    def vline(self, x, y0, y1, fill, width=1):
        x = int(round(x))
        self.draw.rectangle([x, int(round(y0)), x + width - 1, int(round(y1)) - 1], fill=fill)

    def text(self, x, baseline, text, fnt, fill, align="left", role="text", subpixel=False,
             record=True):
        """Draws `text` with its baseline at `baseline`; `x` is the left edge, the right edge or
        the centre for align left/right/center. Returns the ink box (or None for blank text)."""
        if not text.strip():
            return None
        width = fnt.getlength(text)
        if align == "right":
            x0 = x - width
        elif align == "center":
            x0 = x - width / 2.0
        else:
            x0 = x
        ascent, descent = fnt.getmetrics()
        pad = 4
        mw = int(math.ceil(width)) + 2 * pad + int(fnt.size)  # italics and overhangs
        mh = ascent + descent + 2 * pad
        ix0 = int(math.floor(x0))
        frac = x0 - ix0
        top = int(round(baseline)) - ascent - pad
        if subpixel:
            # Render at 3x, box-filter down to three samples per pixel and spread them over the
            # colour channels: the colour fringes of subpixel (LCD) text rendering.
            big = _scaled_font(fnt, 3)
            m3 = Image.new("L", (mw * 3, mh * 3), 0)
            ImageDraw.Draw(m3).text((3 * (pad + frac), 3 * (pad + ascent)), text, font=big,
                                    fill=255, anchor="ls")
            sub = np.asarray(m3.resize((mw * 3, mh), Image.BOX), dtype=np.float32)
            fir = np.array([1, 2, 3, 2, 1], dtype=np.float32) / 9.0
            sub = np.apply_along_axis(lambda row: np.convolve(row, fir, mode="same"), 1, sub)
            a = np.clip(sub.reshape(mh, mw, 3), 0, 255) / 255.0
            region = self._region(ix0 - pad, top, mw, mh)
            if region is None:
                return None
            (rx, ry, sx, sy, w, h) = region
            bgpix = np.asarray(self.img.crop((rx, ry, rx + w, ry + h)), dtype=np.float32)
            aa = a[sy:sy + h, sx:sx + w]
            col = np.array(fill, dtype=np.float32).reshape(1, 1, 3)
            out = bgpix * (1 - aa) + col * aa
            self.img.paste(Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8)),
                           (rx, ry))
            mask_arr = (np.max(a, axis=2) * 255).astype(np.uint8)
            mask = Image.fromarray(mask_arr)
        else:
            mask = Image.new("L", (mw, mh), 0)
            ImageDraw.Draw(mask).text((pad + frac, pad + ascent), text, font=fnt, fill=255,
                                      anchor="ls")
            self.img.paste(fill, (ix0 - pad, top), mask)
        ink = mask.point(lambda v: 255 if v >= INK_THRESHOLD else 0).getbbox()
        if ink is None:
            return None
        box = (ix0 - pad + ink[0], top + ink[1], ix0 - pad + ink[2], top + ink[3])
        if record:
            self.runs.append(TextRun(text, box, role))
        return box

    def _region(self, x, y, w, h):
        W, H = self.img.size
        rx, ry = max(0, x), max(0, y)
        r2, b2 = min(W, x + w), min(H, y + h)
        if r2 <= rx or b2 <= ry:
            return None
        return (rx, ry, rx - x, ry - y, r2 - rx, b2 - ry)

    def paste(self, img, x, y):
        self.img.paste(img, (int(x), int(y)))


def text_extent(fnt, text):
    """Advance width and the (ascent, descent) of the font."""
    a, d = fnt.getmetrics()
    return fnt.getlength(text), a, d


# --- themes ---------------------------------------------------------------------------------

THEMES = {
    # window background, panel (table) background, text, muted text, header shade, zebra shade,
    # grid colour, accent (title bars), text on accent
    "light": dict(window=(236, 236, 236), panel=(255, 255, 255), text=(0, 0, 0),
                  muted=(70, 70, 70), header=(225, 228, 235), zebra=(242, 245, 250),
                  grid=(150, 150, 150), accent=(40, 60, 100), on_accent=(255, 255, 255)),
    "grey": dict(window=(200, 200, 200), panel=(212, 208, 200), text=(0, 0, 0),
                 muted=(50, 50, 50), header=(190, 186, 178), zebra=(222, 219, 212),
                 grid=(120, 120, 120), accent=(60, 60, 70), on_accent=(235, 235, 235)),
    "tinted": dict(window=(214, 224, 236), panel=(238, 243, 250), text=(10, 20, 50),
                   muted=(60, 70, 100), header=(200, 214, 234), zebra=(226, 234, 246),
                   grid=(140, 155, 180), accent=(20, 50, 110), on_accent=(255, 255, 240)),
    "cream": dict(window=(228, 224, 210), panel=(250, 248, 238), text=(30, 20, 10),
                  muted=(80, 70, 60), header=(232, 226, 205), zebra=(243, 240, 228),
                  grid=(160, 150, 130), accent=(90, 50, 30), on_accent=(255, 250, 235)),
    # light text on a dark panel (held back only)
    "dark": dict(window=(30, 34, 40), panel=(18, 24, 36), text=(235, 235, 235),
                 muted=(190, 195, 200), header=(45, 60, 85), zebra=(28, 36, 52),
                 grid=(90, 100, 120), accent=(70, 90, 130), on_accent=(255, 255, 255)),
}
TUNING_THEMES = ["light", "grey", "tinted", "cream"]
HELD_BACK_THEMES = ["dark"]


# --- bone images ----------------------------------------------------------------------------

def _smooth_noise(rng, h, w, blur):
    n = rng.normal(0, 1, (h, w)).astype(np.float32)
    img = Image.fromarray(np.clip(n * 40 + 128, 0, 255).astype(np.uint8))
    return (np.asarray(img.filter(ImageFilter.GaussianBlur(blur)), dtype=np.float32) - 128) / 40


def _finish_bone(arr, rng, blur):
    arr = np.clip(arr, 0, 1)
    img = Image.fromarray((arr * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(blur))
    a = np.asarray(img, dtype=np.float32)
    a += rng.normal(0, 6, a.shape)
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)).convert("RGB")


def bone_image(kind, w, h, rng):
    """A grey bone-like scan image on black: femur, spine or forearm."""
    w, h = int(w), int(h)
    rng = np.random.default_rng(rng.getrandbits(64))
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    arr = np.zeros((h, w), np.float32)
    tex = _smooth_noise(rng, h, w, 2.5) * 0.06
    if kind == "femur":
        # shaft going down-left, neck up-right to a round head
        hx, hy, hr = w * 0.68, h * 0.22, w * 0.15
        head = ((xx - hx) ** 2 + (yy - hy) ** 2) < hr ** 2
        arr[head] = 0.75
        # neck: a band between the head and the trochanter region
        tx, ty = w * 0.40, h * 0.42
        nx, ny = hx - tx, hy - ty
        ln = math.hypot(nx, ny)
        ux, uy = nx / ln, ny / ln
        px, py = -uy, ux
        s = (xx - tx) * ux + (yy - ty) * uy
        q = (xx - tx) * px + (yy - ty) * py
        neck = (s > 0) & (s < ln) & (np.abs(q) < w * 0.09)
        arr[neck] = np.maximum(arr[neck], 0.6)
        troch = ((xx - w * 0.33) / (w * 0.2)) ** 2 + ((yy - h * 0.45) / (h * 0.14)) ** 2 < 1
        arr[troch] = np.maximum(arr[troch], 0.65)
        sx0 = w * 0.33
        shaft = (np.abs(xx - (sx0 - (yy - h * 0.45) * 0.08)) < w * 0.12) & (yy > h * 0.4)
        arr[shaft] = np.maximum(arr[shaft], 0.8)
        cortex = (np.abs(np.abs(xx - (sx0 - (yy - h * 0.45) * 0.08)) - w * 0.1) < w * 0.025) & \
            (yy > h * 0.5)
        arr[cortex] = 0.95
        pelvis = ((xx - w * 0.95) / (w * 0.35)) ** 2 + ((yy + h * 0.05) / (h * 0.3)) ** 2 < 1
        arr[pelvis] = np.maximum(arr[pelvis], 0.45)
    elif kind == "spine":
        n = 5
        for i in range(n):
            cy = h * (0.12 + i * 0.19)
            cx = w * 0.5 + math.sin(i * 0.7) * w * 0.03
            vh, vw = h * 0.15, w * 0.36 + i * w * 0.02
            body = (np.abs(xx - cx) < vw / 2) & (np.abs(yy - cy) < vh / 2)
            arr[body] = 0.62 + 0.05 * rng.random()
            edge = body & ((np.abs(np.abs(yy - cy) - vh / 2) < 2.5))
            arr[edge] = 0.9
            proc = ((xx - cx) / (w * 0.36)) ** 2 + ((yy - cy) / (vh * 0.3)) ** 2 < 1
            arr[proc] = np.maximum(arr[proc], 0.4)
        iliac = (((xx - w * 0.05) / (w * 0.22)) ** 2 + ((yy - h) / (h * 0.25)) ** 2 < 1) | \
            (((xx - w * 0.95) / (w * 0.22)) ** 2 + ((yy - h) / (h * 0.25)) ** 2 < 1)
        arr[iliac] = np.maximum(arr[iliac], 0.5)
    else:  # forearm: radius and ulna, distal end at the top
        for cx, bw, top in ((w * 0.36, w * 0.16, h * 0.08), (w * 0.66, w * 0.11, h * 0.14)):
            widen = np.clip((h * 0.3 - (yy - top)) / (h * 0.3), 0, 1) * bw * 0.6
            bone = (np.abs(xx - cx) < bw / 2 + widen) & (yy > top)
            arr[bone] = 0.7
            cort = bone & (np.abs(np.abs(xx - cx) - (bw / 2 + widen) + 3) < 2.5)
            arr[cort] = 0.95
        carpals = (yy < h * 0.1) & (np.abs(xx - w * 0.5) < w * 0.35)
        arr[carpals] = np.maximum(arr[carpals], 0.35)
    arr = np.where(arr > 0, arr + tex, arr * 0 + 0.02)
    return _finish_bone(arr, rng, 1.2)


# --- reference chart ------------------------------------------------------------------------

def reference_chart(cv, box, fnt, theme, rng, patient_age, patient_bmd, bmd_range, t_ticks,
                    show_t_axis=True, caption=None):
    """A reference chart: a gradient band chart of BMD against age with axes and tick numbers,
    and the patient's point. Draws into `cv` inside `box`."""
    l, t, r, b = box
    a, d = fnt.getmetrics()
    lh = a + d
    left_pad = fnt.getlength("0.00") + 8
    right_pad = (fnt.getlength("-4") + 10) if show_t_axis else 8
    top_pad = (lh + 6) if caption else 6
    bot_pad = lh + 8
    pl, pt, pr, pb = l + left_pad, t + top_pad, r - right_pad, b - bot_pad
    if pr - pl < 60 or pb - pt < 40:
        return
    lo, hi = bmd_range
    w, h = int(pr - pl), int(pb - pt)
    # bands: from red (low) through yellow to green (high), with a soft gradient
    yy = np.linspace(0, 1, h).reshape(h, 1)
    xx = np.linspace(0, 1, w).reshape(1, w)
    decline = 0.25 * np.clip(xx - 0.3, 0, None)  # bands fall with age
    level = np.clip(1 - yy + decline, 0, 1)
    red = np.array([230, 120, 110]); yellow = np.array([245, 225, 120])
    green = np.array([140, 205, 140])
    lvl = level[..., None]
    col = np.where(lvl < 0.35, red + (yellow - red) * (lvl / 0.35),
                   yellow + (green - yellow) * np.clip((lvl - 0.35) / 0.3, 0, 1))
    col = np.clip(col * 0.85 + np.array(theme["panel"]) * 0.15, 0, 255).astype(np.uint8)
    cv.paste(Image.fromarray(col, "RGB"), pl, pt)
    cv.rect((pl, pt, pr + 1, pb + 1), outline=theme["grid"])
    # BMD ticks on the left
    n = 5
    for i in range(n + 1):
        v = lo + (hi - lo) * i / n
        y = pb - (pb - pt) * i / n
        cv.hline(pl - 4, pl, y, theme["text"])
        cv.text(pl - 6, y + a / 2 - 1, f"{v:.1f}", fnt, theme["muted"], align="right",
                role="chart")
    # T-score ticks on the right
    if show_t_axis:
        for i, tv in enumerate(t_ticks):
            y = pt + (pb - pt) * i / max(1, len(t_ticks) - 1)
            cv.hline(pr, pr + 4, y, theme["text"])
            cv.text(pr + 7, y + a / 2 - 1, str(tv), fnt, theme["muted"], role="chart")
    # ages along the bottom
    ages = [20, 40, 60, 80, 100]
    for i, ag in enumerate(ages):
        x = pl + (pr - pl) * i / (len(ages) - 1)
        cv.vline(x, pb, pb + 4, theme["text"])
        cv.text(x, pb + 6 + a, str(ag), fnt, theme["muted"], align="center", role="chart")
    if caption:
        cv.text(pl, t + a, caption, fnt, theme["muted"], role="chart")
    # the patient's point
    fx = (patient_age - 20) / 80.0
    fy = (patient_bmd - lo) / (hi - lo)
    if 0 <= fx <= 1 and 0 <= fy <= 1:
        x = pl + (pr - pl) * fx
        y = pb - (pb - pt) * fy
        s = 5
        cv.draw.line([x - s, y, x + s, y], fill=(0, 0, 0), width=2)
        cv.draw.line([x, y - s, x, y + s], fill=(0, 0, 0), width=2)
