"""Known values for generated results screens: patients, measurement rows, trends, FRAX.

Values follow the shape of real results: T-scores come from a site reference (young-adult
mean and SD), Z-scores add an age effect, BMD has three decimals, scores one decimal.
"""

import datetime as dt

FIRST_NAMES = ["Maria", "Helen", "Ruth", "Anna", "Grace", "Edith", "Irene", "Clara", "Martha",
               "Joan", "Alice", "Frances", "Lena", "Rosa", "Agnes", "Vera", "Peter", "Walter",
               "Elsa", "Nora", "Ida", "Greta", "Hilda", "Mabel", "Olive", "Thomas", "Ingrid"]
LAST_NAMES = ["Halvorsen", "Brandt", "Okafor", "Lindqvist", "Marsh", "Delacroix", "Varga",
              "Petrov", "Quill", "Ashdown", "Moreau", "Castell", "Nyberg", "Fenwick", "Ostrava",
              "Tamsin", "Wexley", "Corrin", "Harrow", "Belloc", "Sandoval", "Keswick", "Rourke"]
ETHNICITIES = ["White", "Caucasian", "Asian", "Black", "Hispanic", "Other"]

# Site references: young-adult mean BMD, SD. Two sets, one per make, since their calibrations
# differ (the Hologic-style numbers run lower).
GE_REF = {
    "Neck": (1.00, 0.12), "Upper Neck": (0.95, 0.12), "Lower Neck": (1.05, 0.13),
    "Wards": (0.90, 0.14), "Troch": (0.78, 0.11), "Shaft": (1.18, 0.15), "Total": (1.00, 0.12),
    "L1": (1.12, 0.11), "L2": (1.18, 0.12), "L3": (1.21, 0.12), "L4": (1.20, 0.12),
    "Radius 33%": (0.87, 0.07), "Radius UD": (0.47, 0.06), "Radius Total": (0.70, 0.06),
    "Ulna 33%": (0.82, 0.07), "Ulna UD": (0.40, 0.06), "Ulna Total": (0.62, 0.06),
    "Both 33%": (0.85, 0.07), "Both UD": (0.44, 0.06), "Both Total": (0.66, 0.06),
}
HOLOGIC_REF = {
    "Neck": (0.858, 0.12), "Troch": (0.700, 0.09), "Inter": (1.120, 0.15),
    "Total": (0.942, 0.12), "Ward's": (0.780, 0.14),
    "L1": (0.920, 0.11), "L2": (1.010, 0.11), "L3": (1.050, 0.11), "L4": (1.060, 0.11),
    "Spine Total": (1.000, 0.11),
    "1/3": (0.690, 0.055), "MID": (0.600, 0.055), "UD": (0.450, 0.060),
    "Forearm Total": (0.560, 0.055),
}
# typical region areas (cm2) for the Hologic area/BMC columns
HOLOGIC_AREA = {"Neck": 5.1, "Troch": 11.5, "Inter": 18.0, "Ward's": 1.1, "L1": 14.2,
                "L2": 15.4, "L3": 16.6, "L4": 18.4, "1/3": 2.9, "MID": 5.6, "UD": 3.1}


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def r1(v):
    return round(v + 0.0, 1)


def fmt_bmd(v):
    return f"{v:.3f}"


def fmt_score(v, plus=False):
    s = f"{v:.1f}"
    if s == "-0.0":
        s = "0.0"
    if plus and v > 0:
        s = "+" + s
    return s


class Patient:
    def __init__(self, rng):
        self.sex = "Female" if rng.random() < 0.85 else "Male"
        first = rng.choice(FIRST_NAMES)
        last = rng.choice(LAST_NAMES)
        self.name = f"{last}, {first}"
        self.name_plain = f"{first} {last}"
        self.patient_id = "".join(str(rng.randrange(10)) for _ in range(rng.choice([6, 7, 8])))
        self.birth = random_date(rng, dt.date(1930, 1, 1), dt.date(1965, 12, 31))
        lo = max(dt.date(2016, 6, 1), dt.date(self.birth.year + 50, 1, 1))
        self.exam = random_date(rng, lo, dt.date(2026, 6, 30))
        self.age = years_between(self.birth, self.exam)
        self.height = round(rng.uniform(148, 178) if self.sex == "Female" else
                            rng.uniform(160, 190), 1)
        self.weight = round(rng.uniform(45, 92), 1)
        self.ethnicity = rng.choice(ETHNICITIES)
        # the whole skeleton shares one tendency, each site varies around it
        self.t_base = clamp(rng.gauss(-1.4, 1.1), -4.0, 2.0)
        self.exam_time = f"{rng.randrange(7, 18):02d}:{rng.randrange(60):02d}:" \
                         f"{rng.randrange(60):02d}"


