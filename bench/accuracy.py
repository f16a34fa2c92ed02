#!/usr/bin/python3
"""Field accuracy of the whole page reading (OCR + extraction) on rendered or captured screens.

For every NAME.png in DIR that has a NAME.expected.json (NAME.meta.json optional), runs
`kelvora-dxa-cli page NAME.png` (a pool of processes, OMP_THREAD_LIMIT=1 each) and compares its
page result with the expected one, field by field:

- measurement items are matched by (BodyPart, TargetRow); their fields BMD, T-Score, Z-Score,
  ScanDate, FRAXScore, PreviousBMDChange and PreviousScanDate are compared wherever either side
  has the field; a missing or an extra item counts each of its fields wrong;
- global page items are matched by position; their FRAXScore, ScanDate, PreviousScanDate and
  each RegionChanges entry (label and value, by position) are compared;
- a page expected to yield nothing that yields something, or the reverse, counts as wrong.

Reports fields right per family, per field and per page kind, and two counts that must be zero:
sign flips (a signed value, a T- or Z-score or a change, read with the opposite sign of a
nonzero expected value) and wrong makes (a Manufacturer that differs). A density or a risk has
no sign to flip: one expected negative is a score cell the extraction took for a row's density
(a T-score "-1.3" that cleans to the forearm's "1/3" row), and counts as a wrong field only.
Prints the worst pages with their differing fields, and the time per page. Exit status: 0, or 1
when --min-accuracy is not reached, 2 on a usage or run fault (no pages, no CLI, a CLI crash).
"""

import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

ITEM_FIELDS = ["BMD", "T-Score", "Z-Score", "ScanDate", "FRAXScore", "PreviousBMDChange",
               "PreviousScanDate"]
GLOBAL_FIELDS = ["FRAXScore", "ScanDate", "PreviousScanDate"]
NUMERIC = {"BMD", "T-Score", "Z-Score", "FRAXScore", "PreviousBMDChange", "RegionChanges"}
SIGNED = {"T-Score", "Z-Score", "PreviousBMDChange", "RegionChanges"}
MISSING = object()


def find_cli(explicit):
    if explicit:
        return explicit
    env = os.environ.get("DXA_CLI")
    if env:
        return env
    cands = [c for c in glob.glob(os.path.join(ROOT, "build*", "src", "cli", "kelvora-dxa-cli"))
             if os.access(c, os.X_OK)]
    return max(cands, key=os.path.getmtime) if cands else None


def list_pages(d, recursive):
    pattern = os.path.join(d, "**", "*.png") if recursive else os.path.join(d, "*.png")
    pages = []
    for png in sorted(glob.glob(pattern, recursive=recursive)):
        base = png[:-4]
        if os.path.exists(base + ".expected.json"):
            pages.append(base)
    return pages


def run_page(cli, base):
    """Runs the CLI on one page; returns (stdout bytes, exit code, stderr text, seconds)."""
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    t0 = time.monotonic()
    p = subprocess.run([cli, "page", base + ".png"], capture_output=True, env=env)
    dt = time.monotonic() - t0
    return p.stdout, p.returncode, p.stderr.decode("utf-8", "replace"), dt


def parse_result(text, where):
    if not text.strip():
        return []
    try:
        items = json.loads(text)
    except json.JSONDecodeError as e:
        raise ValueError(f"{where}: not a page result ({e})") from None
    if not isinstance(items, list) or not all(isinstance(i, dict) for i in items):
        raise ValueError(f"{where}: not a page result (an array of objects expected)")
    return items


def fmt(v):
    if v is MISSING:
        return "missing"
    return json.dumps(v)


def sign_flip(exp, got):
    return (isinstance(exp, (int, float)) and isinstance(got, (int, float)) and
            not isinstance(exp, bool) and exp != 0 and got * exp < 0)


class Tally:
    def __init__(self):
        self.right = 0
        self.total = 0

    def add(self, ok):
        self.total += 1
        self.right += 1 if ok else 0

    @property
    def accuracy(self):
        return self.right / self.total if self.total else 1.0

    def as_dict(self):
        return {"right": self.right, "total": self.total, "accuracy": round(self.accuracy, 6)}


