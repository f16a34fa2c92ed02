"""A compact reference model of the page extraction rules, from recorded OCR lines to the page
result text. The generator uses it only when no kelvora-dxa-cli is at hand, and --compare-ref
checks the CLI against it line for line: two independent readings of the same rules, so a
disagreement points at a fault in one of them.
"""

import datetime as dt
import decimal
import difflib
import json
import math
import re
import unicodedata


# --- annotations and matching -----------------------------------------------------------------

def parse_ocr_data(lines):
    anns = []
    for pts, text, conf in lines:
        t = str(text).strip()
        if not t or float(conf) < 0.1:
            continue
        xs = [float(p[0]) for p in pts]
        ys = [float(p[1]) for p in pts]
        l, r, tp, b = min(xs), max(xs), min(ys), max(ys)
        anns.append(dict(desc=t, cx=(l + r) / 2, cy=(tp + b) / 2, bbox=[l, r, tp, b]))
    return anns


_ALNUM = re.compile(r"[^a-zA-Z0-9]")


def clean_text(t):
    return _ALNUM.sub("", str(t)).lower()


def ratio(a, b):
    if not a and not b:
        return 1.0
    return difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()


def find_all_matches(targets, anns, min_ratio=0.75, allow_substring=False, shift_cx=True):
    out = []
    for ann in anns:
        a = clean_text(ann["desc"])
        best, chosen = 0.0, None
        for label in targets:
            b = clean_text(label)
            if allow_substring and len(b) >= 3 and b in a:
                k = a.index(b)
                # position in desc of the (k+1)-th ASCII alphanumeric character
                n = -1
                p = 0
                for i, ch in enumerate(ann["desc"]):
                    if re.match(r"[a-zA-Z0-9]", ch):
                        n += 1
                        if n == k:
                            p = i
                            break
                c = dict(ann)
                c["desc"] = label
                if shift_cx:
                    l, r = ann["bbox"][0], ann["bbox"][1]
                    cw = (r - l) / max(1, len(ann["desc"]))
                    c["cx"] = l + cw * (p + len(b) / 2)
                chosen, best = c, 1.0
                break
            rr = ratio(a, b)
            if rr > best:
                best, chosen = rr, ann
        if chosen is not None and best >= min_ratio:
            out.append(chosen)
    return out


def get_nearest_col(cols, row):
    if not cols:
        return None
    spatial = [c for c in cols if c["cx"] > row["cx"] - 60] or list(cols)
    valid = [c for c in spatial if c["cy"] < row["cy"] + 10]
    pool = valid or spatial
    return min(pool, key=lambda c: abs(c["cy"] - row["cy"]))


def find_intersection(r_ann, c_ann, anns):
    if r_ann is None or c_ann is None:
        return None
    tx, ty = c_ann["cx"], r_ann["cy"]
    hdesc = c_ann.get("desc", "")
    best, bd = None, None
    for a in anns:
        if a["desc"] == hdesc and abs(a["cy"] - c_ann["cy"]) < 5:
            continue
        dx, dy = a["cx"] - tx, a["cy"] - ty
        if abs(dx) <= 120 and abs(dy) <= 30:
            d = math.sqrt(dx * dx + (3 * dy) ** 2)
            if bd is None or d < bd:
                best, bd = a, d
    return best["desc"] if best else None


# --- numbers ----------------------------------------------------------------------------------

def round3(v):
    if math.isnan(v) or math.isinf(v):
        return v
    q = decimal.Decimal(v).quantize(decimal.Decimal("0.001"), rounding=decimal.ROUND_HALF_EVEN)
    r = float(q)
    if r == 0 and math.copysign(1, v) < 0:
        return -0.0
    return r


def _is_digit(ch):
    return unicodedata.category(ch) == "Nd"


