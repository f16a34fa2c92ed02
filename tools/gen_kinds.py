"""Page kinds of the results-screen generator. Each builder lays out one results page, picks the
capture, and returns a Page with the pixels, the drawn text runs and the values it shows."""

import gen_pages as P
import gen_render as R
import gen_values as V

GE = "GE_LUNAR"
HOLOGIC = "HOLOGIC"

FEMUR_TARGETS = ["Neck Left", "Neck Right", "Neck", "Total", "Total Left", "Total Right",
                 "Total Hip"]
RADIUS_TARGETS = ["Radius 33%", "1/3", "33%", "33 (1/3)", "One Third"]


def clean(t):
    return "".join(ch for ch in t if ch.isascii() and ch.isalnum()).lower()


class Page:
    def __init__(self, family, kind, st, patient):
        self.family = family
        self.kind = kind
        self.st = st
        self.patient = patient
        self.blocks = []
        self.chosen = []
        self.tables = []   # dicts: part, title, rows (label, bmd, t, z, ...), block
        self.trend = None  # dict: heading, rows, block
        self.frax = None   # dict: major, hip, block
        self.dates = []    # (date, block) for every date text drawn
        self.layout = []   # layout variant names (held-back ones are marked in meta)
        self.cv = None
        self.crop = None

    def add(self, block):
        self.blocks.append(block)
        return block


# --- shared pieces ----------------------------------------------------------------------------

def date_style(rng):
    return rng.choice(["mdy", "mdy", "mdy", "mdy_short", "mdy_dash"])


def patient_lines(rng, page, ds, weight_gap="  "):
    """The patient header's text lines (both renderers share them): label and value as one run
    ("Birth Date: 12/08/1936") or apart, in two or three columns."""
    p = page.patient
    d = lambda x: V.fmt_date(x, ds)
    hb = page.family == HOLOGIC
    birth_label = rng.choice(["DOB:", "Birth Date:"] if hb else ["Birth Date:", "DOB:"])
    exam_label = "Scan Date:" if hb else rng.choice(["Measured:", "Measured:", "Scan Date:"])
    items = [
        ("Name:", p.name),
        ("Patient ID:", p.patient_id),
        (birth_label, d(p.birth)),
        ("Sex:", p.sex),
        ("Ethnicity:", p.ethnicity),
        ("Height / Weight:" if not hb else "Height:", f"{p.height:.1f} cm" +
         ("" if hb else f"{weight_gap}{p.weight:.1f} kg")),
        ("Age:", str(p.age)),
        (exam_label, d(p.exam) + ("" if rng.random() < 0.6 else f" {p.exam_time}")),
    ]
    if hb:
        items.insert(6, ("Weight:", f"{p.weight:.1f} kg"))
    if not hb and rng.random() < 0.5:
        items.append(("Analyzed:", d(p.exam)))
    joined = rng.random() < 0.6  # "Birth Date: 12/08/1936" as one run, or label and value apart
    ncol = rng.choice([2, 3]) if len(items) > 6 else 2
    per = (len(items) + ncol - 1) // ncol
    columns = [items[i * per:(i + 1) * per] for i in range(ncol)]
    lines = []
    for r in range(per):
        line = []
        for c in columns:
            if r < len(c):
                lab, val = c[r]
                if joined:
                    line.append(f"{lab} {val}")
                else:
                    line.extend([lab, val])
            else:
                line.extend([""] if joined else ["", ""])
        lines.append(line)
    return lines


def patient_header(page, rng, ds):
    st, p = page.st, page.patient
    lines = patient_lines(rng, page, ds)
    blk = P.text_block(st, lines, "patient_header")
    page.dates.append((p.birth, blk))
    page.dates.append((p.exam, blk))
    return page.add(blk)


def frax_lines(rng, page):
    """A FRAX block's values and text lines (both renderers share them)."""
    fx = V.frax_values(rng, page.patient)
    title = rng.choice(["10-year Fracture Risk", "10-year Fracture Risk\u00b9",
                        "10-Year Fracture Probability"])
    lines = [[title], ["Major Osteoporotic Fracture", f"{fx['major']:.1f}%"],
             ["Hip Fracture", f"{fx['hip']:.1f}%"]]
    if rng.random() < 0.5:
        lines.append([f"Reported Risk Factors: BMI {rng.uniform(18, 32):.1f}"])
    return fx, lines


