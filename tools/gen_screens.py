#!/usr/bin/python3
"""Renders DXA results screens with known values, for OCR tuning and accuracy measurement.

For every screen NAME it writes
  NAME.png             the capture, as a user would drag-select it
  NAME.truth.ocr.json  the ideal OCR lines (recorded OCR format, one line per text run)
  NAME.meta.json       family, page kind, font, size, scale, theme, hazards, rendered values
  NAME.expected.json   the page result of the truth lines (what `kelvora-dxa-cli page
                       NAME.truth.ocr.json` prints; empty when the page yields nothing)

Usage:
  gen_screens.py --out DIR --count N --seed S [--held-back]   a generated set
  gen_screens.py --samples [--out DIR]                        the curated bundled samples
  gen_screens.py --expect-only DIR                            recompute expected files
Every run is deterministic from its seed. Needs Debian's python3-pil and python3-numpy.
"""

import argparse
import glob
import json
import os
import random
import re
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_extract_ref as REF  # noqa: E402
import gen_kinds as K  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Mixed into the seed of held-back pages, so a held-back set never repeats a tuning page even
# when both are made with the same --seed.
HELD_BACK_SALT = "held-back-7f3a"
# The final check: held-back styles and layouts with faces of its own, under a salt of its own.
FINAL_CHECK_SALT = "final-check-c41e"
FACES_SALT = "faces-3d95"  # --faces pages, with the face list after it


# --- capture and truth ------------------------------------------------------------------------

def reading_order(runs):
    """Top to bottom, then left to right, line by line: runs whose vertical centres fall within
    one another's ink rows form one visual line."""
    items = sorted(runs, key=lambda r: ((r.box[1] + r.box[3]) / 2, r.box[0]))
    lines = []
    for r in items:
        cy = (r.box[1] + r.box[3]) / 2
        if lines:
            cur = lines[-1]
            top = min(x.box[1] for x in cur)
            bottom = max(x.box[3] for x in cur)
            first_cy = (cur[0].box[1] + cur[0].box[3]) / 2
            h = min(x.box[3] - x.box[1] for x in cur + [r])
            if top <= cy <= bottom and abs(cy - first_cy) <= max(2, h * 0.6):
                cur.append(r)
                continue
        lines.append([r])
    out = []
    for line in lines:
        out.extend(sorted(line, key=lambda x: x.box[0]))
    return out


def truth_lines(page):
    l, t, r, b = page.crop
    inside = [run for run in page.cv.runs if run.box[0] >= l and run.box[1] >= t and
              run.box[2] <= r and run.box[3] <= b]
    out = []
    for run in reading_order(inside):
        x0, y0, x1, y1 = (run.box[0] - l, run.box[1] - t, run.box[2] - l, run.box[3] - t)
        text = " ".join(run.text.split())
        out.append([[[x0, y0], [x1, y0], [x1, y1], [x0, y1]], text, 1.0])
    return out


def truth_text(lines):
    """The recorded OCR form: one line of the array per text line, easy to read and diff."""
    return "[\n" + ",\n".join("  " + json.dumps(x, ensure_ascii=False) for x in lines) + "\n]\n"


def in_crop(page, block):
    l, t, r, b = page.crop
    return block.x >= l and block.y >= t and block.x + block.w <= r and block.y + block.h <= b


# which blocks a hazard lives in: a hazard counts for a capture only when one of them is in it
HAZARD_BLOCKS = {
    "bone_image": {"image"}, "reference_chart": {"chart"}, "dark_title_bar": {"title_bar"},
    "highlighted_row": {"trend"},
}
TABLE_HAZARDS = {"grid_lines", "shaded_header", "zebra_rows", "two_line_headers",
                 "percent_columns", "right_aligned_numbers", "centred_numbers",
                 "coloured_scores", "plus_signs"}


def hazards_in_capture(page):
    shown = {b.name for b in page.blocks if in_crop(page, b) or overlaps_crop(page, b)}
    out = []
    for h in page.st.hazards:
        need = HAZARD_BLOCKS.get(h)
        if need is None and h in TABLE_HAZARDS:
            need = {"table", "trend"} if h in ("grid_lines", "shaded_header", "zebra_rows") \
                else {"table"}
        if need is None or need & shown:
            out.append(h)
    return sorted(out)


