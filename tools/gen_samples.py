"""The curated bundled samples (samples/): about a dozen single pages covering both makes and
every page kind, and a few multi-page capture sessions.

Each sample names what it must show (`need`); the first seed, counted from its `seed`, whose page
shows it and whose expected result holds the drawn values is taken, so the set stays the same
from run to run while the rules hold.
"""

import json
import os
import random
import shutil
import sys
import tempfile

import gen_kinds as K
import gen_pages as P
import gen_screens as S
import gen_values as V

GE, HOLOGIC = K.GE, K.HOLOGIC


def has(*keys):
    return lambda m: all(m.get(k) for k in keys)


def hazard(*names):
    return lambda m: all(n in m["hazards"] for n in names)


def both(*preds):
    return lambda m: all(p(m) for p in preds)


def trend_heading_has(word):
    return lambda m: m.get("trend") and word in m["trend"]["heading"]


# name, family, kind, style overrides, what the page must show, first seed
SAMPLES = [
    ("ge_femur_frax", GE, "femur", dict(font_name="DejaVu Sans", px=13, scale=1.0,
                                        theme_name="light"),
     both(has("tables", "frax", "dates_shown"), hazard("bone_image")), 100),
    ("ge_femur_dual", GE, "femur_dual", dict(font_name="Liberation Sans", px=12, scale=1.0,
                                             theme_name="grey"),
     has("tables", "dates_shown"), 200),
    ("ge_spine", GE, "spine", dict(font_name="Noto Sans", px=13, scale=1.25,
                                   theme_name="tinted"),
     both(has("tables", "dates_shown"), hazard("bone_image", "two_line_headers")), 300),
    ("ge_forearm", GE, "forearm", dict(font_name="Carlito", px=15, scale=1.0,
                                       theme_name="light"),
     has("tables"), 400),
    ("ge_femur_trend", GE, "femur", dict(font_name="FreeSans", px=12, scale=1.0,
                                         theme_name="light"),
     has("tables", "trend"), 500),
    ("ge_trend_spine", GE, "trend", dict(font_name="DejaVu Serif", px=12, scale=1.0,
                                         theme_name="cream"),
     trend_heading_has("L1-L4"), 600),
    ("ge_frax_page", GE, "frax", dict(font_name="Liberation Serif", px=14, scale=1.0,
                                      theme_name="light"),
     has("frax", "dates_shown"), 700),
    ("ge_combined", GE, "combined", dict(font_name="Liberation Sans", px=11, scale=1.5,
                                         theme_name="light"),
     has("tables"), 800),
    ("hologic_hip_frax", HOLOGIC, "hip", dict(font_name="Liberation Sans", px=12, scale=1.0,
                                              theme_name="light"),
     has("tables", "frax", "dates_shown"), 900),
    ("hologic_spine", HOLOGIC, "spine", dict(font_name="DejaVu Sans", px=12, scale=1.0,
                                             theme_name="grey"),
     both(has("tables", "dates_shown"), hazard("shaded_header")), 1000),
    ("hologic_forearm", HOLOGIC, "forearm", dict(font_name="Noto Sans", px=13, scale=1.0,
                                                 theme_name="light"),
     has("tables"), 1100),
    ("hologic_spine_trend", HOLOGIC, "spine_trend", dict(font_name="Carlito", px=14,
                                                         scale=1.25, theme_name="tinted"),
     has("tables", "trend"), 1200),
    ("hologic_trend", HOLOGIC, "trend", dict(font_name="Liberation Serif", px=13, scale=1.0,
                                             theme_name="light"),
     has("trend"), 1300),
]

# sessions: name -> pages (family, kind, overrides, need); the pages share one patient
SESSIONS = [
    ("ge_femur_spine_trend", 2000, [
        (GE, "femur", dict(font_name="DejaVu Sans", px=13, scale=1.0, theme_name="light"),
         both(has("tables", "dates_shown"), lambda m: not m.get("trend"))),
        (GE, "spine", dict(font_name="DejaVu Sans", px=13, scale=1.0, theme_name="light"),
         both(has("tables", "dates_shown"), lambda m: not m.get("trend"))),
        (GE, "trend", dict(font_name="DejaVu Sans", px=13, scale=1.0, theme_name="light"),
         trend_heading_has("Femur")),
    ]),
    ("hologic_hip_spine", 3000, [
        (HOLOGIC, "hip", dict(font_name="Liberation Sans", px=12, scale=1.0,
                              theme_name="light"), has("tables", "dates_shown")),
        (HOLOGIC, "spine", dict(font_name="Liberation Sans", px=12, scale=1.0,
                                theme_name="light"), has("tables", "dates_shown")),
    ]),
]
# the same table captured twice, with two different drags: the overlap notice
OVERLAP = ("ge_femur_twice", 4000, GE, "femur",
           dict(font_name="Carlito", px=14, scale=1.0, theme_name="grey"),
           has("tables", "dates_shown"))