def frax_block(page, rng):
    st = page.st
    fx, lines = frax_lines(rng, page)
    blk = P.text_block(st, lines, "frax", col_gap=int(st.F * rng.uniform(2.0, 5.0)))
    page.frax = dict(fx, block=blk)
    return page.add(blk)


def trend_table(rng, page, current_bmd, family):
    """The exams of a trend table and its columns (both renderers share them): the series,
    whether the newest comes first, the rows as shown, the columns."""
    n = rng.choice([2, 3, 3, 4])
    rows = V.trend_series(rng, page.patient, current_bmd, n)
    newest_first = rng.random() < 0.5
    shown = list(reversed(rows)) if newest_first else list(rows)
    style = rng.random()
    two_line = style < 0.4
    bmd_change = style > 0.8  # "BMD Change vs Previous (%)"
    date_head = "Scan Date" if family == HOLOGIC else rng.choice(["Measured Date", "Measured"])
    if two_line:
        cols = [P.Col("date", ["Measured", "Date"] if date_head.startswith("Measured")
                      else ["Scan", "Date"], "left"),
                P.Col("age", ["Age", "(years)"]),
                P.Col("bmd", ["BMD", "(g/cm\u00b2)"]),
                P.Col("prev", ["Change vs", "Previous (%)"]),
                P.Col("base", ["Change vs", "Baseline (%)"])]
        page.layout.append("trend_two_line_headers")
    else:
        pre = "BMD " if bmd_change else ""
        cols = [P.Col("date", date_head, "left"), P.Col("age", "Age"),
                P.Col("bmd", "BMD (g/cm\u00b2)" if rng.random() < 0.7 else "BMD (g/cm2)"),
                P.Col("prev", f"{pre}Change vs Previous (%)"),
                P.Col("base", f"{pre}Change vs Baseline (%)")]
        if bmd_change:
            page.layout.append("trend_bmd_change_headers")
    return rows, newest_first, shown, cols


def trend_style(rng, page, shown, ds, newest_first, family):
    """A trend table's cells and style (both renderers share them): the cells as shown, the
    highlighted row (or None), shaded header, zebra rows; noted as hazards."""
    st = page.st
    pct = rng.random() < 0.2
    cells = []
    for r in shown:
        c = dict(date=V.fmt_date(r["date"], ds), age=f"{r['age']:.1f}", bmd=V.fmt_bmd(r["bmd"]))
        if r["chg_prev"] is not None:
            c["prev"] = V.fmt_score(r["chg_prev"]) + ("%" if pct else "")
            c["base"] = V.fmt_score(r["chg_base"]) + ("%" if pct else "")
        cells.append(c)
    if pct:
        page.layout.append("trend_percent_signs")
    hl = None
    if rng.random() < 0.3:
        hl = 0 if newest_first else len(shown) - 1
        page.st.note("highlighted_row")
    shade = rng.random() < 0.5
    zebra = rng.random() < 0.3
    for flag, hz in ((shade, "shaded_header"), (zebra, "zebra_rows"),
                     (family == HOLOGIC, "grid_lines")):
        if flag:
            st.note(hz)
    return cells, hl, shade, zebra


def trend_block(page, rng, ds, heading, current_bmd, family):
    st = page.st
    rows, newest_first, shown, cols = trend_table(rng, page, current_bmd, family)
    cells, hl, shade, zebra = trend_style(rng, page, shown, ds, newest_first, family)
    tb = P.table_block(st, cols, cells, name="trend", title=heading,
                       grid=family == HOLOGIC, shade_header=shade, zebra=zebra, highlight=hl)
    page.trend = dict(heading=heading, rows=rows, newest_first=newest_first, block=tb)
    for r in rows:
        page.dates.append((r["date"], tb))
    return page.add(tb)