def overlaps_crop(page, b):
    l, t, r, bt = page.crop
    return b.x < r and b.x + b.w > l and b.y < bt and b.y + b.h > t


def meta_for(page, name, held_back, seed_text, lines):
    st = page.st
    p = page.patient
    tables = []
    for tb in page.tables:
        if not in_crop(page, tb["block"]):
            continue
        tables.append(dict(body_part=tb["part"], title=tb["title"], rows=[
            {"label": r["label"], "BMD": r["bmd"], "T-Score": r["t"], "Z-Score": r["z"]}
            for r in tb["rows"]]))
    texts = " ".join(x[1] for x in lines)
    dates = {}
    for d, blk in page.dates:
        if in_crop(page, blk):
            dates.setdefault("shown", set()).add(d.isoformat())
    meta = {
        "name": name,
        "family": page.family,
        "kind": page.kind,
        "held_back": held_back,
        "seed": seed_text,
        "font": st.font_name,
        "held_back_font": st.font_name in K.R.HELD_BACK_FONTS,
        # only on final-check pages, so that other sets' meta files stay as they were
        **({"final_check": True, "final_check_font": st.font_name in K.R.FINAL_CHECK_FONTS}
           if getattr(page, "final_check", False) else {}),
        "px": st.px,
        "ui_scale": st.scale,
        "font_px": st.F,
        "theme": st.theme_name,
        "subpixel_text": st.subpixel,
        "hazards": hazards_in_capture(page),
        "layout": page.layout,
        "held_back_layout": sorted(set(page.layout) & HELD_BACK_LAYOUTS),
        "size": list(page.cv.img.crop(page.crop).size),
        "patient": {"name": p.name, "sex": p.sex, "birth_date": p.birth.isoformat(),
                    "exam_date": p.exam.isoformat(), "age": p.age},
        "dates_shown": sorted(dates.get("shown", [])),
        "tables": tables,
    }
    if page.trend and in_crop(page, page.trend["block"]):
        rows = page.trend["rows"]
        meta["trend"] = {
            "heading": page.trend["heading"],
            "newest_first": page.trend["newest_first"],
            "rows": [{"date": r["date"].isoformat(), "age": r["age"], "BMD": r["bmd"],
                      "change_vs_previous": r["chg_prev"], "change_vs_baseline": r["chg_base"]}
                     for r in rows],
        }
    if page.frax and in_crop(page, page.frax["block"]):
        meta["frax"] = {"major_osteoporotic": page.frax["major"], "hip": page.frax["hip"]}
    meta["text_chars"] = len(texts)
    return meta


HELD_BACK_LAYOUTS = {"image_left", "bold_row_labels", "title_strips", "tight_rows", "loose_rows"}


# --- expected page results --------------------------------------------------------------------

def find_cli(explicit=None):
    if explicit:
        if not os.access(explicit, os.X_OK):
            raise SystemExit(f"gen_screens: --cli {explicit} is not an executable file")
        return explicit
    env = os.environ.get("DXA_CLI")
    if env and os.access(env, os.X_OK):
        return env
    cands = glob.glob(os.path.join(ROOT, "build*", "src", "cli", "kelvora-dxa-cli"))
    cands = [c for c in cands if os.access(c, os.X_OK)]
    if not cands:
        return None
    return max(cands, key=os.path.getmtime)


