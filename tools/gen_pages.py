"""Page composition for the results-screen generator: GE Lunar-style and Hologic-style results
pages built from tables, patient headers, trend tables, FRAX blocks, bone images and charts, and
the capture a user would drag around them.
"""

import math

import gen_render as R
import gen_values as V


class Scaled:
    """What every page style has: lengths scaled with the UI, and the hazards it noted."""

    def u(self, v):
        return int(round(v * self.scale))

    def note(self, hazard):
        if hazard not in self.hazards:
            self.hazards.append(hazard)


class Style(Scaled):
    """Everything that decides how a page looks, chosen once per page."""

    def __init__(self, rng, family, held_back, overrides=None, final_check=False):
        fonts = dict(R.TUNING_FONTS)
        if held_back:
            fonts.update(R.HELD_BACK_FONTS)
        if final_check:
            fonts.update(R.FINAL_CHECK_FONTS)
        names = sorted(fonts)
        if held_back and rng.random() < 0.5:
            names = sorted(R.FINAL_CHECK_FONTS if final_check else R.HELD_BACK_FONTS)
        self.font_name = rng.choice(names)
        self.px = rng.choice([11, 12, 13, 13, 14, 15, 16])
        self.scale = rng.choice([1.0, 1.0, 1.25, 1.5])
        themes = R.TUNING_THEMES + (R.HELD_BACK_THEMES if held_back else [])
        self.theme_name = rng.choice(themes)
        self.subpixel = rng.random() < (0.35 if held_back else 0.2)
        for k, v in (overrides or {}).items():
            setattr(self, k, v)
        self.theme = R.THEMES[self.theme_name]
        self.F = max(8, int(round(self.px * self.scale)))
        self.font = R.font(self.font_name, self.F)
        self.bold = R.font(self.font_name, self.F, bold=True)
        self.small = R.font(self.font_name, max(8, int(round(self.F * 0.9))))
        self.title_font = R.font(self.font_name, int(round(self.F * 1.25)), bold=True)
        a, d = self.font.getmetrics()
        self.ascent, self.descent = a, d
        self.line_h = a + d
        self.row_h = int(round(self.F * rng.uniform(1.6, 1.95)))
        self.pad = int(round(self.F * rng.uniform(0.7, 1.1)))
        self.gap = int(round(self.F * rng.uniform(1.2, 2.2)))  # between layout blocks
        self.bold_headers = rng.random() < 0.5
        # layout variants of the held-back set only (tuning pages never draw them)
        self.variants = set()
        if held_back:
            for v, p in (("image_left", 0.3), ("bold_row_labels", 0.3), ("title_strips", 0.3)):
                if rng.random() < p:
                    self.variants.add(v)
            if rng.random() < 0.4:
                tight = rng.random() < 0.5
                self.variants.add("tight_rows" if tight else "loose_rows")
                self.row_h = int(round(self.F * (1.45 if tight else rng.uniform(2.1, 2.4))))
        self.hazards = []


class Col:
    def __init__(self, key, header, align="center", header_align=None):
        self.key = key
        self.header = header if isinstance(header, list) else [header]
        self.align = align
        self.header_align = header_align or ("left" if align == "left" else "center")
        self.x = 0
        self.w = 0


class Block:
    """A laid-out element of a page: a box and the drawing that fills it."""

    def __init__(self, name, w, h, paint):
        self.name = name
        self.w, self.h = int(math.ceil(w)), int(math.ceil(h))
        self.paint = paint  # paint(cv, x, y)
        self.x = self.y = 0

    @property
    def box(self):
        return (self.x, self.y, self.x + self.w, self.y + self.h)


