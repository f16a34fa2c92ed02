#!/usr/bin/python3
"""Renders DXA results screens as HTML pages in headless Chromium: a second, independent renderer.

The values, page kinds, truth lines, meta files, expected results and cross-check are those of
tools/gen_screens.py (imported, not copied); only the drawing differs: CSS tables laid out by
Chromium and rasterised by Skia, in faces the PIL generator never draws. For every screen NAME
it writes NAME.png, NAME.truth.ocr.json, NAME.meta.json ("renderer": "chromium") and
NAME.expected.json, so bench/accuracy.py reads the folder unchanged.

Usage:
  gen_html_screens.py --out DIR --count N --seed S [--jobs J] [--cli PATH]
  gen_html_screens.py --out DIR --count N --seed S --final-check     (measure once, at the end)
Every page is deterministic from its seed (given the same Chromium and fonts). Needs Debian's
python3-pil and python3-numpy, and what tools/setup_html.sh installs (chromium, the fonts,
playwright-core under tools/html_render/).
"""

import argparse
import html
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_kinds as K  # noqa: E402
import gen_pages as P  # noqa: E402
import gen_render as R  # noqa: E402
import gen_screens as S  # noqa: E402
import gen_values as V  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER_DIR = os.path.join(HERE, "html_render")
CHROMIUM = "/usr/bin/chromium"

# Own salts: an HTML page never repeats a PIL page's choices, and the final check never repeats
# a tuning page even with the same --seed.
TUNING_SALT = "html-2d71"
FINAL_CHECK_SALT = "html-final-check-95be"

# CSS family -> Debian package. None of these is drawn by the PIL generator. The final-check
# faces are drawn only by --final-check.
TUNING_FONTS = {
    "Roboto": "fonts-roboto", "Lato": "fonts-lato", "Open Sans": "fonts-open-sans",
    "Cantarell": "fonts-cantarell", "Go": "fonts-go", "Linux Biolinum O": "fonts-linuxlibertine",
    "Linux Libertine O": "fonts-linuxlibertine",
}
FINAL_CHECK_FONTS = {
    "Inter": "fonts-inter", "PT Sans": "fonts-paratype", "PT Serif": "fonts-paratype",
    "B612": "fonts-b612",
}
SERIF = {"Linux Libertine O", "PT Serif"}
# --faces: installed faces that neither pool draws, to measure on type the tuning never saw
# (layouts as the final check's, another salt). These are what tools/setup_html.sh installs.
PROBE_FONTS = {
    "Arimo": "fonts-croscore", "Tinos": "fonts-croscore", "Nimbus Sans": "fonts-urw-base35",
    "Nimbus Roman": "fonts-urw-base35", "TeX Gyre Heros": "fonts-texgyre",
    "TeX Gyre Termes": "fonts-texgyre", "Charis SIL": "fonts-sil-charis",
    "TeX Gyre Pagella": "fonts-texgyre", "TeX Gyre Schola": "fonts-texgyre",
    "TeX Gyre Adventor": "fonts-texgyre", "URW Bookman": "fonts-urw-base35",
    "Roboto Condensed": "fonts-roboto", "PT Sans Narrow": "fonts-paratype",
    "Cousine": "fonts-croscore",
}
PROBE_SERIF = {"Tinos", "Nimbus Roman", "TeX Gyre Termes", "Charis SIL", "TeX Gyre Pagella",
               "TeX Gyre Schola", "URW Bookman"}
FACES_SALT = "html-faces-6b0e"
FACES = []  # the --faces list, for the renderer's check that each face is really installed
THEMES = ["light", "grey", "tinted", "cream"]  # dark text on light panels


def esc(t):
    return html.escape(t, quote=True)


def rgb(c):
    return f"rgb({c[0]},{c[1]},{c[2]})"


# --- page model -------------------------------------------------------------------------------

class HBlock:
    """A page block; its box (device pixels, in the window screenshot) is known after layout."""

    def __init__(self, name, bid):
        self.name = name
        self.id = bid
        self.x = self.y = self.w = self.h = 0

    @property
    def box(self):
        return (self.x, self.y, self.x + self.w, self.y + self.h)


class HCanvas:
    """What gen_screens reads of a drawn page: the image and its text runs."""

    def __init__(self, img, runs):
        self.img = img
        self.runs = runs

    @property
    def size(self):
        return self.img.size