def ge_columns(rng, page):
    """GE Lunar-style column sets."""
    v = rng.choice(["classic", "two_line", "percent", "two_line_percent", "short"])
    page.layout.append(f"ge_columns_{v}")
    tname = rng.choice(["T-score", "T-Score"])
    zname = rng.choice(["Z-score", "Z-Score"])
    unit = rng.choice(["(g/cm\u00b2)", "(g/cm\u00b2)", "(g/cm2)"])
    num_align = rng.choice(["center", "center", "right"])
    if num_align == "right":
        page.st.note("right_aligned_numbers")
    else:
        page.st.note("centred_numbers")
    region = P.Col("label", "Region", "left")
    if v == "classic":
        cols = [region, P.Col("bmd", f"BMD {unit}", num_align),
                P.Col("t", f"Young-Adult {tname}", "center"),
                P.Col("z", f"Age-Matched {zname}", "center")]
    elif v == "two_line":
        cols = [region, P.Col("bmd", ["BMD", unit], num_align),
                P.Col("t", ["Young-Adult", tname], num_align),
                P.Col("z", ["Age-Matched", zname], num_align)]
    elif v == "percent":
        cols = [region, P.Col("bmd", f"BMD {unit}", num_align), P.Col("ya", "YA %", num_align),
                P.Col("t", tname, num_align), P.Col("am", "AM %", num_align),
                P.Col("z", zname, num_align)]
    elif v == "two_line_percent":
        cols = [region, P.Col("bmd", ["BMD", unit], num_align),
                P.Col("ya", ["Young-Adult", "(%)"], num_align),
                P.Col("t", ["Young-Adult", tname], num_align),
                P.Col("am", ["Age-Matched", "(%)"], num_align),
                P.Col("z", ["Age-Matched", zname], num_align)]
    else:
        cols = [region, P.Col("bmd", f"BMD {unit}", num_align), P.Col("t", tname, num_align),
                P.Col("z", zname, num_align)]
    if any(len(c.header) > 1 for c in cols):
        page.st.note("two_line_headers")
    if any(c.key in ("ya", "am") for c in cols):
        page.st.note("percent_columns")
    return cols


def row_cells(rows, plus=False):
    out = []
    for r in rows:
        c = dict(label=r["label"], bmd=V.fmt_bmd(r["bmd"]), t=V.fmt_score(r["t"], plus),
                 z=V.fmt_score(r["z"], plus))
        for k in ("ya", "am", "area", "bmc", "pr"):
            if k in r and r[k] is not None:
                c[k] = r[k] if isinstance(r[k], str) else str(r[k])
        out.append(c)
    return out


def score_colours(rows, page):
    """Some screens colour T-scores by category; only on light panels."""
    if page.st.theme_name == "dark":
        return None
    out = {}
    for i, r in enumerate(rows):
        if r["t"] <= -2.5:
            out[(i, "t")] = (190, 0, 0)
        elif r["t"] < -1.0:
            out[(i, "t")] = (170, 100, 0)
    if out:
        page.st.note("coloured_scores")
    return out


# --- GE Lunar ---------------------------------------------------------------------------------