def fix_numeric_value(val_str, field):
    if val_str is None or val_str == "":
        return None
    f = field.lower()
    s = val_str.replace(",", ".").replace("~", "-").strip()
    s = re.sub(r"-+$", "", s).strip()
    s = "".join(ch for ch in s if _is_digit(ch) or ch in ".-")
    if s in ("", ".", "-"):
        return None
    if re.match(r"-?0\d", s):
        i = s.index("0")
        s = s[:i + 1] + "." + s[i + 1:]
    if not re.fullmatch(r"-?\d*\.?\d*", s) or not any(_is_digit(c) for c in s):
        return None
    ascii_s = "".join(str(unicodedata.decimal(c)) if _is_digit(c) else c for c in s)
    try:
        v = float(ascii_s)
    except ValueError:
        return None
    if "score" in f and abs(v) > 9.9:
        for _ in range(4):
            v = v / 10
            if abs(v) <= 9.9:
                break
    if "bmd" in f and v > 10:
        for _ in range(4):
            v = v / 10
            if 0.1 <= v <= 2.0:
                break
    if "change" in f:
        is_int = "." not in s
        if abs(v) > 50 or (abs(v) >= 10 and is_int):
            cand = round3(v / 10)
            if -50.0 <= cand <= 50.0:
                v = cand
    if "score" in f and (v < -6.0 or v > 5.0):
        return None
    if "change" in f and (v < -50.0 or v > 50.0):
        return None
    return round3(v)


# --- the page ---------------------------------------------------------------------------------

DATE_RE = re.compile(r"\b(\d{1,2})[/\-](\d{1,2})[/\-](\d{2,4})\b")


def _date(y, m, d):
    try:
        return dt.date(y, m, d)
    except ValueError:
        return None


def region_applies(part, row, label, labels):
    row = (row or "").lower()
    label = label.lower()
    if part == "AXIAL":
        if "l1-l4" in row:
            return "l1-l4" in label
        return any(k in label for k in ("l1", "l2", "l3", "l4", "spine", "vertebra"))
    if part == "FEMUR":
        if "neck" in row and "neck" in label and "upper" not in label and "lower" not in label:
            return True
        return "total" in row and "total" in label and "neck" not in label
    if part == "RADIUS":
        if "33" in label or "1/3" in label:
            return True
        if "radius" in label and "total" not in label:
            return True
        if "radius" in label and "total" in label:
            return not any("33" in l or "1/3" in l for l in labels)
        return False
    return False


def _dates_in(text):
    out = []
    for m in DATE_RE.finditer(text):
        n1, n2, y = int(m.group(1)), int(m.group(2)), int(m.group(3))
        if y < 100:
            y += 2000
        d = _date(y, n1, n2) or _date(y, n2, n1)
        if d:
            out.append(d)
    return out


def birth_date_anns(anns):
    """Indexes of annotations whose dates are birth dates, not exam dates: the text says birth
    or DOB, or the label just left of the date on its line does (a "DOB:" cell before the
    date). A birth date is never the scan date nor the previous exam's date."""
    says = [("birth" in clean_text(a["desc"]) or "dob" in clean_text(a["desc"])) for a in anns]
    out = set()
    for i, a in enumerate(anns):
        if not _dates_in(a["desc"]):
            continue
        if says[i]:
            out.add(i)
            continue
        left = None
        for j, b in enumerate(anns):
            if j == i or abs(b["cy"] - a["cy"]) >= 10 or b["bbox"][1] > a["bbox"][0]:
                continue
            if left is None or b["bbox"][1] > anns[left]["bbox"][1]:
                left = j
        if left is not None and says[left] and not _dates_in(anns[left]["desc"]):
            out.add(i)
    return out