class HStyle(P.Scaled):
    """Everything that decides how a page looks; the fields gen_screens' meta reads keep their
    meaning (`scale` is Chromium's deviceScaleFactor, `F` the font size in device pixels)."""

    def __init__(self, rng, final_check, faces=None):
        pool = faces or (FINAL_CHECK_FONTS if final_check else TUNING_FONTS)
        self.font_name = rng.choice(sorted(pool))
        self.px = rng.choice([11, 12, 13, 13, 14, 15, 16])
        self.scale = rng.choice([1.0, 1.0, 1.25, 1.5])
        self.theme_name = rng.choice(THEMES)
        self.theme = R.THEMES[self.theme_name]
        self.subpixel = False  # headless Chromium draws greyscale antialiased text
        self.F = max(8, int(round(self.px * self.scale)))
        self.row_em = rng.uniform(1.6, 1.95)
        self.pad_em = rng.uniform(0.7, 1.1)
        self.gap = int(round(self.px * rng.uniform(1.2, 2.2)))  # CSS px between blocks
        self.bold_headers = rng.random() < 0.5
        self.header_valign = "bottom"  # one-line headers beside the last line of two-line ones
        self.variants = set()
        self.hazards = []


class Doc:
    """Collects the HTML of one page: every text run gets a data-run id, every block a
    data-block id."""

    def __init__(self):
        self.runs = {}    # id -> (text, role)
        self.blocks = []  # HBlock
        self.files = {}   # file name -> PIL image, written beside the HTML

    def run(self, text, role, style="", cls=""):
        rid = f"r{len(self.runs)}"
        self.runs[rid] = (text, role)
        st = f' style="{style}"' if style else ""
        cl = f' class="{cls}"' if cls else ""
        return f'<span data-run="{rid}"{cl}{st}>{esc(text)}</span>'

    def block(self, name):
        b = HBlock(name, f"b{len(self.blocks)}")
        self.blocks.append(b)
        return b


# --- blocks -----------------------------------------------------------------------------------

def table_html(doc, st, cols, rows, name="table", grid=False, shade_header=False, zebra=False,
               title=None, highlight=None, text_colours=None):
    """A CSS table: a border-collapse grid or a ruleless table with a rule under the header."""
    blk = doc.block(name)
    pad = f"{st.pad_em:.2f}em"
    nh = max(len(c.header) for c in cols)
    hdr = []
    for c in cols:
        lines = "<br>".join(doc.run(h, "header") for h in c.header)
        hdr.append(f'<th class="{c.header_align}">{lines}</th>')
    body = []
    for ri, r in enumerate(rows):
        cls = ' class="hl"' if highlight is not None and ri == highlight else ""
        tds = []
        for c in cols:
            t = r.get(c.key)
            inner = ""
            if t:
                style = ""
                if text_colours and (ri, c.key) in text_colours and not cls:
                    style = f"color:{rgb(text_colours[(ri, c.key)])}"
                inner = doc.run(t, "cell", style)
            tds.append(f'<td class="{c.align}">{inner}</td>')
        body.append(f"<tr{cls}>{''.join(tds)}</tr>")
    classes = ["dt", "grid" if grid else "plain"]
    if shade_header:
        classes.append("shade")
    if zebra:
        classes.append("zebra")
    cap = f'<div class="ttl">{doc.run(title, "title")}</div>' if title else ""
    css_id = f"t{blk.id}"
    css = (f"#{css_id} td,#{css_id} th{{padding:0 {pad}}}"
           f"#{css_id} thead tr{{height:{nh * 1.2 + 0.7:.2f}em}}"
           f"#{css_id} tbody tr{{height:{st.row_em:.2f}em}}")
    return blk, (f'<style>{css}</style><div data-block="{blk.id}" class="blk">{cap}'
                 f'<table id="{css_id}" class="{" ".join(classes)}"><thead><tr>{"".join(hdr)}'
                 f'</tr></thead><tbody>{"".join(body)}</tbody></table></div>')


def lines_html(doc, name, lines, col_gap_em=2.5, small=False, role=None):
    """Lines of text items in columns (a ruleless table), as patient headers and FRAX blocks."""
    blk = doc.block(name)
    ncol = max(len(x) for x in lines)
    trs = []
    for line in lines:
        tds = []
        for i in range(ncol):
            item = line[i] if i < len(line) else ""
            last = i == ncol - 1
            style = "" if last else f' style="padding-right:{col_gap_em:.2f}em"'
            tds.append(f"<td{style}>{doc.run(item, role or name) if item.strip() else ''}</td>")
        trs.append(f"<tr>{''.join(tds)}</tr>")
    cls = "lines small" if small else "lines"
    return blk, (f'<div data-block="{blk.id}" class="blk"><table class="{cls}">'
                 f'{"".join(trs)}</table></div>')


def patient_header(doc, page, rng, ds):
    """The values and choices of gen_kinds' header, laid out by the browser."""
    p = page.patient
    lines = K.patient_lines(rng, page, ds, weight_gap=" ")
    blk, h = lines_html(doc, "patient_header", lines, col_gap_em=rng.uniform(2.0, 3.0))
    page.dates.append((p.birth, blk))
    page.dates.append((p.exam, blk))
    page.add(blk)
    return blk, h