def table_block(st, cols, rows, name="table", grid=False, shade_header=False, zebra=False,
                title=None, highlight=None, header_rule=True, text_colours=None):
    """A results table. `rows` are dicts from column key to cell text; None leaves a cell blank.
    Column text is kept at least two paddings apart, far above a word gap."""
    fnt, bold = st.font, (st.bold if st.bold_headers else st.font)
    label_font = st.bold if "bold_row_labels" in st.variants else fnt
    strip = "title_strips" in st.variants
    pad = st.pad
    for c in cols:
        widths = [bold.getlength(h) for h in c.header]
        cf = label_font if c.key == "label" else fnt
        widths += [cf.getlength(r.get(c.key) or "") for r in rows]
        c.w = int(math.ceil(max(widths))) + 2 * pad
    x = 0
    for c in cols:
        c.x = x
        x += c.w
    width = x
    nh = max(len(c.header) for c in cols)
    head_h = nh * st.line_h + int(st.F * 0.7)
    title_h = (st.line_h + int(st.F * 0.6)) if title else 0
    height = title_h + head_h + len(rows) * st.row_h + 2
    th = st.theme

    def paint(cv, bx, by):
        y = by
        if title and strip:
            # the title as light text on an accent strip across the table
            cv.rect((bx, y, bx + width, y + title_h - 2), fill=th["accent"])
            cv.text(bx + pad, y + (title_h - 2 + st.ascent - st.descent) / 2, title, st.bold,
                    th["on_accent"], role="title", subpixel=st.subpixel)
            y += title_h
        elif title:
            cv.text(bx + pad, y + st.ascent, title, st.bold, th["text"], role="title")
            y += title_h
        cv.rect((bx, y, bx + width, y + head_h), fill=th["header"] if shade_header else None)
        # header lines are bottom-aligned so one-line headers sit beside the last line of
        # two-line ones
        for c in cols:
            off = nh - len(c.header)
            for i, h in enumerate(c.header):
                base = y + int(st.F * 0.35) + (off + i) * st.line_h + st.ascent
                if c.header_align == "left":
                    hx = bx + c.x + pad
                elif c.header_align == "right":
                    hx = bx + c.x + c.w - pad
                else:
                    hx = bx + c.x + c.w / 2
                cv.text(hx, base, h, bold, th["text"], align=c.header_align, role="header",
                        subpixel=st.subpixel)
        y += head_h
        if header_rule and not grid:
            cv.hline(bx, bx + width, y - 1, th["grid"])
        for ri, r in enumerate(rows):
            ry = y + ri * st.row_h
            fg = th["text"]
            if highlight is not None and ri == highlight:
                cv.rect((bx, ry, bx + width, ry + st.row_h), fill=th["accent"])
                fg = th["on_accent"]
            elif zebra and ri % 2 == 1:
                cv.rect((bx, ry, bx + width, ry + st.row_h), fill=th["zebra"])
            base = ry + (st.row_h + st.ascent - st.descent) / 2
            for c in cols:
                t = r.get(c.key)
                if not t:
                    continue
                col = fg
                if text_colours and (ri, c.key) in text_colours and fg == th["text"]:
                    col = text_colours[(ri, c.key)]
                if c.align == "left":
                    tx = bx + c.x + pad
                elif c.align == "right":
                    tx = bx + c.x + c.w - pad
                else:
                    tx = bx + c.x + c.w / 2
                cv.text(tx, base, t, label_font if c.key == "label" else fnt, col,
                        align=c.align, role="cell", subpixel=st.subpixel)
        if grid:
            top = by + title_h
            bottom = y + len(rows) * st.row_h
            for c in cols:
                cv.vline(bx + c.x, top, bottom, th["grid"])
            cv.vline(bx + width - 1, top, bottom, th["grid"])
            cv.hline(bx, bx + width, top, th["grid"])
            cv.hline(bx, bx + width, y, th["grid"])
            for ri in range(len(rows) + 1):
                cv.hline(bx, bx + width, y + ri * st.row_h, th["grid"])

    return Block(name, width, height, paint)


def text_block(st, lines, name, fnt=None, colour=None, col_gap=None):
    """Lines of text items; each line is a list of items drawn left to right in columns."""
    fnt = fnt or st.font
    col_gap = col_gap if col_gap is not None else int(st.F * 2.5)
    ncol = max(len(l) for l in lines)
    widths = [0] * ncol
    for l in lines:
        for i, item in enumerate(l):
            widths[i] = max(widths[i], fnt.getlength(item))
    a, d = fnt.getmetrics()
    lh = int((a + d) * 1.35)
    w = sum(widths) + col_gap * (ncol - 1)
    h = lh * len(lines)

    def paint(cv, bx, by):
        for li, l in enumerate(lines):
            x = bx
            for i, item in enumerate(l):
                cv.text(x, by + li * lh + a, item, fnt, colour or st.theme["text"], role=name,
                        subpixel=st.subpixel)
                x += widths[i] + col_gap

    return Block(name, w, h, paint)


def image_block(st, kind, w, h, rng, labels=None):
    img = R.bone_image(kind, w, h, rng)

    def paint(cv, bx, by):
        cv.paste(img, bx, by)
        if kind == "spine" and labels:
            # vertebra labels beside the ROI lines, as scan images show them
            f = R.font(st.font_name, max(8, int(st.F * 0.9)), bold=True)
            for i, lab in enumerate(labels):
                y = by + h * (0.12 + i * 0.19)
                cv.hline(bx + w * 0.2, bx + w * 0.8, y + h * 0.095, (230, 230, 60))
                cv.text(bx + w * 0.9, y + f.getmetrics()[0] / 2, lab, f, (255, 255, 120),
                        align="center", role="image_label")
        elif kind == "femur":
            cv.rect((bx + w * 0.48, by + h * 0.22, bx + w * 0.62, by + h * 0.36),
                    outline=(230, 230, 60))
        elif kind == "forearm":
            cv.hline(bx + w * 0.15, bx + w * 0.85, by + h * 0.66, (230, 230, 60))
            cv.hline(bx + w * 0.15, bx + w * 0.85, by + h * 0.82, (230, 230, 60))

    return Block("image", w, h, paint)