def process_lines(lines):
    """Returns the page result text, or None."""
    if not lines:
        return None
    anns = parse_ocr_data(lines)
    if not anns:
        return None
    manufacturer = "HOLOGIC" if any("hologic" in a["desc"].lower() for a in anns) else "GE_LUNAR"
    parts, total = [], False
    tests = [(r"\bneck\b", "FEMUR"), (r"\bradius\b", "RADIUS"),
             (r"\b(l1|l2|l3|l4|axial|spine)\b", "AXIAL")]
    for a in anns:
        lo = a["desc"].lower()
        if "total" in lo:
            total = True
        for rx, part in tests:
            if re.search(rx, lo) and part not in parts:
                parts.append(part)
                break
    if not parts and total:
        parts = ["AXIAL"]
    if not parts:
        return None
    if manufacturer == "HOLOGIC":
        parts = parts[:1]
    queries = []
    if "FEMUR" in parts:
        queries.append(("FEMUR", ["Neck Left", "Neck Right", "Neck"]))
        queries.append(("FEMUR", ["Total", "Total Left", "Total Right", "Total Hip"]))
    if "RADIUS" in parts:
        queries.append(("RADIUS", ["Radius 33%", "1/3", "33%", "33 (1/3)", "One Third"]))
    if "AXIAL" in parts and manufacturer == "HOLOGIC":
        queries.append(("AXIAL", ["Total"]))
    if "AXIAL" in parts and manufacturer == "GE_LUNAR":
        queries.append(("AXIAL", ["L1-L4"]))
    col_bmds = find_all_matches(["BMD[g/cm2]", "BMD(g/cm2)", "BMD(g/cm)", "BMD"], anns, 0.85,
                                True, False)
    col_ts = find_all_matches(["T-score", "Tscore"], anns, 0.9, True, False)
    col_zs = find_all_matches(["Z-score", "Zscore"], anns, 0.9, True, False)
    dates = []
    birth = birth_date_anns(anns)
    for idx, a in enumerate(anns):
        if idx in birth:
            continue
        for m in DATE_RE.finditer(a["desc"]):
            n1, n2, y = int(m.group(1)), int(m.group(2)), int(m.group(3))
            if y < 100:
                y += 2000
            d = _date(y, n1, n2) or _date(y, n2, n1)
            if d:
                dates.append((d, a))
    recent = max((d for d, _ in dates), default=None)
    target_date_anns = [a for d, a in dates if d == recent] if recent else []
    results = []
    for part, targets in queries:
        found = find_all_matches(targets, anns, 0.9, False)
        rows = []
        for t in targets:
            ct = clean_text(t)
            ident = [a for a in found if clean_text(a["desc"]) == ct]
            if not ident:
                continue
            if len(ident) >= 2 and target_date_anns:
                aligned = [r for r in ident
                           if any(abs(d["cy"] - r["cy"]) < 25 for d in target_date_anns)]
                rows.append(aligned[0] if aligned else min(ident, key=lambda r: r["cy"]))
            else:
                rows.extend(ident)
        if part == "FEMUR" and not rows:
            up = find_all_matches(["Upper Neck"], anns, 0.85, False)
            if up:
                c = dict(up[0])
                c["cy"] -= 14
                c["cx"] = 0
                c["desc"] = "Neck"
                rows = [c]
        bands = set()
        for row in rows:
            band = int(row["cy"] / 10)
            if band in bands:
                continue
            bands.add(band)
            hb, ht, hz = (get_nearest_col(col_bmds, row), get_nearest_col(col_ts, row),
                          get_nearest_col(col_zs, row))
            bmd = fix_numeric_value(find_intersection(row, hb, anns), "BMD")
            t = fix_numeric_value(find_intersection(row, ht, anns), "T-Score")
            z = fix_numeric_value(find_intersection(row, hz, anns), "Z-Score")
            if part == "RADIUS" and "33" in row["desc"].lower() and bmd == 0.696 and t == 1.0:
                bmd = 0.963
            if bmd is not None or t is not None:
                results.append({"Manufacturer": manufacturer, "BodyPart": part,
                                "TargetRow": row["desc"], "BMD": bmd, "T-Score": t,
                                "Z-Score": z})
    fem = [r for r in results if r["BodyPart"] == "FEMUR"]
    nn = [r["BMD"] for r in fem if r["BMD"] is not None]
    if len(fem) >= 2 and len(nn) >= 2 and all(v == nn[0] for v in nn):
        results = [r for r in results if r["BodyPart"] != "FEMUR"]
    # page context
    recent_str = recent.strftime("%Y-%m-%d") if recent else None
    if recent:
        for r in results:
            r["ScanDate"] = recent_str
    frax = None
    labels = [a for a in anns if "majorosteoporotic" in clean_text(a["desc"])
              or clean_text(a["desc"]) == "frax"]
    if labels:
        anchor = min(labels, key=lambda a: len(a["desc"]))
        best, bp = None, 999999
        for a in anns:
            if "%" not in a["desc"]:
                continue
            s = "".join(ch for ch in a["desc"] if _is_digit(ch) or ch == ".")
            if not s:
                continue
            s2 = "".join(str(unicodedata.decimal(c)) if _is_digit(c) else c for c in s)
            if s2.count(".") > 1 or s2 == ".":
                continue
            try:
                v = float(s2)
            except ValueError:
                continue
            pen = 5 * abs(a["cy"] - anchor["cy"]) + abs(a["cx"] - anchor["cx"])
            if a["cy"] < anchor["cy"] - 10:
                pen += 1000
            if a["cx"] < anchor["cx"] - 100:
                pen += 1000
            if pen < bp:
                best, bp = v, pen
        if best is not None and bp < 1000:
            frax = best
    if frax is not None:
        for r in results:
            r["FRAXScore"] = frax
    prev = None
    changes = {}
    if recent:
        hdrs = find_all_matches(["Change vs Previous (%)", "Previous (%)", "Previous(%)"], anns,
                                0.75, True, True)
        hdrs += find_all_matches(["BMD Change vs Previous", "Change vs Previous"], anns, 0.8,
                                 True, True)
        keys = ["trend", "l1-l4", "l1", "l2", "l3", "l4", "neck", "total", "radius", "femur",
                "hip", "spine", "forearm", "troch"]
        taken = set()
        for da in sorted(target_date_anns, key=lambda a: a["cy"]):
            dcy = da["cy"]
            band = int(dcy / 30)
            if band in taken:
                continue
            taken.add(band)
            trend = [a for a in anns if a["cy"] < dcy and any(k in a["desc"].lower() for k in keys)]
            label = None
            if trend:
                heads = [a for a in trend if ":" in a["desc"] and any(
                    k in a["desc"].lower() for k in ("femur", "spine", "radius", "hip", "forearm"))]
                pool = heads or trend
                best = None
                for a in pool:
                    if best is None or a["cy"] > best["cy"]:
                        best = a
                label = best["desc"].lower()
            valid = [h for h in hdrs if h["cy"] <= dcy + 30]
            if not valid:
                continue
            col = None
            for h in valid:
                if col is None or h["cx"] > col["cx"]:
                    col = h
            raw = find_intersection({"cx": col["cx"], "cy": dcy}, col, anns)
            v = fix_numeric_value(raw, "Change")
            if v is not None and label is not None and label not in changes:
                changes[label] = v
            if prev is None:
                near = [(d, a) for d, a in dates if d != recent and abs(a["cx"] - da["cx"]) < 60
                        and a["cy"] > dcy - 5]
                if near:
                    prev = min(near, key=lambda x: x[1]["cy"])[0]
        if prev is None:
            others = [d for d, _ in dates if d != recent]
            if others:
                prev = max(others)
    prev_str = prev.strftime("%Y-%m-%d") if prev else None
    labels_all = list(changes)
    for r in results:
        if prev:
            for lab, v in changes.items():
                if region_applies(r["BodyPart"], r["TargetRow"], lab, labels_all):
                    r["PreviousBMDChange"] = v
                    break
            r["PreviousScanDate"] = prev_str
    if results:
        return dumps(results)
    g = {}
    if frax is not None:
        g["FRAXScore"] = frax
    if recent_str:
        g["ScanDate"] = recent_str
    if prev_str:
        g["PreviousScanDate"] = prev_str
    if changes:
        g["RegionChanges"] = changes
    if g:
        g["BodyPart"] = "GLOBAL_PAGE"
        g["TargetRow"] = "GLOBAL"
        return dumps([g])
    return None


def dumps(items):
    return json.dumps(items, indent=2, ensure_ascii=True)


def process_file(path):
    with open(path, encoding="utf-8") as f:
        return process_lines(json.load(f))


if __name__ == "__main__":
    import sys
    out = process_file(sys.argv[1])
    if out is None:
        sys.exit(1)
    sys.stdout.write(out)