def frax_html(doc, page, rng):
    fx, lines = K.frax_lines(rng, page)
    blk, h = lines_html(doc, "frax", lines, col_gap_em=rng.uniform(2.0, 5.0))
    page.frax = dict(fx, block=blk)
    page.add(blk)
    return blk, h


def trend_html(doc, page, rng, ds, heading, current_bmd, family):
    """gen_kinds' trend table: the same series and column choices, as a CSS table."""
    st = page.st
    rows, newest_first, shown, cols = K.trend_table(rng, page, current_bmd, family)
    # age and BMD may sit right-aligned; the change columns stay centred under their wide
    # headers, where the extraction looks for them (a right-aligned change lies far right of
    # its header's centre and is not read)
    num_align = rng.choice(["center", "right"])
    for c in cols[1:3]:
        c.align = num_align
    cells, hl, shade, zebra = K.trend_style(rng, page, shown, ds, newest_first, family)
    blk, h = table_html(doc, st, cols, cells, name="trend", title=heading,
                        grid=family == K.HOLOGIC, shade_header=shade, zebra=zebra, highlight=hl)
    page.trend = dict(heading=heading, rows=rows, newest_first=newest_first, block=blk)
    for r in rows:
        page.dates.append((r["date"], blk))
    page.add(blk)
    return blk, h


def image_html(doc, page, st, kind, w, h, rng, labels=None):
    """A grey bone image (gen_render's scan image), scaled by the browser, with vertebra labels
    as text over it on spine images."""
    img = R.bone_image(kind, w, h, rng)
    blk = doc.block("image")
    fname = f"img{len(doc.files)}.png"
    doc.files[fname] = img
    over = []
    if kind == "spine" and labels:
        for i, lab in enumerate(labels):
            y = h * (0.12 + i * 0.19)
            over.append(f'<div class="roi" style="left:{w * 0.2:.1f}px;top:{y + h * 0.095:.1f}px;'
                        f'width:{w * 0.6:.1f}px"></div>')
            over.append(doc.run(lab, "image_label",
                                f"position:absolute;left:{w * 0.9:.1f}px;top:{y:.1f}px;"
                                "transform:translate(-50%,-50%);font-size:0.9em;"
                                "font-weight:bold;color:rgb(255,255,120)"))
    page.add(blk)
    st.note("bone_image")
    return blk, (f'<div data-block="{blk.id}" class="blk img" style="width:{w}px;height:{h}px">'
                 f'<img src="{fname}" width="{w}" height="{h}">{"".join(over)}</div>')


def chart_html(doc, page, st, w, h, rng, age, bmd, bmd_range, caption=None):
    """A reference chart: gradient bands, BMD ticks left, T-score ticks right, ages below and
    the patient's cross; the tick numbers are text runs."""
    th = st.theme
    blk = doc.block("chart")
    fs = 0.85 * st.px  # CSS px
    t_ticks = [2, 1, 0, -1, -2, -3, -4, -5][:rng.choice([6, 7, 8])]
    left = fs * 2.6 + 8
    right = fs * 1.6 + 10
    top = fs * 1.6 if caption else 6
    bottom = fs * 1.4 + 8
    pw, ph = w - left - right, h - top - bottom
    lo, hi = bmd_range
    parts = [f'<div class="plot" style="left:{left:.1f}px;top:{top:.1f}px;width:{pw:.1f}px;'
             f'height:{ph:.1f}px;border:1px solid {rgb(th["grid"])}"></div>']

    def label(text, x, y, tx, ty):
        return doc.run(text, "chart", f"position:absolute;left:{x:.1f}px;top:{y:.1f}px;"
                       f"transform:translate({tx},{ty});color:{rgb(th['muted'])}")

    for i in range(6):
        v = lo + (hi - lo) * i / 5
        y = top + ph - ph * i / 5
        parts.append(f'<div class="tick" style="left:{left - 4:.1f}px;top:{y:.1f}px;'
                     f'width:4px;height:1px"></div>')
        parts.append(label(f"{v:.1f}", left - 6, y, "-100%", "-50%"))
    for i, tv in enumerate(t_ticks):
        y = top + ph * i / max(1, len(t_ticks) - 1)
        parts.append(f'<div class="tick" style="left:{left + pw:.1f}px;top:{y:.1f}px;'
                     f'width:4px;height:1px"></div>')
        parts.append(label(str(tv), left + pw + 7, y, "0", "-50%"))
    for i, ag in enumerate([20, 40, 60, 80, 100]):
        x = left + pw * i / 4
        parts.append(f'<div class="tick" style="left:{x:.1f}px;top:{top + ph:.1f}px;'
                     f'width:1px;height:4px"></div>')
        parts.append(label(str(ag), x, top + ph + 6, "-50%", "0"))
    if caption:
        parts.append(label(caption, left, 2, "0", "0"))
    fx, fy = (age - 20) / 80.0, (bmd - lo) / (hi - lo)
    if 0 <= fx <= 1 and 0 <= fy <= 1:
        x, y = left + pw * fx, top + ph - ph * fy
        parts.append(f'<div class="cross" style="left:{x - 5:.1f}px;top:{y - 1:.1f}px;'
                     f'width:10px;height:2px"></div><div class="cross" style="left:{x - 1:.1f}px;'
                     f'top:{y - 5:.1f}px;width:2px;height:10px"></div>')
    page.add(blk)
    st.note("reference_chart")
    return blk, (f'<div data-block="{blk.id}" class="blk chart" style="width:{w}px;height:{h}px;'
                 f'font-size:{fs:.2f}px">{"".join(parts)}</div>')