def chart_block(st, w, h, rng, age, bmd, bmd_range, caption=None):
    cf = R.font(st.font_name, max(8, int(st.F * 0.85)))
    t_ticks = [2, 1, 0, -1, -2, -3, -4, -5][:rng.choice([6, 7, 8])]

    def paint(cv, bx, by):
        R.reference_chart(cv, (bx, by, bx + w, by + h), cf, st.theme, rng, age, bmd,
                          bmd_range, t_ticks, caption=caption)

    return Block("chart", w, h, paint)


def title_bar_block(st, parts, w, rng):
    """A dark title bar with light text items, kept apart by wide gaps."""
    f = st.title_font
    gap = int(st.F * rng.uniform(1.5, 3.0))
    fg = rng.choice([(255, 255, 255), (230, 235, 245), (250, 220, 120)])
    a, d = f.getmetrics()
    h = a + d + int(st.F * 0.8)
    bar = (rng.choice([(20, 30, 60), (35, 35, 40), (10, 60, 90), (60, 20, 40)]))

    def paint(cv, bx, by):
        cv.rect((bx, by, bx + w, by + h), fill=bar)
        x = bx + st.pad
        for part in parts:
            cv.text(x, by + int(st.F * 0.4) + a, part, f, fg, role="title_bar",
                    subpixel=st.subpixel)
            x += f.getlength(part) + gap

    return Block("title_bar", w, h, paint)


def stack(blocks, x, y, gap, align="left", width=None):
    """Places blocks top to bottom; returns the bottom y."""
    for b in blocks:
        b.x = x if align == "left" else x + ((width or b.w) - b.w) // 2
        b.y = y
        y += b.h + gap
    return y - gap


TOOLBAR_BUTTONS = [["Patient", "Analyze", "Results", "Report", "Print"],
                   ["File", "Scan", "Analysis", "Results", "Tools", "Help"],
                   ["Open", "Compare", "Results", "Export"]]


def page_canvas(st, blocks, margin, rng):
    """Paints the blocks on a results panel inside the application window: window background
    around it, a panel border, and sometimes a toolbar with buttons above it. Moves the blocks
    to their place on the screen."""
    th = st.theme
    frame = st.u(rng.randint(14, 40))
    toolbar_h = st.line_h + st.u(14) if rng.random() < 0.5 else 0
    ox, oy = frame, frame + toolbar_h
    for b in blocks:
        b.x += ox
        b.y += oy
    right = max(b.x + b.w for b in blocks) + margin
    bottom = max(b.y + b.h for b in blocks) + margin
    cv = R.Canvas(right + frame, bottom + frame, th["window"])
    cv.rect((ox, oy, right, bottom), fill=th["panel"], outline=th["grid"])
    if toolbar_h:
        x = ox
        f = st.font
        for label in rng.choice(TOOLBAR_BUTTONS):
            w = f.getlength(label) + st.u(18)
            cv.rect((x, frame, x + w, frame + toolbar_h - st.u(6)), fill=th["header"],
                    outline=th["grid"])
            cv.text(x + w / 2, frame + (toolbar_h - st.u(6) + st.ascent - st.descent) / 2,
                    label, f, th["text"], align="center", role="toolbar")
            x += w + st.u(6)
    for b in blocks:
        b.paint(cv, b.x, b.y)
    return cv


def capture_box(cv, blocks, chosen, rng, st):
    """The rectangle the user drags: the chosen blocks plus a little surrounding, grown until no
    text run is cut through."""
    l = min(b.x for b in chosen)
    t = min(b.y for b in chosen)
    r = max(b.x + b.w for b in chosen)
    b_ = max(b.y + b.h for b in chosen)
    W, H = cv.size
    m = [st.u(rng.randint(4, 30)) for _ in range(4)]
    box = [max(0, l - m[0]), max(0, t - m[1]), min(W, r + m[2]), min(H, b_ + m[3])]
    while True:
        grown = False
        for run in cv.runs:
            # A run spilling past the canvas can never fit the clamped box; clamp it too,
            # or the growing never ends.
            rl, rt, rr, rb = run.box
            rl, rt, rr, rb = max(0, rl), max(0, rt), min(W, rr), min(H, rb)
            inside = rl >= box[0] and rt >= box[1] and rr <= box[2] and rb <= box[3]
            touches = rl < box[2] and rr > box[0] and rt < box[3] and rb > box[1]
            if touches and not inside:
                box = [min(box[0], max(0, rl - 3)), min(box[1], max(0, rt - 3)),
                       max(box[2], min(W, rr + 3)), max(box[3], min(H, rb + 3))]
                grown = True
        if not grown:
            return tuple(box)