def ge_femur_rows(rng, page, variant):
    p = page.patient
    ref = V.GE_REF
    if variant == "dual":
        rows = []
        for site in ["Neck", "Total"]:
            left = V.measure_row(rng, p, ref, site)
            right = V.measure_row(rng, p, ref, site)
            mean = dict(label=f"{site} Mean", bmd=round((left["bmd"] + right["bmd"]) / 2, 3))
            mean.update(t=V.r1((left["t"] + right["t"]) / 2), z=V.r1((left["z"] + right["z"]) / 2),
                        ya=(left["ya"] + right["ya"]) // 2, am=(left["am"] + right["am"]) // 2)
            diff = dict(label=f"{site} Diff.", bmd=round(abs(left["bmd"] - right["bmd"]), 3),
                        t=V.r1(abs(left["t"] - right["t"])), z=V.r1(abs(left["z"] - right["z"])),
                        ya=abs(left["ya"] - right["ya"]), am=abs(left["am"] - right["am"]))
            left["label"], right["label"] = f"{site} Left", f"{site} Right"
            rows += [left, right, mean, diff]
        return rows, "DualFemur"
    side = rng.choice(["Left", "Right"])
    sites = ["Neck", "Upper Neck", "Lower Neck", "Wards", "Troch", "Shaft", "Total"]
    if rng.random() < 0.5:
        sites = ["Neck", "Wards", "Troch", "Total"]
    elif rng.random() < 0.5:
        sites = ["Neck", "Upper Neck", "Lower Neck", "Troch", "Shaft", "Total"]
    rows = [V.measure_row(rng, p, ref, s) for s in sites]
    if variant == "suffix":
        for r in rows:
            r["label"] = f"{r['label']} {side}"
    return rows, f"{side} Femur"


def ge_spine_rows(rng, page):
    p = page.patient
    ref = V.GE_REF
    singles = {s: V.measure_row(rng, p, ref, s, t_sd=0.35) for s in ["L1", "L2", "L3", "L4"]}
    combos = rng.choice([["L1-L4"], ["L1-L2", "L1-L3", "L1-L4", "L2-L3", "L2-L4", "L3-L4"],
                         ["L1-L2", "L1-L3", "L1-L4", "L2-L4"], ["L2-L4", "L1-L4"]])
    rows = [singles[s] for s in ["L1", "L2", "L3", "L4"]]
    zshift = V.clamp((p.age - 30) * 0.022, 0.0, 1.8)
    for c in combos:
        a, b = int(c[1]), int(c[4])
        parts = [singles[f"L{i}"] for i in range(a, b + 1)]
        refs = [ref[f"L{i}"] for i in range(a, b + 1)]
        bmd = round(sum(x["bmd"] for x in parts) / len(parts), 3)
        ym = sum(r[0] for r in refs) / len(refs)
        sd = sum(r[1] for r in refs) / len(refs)
        t = V.clamp(V.r1((bmd - ym) / sd), -4.5, 2.5)
        z = V.clamp(V.r1(t + zshift), -4.5, 2.5)
        rows.append(dict(label=c, bmd=bmd, t=t, z=z, ya=int(round(bmd / ym * 100)),
                         am=int(round(100 + z * sd / ym * 100))))
    return rows


def ge_forearm_rows(rng, page):
    p = page.patient
    ref = V.GE_REF
    short = rng.random() < 0.35
    sites = ["Radius 33%", "Radius UD", "Radius Total"]
    if not short and rng.random() < 0.4:
        sites += ["Ulna 33%", "Ulna UD", "Ulna Total", "Both 33%", "Both UD", "Both Total"]
    rows = [V.measure_row(rng, p, ref, s, t_sd=0.3) for s in sites]
    if short:
        for r, lab in zip(rows, ["1/3", "UD", "Total"]):
            r["label"] = lab
        page.layout.append("forearm_short_labels")
    return rows


def ge_tables(rng, st, page, kind, grid_chance):
    """The results tables of a GE Lunar-style page and their style, drawn in a fixed order (both
    renderers share it): (part, title, rows, image kind) per table, the columns, and the grid,
    shaded header, zebra and plus-sign choices, noted as hazards."""
    tables = []
    if kind in ("femur", "femur_dual", "combined"):
        variant = "dual" if kind == "femur_dual" else rng.choice(["plain", "suffix", "suffix"])
        rows, side = ge_femur_rows(rng, page, variant)
        V.distinct_bmds(rows)
        title = rng.choice([f"{side} Bone Density", f"{side} Results Summary", side, None])
        tables.append(("FEMUR", title, rows, "femur"))
    if kind in ("spine", "combined"):
        rows = ge_spine_rows(rng, page)
        title = rng.choice(["AP Spine Bone Density", "AP Spine Results Summary", None])
        tables.append(("AXIAL", title, rows, "spine"))
    if kind == "forearm":
        rows = ge_forearm_rows(rng, page)
        side = rng.choice(["Left", "Right"])
        short = "forearm_short_labels" in page.layout
        title = f"{side} Forearm Radius" if short else \
            rng.choice([f"{side} Forearm Bone Density", f"{side} Forearm", None])
        tables.append(("RADIUS", title, rows, "forearm"))
    noted = list(st.hazards)
    cols = ge_columns(rng, page)
    grid = rng.random() < grid_chance
    shade = rng.random() < 0.6
    zebra = rng.random() < 0.4
    plus = rng.random() < 0.1
    for flag, name in ((grid, "grid_lines"), (shade, "shaded_header"), (zebra, "zebra_rows"),
                       (plus, "plus_signs")):
        if flag:
            st.note(name)
    if not tables:  # the column choices are drawn all the same, so pages keep their seeds
        st.hazards[:] = noted
        page.layout = [v for v in page.layout if not v.startswith("ge_columns_")]
    return tables, cols, grid, shade, zebra, plus


def ge_page(rng, st, patient, kind, held_back):
    """GE Lunar-style page: header, optional image and chart, results table(s), optional trend
    and FRAX."""
    page = Page(GE, kind, st, patient)
    ds = date_style(rng)
    th = st.theme
    header = patient_header(page, rng, ds) if rng.random() < 0.85 else None
    tables, cols, grid, shade, zebra, plus = ge_tables(rng, st, page, kind, grid_chance=0.25)
    tblocks = []
    for part, title, rows, img_kind in tables:
        keys = {c.key for c in cols}
        used_cols = [c for c in cols if c.key == "label" or c.key in keys]
        colours = score_colours(rows, page) if rng.random() < 0.3 else None
        tb = P.table_block(st, [P.Col(c.key, list(c.header), c.align, c.header_align)
                                for c in used_cols],
                           row_cells(rows, plus), title=title, grid=grid, shade_header=shade,
                           zebra=zebra, text_colours=colours)
        page.tables.append(dict(part=part, title=title, rows=rows, block=tb))
        tblocks.append(page.add(tb))
    # image and chart above the table(s), side by side
    top_row = []
    img_kind = tables[0][3] if tables else rng.choice(["femur", "spine"])
    current = tables[0][2][-1]["bmd"] if tables else round(rng.uniform(0.6, 1.1), 3)
    if rng.random() < 0.6:
        ih = st.u(rng.randint(170, 240))
        iw = int(ih * (0.75 if img_kind != "forearm" else 0.45))
        labels = ["L1", "L2", "L3", "L4"] if img_kind == "spine" and rng.random() < 0.7 else None
        top_row.append(page.add(P.image_block(st, img_kind, iw, ih, rng, labels)))
        st.note("bone_image")
    if rng.random() < 0.6:
        ch = st.u(rng.randint(150, 220))
        cw = int(ch * rng.uniform(1.3, 1.7))
        lo = 0.4 if img_kind != "spine" else 0.6
        cap = rng.choice([None, "Reference curve", "BMD (g/cm\u00b2)"])
        top_row.append(page.add(P.chart_block(st, cw, ch, rng, patient.age, current,
                                              (lo, lo + 1.0), caption=cap)))
        st.note("reference_chart")
    trend = None
    if kind == "trend" or (kind in ("femur", "spine", "forearm") and rng.random() < 0.3):
        if tables:
            part = tables[0][0]
            target = next((r for r in tables[0][2] if clean(r["label"]) in
                           ("total", "totalleft", "totalright", "l1l4", "radius33", "13")),
                          tables[0][2][0])
            heading = trend_heading(rng, part, target["label"], page)
            trend = trend_block(page, rng, ds, heading, target["bmd"], GE)
        else:
            part = rng.choice(["FEMUR", "AXIAL"])
            heading = trend_heading(rng, part, "Total" if part == "FEMUR" else "L1-L4", page)
            bmd = round(rng.uniform(0.6, 1.1), 3)
            trend = trend_block(page, rng, ds, heading, bmd, GE)
    frax = None
    if kind == "frax" or (kind in ("femur", "femur_dual", "combined") and rng.random() < 0.4):
        frax = frax_block(page, rng)
    if kind == "frax":
        note = rng.choice(["FRAX\u00ae computed with the femoral neck BMD",
                           "Based on Neck BMD of the Left Femur"])
        page.add(P.text_block(st, [[note]], "frax_note", fnt=st.small))
    # place: header, top row, tables, then trend and FRAX
    margin = st.u(20)
    x0 = margin
    y = margin
    if header:
        header.x, header.y = x0, y
        y += header.h + st.gap
    image = next((b for b in top_row if b.name == "image"), None)
    if image is not None and "image_left" in st.variants:
        # the scan image left of everything else, as a column of its own
        page.layout.append("image_left")
        top_row.remove(image)
        image.x, image.y = x0, y
        x0 += image.w + st.gap * 2
    if top_row:
        x = x0
        for b in top_row:
            b.x, b.y = x, y
            x += b.w + st.gap * 2
        y += max(b.h for b in top_row) + st.gap
    y = P.stack(tblocks, x0, y, st.gap * 2) + st.gap * 2 if tblocks else y
    # a FRAX block beside the trend table would lend its "Hip Fracture" line to the trend as
    # region label, so they are stacked
    P.stack([b for b in (trend, frax) if b is not None], x0, y, st.gap * 2)
    notes = [b for b in page.blocks if b.name == "frax_note"]
    if notes:
        notes[0].x = x0
        notes[0].y = max(b.y + b.h for b in page.blocks if b is not notes[0]) + st.gap
    page.layout += sorted(st.variants - {"image_left"})
    page.cv = P.page_canvas(st, page.blocks, margin, rng)
    # the capture: always the tables (or the trend/FRAX on pages without tables), and most
    # often some of the rest
    chosen = list(tblocks) or [b for b in (trend, frax) if b is not None]
    page.chosen = capture_blocks(rng, page, chosen)
    page.crop = P.capture_box(page.cv, page.blocks, chosen, rng, st)
    return page


def capture_blocks(rng, page, chosen):
    """What a GE Lunar-style capture takes (both renderers share it): `chosen`, then every
    trend and FRAX block, and most often the patient header, the image and the chart."""
    for b in page.blocks:
        if b in chosen:
            continue
        if b.name in ("trend", "frax", "frax_note"):
            chosen.append(b)
        elif b.name == "patient_header" and rng.random() < 0.8:
            chosen.append(b)
        elif b.name in ("image", "chart") and rng.random() < 0.5:
            chosen.append(b)
    return chosen


def trend_heading(rng, part, row_label, page):
    if part == "FEMUR":
        side = rng.choice(["Left", "Right"])
        return rng.choice([f"{side} Femur: {row_label}", f"Trend: {row_label}",
                           f"{side} Femur: Total"])
    if part == "AXIAL":
        return rng.choice(["Trend: L1-L4", "AP Spine: L1-L4"])
    return rng.choice(["Left Forearm: Radius 33%", "Trend: Radius 33%"])


# --- Hologic ----------------------------------------------------------------------------------

def hologic_rows(rng, page, kind):
    p = page.patient
    ref = V.HOLOGIC_REF
    if kind == "hip":
        sites = ["Neck", "Troch", "Inter", "Total", "Ward's"]
    elif kind == "spine":
        sites = ["L1", "L2", "L3", "L4"]
    else:
        sites = ["1/3", "MID", "UD"]
        mid = rng.choice(["MID", "Mid"])
    rows = [V.measure_row(rng, p, ref, s, t_sd=0.35) if s != "Total" else None for s in sites]
    if kind == "hip":
        # the total is the area-weighted mean of the subregions
        parts = [r for r in rows if r is not None and r["label"] in ("Neck", "Troch", "Inter")]
        for r in parts:
            r["area"] = round(V.HOLOGIC_AREA[r["label"]] * rng.uniform(0.85, 1.15), 2)
        area = sum(r["area"] for r in parts)
        bmd = round(sum(r["area"] * r["bmd"] for r in parts) / area, 3)
        ym, sd = ref["Total"]
        t = V.clamp(V.r1((bmd - ym) / sd), -4.5, 2.5)
        z = V.clamp(V.r1(t + V.clamp((p.age - 30) * 0.02, 0, 1.6)), -4.5, 2.5)
        rows[3] = dict(label="Total", bmd=bmd, t=t, z=z, area=round(area, 2),
                       ya=int(round(bmd / ym * 100)), am=int(round(100 + z * sd / ym * 100)))
        rows[4]["area"] = round(V.HOLOGIC_AREA["Ward's"] * rng.uniform(0.85, 1.15), 2)
    else:
        for r in rows:
            r["area"] = round(V.HOLOGIC_AREA[r["label"]] * rng.uniform(0.85, 1.15), 2)
        area = sum(r["area"] for r in rows)
        bmd = round(sum(r["area"] * r["bmd"] for r in rows) / area, 3)
        ym, sd = ref["Spine Total" if kind == "spine" else "Forearm Total"]
        t = V.clamp(V.r1((bmd - ym) / sd), -4.5, 2.5)
        z = V.clamp(V.r1(t + V.clamp((p.age - 30) * 0.02, 0, 1.6)), -4.5, 2.5)
        rows.append(dict(label="Total", bmd=bmd, t=t, z=z, area=round(area, 2),
                         ya=int(round(bmd / ym * 100)), am=int(round(100 + z * sd / ym * 100))))
    if kind == "forearm":
        rows[1]["label"] = mid
    for r in rows:
        r["bmc"] = f"{r['area'] * r['bmd']:.2f}"
        r["area"] = f"{r['area']:.2f}"
        r["pr"] = str(r["ya"])
        r["am"] = str(r["am"])
    return rows


def hologic_columns(rng, st, kind):
    """The table kind, columns and title-bar text of a Hologic-style page (both renderers share
    them): one-line or two-line headers, centred or right-aligned numbers."""
    base = {"hip": "hip", "hip_trend": "hip", "spine": "spine", "spine_trend": "spine",
            "forearm": "forearm", "trend": rng.choice(["hip", "spine"])}[kind]
    tname = rng.choice(["T-score", "T-Score", "T - Score"])
    zname = rng.choice(["Z-score", "Z-Score", "Z - Score"])
    num_align = rng.choice(["center", "right"])
    st.note("right_aligned_numbers" if num_align == "right" else "centred_numbers")
    two = rng.random() < 0.4
    if two:
        st.note("two_line_headers")
        cols = [P.Col("label", "Region", "left"),
                P.Col("area", ["Area", "(cm\u00b2)"], num_align),
                P.Col("bmc", ["BMC", "(g)"], num_align),
                P.Col("bmd", ["BMD", "(g/cm\u00b2)"], num_align),
                P.Col("t", tname, num_align), P.Col("pr", ["PR", "(%)"], num_align),
                P.Col("z", zname, num_align), P.Col("am", ["AM", "(%)"], num_align)]
    else:
        cols = [P.Col("label", "Region", "left"), P.Col("area", "Area (cm\u00b2)", num_align),
                P.Col("bmc", "BMC (g)", num_align), P.Col("bmd", "BMD (g/cm\u00b2)", num_align),
                P.Col("t", tname, num_align), P.Col("pr", "PR (%)", num_align),
                P.Col("z", zname, num_align), P.Col("am", "AM (%)", num_align)]
    st.note("percent_columns")
    bar_text = rng.choice([["Hologic", "Discovery", "DXA Results Summary"],
                           ["Hologic", "DXA Results Summary"],
                           ["HOLOGIC", "Discovery", "DXA Results Summary:"]])
    return base, cols, bar_text


def hologic_page(rng, st, patient, kind, held_back):
    page = Page(HOLOGIC, kind, st, patient)
    ds = date_style(rng)
    st.note("grid_lines")
    st.note("dark_title_bar")
    base, cols, bar_text = hologic_columns(rng, st, kind)
    rows = None
    tblock = None
    side = rng.choice(["Left", "Right"])
    if kind != "trend":
        rows = hologic_rows(rng, page, base)
        part = {"hip": "FEMUR", "spine": "AXIAL", "forearm": "RADIUS"}[base]
        title = {"hip": rng.choice([f"{side} Hip", "DXA Results Summary:", None]),
                 "spine": rng.choice(["Lumbar Spine", "DXA Results Summary:", None]),
                 "forearm": rng.choice([f"{side} Radius", f"Forearm: {side} Radius"])}[base]
        shade = rng.random() < 0.7
        if shade:
            st.note("shaded_header")
        tblock = page.add(P.table_block(st, cols, row_cells(rows), title=title, grid=True,
                                        shade_header=shade, zebra=rng.random() < 0.2))
        page.tables.append(dict(part=part, title=title, rows=rows, block=tblock))
    page.layout += sorted(st.variants - {"image_left"})
    header = patient_header(page, rng, ds)
    image = chart = None
    if rng.random() < 0.6:
        ih = st.u(rng.randint(170, 240))
        iw = int(ih * (0.75 if base != "forearm" else 0.45))
        image = page.add(P.image_block(st, {"hip": "femur"}.get(base, base), iw, ih, rng))
        st.note("bone_image")
    if rng.random() < 0.6:
        ch = st.u(rng.randint(150, 210))
        cw = int(ch * rng.uniform(1.3, 1.7))
        cur = rows[-2 if base == "hip" else -1]["bmd"] if rows else 0.8
        chart = page.add(P.chart_block(st, cw, ch, rng, patient.age, cur, (0.4, 1.4)))
        st.note("reference_chart")
    trend = frax = None
    if kind in ("trend", "hip_trend", "spine_trend"):
        heading = {"hip": rng.choice([f"{side} Hip: Total", "Trend: Total"]),
                   "spine": rng.choice(["Lumbar Spine: Total", "Trend: L1-L4", "Trend: Total"])}[
            base]
        cur = next(r["bmd"] for r in rows if r["label"] == "Total") if rows else \
            round(rng.uniform(0.6, 1.0), 3)
        trend = trend_block(page, rng, ds, heading, cur, HOLOGIC)
    if base == "hip" and kind != "trend" and rng.random() < 0.5:
        frax = frax_block(page, rng)
    foot = None
    if rows and rng.random() < 0.5:
        lines = [[f"Total BMD CV 1.0%, ACF = 1.0{rng.randint(10, 99)}, BCF = 1.0"
                  f"{rng.randint(10, 99)}"]]
        if rng.random() < 0.5:
            lines.append([f"WHO Classification: {classify(rows)}"])
        foot = page.add(P.text_block(st, lines, "footnote", fnt=st.small))
    # layout: title bar over everything, header, then [image | table/chart column]
    margin = st.u(16)
    x0, y = margin, margin
    content = [b for b in (tblock, chart, trend, frax, foot) if b is not None]
    col_w = max([b.w for b in content] + [header.w])
    left_w = image.w + st.gap * 2 if image else 0
    width = left_w + col_w
    bar = page.add(P.title_bar_block(st, bar_text, width, rng))
    bar.x, bar.y = x0, y
    y += bar.h + st.gap
    header.x, header.y = x0, y
    y += header.h + st.gap
    if image:
        image.x, image.y = x0, y
    cx = x0 + left_w
    stack_order = [b for b in (chart, tblock, trend, foot, frax) if b is not None]
    P.stack(stack_order, cx, y, st.gap * 2)
    page.cv = P.page_canvas(st, page.blocks, margin, rng)
    chosen = [b for b in (tblock, trend) if b is not None] + [bar]
    for b in (header, frax, foot):
        if b is not None and (b is not header or rng.random() < 0.8):
            chosen.append(b)
    for b in (image, chart):
        if b is not None and rng.random() < 0.5:
            chosen.append(b)
    page.chosen = chosen
    page.crop = P.capture_box(page.cv, page.blocks, chosen, rng, st)
    return page


def classify(rows):
    t = min(r["t"] for r in rows)
    return "Osteoporosis" if t <= -2.5 else ("Osteopenia" if t < -1.0 else "Normal")


GE_KINDS = ["femur", "femur", "femur_dual", "spine", "spine", "forearm", "trend", "frax",
            "combined"]
HOLOGIC_KINDS = ["hip", "hip", "spine", "spine", "forearm", "hip_trend", "spine_trend", "trend"]


def build_page(rng, family, kind, held_back, patient=None, overrides=None, final_check=False):
    p = V.Patient(rng)  # drawn even when one is given, so a page's other choices stay put
    patient = patient or p
    st = P.Style(rng, family, held_back, overrides, final_check)
    if family == GE:
        page = ge_page(rng, st, patient, kind, held_back)
    else:
        page = hologic_page(rng, st, patient, kind, held_back)
    return page