def title_bar_html(doc, page, st, parts, rng):
    blk = doc.block("title_bar")
    fg = rng.choice([(255, 255, 255), (230, 235, 245), (250, 220, 120)])
    bar = rng.choice([(20, 30, 60), (35, 35, 40), (10, 60, 90), (60, 20, 40)])
    gap = rng.uniform(1.5, 3.0)
    runs = "".join(doc.run(p, "title_bar") for p in parts)
    page.add(blk)
    return blk, (f'<div data-block="{blk.id}" class="blk bar" style="background:{rgb(bar)};'
                 f'color:{rgb(fg)};gap:{gap:.2f}em">{runs}</div>')


def toolbar_html(doc, st, rng):
    if rng.random() >= 0.5:
        return ""
    buttons = "".join(f'<div class="btn">{doc.run(b, "toolbar")}</div>'
                      for b in rng.choice(P.TOOLBAR_BUTTONS))
    return f'<div class="toolbar">{buttons}</div>'


# --- pages ------------------------------------------------------------------------------------

def ge_page(rng, st, patient, kind, doc):
    """A GE Lunar-style page with gen_kinds' rows, columns and choices, laid out by CSS."""
    page = K.Page(K.GE, kind, st, patient)
    ds = K.date_style(rng)
    header = patient_header(doc, page, rng, ds) if rng.random() < 0.85 else None
    tables, cols, grid, shade, zebra, plus = K.ge_tables(rng, st, page, kind, grid_chance=0.35)
    tblocks = []
    for part, title, rows, _ in tables:
        colours = K.score_colours(rows, page) if rng.random() < 0.3 else None
        blk, h = table_html(doc, st, cols, K.row_cells(rows, plus), title=title, grid=grid,
                            shade_header=shade, zebra=zebra, text_colours=colours)
        page.tables.append(dict(part=part, title=title, rows=rows, block=blk))
        page.add(blk)
        tblocks.append((blk, h))
    img_kind = tables[0][3] if tables else rng.choice(["femur", "spine"])
    current = tables[0][2][-1]["bmd"] if tables else round(rng.uniform(0.6, 1.1), 3)
    image = chart = None
    # the image above the tables, or beside them (then without labels)
    beside = bool(tables) and rng.random() < 0.4
    if rng.random() < 0.6:
        ih = rng.randint(170, 240)
        iw = int(ih * (0.75 if img_kind != "forearm" else 0.45))
        labels = ["L1", "L2", "L3", "L4"] if img_kind == "spine" and not beside and \
            rng.random() < 0.7 else None
        image = image_html(doc, page, st, img_kind, iw, ih, rng, labels)
        if beside:
            page.layout.append("image_beside_table")
    if rng.random() < 0.6:
        ch = rng.randint(150, 220)
        cw = int(ch * rng.uniform(1.3, 1.7))
        lo = 0.4 if img_kind != "spine" else 0.6
        cap = rng.choice([None, "Reference curve", "BMD (g/cm\u00b2)"])
        chart = chart_html(doc, page, st, cw, ch, rng, patient.age, current, (lo, lo + 1.0),
                           caption=cap)
    trend = None
    if kind == "trend" or (kind in ("femur", "spine", "forearm") and rng.random() < 0.3):
        if tables:
            part = tables[0][0]
            target = next((r for r in tables[0][2] if K.clean(r["label"]) in
                           ("total", "totalleft", "totalright", "l1l4", "radius33", "13")),
                          tables[0][2][0])
            heading = K.trend_heading(rng, part, target["label"], page)
            trend = trend_html(doc, page, rng, ds, heading, target["bmd"], K.GE)
        else:
            part = rng.choice(["FEMUR", "AXIAL"])
            heading = K.trend_heading(rng, part, "Total" if part == "FEMUR" else "L1-L4", page)
            trend = trend_html(doc, page, rng, ds, heading, round(rng.uniform(0.6, 1.1), 3),
                               K.GE)
    frax = None
    if kind == "frax" or (kind in ("femur", "femur_dual", "combined") and rng.random() < 0.4):
        frax = frax_html(doc, page, rng)
    note = None
    if kind == "frax":
        text = rng.choice(["FRAX\u00ae computed with the femoral neck BMD",
                           "Based on Neck BMD of the Left Femur"])
        blk, h = lines_html(doc, "frax_note", [[text]], small=True)
        page.add(blk)
        note = (blk, h)
    g = st.gap
    parts = []
    if header:
        parts.append(header[1])
    top = [b for b in (image if not beside else None, chart) if b is not None]
    if top:
        parts.append(f'<div class="row" style="gap:{2 * g}px">{"".join(b[1] for b in top)}</div>')
    if tblocks:
        col = f'<div class="col" style="gap:{2 * g}px">{"".join(b[1] for b in tblocks)}</div>'
        if beside and image:
            col = f'<div class="row" style="gap:{2 * g}px">{col}{image[1]}</div>'
        parts.append(col)
    # a FRAX block beside the trend table would lend its "Hip Fracture" line to the trend, so
    # they are stacked
    rest = [b for b in (trend, frax, note) if b is not None]
    if rest:
        parts.append(f'<div class="col" style="gap:{2 * g}px">{"".join(b[1] for b in rest)}'
                     '</div>')
    body = f'<div class="col" style="gap:{g}px">{"".join(parts)}</div>'
    chosen = [b[0] for b in tblocks] or [b[0] for b in (trend, frax) if b is not None]
    page.chosen = K.capture_blocks(rng, page, chosen)
    return page, body, 20