def expected_text(truth_path, cli):
    """The page result text for the truth lines, or '' when the page yields nothing."""
    if cli is None:
        out = REF.process_file(truth_path)
        return out or ""
    p = subprocess.run([cli, "page", truth_path], capture_output=True,
                       env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    if p.returncode == 0:
        return p.stdout.decode("utf-8")
    if p.returncode == 1 and not p.stdout:
        return ""
    raise RuntimeError(f"{cli} page {truth_path} failed with exit code {p.returncode}: "
                       f"{p.stderr.decode('utf-8', 'replace').strip()}")


# --- cross-check of the expected result against the rendered values ---------------------------

TARGETS = {
    ("GE_LUNAR", "FEMUR"): K.FEMUR_TARGETS, ("HOLOGIC", "FEMUR"): K.FEMUR_TARGETS,
    ("GE_LUNAR", "AXIAL"): ["L1-L4"], ("HOLOGIC", "AXIAL"): ["Total"],
    ("GE_LUNAR", "RADIUS"): K.RADIUS_TARGETS, ("HOLOGIC", "RADIUS"): K.RADIUS_TARGETS,
}


NUMERIC_ROW = re.compile(r"^-?\d+(\.\d+)?$")


def cross_check(meta, expected):
    """What the page should yield from the values drawn on it; returns a list of problems."""
    problems = []
    items = json.loads(expected) if expected.strip() else []
    fam = meta["family"]
    measured = [i for i in items if i.get("BodyPart") != "GLOBAL_PAGE"]
    want = []
    for tb in meta["tables"]:
        targets = {K.clean(t) for t in TARGETS[(fam, tb["body_part"])]}
        for r in tb["rows"]:
            if K.clean(r["label"]) in targets:
                want.append((tb["body_part"], r))
    by_row = {(i["BodyPart"], i["TargetRow"]): i for i in measured}
    for part, r in want:
        got = by_row.get((part, r["label"]))
        if got is None:
            problems.append(f"row {r['label']!r} ({part}) not read")
            continue
        for f in ("BMD", "T-Score", "Z-Score"):
            if got.get(f) != r[f]:
                problems.append(f"row {r['label']!r}: {f} {got.get(f)!r}, drawn {r[f]!r}")
    wanted = {(p, r["label"]) for p, r in want}
    for key in by_row:
        if key not in wanted:
            problems.append(f"unexpected item {key}")
    if any(NUMERIC_ROW.match(k[1]) for k in by_row if k not in wanted):
        # A value cell that cleans to a row label ("1.3" and "1/3", "-3.3" and "33%") is an
        # item of its own by the rules, and may shadow the real row; the merge drops it.
        return ["quirk: " + p for p in problems]
    if measured and any(i["Manufacturer"] != fam for i in measured):
        problems.append("wrong make")
    if not want and not meta["tables"] and not items and (meta.get("trend") or meta.get("frax")):
        problems.append("context page yields nothing")
    shown = meta["dates_shown"]
    recent = max(shown) if shown else None
    check = measured or items
    for i in check:
        if recent and i.get("ScanDate") != recent:
            problems.append(f"ScanDate {i.get('ScanDate')!r}, drawn {recent!r}")
            break
    if meta.get("frax"):
        for i in check:
            if i.get("FRAXScore") != meta["frax"]["major_osteoporotic"]:
                problems.append(f"FRAXScore {i.get('FRAXScore')!r}, drawn "
                                f"{meta['frax']['major_osteoporotic']!r}")
                break
    tr = meta.get("trend")
    if tr and check and len(tr["rows"]) >= 2:
        prev = tr["rows"][-2]["date"]
        for i in check:
            if i.get("PreviousScanDate") != prev:
                problems.append(f"PreviousScanDate {i.get('PreviousScanDate')!r}, drawn "
                                f"{prev!r}")
                break
        change = tr["rows"][-1]["change_vs_previous"]
        label = tr["heading"].lower()
        if measured:
            for i in measured:
                applies = REF.region_applies(i["BodyPart"], i["TargetRow"], label, [label])
                got = i.get("PreviousBMDChange")
                if applies and got != change:
                    problems.append(f"row {i['TargetRow']!r}: PreviousBMDChange {got!r}, "
                                    f"drawn {change!r}")
                elif not applies and got is not None:
                    problems.append(f"row {i['TargetRow']!r}: PreviousBMDChange {got!r}, "
                                    f"none drawn for it")
        elif items[0].get("RegionChanges") != {label: change}:
            problems.append(f"RegionChanges {items[0].get('RegionChanges')!r}, drawn "
                            f"{{{label!r}: {change!r}}}")
    return problems


# --- one screen -------------------------------------------------------------------------------

def pick_kind(rng, family):
    return rng.choice(K.GE_KINDS if family == K.GE else K.HOLOGIC_KINDS)


def save_page(page, out, name, held_back, seed_text, crop=None):
    """Writes NAME.png, NAME.truth.ocr.json and NAME.meta.json of a built page."""
    if crop is not None:
        page.crop = crop
    img = page.cv.img.crop(page.crop)
    base = os.path.join(out, name)
    img.save(base + ".png", optimize=True)
    lines = truth_lines(page)
    with open(base + ".truth.ocr.json", "w", encoding="utf-8") as f:
        f.write(truth_text(lines))
    meta = meta_for(page, name, held_back, seed_text, lines)
    with open(base + ".meta.json", "w", encoding="utf-8") as f:
        json.dump(meta, f, indent=2, ensure_ascii=False)
        f.write("\n")
    return meta


def render_one(job):
    out, name, seed_text, family, kind, held_back = job[:6]
    overrides = job[6] if len(job) > 6 else None
    final_check = job[7] if len(job) > 7 else False
    rng = random.Random(seed_text)
    page = K.build_page(rng, family, kind, held_back, overrides=overrides,
                        final_check=final_check)
    page.final_check = final_check
    save_page(page, out, name, held_back, seed_text)
    return name


def write_expected(out, name, cli, compare_ref=False):
    base = os.path.join(out, name)
    text = expected_text(base + ".truth.ocr.json", cli)
    with open(base + ".expected.json", "w", encoding="utf-8", newline="") as f:
        f.write(text)
    problems = []
    meta_path = base + ".meta.json"
    if os.path.exists(meta_path):
        with open(meta_path, encoding="utf-8") as f:
            meta = json.load(f)
        problems = cross_check(meta, text)
    if compare_ref and cli is not None:
        ref = REF.process_file(base + ".truth.ocr.json") or ""
        if ref != text:
            problems.append("CLI and reference model disagree")
    return name, problems


def run_expected(out, names, cli, jobs, compare_ref=False):
    bad = quirks = 0
    with ProcessPoolExecutor(max_workers=jobs) as ex:
        for name, problems in ex.map(write_expected, [out] * len(names), names,
                                     [cli] * len(names), [compare_ref] * len(names)):
            if problems and all(p.startswith("quirk: ") for p in problems):
                quirks += 1
                print(f"note {name}: a value cell reads as a row label: " +
                      "; ".join(p[7:] for p in problems), file=sys.stderr)
            elif problems:
                bad += 1
                print(f"WARNING {name}: the expected result does not hold the drawn values: " +
                      "; ".join(problems), file=sys.stderr)
    src = cli or "the built-in reference model (no kelvora-dxa-cli found; rerun --expect-only " \
        "with --cli once it is built)"
    print(f"gen_screens: expected results of {len(names)} pages from {src}; "
          f"{bad} with warnings, {quirks} with value cells read as row labels", file=sys.stderr)
    return bad


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", help="output folder (default: samples/ for --samples)")
    ap.add_argument("--count", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--held-back", action="store_true",
                    help="the held-back set: other seeds, also held-back fonts and themes")
    ap.add_argument("--final-check", action="store_true",
                    help="the final check: held-back themes and layouts, fonts of its own, "
                    "another salt (measure it once, after tuning)")
    ap.add_argument("--faces", metavar="A,B,...",
                    help="draw only these faces, with the final check's themes and layouts and a "
                    "salt of its own: a measure on type no set draws (of "
                    f"{', '.join(sorted(K.R.PROBE_FONTS))}; tools/setup_html.sh installs them)")
    ap.add_argument("--samples", action="store_true", help="write the curated bundled samples")
    ap.add_argument("--expect-only", metavar="DIR",
                    help="only (re)compute NAME.expected.json for every truth file in DIR")
    ap.add_argument("--cli", help="kelvora-dxa-cli to compute expected results with "
                    "(default: $DXA_CLI or the newest build*/src/cli/kelvora-dxa-cli)")
    ap.add_argument("--reference", action="store_true",
                    help="compute expected results with the built-in reference model")
    ap.add_argument("--compare-ref", action="store_true",
                    help="also warn where the CLI and the reference model disagree")
    ap.add_argument("--family", choices=[K.GE, K.HOLOGIC])
    ap.add_argument("--kind")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args(argv)
    cli = None if a.reference else find_cli(a.cli)
    if a.expect_only:
        d = a.expect_only
        names = sorted(os.path.relpath(p, d)[:-len(".truth.ocr.json")]
                       for p in glob.glob(os.path.join(d, "**", "*.truth.ocr.json"),
                                          recursive=True))
        if not names:
            raise SystemExit(f"gen_screens: no *.truth.ocr.json files in {d}")
        try:
            run_expected(d, names, cli, a.jobs, a.compare_ref)
        except RuntimeError as e:
            raise SystemExit(f"gen_screens: {e}") from None
        return 0
    if a.samples:
        import gen_samples
        out = a.out or os.path.join(ROOT, "samples")
        try:
            return gen_samples.write_samples(out, cli, a.jobs)
        except RuntimeError as e:
            raise SystemExit(f"gen_screens: {e}") from None
    if not a.out:
        ap.error("--out is required")
    if a.count < 1:
        ap.error("--count must be at least 1")
    kinds = {K.GE: set(K.GE_KINDS), K.HOLOGIC: set(K.HOLOGIC_KINDS)}
    families = [a.family] if a.family else [K.GE, K.HOLOGIC]
    if a.kind:
        families = [f for f in families if a.kind in kinds[f]]
        if not families:
            ap.error(f"--kind {a.kind} is not a page kind of {a.family or 'either family'}; "
                     f"kinds: GE_LUNAR {sorted(kinds[K.GE])}, HOLOGIC {sorted(kinds[K.HOLOGIC])}")
    faces = [f.strip() for f in a.faces.split(",") if f.strip()] if a.faces is not None else []
    if a.faces is not None:
        unknown = [f for f in faces if f not in K.R.PROBE_FONTS]
        if not faces or unknown:
            ap.error(f"--faces takes faces of {', '.join(sorted(K.R.PROBE_FONTS))}"
                     + (f"; not {', '.join(unknown)}" if unknown else ""))
    os.makedirs(a.out, exist_ok=True)
    if a.final_check or faces:
        a.held_back = True
    prefix = "x" if faces else "f" if a.final_check else "h" if a.held_back else "t"
    jobs = []
    for i in range(a.count):
        if faces:
            seed_text = f"{FACES_SALT}:{','.join(faces)}:{a.seed}:{i}"
        elif a.final_check:
            seed_text = f"{FINAL_CHECK_SALT}:{a.seed}:{i}"
        elif a.held_back:
            seed_text = f"{HELD_BACK_SALT}:{a.seed}:{i}"
        else:
            seed_text = f"{a.seed}:{i}"
        rng = random.Random(seed_text + ":pick")
        family = families[0] if len(families) == 1 else \
            (K.GE if rng.random() < 0.5 else K.HOLOGIC)
        kind = a.kind or pick_kind(rng, family)
        name = f"{prefix}{a.seed:03d}_{i:04d}_{'ge' if family == K.GE else 'hologic'}_{kind}"
        # (The face is drawn apart from the page's own choices, which stay as the seed makes
        # them.)
        overrides = {"font_name": random.Random(seed_text + ":face").choice(faces)} \
            if faces else None
        jobs.append((a.out, name, seed_text, family, kind, a.held_back, overrides,
                     a.final_check or bool(faces)))
    with ProcessPoolExecutor(max_workers=a.jobs) as ex:
        names = list(ex.map(render_one, jobs))
    try:
        run_expected(a.out, names, cli, a.jobs, a.compare_ref)
    except RuntimeError as e:
        raise SystemExit(f"gen_screens: {e}") from None
    print(f"gen_screens: wrote {len(names)} screens to {a.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