def random_date(rng, lo, hi):
    return lo + dt.timedelta(days=rng.randrange((hi - lo).days + 1))


def years_between(a, b):
    return b.year - a.year - ((b.month, b.day) < (a.month, a.day))


def fmt_date(d, style):
    if style == "mdy":
        return f"{d.month:02d}/{d.day:02d}/{d.year:04d}"
    if style == "mdy_short":
        return f"{d.month}/{d.day}/{d.year:04d}"
    if style == "mdy_dash":
        return f"{d.month:02d}-{d.day:02d}-{d.year:04d}"
    raise ValueError(style)


def measure_row(rng, patient, ref, site, t_sd=0.45, z_shift=None):
    """One row's BMD, T and Z from the site reference and the patient's tendency."""
    ym, sd = ref[site]
    t = clamp(patient.t_base + rng.gauss(0, t_sd), -4.5, 2.5)
    bmd = clamp(ym + t * sd, 0.4, 1.4)
    bmd = round(bmd, 3)
    t = clamp(r1((bmd - ym) / sd), -4.5, 2.5)
    if z_shift is None:
        z_shift = clamp((patient.age - 30) * 0.022, 0.0, 1.8)
    z = clamp(r1(t + z_shift + rng.gauss(0, 0.15)), -4.5, 2.5)
    ya = int(round(bmd / ym * 100))
    am = int(round(100 + (z * sd / ym) * 100))
    return dict(label=site, bmd=bmd, t=t, z=z, ya=ya, am=am)


def distinct_bmds(rows, keys=None):
    """Nudges BMDs so no two rows share one (equal femur BMDs make the page drop them all)."""
    seen = set()
    for row in rows:
        if keys is not None and row["label"] not in keys:
            continue
        while row["bmd"] in seen:
            row["bmd"] = round(row["bmd"] + 0.003, 3)
        seen.add(row["bmd"])


def trend_series(rng, patient, current_bmd, n):
    """Exams from oldest to newest, the newest being the current exam with `current_bmd`."""
    # earlier exams stay within 2015..exam, one to three years apart where there is room
    room = (patient.exam - dt.date(2015, 1, 1)).days
    step_max = max(120, min(1100, room // max(1, n - 1)))
    dates = [patient.exam]
    for _ in range(n - 1):
        dates.append(dates[-1] - dt.timedelta(days=rng.randrange(min(330, step_max // 2),
                                                                 step_max + 1)))
    dates.reverse()
    bmds = [current_bmd]
    for _ in range(len(dates) - 1):
        change = clamp(rng.gauss(-1.2, 2.8), -7.5, 7.5)  # percent, this exam vs the one before
        prev = round(bmds[-1] / (1 + change / 100.0), 3)
        bmds.append(clamp(prev, 0.4, 1.4))
    bmds.reverse()
    rows = []
    for i, (d, b) in enumerate(zip(dates, bmds)):
        age = (d - patient.birth).days / 365.25
        row = dict(date=d, age=round(age, 1), bmd=b, chg_prev=None, chg_base=None)
        if i > 0:
            row["chg_prev"] = clamp(r1((b - bmds[i - 1]) / bmds[i - 1] * 100), -8.0, 8.0)
            row["chg_base"] = clamp(r1((b - bmds[0]) / bmds[0] * 100), -8.0, 8.0)
        rows.append(row)
    return rows


def frax_values(rng, patient):
    major = round(clamp(rng.gauss(12 + max(0, -patient.t_base) * 4, 5), 3.0, 35.0), 1)
    hip = round(clamp(major * rng.uniform(0.12, 0.45), 0.2, 20.0), 1)
    return dict(major=major, hip=hip)