def hologic_page(rng, st, patient, kind, doc):
    page = K.Page(K.HOLOGIC, kind, st, patient)
    ds = K.date_style(rng)
    st.note("grid_lines")
    st.note("dark_title_bar")
    base, cols, bar_text = K.hologic_columns(rng, st, kind)
    rows = None
    table = None
    side = rng.choice(["Left", "Right"])
    if kind != "trend":
        rows = K.hologic_rows(rng, page, base)
        part = {"hip": "FEMUR", "spine": "AXIAL", "forearm": "RADIUS"}[base]
        title = {"hip": rng.choice([f"{side} Hip", "DXA Results Summary:", None]),
                 "spine": rng.choice(["Lumbar Spine", "DXA Results Summary:", None]),
                 "forearm": rng.choice([f"{side} Radius", f"Forearm: {side} Radius"])}[base]
        shade = rng.random() < 0.7
        if shade:
            st.note("shaded_header")
        zebra = rng.random() < 0.2
        if zebra:
            st.note("zebra_rows")
        blk, h = table_html(doc, st, cols, K.row_cells(rows), title=title, grid=True,
                            shade_header=shade, zebra=zebra)
        page.tables.append(dict(part=part, title=title, rows=rows, block=blk))
        page.add(blk)
        table = (blk, h)
    bar = title_bar_html(doc, page, st, bar_text, rng)
    header = patient_header(doc, page, rng, ds)
    image = chart = None
    if rng.random() < 0.6:
        ih = rng.randint(170, 240)
        iw = int(ih * (0.75 if base != "forearm" else 0.45))
        image = image_html(doc, page, st, {"hip": "femur"}.get(base, base), iw, ih, rng)
    if rng.random() < 0.6:
        ch = rng.randint(150, 210)
        cw = int(ch * rng.uniform(1.3, 1.7))
        cur = rows[-2 if base == "hip" else -1]["bmd"] if rows else 0.8
        chart = chart_html(doc, page, st, cw, ch, rng, patient.age, cur, (0.4, 1.4))
    trend = frax = foot = None
    if kind in ("trend", "hip_trend", "spine_trend"):
        heading = {"hip": rng.choice([f"{side} Hip: Total", "Trend: Total"]),
                   "spine": rng.choice(["Lumbar Spine: Total", "Trend: L1-L4", "Trend: Total"])}[
            base]
        cur = next(r["bmd"] for r in rows if r["label"] == "Total") if rows else \
            round(rng.uniform(0.6, 1.0), 3)
        trend = trend_html(doc, page, rng, ds, heading, cur, K.HOLOGIC)
    if base == "hip" and kind != "trend" and rng.random() < 0.5:
        frax = frax_html(doc, page, rng)
    if rows and rng.random() < 0.5:
        lines = [[f"Total BMD CV 1.0%, ACF = 1.0{rng.randint(10, 99)}, BCF = 1.0"
                  f"{rng.randint(10, 99)}"]]
        if rng.random() < 0.5:
            lines.append([f"WHO Classification: {K.classify(rows)}"])
        blk, h = lines_html(doc, "footnote", lines, small=True)
        page.add(blk)
        foot = (blk, h)
    g = st.gap
    column = [b[1] for b in (chart, table, trend, foot, frax) if b is not None]
    main = f'<div class="col" style="gap:{2 * g}px">{"".join(column)}</div>'
    if image:
        main = f'<div class="row" style="gap:{2 * g}px">{image[1]}{main}</div>'
    # the title bar spans the content below it
    body = (f'<div class="col stretch" style="gap:{g}px">{bar[1]}<div class="col" '
            f'style="gap:{g}px">{header[1]}{main}</div></div>')
    chosen = [b[0] for b in (table, trend) if b is not None] + [bar[0]]
    for b in (header, frax, foot):
        if b is not None and (b is not header or rng.random() < 0.8):
            chosen.append(b[0])
    for b in (image, chart):
        if b is not None and rng.random() < 0.5:
            chosen.append(b[0])
    page.chosen = chosen
    return page, body, 16