def compare(expected, got):
    """Returns (checks, sign_flips, wrong_make): checks are (field, ok, detail) tuples."""
    checks = []
    flips = 0

    def check(field, where, e, g):
        nonlocal flips
        ok = e == g and (e is not MISSING or g is not MISSING)
        if e is MISSING and g is MISSING:
            return
        if type(e) is not type(g) and isinstance(e, (int, float)) and isinstance(g, (int, float)):
            ok = float(e) == float(g)
        if field in SIGNED and sign_flip(e, g):
            flips += 1
        checks.append((field, ok, f"{where} {field}: expected {fmt(e)}, got {fmt(g)}"))

    e_items = [i for i in expected if i.get("BodyPart") != "GLOBAL_PAGE"]
    g_items = [i for i in got if i.get("BodyPart") != "GLOBAL_PAGE"]
    e_glob = [i for i in expected if i.get("BodyPart") == "GLOBAL_PAGE"]
    g_glob = [i for i in got if i.get("BodyPart") == "GLOBAL_PAGE"]
    if not expected and got:
        checks.append(("page", False, "page: expected nothing, got a result"))
    if expected and not got:
        checks.append(("page", False, "page: expected a result, got nothing"))
    # measurement items by (BodyPart, TargetRow), duplicates matched in order
    pool = {}
    for i in g_items:
        pool.setdefault((i.get("BodyPart"), i.get("TargetRow")), []).append(i)
    wrong_make = False
    for e in e_items:
        key = (e.get("BodyPart"), e.get("TargetRow"))
        where = f"{key[0]}/{key[1]}"
        cands = pool.get(key) or []
        g = cands.pop(0) if cands else None
        if g is None:
            for f in ITEM_FIELDS:
                if f in e:
                    checks.append((f, False, f"{where} {f}: expected {fmt(e[f])}, item missing"))
            continue
        if g.get("Manufacturer") != e.get("Manufacturer"):
            wrong_make = True
        for f in ITEM_FIELDS:
            check(f, where, e.get(f, MISSING), g.get(f, MISSING))
    for key, rest in pool.items():
        for g in rest:
            where = f"{key[0]}/{key[1]}"
            for f in ITEM_FIELDS:
                if f in g:
                    checks.append((f, False, f"{where} {f}: extra item, got {fmt(g[f])}"))
    if e_items and g_items and not wrong_make:
        makes = {i.get("Manufacturer") for i in e_items}
        if any(i.get("Manufacturer") not in makes for i in g_items):
            wrong_make = True
    # global page items by position
    for n in range(max(len(e_glob), len(g_glob))):
        e = e_glob[n] if n < len(e_glob) else {}
        g = g_glob[n] if n < len(g_glob) else {}
        where = f"GLOBAL[{n}]"
        for f in GLOBAL_FIELDS:
            check(f, where, e.get(f, MISSING), g.get(f, MISSING))
        ec = list((e.get("RegionChanges") or {}).items())
        gc = list((g.get("RegionChanges") or {}).items())
        for k in range(max(len(ec), len(gc))):
            ee = ec[k] if k < len(ec) else (MISSING, MISSING)
            gg = gc[k] if k < len(gc) else (MISSING, MISSING)
            ok = ee == gg and ee[0] is not MISSING
            if sign_flip(ee[1], gg[1]):
                flips += 1
            checks.append(("RegionChanges", ok,
                           f"{where} RegionChanges[{k}]: expected {fmt(ee[0])}: {fmt(ee[1])}, "
                           f"got {fmt(gg[0])}: {fmt(gg[1])}"))
    return checks, flips, wrong_make