MAX_TRIES = 400


def try_page(tmp, name, seed_text, family, kind, overrides, need, cli, patient=None):
    """Renders one candidate into tmp; returns its page and meta when it passes."""
    rng = random.Random(seed_text)
    page = K.build_page(rng, family, kind, False, patient=patient, overrides=overrides)
    meta = S.save_page(page, tmp, name, False, seed_text)
    if not need(meta):
        return None
    _, problems = S.write_expected(tmp, name, cli)
    if problems:
        return None
    return page, meta


def move(tmp, out, src, dst):
    for ext in (".png", ".truth.ocr.json", ".meta.json", ".expected.json"):
        shutil.move(os.path.join(tmp, src + ext), os.path.join(out, dst + ext))


def write_samples(out, cli, jobs=1):
    os.makedirs(out, exist_ok=True)
    chosen = {}
    with tempfile.TemporaryDirectory() as tmp:
        for name, family, kind, ov, need, seed in SAMPLES:
            for k in range(MAX_TRIES):
                seed_text = f"sample:{seed + k}"
                if try_page(tmp, name, seed_text, family, kind, ov, need, cli):
                    move(tmp, out, name, name)
                    chosen[name] = seed_text
                    break
            else:
                raise SystemExit(f"gen_samples: no seed from {seed} gives sample {name}")
        for sname, seed, pages in SESSIONS:
            sdir = os.path.join(out, "sessions", sname)
            for k in range(MAX_TRIES):
                prng = random.Random(f"session:{seed + k}")
                patient = V.Patient(prng)
                ok = True
                for i, (family, kind, ov, need) in enumerate(pages):
                    got = None
                    for j in range(MAX_TRIES):
                        got = try_page(tmp, f"page{i + 1}", f"session:{seed + k}:{i}:{j}",
                                       family, kind, ov, need, cli, patient)
                        if got:
                            break
                    if not got:
                        ok = False
                        break
                if ok:
                    os.makedirs(sdir, exist_ok=True)
                    for i in range(len(pages)):
                        move(tmp, sdir, f"page{i + 1}", f"page{i + 1}")
                    chosen[sname] = f"session:{seed + k}"
                    break
            else:
                raise SystemExit(f"gen_samples: no seed gives session {sname}")
        sname, seed, family, kind, ov, need = OVERLAP
        sdir = os.path.join(out, "sessions", sname)
        for k in range(MAX_TRIES):
            seed_text = f"session:{seed + k}"
            got = try_page(tmp, "page1", seed_text, family, kind, ov, need, cli)
            if not got:
                continue
            page, _ = got
            crop1 = page.crop
            # a second, wider drag over the same screen
            rng2 = random.Random(seed_text + ":second drag")
            crop2 = P.capture_box(page.cv, page.blocks, page.blocks, rng2, page.st)
            S.save_page(page, tmp, "page2", False, seed_text, crop=crop2)
            _, problems = S.write_expected(tmp, "page2", cli)
            if problems or crop2 == crop1:
                continue
            os.makedirs(sdir, exist_ok=True)
            move(tmp, sdir, "page1", "page1")
            move(tmp, sdir, "page2", "page2")
            chosen[sname] = seed_text
            break
        else:
            raise SystemExit(f"gen_samples: no seed gives session {sname}")
    with open(os.path.join(out, "SEEDS.json"), "w", encoding="utf-8") as f:
        json.dump(chosen, f, indent=2)
        f.write("\n")
    src = cli or "the built-in reference model"
    print(f"gen_samples: wrote {len(SAMPLES)} samples and {len(SESSIONS) + 1} sessions to {out} "
          f"(expected results from {src})", file=sys.stderr)
    return 0