def page_css(st, rng):
    th = st.theme
    fam = f'"{st.font_name}", {"serif" if st.font_name in SERIF | PROBE_SERIF else "sans-serif"}'
    hw = "bold" if st.bold_headers else "normal"
    return f"""
html,body{{margin:0;padding:0;background:{rgb(th['window'])}}}
#screen{{display:inline-block;padding:var(--frame);background:{rgb(th['window'])};
  font-family:{fam};font-size:{st.px}px;color:{rgb(th['text'])};line-height:normal}}
span[data-run]{{white-space:nowrap}}
.panel{{background:{rgb(th['panel'])};border:1px solid {rgb(th['grid'])};padding:var(--margin)}}
.col{{display:flex;flex-direction:column;align-items:flex-start}}
.col.stretch{{align-items:stretch}}
.col.stretch>.col{{align-items:flex-start}}
.row{{display:flex;flex-direction:row;align-items:flex-start}}
.toolbar{{display:flex;gap:6px;height:calc(1.25em + 8px);margin-bottom:6px}}
.btn{{background:{rgb(th['header'])};border:1px solid {rgb(th['grid'])};padding:0 9px;
  display:flex;align-items:center}}
.ttl{{font-weight:bold;padding:0 0 0.45em {st.pad_em:.2f}em}}
table{{border-spacing:0}}
table.dt{{border-collapse:collapse}}
table.dt th{{font-weight:{hw};vertical-align:{st.header_valign};padding-bottom:0.3em !important;
  white-space:nowrap}}
table.dt td{{white-space:nowrap;vertical-align:middle}}
table.dt .left{{text-align:left}} table.dt .center{{text-align:center}}
table.dt .right{{text-align:right}}
table.grid th,table.grid td{{border:1px solid {rgb(th['grid'])}}}
table.plain thead tr{{border-bottom:1px solid {rgb(th['grid'])}}}
table.shade thead tr{{background:{rgb(th['header'])}}}
table.zebra tbody tr:nth-child(even){{background:{rgb(th['zebra'])}}}
table.dt tbody tr.hl{{background:{rgb(th['accent'])} !important;color:{rgb(th['on_accent'])}}}
table.lines td{{padding:0;white-space:nowrap;line-height:1.35}}
table.lines.small{{font-size:0.9em}}
.bar{{display:flex;align-items:center;font-weight:bold;font-size:1.25em;
  padding:0.3em {st.pad_em:.2f}em}}
.img{{position:relative;background:#000}}
.img img{{display:block}}
.roi{{position:absolute;height:1px;background:rgb(230,230,60)}}
.chart{{position:relative}}
.plot{{position:absolute;box-sizing:border-box;opacity:0.85;
  background:linear-gradient(to top,rgb(230,120,110),rgb(245,225,120) 35%,rgb(140,205,140) 70%)}}
.tick{{position:absolute;background:{rgb(th['text'])}}}
.cross{{position:absolute;background:#000}}
""", f"--frame:{rng.randint(14, 40)}px;--margin:{{margin}}px"


def build(job):
    """Phase one of a page: its values, choices and HTML. Returns the page model."""
    out, work, name, seed_text, family, kind, final_check, faces = job
    rng = random.Random(seed_text)
    patient = V.Patient(rng)
    st = HStyle(rng, final_check, faces)
    doc = Doc()
    css, vars_ = page_css(st, rng)
    toolbar = toolbar_html(doc, st, rng)
    if family == K.GE:
        page, body, margin = ge_page(rng, st, patient, kind, doc)
    else:
        page, body, margin = hologic_page(rng, st, patient, kind, doc)
    page.final_check = final_check
    vars_ = vars_.replace("{margin}", str(margin))
    text = (f'<!DOCTYPE html>\n<html><head><meta charset="utf-8"><style>{css}</style></head>'
            f'<body><div id="screen" style="{vars_}">{toolbar}<div class="panel">{body}</div>'
            f'</div></body></html>\n')
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "page.html"), "w", encoding="utf-8") as f:
        f.write(text)
    for fname, img in doc.files.items():
        img.save(os.path.join(d, fname))
    page.doc_runs = doc.runs
    page.doc_blocks = doc.blocks
    page.rng = rng
    return page


# --- from the screenshot to truth boxes ---------------------------------------------------------

