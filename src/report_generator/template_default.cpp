// The built-in report template, written to report_macro.txt when that file is missing.
#include "report_generator/report_template.hpp"

namespace dxa {

// 56 lines, plain ASCII, no line break after the last line.
const std::string DEFAULT_TEMPLATE = R"tmpl(EXAM: BONE MINERAL DENSITOMETRY

CLINICAL STATEMENT: Evaluation of bone mineral density.

TECHNIQUE: Dual-energy X-ray absorptiometry (DXA) scan of the {{ study_types }} was performed using the {{ scanner }} scanner.

COMPARISON: {{ old_date }}

FINDINGS:

{% if AXIAL_BMD %}
VERTEBRAE: {{ AXIAL_BMD }} g/cm sq
T-score: {{ AXIAL_T_SCORE }}, consistent with {{ AXIAL_CATEGORY }}.
{% if AXIAL_PREV_CHANGE is defined %}{{ AXIAL_PREV_CHANGE }}% ({{ AXIAL_DIRECTION }}) from previous examination.
{% endif %}
{% endif %}
{% if FEMORAL_NECK_LEFT_BMD %}
LEFT FEMORAL NECK: {{ FEMORAL_NECK_LEFT_BMD }} g/cm sq
T-score: {{ FEMORAL_NECK_LEFT_T_SCORE }}, consistent with {{ FEMORAL_NECK_LEFT_CATEGORY }}.
{% if FEMORAL_NECK_LEFT_PREV_CHANGE is defined %}{{ FEMORAL_NECK_LEFT_PREV_CHANGE }}% ({{ FEMORAL_NECK_LEFT_DIRECTION }}) from previous examination.
{% endif %}
{% endif %}
{% if FEMORAL_NECK_RIGHT_BMD %}
RIGHT FEMORAL NECK: {{ FEMORAL_NECK_RIGHT_BMD }} g/cm sq
T-score: {{ FEMORAL_NECK_RIGHT_T_SCORE }}, consistent with {{ FEMORAL_NECK_RIGHT_CATEGORY }}.
{% if FEMORAL_NECK_RIGHT_PREV_CHANGE is defined %}{{ FEMORAL_NECK_RIGHT_PREV_CHANGE }}% ({{ FEMORAL_NECK_RIGHT_DIRECTION }}) from previous examination.
{% endif %}
{% endif %}
{% if FEMORAL_TOTAL_LEFT_BMD %}
LEFT TOTAL HIP: {{ FEMORAL_TOTAL_LEFT_BMD }} g/cm sq
T-score: {{ FEMORAL_TOTAL_LEFT_T_SCORE }}, consistent with {{ FEMORAL_TOTAL_LEFT_CATEGORY }}.
{% if FEMORAL_TOTAL_LEFT_PREV_CHANGE is defined %}{{ FEMORAL_TOTAL_LEFT_PREV_CHANGE }}% ({{ FEMORAL_TOTAL_LEFT_DIRECTION }}) from previous examination.
{% endif %}
{% endif %}
{% if FEMORAL_TOTAL_RIGHT_BMD %}
RIGHT TOTAL HIP: {{ FEMORAL_TOTAL_RIGHT_BMD }} g/cm sq
T-score: {{ FEMORAL_TOTAL_RIGHT_T_SCORE }}, consistent with {{ FEMORAL_TOTAL_RIGHT_CATEGORY }}.
{% if FEMORAL_TOTAL_RIGHT_PREV_CHANGE is defined %}{{ FEMORAL_TOTAL_RIGHT_PREV_CHANGE }}% ({{ FEMORAL_TOTAL_RIGHT_DIRECTION }}) from previous examination.
{% endif %}
{% endif %}
{% if RADIUS_BMD %}
LEFT RADIUS 33%: {{ RADIUS_BMD }} g/cm sq
T-score: {{ RADIUS_T_SCORE }}, consistent with {{ RADIUS_CATEGORY }}.
{% if RADIUS_PREV_CHANGE is defined %}{{ RADIUS_PREV_CHANGE }}% ({{ RADIUS_DIRECTION }}) from previous examination.
{% endif %}
{% endif %}
IMPRESSION:
{{ overall_impression }}.

According to WHO, normal density is equal to or less than 1 standard deviation; osteopenia, between and 1 and 2.5 standard deviations; and osteoporosis, equal to or greater than 2.5 standard deviations below the mean for the young adult population (T-score). The WHO classification may be used for postmenopausal women and in men age 50 and older.
{% if frax_score %}

Ten-year fracture probability by FRAX of >= 3% for hip fracture or >=20% for major osteoporotic fracture is {{ frax_score }}%.
{% else %}
A FRAX 10-year fracture probability score was not calculated.
{% endif %})tmpl";

}  // namespace dxa