def page_family(meta, expected):
    if meta.get("family"):
        return meta["family"]
    for i in expected:
        if i.get("Manufacturer"):
            return i["Manufacturer"]
    return "UNKNOWN"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("\n\n", 1)[1])
    ap.add_argument("dir", help="folder with NAME.png and NAME.expected.json files")
    ap.add_argument("--cli", help="kelvora-dxa-cli (default: $DXA_CLI or the newest "
                    "build*/src/cli/kelvora-dxa-cli)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--min-accuracy", type=float,
                    help="exit 1 when the field accuracy is below this (0..1, or a percentage)")
    ap.add_argument("--json", metavar="OUT", help="write the figures as JSON to OUT")
    ap.add_argument("--worst", type=int, default=10, help="how many worst pages to print")
    ap.add_argument("--recursive", action="store_true", help="also pages in subfolders")
    ap.add_argument("--save-output", metavar="DIR",
                    help="write each page's CLI output to DIR/NAME.out.json (exact bytes)")
    a = ap.parse_args(argv)
    cli = find_cli(a.cli)
    if not cli or not os.access(cli, os.X_OK):
        print(f"accuracy: no kelvora-dxa-cli at {cli or '(none found)'}; build it or pass --cli",
              file=sys.stderr)
        return 2
    pages = list_pages(a.dir, a.recursive)
    if not pages:
        print(f"accuracy: no NAME.png with NAME.expected.json in {a.dir}", file=sys.stderr)
        return 2
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as ex:
        runs = list(ex.map(lambda b: run_page(cli, b), pages))
    total = Tally()
    by_family, by_field, by_kind = {}, {}, {}
    flips = wrong_makes = 0
    faults = []
    per_page = []
    times = []
    for base, (out, rc, err, dt) in zip(pages, runs):
        name = os.path.relpath(base, a.dir)
        times.append(dt)
        if a.save_output:
            dst = os.path.join(a.save_output, name + ".out.json")
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            with open(dst, "wb") as f:
                f.write(out)
        with open(base + ".expected.json", encoding="utf-8") as f:
            exp_text = f.read()
        meta = {}
        if os.path.exists(base + ".meta.json"):
            with open(base + ".meta.json", encoding="utf-8") as f:
                meta = json.load(f)
        expected = parse_result(exp_text, base + ".expected.json")
        if rc not in (0, 1):
            faults.append(f"{name}: kelvora-dxa-cli exited {rc}: {err.strip()}")
            got = []
        else:
            try:
                got = parse_result(out.decode("utf-8", "replace"), f"{name} (CLI output)")
            except ValueError as e:
                faults.append(str(e))
                got = []
        checks, f, wm = compare(expected, got)
        flips += f
        wrong_makes += 1 if wm else 0
        fam = page_family(meta, expected)
        kind = meta.get("kind", "unknown")
        for field, ok, _ in checks:
            total.add(ok)
            by_family.setdefault(fam, Tally()).add(ok)
            by_field.setdefault(field, Tally()).add(ok)
            by_kind.setdefault(f"{fam}/{kind}" if meta else kind, Tally()).add(ok)
        wrong = [d for _, ok, d in checks if not ok]
        if wm:
            wrong.insert(0, "wrong make")
        per_page.append(dict(name=name, family=fam, kind=kind, fields=len(checks),
                             wrong=len(wrong), sign_flips=f, wrong_make=wm, seconds=round(dt, 3),
                             differences=wrong))

    def table(title, d):
        print(f"\n{title}")
        for k in sorted(d):
            t = d[k]
            print(f"  {k:<28} {t.right:>6}/{t.total:<6} {100 * t.accuracy:6.2f} %")

    print(f"accuracy: {len(pages)} pages in {a.dir} with {cli}")
    print(f"fields right: {total.right}/{total.total} = {100 * total.accuracy:.2f} %")
    print(f"sign flips: {flips}   wrong makes: {wrong_makes}")
    table("per family", by_family)
    table("per field", by_field)
    table("per page kind", by_kind)
    if times:
        st = sorted(times)
        p95 = st[min(len(st) - 1, int(round(0.95 * (len(st) - 1))))]
        print(f"\ntime per page: mean {statistics.mean(times):.2f} s, median "
              f"{statistics.median(times):.2f} s, p95 {p95:.2f} s, max {max(times):.2f} s "
              f"({a.jobs} jobs)")
    worst = sorted((p for p in per_page if p["wrong"]), key=lambda p: (-p["wrong"], p["name"]))
    if worst:
        print(f"\nworst pages ({min(a.worst, len(worst))} of {len(worst)} with differences):")
        for p in worst[:a.worst]:
            print(f"  {p['name']} ({p['family']} {p['kind']}): {p['wrong']} of {p['fields']} "
                  f"wrong")
            for d in p["differences"][:12]:
                print(f"      {d}")
    for fl in faults:
        print(f"FAULT {fl}", file=sys.stderr)
    figures = {
        "pages": len(pages), "cli": cli, "fields": total.as_dict(),
        "sign_flips": flips, "wrong_makes": wrong_makes,
        "per_family": {k: v.as_dict() for k, v in sorted(by_family.items())},
        "per_field": {k: v.as_dict() for k, v in sorted(by_field.items())},
        "per_kind": {k: v.as_dict() for k, v in sorted(by_kind.items())},
        "seconds_per_page": {"mean": statistics.mean(times), "median": statistics.median(times),
                             "max": max(times)},
        "faults": faults,
        "pages_detail": per_page,
    }
    if a.json:
        with open(a.json, "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=2)
            f.write("\n")
    if faults:
        return 2
    if a.min_accuracy is not None:
        need = a.min_accuracy / 100 if a.min_accuracy > 1 else a.min_accuracy
        if total.accuracy < need:
            print(f"accuracy: {100 * total.accuracy:.2f} % is below the minimum "
                  f"{100 * need:.2f} %", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