def ink_box(diff, rect, others, F):
    """The tight ink box of one run: pixels inside its layout rect (grown a little for glyph
    overhangs) that differ from the background under it by at least 25 % of the run's
    strongest contrast. Pixels inside other runs' rects are theirs."""
    H, W = diff.shape
    gx, gy = 2 + 0.1 * F, 2 + 0.2 * F
    x0, y0 = max(0, int(rect[0] - gx)), max(0, int(rect[1] - gy))
    x1, y1 = min(W, int(np.ceil(rect[2] + gx))), min(H, int(np.ceil(rect[3] + gy)))
    if x1 <= x0 or y1 <= y0:
        return None
    d = diff[y0:y1, x0:x1].copy()
    for o in others:
        ox0, oy0 = max(x0, int(o[0])), max(y0, int(o[1]))
        ox1, oy1 = min(x1, int(np.ceil(o[2]))), min(y1, int(np.ceil(o[3])))
        if ox1 > ox0 and oy1 > oy0:
            d[oy0 - y0:oy1 - y0, ox0 - x0:ox1 - x0] = 0
    peak = d.max()
    if peak < 24:
        return None
    ys, xs = np.nonzero(d >= 0.25 * peak)
    return (x0 + int(xs.min()), y0 + int(ys.min()), x0 + int(xs.max()) + 1,
            y0 + int(ys.max()) + 1)


def finish(page, work, name, out, seed_text):
    """Phase two of a page: truth boxes from the screenshots, the capture, and the files."""
    d = os.path.join(work, name)
    with open(os.path.join(d, "layout.json"), encoding="utf-8") as f:
        lay = json.load(f)
    missing = [k for k, ok in lay["fonts"].items() if not ok]
    if missing:
        raise RuntimeError(f"{name}: Chromium has no font {', '.join(missing)} (run "
                           f"tools/setup_html.sh)")
    img = Image.open(os.path.join(d, "page.png")).convert("RGB")
    bg = Image.open(os.path.join(d, "page.bg.png")).convert("RGB")
    if img.size != bg.size:
        raise RuntimeError(f"{name}: the two screenshots differ in size")
    diff = np.abs(np.asarray(img, dtype=np.int16) - np.asarray(bg, dtype=np.int16)).max(axis=2)
    st = page.st
    rects = {}
    for r in lay["runs"]:
        if len(r["rects"]) > 1:
            raise RuntimeError(f"{name}: text run {r['text']!r} was broken over lines")
        if r["rects"]:
            rects[r["id"]] = r["rects"][0]
    runs = []
    for rid, rect in rects.items():
        text, role = page.doc_runs[rid]
        others = [o for k, o in rects.items() if k != rid and o[0] < rect[2] + 8 and
                  o[2] > rect[0] - 8 and o[1] < rect[3] + 8 and o[3] > rect[1] - 8]
        box = ink_box(diff, rect, others, st.F)
        if box is None:
            # every run is text a reader should see: one without ink is a layout fault
            print(f"WARNING {name}: text run {text!r} shows no ink (hidden or without "
                  f"contrast); left out of the truth", file=sys.stderr)
            continue
        runs.append(R.TextRun(text, box, role))
    by_id = {b["id"]: b["rect"] for b in lay["blocks"]}
    for b in page.doc_blocks:
        l, t, r, bt = by_id[b.id]
        b.x, b.y = int(np.floor(l)), int(np.floor(t))
        b.w, b.h = int(np.ceil(r)) - b.x, int(np.ceil(bt)) - b.y
    page.cv = HCanvas(img, runs)
    page.crop = P.capture_box(page.cv, page.blocks, page.chosen, page.rng, st)
    base = os.path.join(out, name)
    page.cv.img.crop(page.crop).save(base + ".png", optimize=True)
    lines = S.truth_lines(page)
    with open(base + ".truth.ocr.json", "w", encoding="utf-8") as f:
        f.write(S.truth_text(lines))
    meta = S.meta_for(page, name, page.final_check, seed_text, lines)
    meta["renderer"] = "chromium"
    meta["device_scale_factor"] = st.scale
    if page.final_check:
        meta["final_check_font"] = st.font_name in FINAL_CHECK_FONTS
    with open(base + ".meta.json", "w", encoding="utf-8") as f:
        json.dump(meta, f, indent=2, ensure_ascii=False)
        f.write("\n")
    return name


def finish_job(args):
    return finish(*args)


def render_all(pages, work, jobs):
    """One Chromium for all pages."""
    node = shutil.which("node")
    if node is None:
        raise SystemExit("gen_html_screens: node is not installed (run tools/setup_html.sh)")
    if not os.path.exists(os.path.join(RENDER_DIR, "node_modules", "playwright-core")):
        raise SystemExit(f"gen_html_screens: {RENDER_DIR}/node_modules/playwright-core is "
                         f"missing (run tools/setup_html.sh)")
    if not os.access(CHROMIUM, os.X_OK):
        raise SystemExit(f"gen_html_screens: {CHROMIUM} is missing (run tools/setup_html.sh)")
    fonts = sorted(set(TUNING_FONTS) | set(FINAL_CHECK_FONTS) | set(FACES))
    job_list = []
    for name, page in pages:
        d = os.path.join(work, name)
        job_list.append({"html": os.path.join(d, "page.html"),
                         "viewport": {"width": 1800, "height": 1400},
                         "deviceScaleFactor": page.st.scale,
                         "capture": {"selector": "#screen"},
                         "png": os.path.join(d, "page.png"),
                         "png_bg": os.path.join(d, "page.bg.png"),
                         "layout": os.path.join(d, "layout.json"),
                         "fonts": [page.st.font_name] if page.st.font_name in fonts else []})
    path = os.path.join(work, "jobs.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(job_list, f)
    p = subprocess.run([node, os.path.join(RENDER_DIR, "render.mjs"), path, "--jobs",
                        str(jobs), "--chromium", CHROMIUM])
    if p.returncode != 0:
        raise SystemExit(f"gen_html_screens: rendering failed (exit code {p.returncode}); see "
                         f"the messages above")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", required=True, help="output folder")
    ap.add_argument("--count", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--final-check", action="store_true",
                    help="the final check: faces of its own, another salt (measure it once, "
                    "after tuning)")
    ap.add_argument("--cli", help="kelvora-dxa-cli to compute expected results with "
                    "(default: $DXA_CLI or the newest build*/src/cli/kelvora-dxa-cli)")
    ap.add_argument("--family", choices=[K.GE, K.HOLOGIC])
    ap.add_argument("--kind")
    ap.add_argument("--faces", metavar="A,B,...",
                    help="draw only these installed faces, with the final check's layouts and "
                    "a salt of its own: a measure on type no pool draws (e.g. "
                    f"{','.join(sorted(PROBE_FONTS))})")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep-html", action="store_true",
                    help="keep the HTML pages and raw screenshots in OUT/html/")
    a = ap.parse_args(argv)
    if a.count < 1:
        ap.error("--count must be at least 1")
    cli = S.find_cli(a.cli)
    kinds = {K.GE: set(K.GE_KINDS), K.HOLOGIC: set(K.HOLOGIC_KINDS)}
    families = [a.family] if a.family else [K.GE, K.HOLOGIC]
    if a.kind:
        families = [f for f in families if a.kind in kinds[f]]
        if not families:
            ap.error(f"--kind {a.kind} is not a page kind of {a.family or 'either family'}")
    os.makedirs(a.out, exist_ok=True)
    if a.keep_html:
        work = os.path.join(a.out, "html")
        os.makedirs(work, exist_ok=True)
    else:
        work = tempfile.mkdtemp(prefix="gen_html_")
    faces = [f.strip() for f in a.faces.split(",") if f.strip()] if a.faces else None
    if a.faces is not None and not faces:
        ap.error("--faces needs at least one face")
    FACES.clear()
    FACES.extend(faces or [])
    prefix = "cx" if faces else "cf" if a.final_check else "ct"
    salt = (FACES_SALT + ":" + ",".join(faces)) if faces else \
        FINAL_CHECK_SALT if a.final_check else TUNING_SALT
    jobs, seeds = [], {}
    for i in range(a.count):
        seed_text = f"{salt}:{a.seed}:{i}"
        rng = random.Random(seed_text + ":pick")
        family = families[0] if len(families) == 1 else \
            (K.GE if rng.random() < 0.5 else K.HOLOGIC)
        kind = a.kind or S.pick_kind(rng, family)
        name = f"{prefix}{a.seed:03d}_{i:04d}_{'ge' if family == K.GE else 'hologic'}_{kind}"
        seeds[name] = seed_text
        jobs.append((a.out, work, name, seed_text, family, kind, a.final_check or bool(faces),
                     faces))
    try:
        with ProcessPoolExecutor(max_workers=a.jobs) as ex:
            pages = list(zip([j[2] for j in jobs], ex.map(build, jobs)))
        render_all(pages, work, a.jobs)
        with ProcessPoolExecutor(max_workers=a.jobs) as ex:
            names = list(ex.map(finish_job, [(pg, work, n, a.out, seeds[n]) for n, pg in pages]))
        try:
            S.run_expected(a.out, names, cli, a.jobs)
        except RuntimeError as e:
            raise SystemExit(f"gen_html_screens: {e}") from None
    except RuntimeError as e:
        raise SystemExit(f"gen_html_screens: {e}") from None
    finally:
        if not a.keep_html:
            shutil.rmtree(work, ignore_errors=True)
    print(f"gen_html_screens: wrote {len(names)} screens to {a.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
