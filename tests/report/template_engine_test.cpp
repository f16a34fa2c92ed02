// The template language: values, truth, whitespace, the accepted extras, syntax errors with
// their lines, and inputs that must not crash or take more than linear time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/errors.hpp"
#include "report_generator/report_template.hpp"

namespace {

using dxa::ordered_json;
using dxa::render_report_template;
using dxa::template_syntax_error;

// Runs templates through render_report_template and compares the text or the error that comes
// back. The render helper parses its context from JSON text, so a table row is plain strings; a
// context built in memory is passed to render_report_template directly. Tables of expected output
// go through expect_renders, while the table of syntax errors is checked for line and message in
// its own loop. The later tests build templates by repetition, to reach sizes and depths that a
// table could not hold. The tests share no state.
std::string render(const std::string& text, const std::string& context_json = "{}") {
  return render_report_template(text, ordered_json::parse(context_json));
}

// The context is JSON text that must parse: a parse failure is not a template_syntax_error, so
// expect_renders would let it through and the remaining rows would not run.
struct render_case {
  std::string text;
  std::string context;
  std::string expected;
};

void expect_renders(const std::vector<render_case>& cases) {
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(render(c.text, c.context), c.expected)
          << "template: " << c.text << "\ncontext: " << c.context;
    } catch (const template_syntax_error& e) {
      // A syntax error fails its own row and the loop goes on, so one run covers the rest of the
      // table.
      ADD_FAILURE() << "template: " << c.text << "\nunexpected syntax error: " << e.what();
    }
  }
}

// The text of a number depends on its JSON type: the float 1.0 keeps its fraction, while the
// integer 12 gives 12. Very small and very large floats turn to exponent form. A null prints None
// but a missing name prints nothing, and names are case-sensitive, so X does not supply x.
TEST(TemplateValues, TextOfEachKind) {
  expect_renders({
      {"{{x}}", R"({"x": "a"})", "a"},
      {"{{   x   }}", R"({"x": "a"})", "a"},
      {"{{\tx\n}}", R"({"x": "a"})", "a"},
      {"[{{ x }}]", R"({"x": 0.963})", "[0.963]"},
      {"[{{ x }}]", R"({"x": 1.0})", "[1.0]"},
      {"[{{ x }}]", R"({"x": -2.5})", "[-2.5]"},
      {"[{{ x }}]", R"({"x": 0.00001})", "[1e-05]"},
      {"[{{ x }}]", R"({"x": 1e16})", "[1e+16]"},
      {"[{{ x }}]", R"({"x": 123456789012345.6})", "[123456789012345.6]"},
      {"[{{ x }}]", R"({"x": -0.0})", "[-0.0]"},
      {"[{{ x }}]", R"({"x": 12})", "[12]"},
      {"[{{ x }}]", R"({"x": null})", "[None]"},
      {"[{{ x }}]", R"({"x": true})", "[True]"},
      {"[{{ x }}]", R"({"x": ""})", "[]"},
      {"[{{ x }}]", R"({})", "[]"},
      {"[{{ x }}]", R"({"X": "upper"})", "[]"},
      {"[{{ x }}]", R"({"x": "<b>&amp; \"q\""})", "[<b>&amp; \"q\"]"},
      // A value is never rendered again as a template.
      {"[{{ x }}]", R"({"x": "{{ y }}{% if %}"})", "[{{ y }}{% if %}]"},
      {"{{ a }}{{ b }}{{ a }}", R"({"a": "1", "b": "2"})", "121"},
  });
}

// Truth and presence are separate questions: a null is defined but false, and a missing name is
// neither. Numbers are judged by value, so 0 and -0.0 are false, while strings are judged by
// length, so "0" and a single space are true.
TEST(TemplateValues, TruthAndPresence) {
  struct {
    const char* context;
    bool truth;
    bool defined;
  } cases[] = {
      {R"({})", false, false},          {R"({"x": null})", false, true},
      {R"({"x": ""})", false, true},    {R"({"x": 0.0})", false, true},
      {R"({"x": -0.0})", false, true},  {R"({"x": 0})", false, true},
      {R"({"x": false})", false, true}, {R"({"x": "0"})", true, true},
      {R"({"x": " "})", true, true},    {R"({"x": "None"})", true, true},
      {R"({"x": 0.001})", true, true},  {R"({"x": -1.0})", true, true},
      {R"({"x": 7})", true, true},      {R"({"x": true})", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render("{% if x %}T{% else %}F{% endif %}", c.context), c.truth ? "T" : "F")
        << c.context;
    EXPECT_EQ(render("{% if x is defined %}T{% else %}F{% endif %}", c.context),
              c.defined ? "T" : "F")
        << c.context;
  }
  // Not representable in JSON text, but a number all the same: true, as any non-zero number.
  ordered_json nan_context = {{"x", std::nan("")}};
  EXPECT_EQ(render_report_template("{% if x %}T{% else %}F{% endif %} {{ x }}", nan_context),
            "T nan");
}

// A block tag vanishes without taking the space around it. With x set, the first row joins "a\n",
// "\nb\n" and "\nc", which leaves a blank line on both sides of b; without x the middle piece goes
// and "a\n\nc" is left.
TEST(TemplateWhitespace, EverythingButTagsIsCopied) {
  expect_renders({
      // The line break after a block tag belongs to the text after it.
      {"a\n{% if x %}\nb\n{% endif %}\nc", R"({"x": 1.0})", "a\n\nb\n\nc"},
      {"a\n{% if x %}\nb\n{% endif %}\nc", R"({})", "a\n\nc"},
      {"  {% if x %}  in  {% endif %}  ", R"({"x": 1.0})", "    in    "},
      {"{% if a %}A{% if b %}B{% else %}b{% endif %}{% else %}-{% endif %}", R"({"a": 1, "b": 1})",
       "AB"},
      {"{% if a %}A{% if b %}B{% else %}b{% endif %}{% else %}-{% endif %}", R"({"a": 1})", "Ab"},
      {"{% if a %}A{% if b %}B{% else %}b{% endif %}{% else %}-{% endif %}", R"({"b": 1})", "-"},
      // Braces that open no tag are text.
      {"{ x } {x} }} %} #} { % {", R"({"x": 1})", "{ x } {x} }} %} #} { % {"},
      {"{", R"({})", "{"},
  });
}

// CR LF and a lone CR become LF, and one final line break is dropped, not all of them: "x\r\n\r\n"
// turns into "x\n\n" and renders as "x\n". The break after a closing endif counts as the final one
// too.
TEST(TemplateWhitespace, LineBreaksAndTheFinalOne) {
  expect_renders({
      {"x\n", "{}", "x"},
      {"x\n\n", "{}", "x\n"},
      {"x\r\n", "{}", "x"},
      {"x\r\n\r\n", "{}", "x\n"},
      {"a\r\nb\rc\nd", "{}", "a\nb\nc\nd"},
      {"\n", "{}", ""},
      {"", "{}", ""},
      {"{% if x %}\n{% endif %}\n", "{}", ""},
      {"{% if x %}\n{% endif %}\n\n", "{}", "\n"},
      // A byte-order mark is text like any other.
      {"\xEF\xBB\xBF{{ x }}", R"({"x": "a"})",
       "\xEF\xBB\xBF"
       "a"},
  });
}

// Comments do not nest and their content is not parsed, so in the second row the comment ends at
// the first "#}". The literal none is not replaced by a context entry of that name.
TEST(TemplateExtras, CommentsElifAndLogic) {
  // The first true condition wins and later ones are ignored: with a and b both set the result is
  // A, not B.
  const std::string chain = "{% if a %}A{% elif b %}B{% elif c %}C{% else %}E{% endif %}";
  // The precedence rows use values that tell two readings apart: with a alone set, a or (b and c)
  // is true, but (a or b) and c is false. An operator hands on the operand itself, even a missing
  // one. For a = 0.0 and no b, "a or b" yields the missing b and prints nothing, which is also why
  // "(a or b) is defined" gives False.
  expect_renders({
      {"a{# note #}b", "{}", "ab"},
      {"a{# {{ x }} {% if %} {# #}b", "{}", "ab"},
      {"a{# one\ntwo #}\nb", "{}", "a\nb"},
      {"{##}", "{}", ""},
      {chain, R"({"a": 1, "b": 1})", "A"},
      {chain, R"({"b": 1, "c": 1})", "B"},
      {chain, R"({"c": 1})", "C"},
      {chain, R"({})", "E"},
      {"{% if a %}A{% elif b %}B{% endif %}", R"({})", ""},
      {"{% if not a %}T{% else %}F{% endif %}", R"({"a": 0.0})", "T"},
      {"{% if not not a %}T{% else %}F{% endif %}", R"({"a": 0.0})", "F"},
      // and binds tighter than or.
      {"{% if a or b and c %}T{% else %}F{% endif %}", R"({"a": 1})", "T"},
      {"{% if (a or b) and c %}T{% else %}F{% endif %}", R"({"a": 1})", "F"},
      // not binds tighter than and.
      {"{% if not a and b %}T{% else %}F{% endif %}", R"({"a": 1})", "F"},
      {"{% if not (a and b) %}T{% else %}F{% endif %}", R"({"a": 1})", "T"},
      // `is` binds tighter than not: not (a is defined).
      {"{% if not a is defined %}T{% else %}F{% endif %}", R"({"a": 0})", "F"},
      {"{% if a is not defined %}T{% else %}F{% endif %}", R"({})", "T"},
      {"{% if a is not defined %}T{% else %}F{% endif %}", R"({"a": null})", "F"},
      {"{% if a is defined and not b is defined %}T{% else %}F{% endif %}", R"({"a": 0})", "T"},
      {"{% if ((a)) %}T{% else %}F{% endif %}", R"({"a": "x"})", "T"},
      // and/or yield the deciding operand, as in the family's reference.
      {"[{{ a or b }}]", R"({"a": "", "b": "x"})", "[x]"},
      {"[{{ a or b }}]", R"({"a": "y", "b": "x"})", "[y]"},
      {"[{{ a or b }}]", R"({"a": 0.0})", "[]"},
      {"[{{ a and b }}]", R"({"a": 0.0, "b": "x"})", "[0.0]"},
      {"[{{ a and b }}]", R"({"a": 1.5, "b": "x"})", "[x]"},
      {"[{{ (a or b) is defined }}]", R"({"a": 0})", "[False]"},
      {"[{{ not a }}] [{{ a is defined }}]", R"({})", "[True] [False]"},
      {"[{{ none }}] [{{ True }}] [{{ false }}]", R"({"none": "ctx"})", "[None] [True] [False]"},
      {"{% if none is defined %}T{% endif %}", R"({})", "T"},
  });
}

// A minus strips white space, line breaks included, on its own side of the tag. In the first row
// the text before the if shrinks to a and the block body to b, but the endif has no minus at its
// end, so "\n c" stays. The single minus in "{#-#}" acts on one side, so one of the two spaces is
// left.
TEST(TemplateExtras, WhitespaceControl) {
  expect_renders({
      {"a  \n {%- if x -%} \n b \n{%- endif %}\n c", R"({"x": 1})", "ab\n c"},
      {"a  \n {%- if x -%} \n b \n{%- endif %}\n c", R"({})", "a\n c"},
      {" [ {{- x -}} ] ", R"({"x": "v"})", " [v] "},
      {"a \n{#- c -#}\n b", "{}", "ab"},
      {"a {#-#} b", "{}", "a b"},
      // Unicode white space is stripped, a zero-width space is not white space.
      {"a\xC2\xA0\xE3\x80\x80{{- x }}", R"({"x": "v"})", "av"},
      {"a\xE2\x80\x8B{{- x }}", R"({"x": "v"})", "a\xE2\x80\x8Bv"},
      {"{{\xC2\xA0x\xE3\x80\x80}}", R"({"x": "v"})", "v"},
  });
}

// The line is compared exactly, but message_part only has to occur somewhere in the message, so
// the wording around it can change.
struct error_case {
  std::string text;
  int line;
  std::string message_part;
};

TEST(TemplateSyntaxErrors, MessageAndLine) {
  const std::vector<error_case> cases = {
      // Unclosed blocks are found at the end of the text; the message names the opening line.
      {"{% if a %}x", 1, "block opened at line 1 is not closed"},
      {"a\n{% if a %}\nb\n", 3,
       "block opened at line 2 is not closed; expected '{% elif %}', '{% else %}' or '{% endif "
       "%}'"},
      {"{% if a %}\n{% if b %}\n{% endif %}", 3, "opened at line 1"},
      {"{% if a %}{% else %}\n", 1, "expected '{% endif %}'"},
      {"x\n{% endif %}", 2, "'{% endif %}' without an open '{% if %}'"},
      {"{% else %}", 1, "'{% else %}' without an open"},
      {"\n{% elif a %}", 2, "'{% elif %}' without an open"},
      {"{% if a %}\n{% else %}\n{% else %}\n{% endif %}", 3, "'{% else %}' after '{% else %}'"},
      {"{% if a %}{% else %}\n{% elif b %}{% endif %}", 2, "'{% elif %}' after '{% else %}'"},
      {"{% for x in y %}", 1, "unknown tag 'for'"},
      {"a\n{% set x = 1 %}", 2, "unknown tag 'set'"},
      {"{% raw %}{% endraw %}", 1, "unknown tag 'raw'"},
      {"{% if a %}{% endfor %}", 1, "unknown tag 'endfor'"},
      {"{% IF a %}", 1, "unknown tag 'IF'"},
      {"{% %}", 1, "expected a tag name"},
      {"{% 12 %}", 1, "expected a tag name"},
      {"{{ }}", 1, "empty output tag"},
      {"{{}}", 1, "empty output tag"},
      {"\n\n{{\n}}", 3, "empty output tag"},
      {"{{-}}", 1, "empty output tag"},
      // Unclosed tags are reported where they open.
      {"ab\n{{ x", 2, "unclosed tag: '{{' without '}}'"},
      {"{{ x\n\n", 1, "unclosed tag"},
      {"a\n{% if x", 2, "unclosed tag: '{%' without '%}'"},
      {"a\n{% if x }}", 2, "found '}'"},
      {"{# note", 1, "unclosed comment"},
      {"x\n{# a\nb", 2, "unclosed comment"},
      {"{#}", 1, "unclosed comment"},
      // Constructs of the family that this engine does not accept.
      {"{{ x | upper }}", 1, "filters ('|') are not supported"},
      {"{{ x.y }}", 1, "attribute access"},
      {"{{ x[0] }}", 1, "subscripts"},
      {"{{ f() }}", 1, "calls ('(') are not supported"},
      {"{{ 'a' }}", 1, "string literals are not supported"},
      {"{{ \"a\" }}", 1, "string literals are not supported"},
      {"{{ 12 }}", 1, "number literals are not supported"},
      {"{% if x == 1 %}{% endif %}", 1, "comparison operator '==' is not supported"},
      {"{% if x in y %}{% endif %}", 1, "operator 'in' is not supported"},
      {"{{ x + y }}", 1, "operator '+' is not supported"},
      {"{{ -x }}", 1, "operator '-' is not supported"},
      {"{{ x ~ y }}", 1, "operator '~' is not supported"},
      {"{% if x is none %}{% endif %}", 1, "unknown test 'none'"},
      {"{% if x is defined is defined %}{% endif %}", 1, "tests cannot be chained"},
      {"{% if x is defined y %}{% endif %}", 1, "takes no argument"},
      {"{% if x is %}{% endif %}", 1, "expected a test name after 'is'"},
      {"{{ x if y else z }}", 1, "inline 'if' expressions are not supported"},
      {"{% if (a, b) %}{% endif %}", 1, "tuples (',') are not supported"},
      {"{%+ if x %}{% endif %}", 1, "'+' whitespace control"},
      {"{{ [x] }}", 1, "list literals"},
      // Malformed expressions.
      {"{% if %}{% endif %}", 1, "'{% if %}' needs a condition"},
      {"{% if a %}{% elif %}{% endif %}", 1, "'{% elif %}' needs a condition"},
      {"{% if x y %}{% endif %}", 1, "expected '%}' after the condition, found 'y'"},
      {"{{ x y }}", 1, "expected '}}' after the expression, found 'y'"},
      {"{% if (x %}{% endif %}", 1, "expected ')' to close the '(' at line 1"},
      {"{% if x) %}{% endif %}", 1, "found ')'"},
      {"{% if () %}{% endif %}", 1, "empty parentheses"},
      {"{% if not %}{% endif %}", 1, "expected a name or '('"},
      {"{% if a and %}{% endif %}", 1, "expected a name or '('"},
      {"{{ and }}", 1, "keyword 'and'"},
      {"{% if a %}{% else x %}{% endif %}", 1, "expected '%}' after 'else'"},
      {"{% if a %}{% endif a %}", 1, "expected '%}' after 'endif'"},
      {"{{ x @ }}", 1, "unexpected character '@'"},
      {"{{ x! }}", 1, "unexpected character '!'"},
      {"{{ gr\xC3\xB6\xC3\x9F"
       "e }}",
       1, "unexpected character U+00F6"},
      {"{{ \xFF }}", 1, "unexpected character byte 0xFF"},
      // Lines count line breaks inside tags, comments and stripped white space, and CR LF and
      // lone CR as one break each.
      {"{% if\n\nx y %}{% endif %}", 3, "found 'y'"},
      {"{# a\nb #}\n{% endif %}", 3, "without an open"},
      {"{{ x -}}\n\n\n{% endif %}", 4, "without an open"},
      {"a\r\nb\r\n{% endif %}", 3, "without an open"},
      {"a\rb\r{% endif %}", 3, "without an open"},
  };
  for (const auto& c : cases) {
    try {
      // The context is the default empty object, so the error has to come from the template text
      // and not from a value.
      render(c.text);
      ADD_FAILURE() << "no syntax error for: " << c.text;
    } catch (const template_syntax_error& e) {
      EXPECT_EQ(e.line(), c.line) << c.text << "\nmessage: " << e.message();
      EXPECT_NE(e.message().find(c.message_part), std::string::npos)
          << c.text << "\nmessage: " << e.message() << "\nexpected part: " << c.message_part;
      EXPECT_EQ(std::string(e.what()), e.message() + " at line " + std::to_string(e.line()));
    }
  }
}

TEST(TemplateSyntaxErrors, NothingRendersBeforeACompileError) {
  // The first output tag is fine; the fault comes later and still no text is produced.
  EXPECT_THROW(render("{{ a }} and more text\n{% endif %}", R"({"a": "x"})"),
               template_syntax_error);
}

TEST(TemplateContext, ValuesThatCannotBeRendered) {
  // A list or an object has no text form, and using one is an error even where the tag merely asks
  // whether it is defined.
  EXPECT_THROW(render("{{ x }}", R"({"x": [1]})"), dxa::bad_input_error);
  EXPECT_THROW(render("{% if x is defined %}{% endif %}", R"({"x": {"a": 1}})"),
               dxa::bad_input_error);
  EXPECT_THROW(render("{{ x }}", R"([1, 2])"), dxa::bad_input_error);
  // A name the template does not use may hold anything.
  EXPECT_EQ(render("{{ x }}", R"({"x": "a", "unused": [1]})"), "a");
  // A default-constructed ordered_json is null, not an object, and is accepted as a context
  // without names.
  EXPECT_EQ(render_report_template("[{{ x }}]", ordered_json()), "[]");
}

TEST(TemplateRobustness, TenThousandNestedBlocks) {
  const int depth = 10000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{% if a %}\n";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "{% endif %}";
  EXPECT_EQ(render(text, R"({"a": 1})"), std::string(depth, '\n') + "x");
  EXPECT_EQ(render(text, R"({})"), "");

  // One endif short: found at the end, naming the innermost open block.
  std::string unclosed = text.substr(0, text.size() - std::string("{% endif %}").size());
  try {
    render(unclosed);
    ADD_FAILURE() << "no syntax error";
  } catch (const template_syntax_error& e) {
    EXPECT_EQ(e.line(), depth + 1);
    // The endifs close from the inside out, so with one missing it is the first if that stays
    // open.
    EXPECT_NE(e.message().find("opened at line 1 is not closed"), std::string::npos) << e.message();
  }
}

TEST(TemplateRobustness, DeepAndLongExpressions) {
  auto parens = [](int n) {
    return "{% if " + std::string(static_cast<std::size_t>(n), '(') + "a" +
           std::string(static_cast<std::size_t>(n), ')') + " %}T{% endif %}";
  };
  EXPECT_EQ(render(parens(100), R"({"a": 1})"), "T");
  try {
    // The nesting limit lies between these two sizes, and passing it must end in an ordinary
    // syntax error instead of exhausting the stack.
    render(parens(100000));
    ADD_FAILURE() << "no syntax error";
  } catch (const template_syntax_error& e) {
    EXPECT_NE(e.message().find("nested too deeply"), std::string::npos) << e.message();
  }

  // A long chain is not deep nesting and must not meet that limit. The name a is missing and
  // therefore false, so the value falls through to b.
  std::string chain = "{{ ";
  for (int i = 0; i < 100000; ++i) chain += "a or ";
  chain += "b }}";
  EXPECT_EQ(render(chain, R"({"b": "last"})"), "last");

  std::string nots = "{% if ";
  // The count is odd: a is missing and so false, and 100001 negations of false give true.
  for (int i = 0; i < 100001; ++i) nots += "not ";
  nots += "a %}T{% else %}F{% endif %}";
  EXPECT_EQ(render(nots, R"({})"), "T");
}

TEST(TemplateRobustness, TenMegabyteTemplate) {
  // Copies of the built-in text joined by line breaks render as the same copies of its report.
  const auto context = ordered_json::parse(
      R"({"AXIAL_BMD": 0.963, "AXIAL_T_SCORE": -1.2, "AXIAL_CATEGORY": "osteopenia", "frax_score": 12.0})");
  // Joining copies works because the built-in text does not end in a line break; such a break
  // would be dropped from this single render but kept between the copies.
  const std::string one = render_report_template(dxa::DEFAULT_TEMPLATE, context);
  std::string text, expected;
  while (text.size() < 10u * 1024 * 1024) {
    if (!text.empty()) {
      text += '\n';
      expected += '\n';
    }
    text += dxa::DEFAULT_TEMPLATE;
    expected += one;
  }
  EXPECT_EQ(render_report_template(text, context), expected);

  // A single 10 MB run of text, and one with a stray brace every few bytes.
  std::string plain(10u * 1024 * 1024, 'a');
  EXPECT_EQ(render(plain), plain);
  std::string braces;
  while (braces.size() < 10u * 1024 * 1024) braces += "{a} { }";
  // Where two copies meet the text reads "}{", which opens no tag, so the whole string is plain
  // text.
  EXPECT_EQ(render(braces), braces);
}

TEST(TemplateRobustness, UnclosedTagOnTheLastLine) {
  std::string text = dxa::DEFAULT_TEMPLATE + "\n{{ frax_score";
  try {
    render(text);
    ADD_FAILURE() << "no syntax error";
  } catch (const template_syntax_error& e) {
    // The built-in text has 56 lines and the tag opens on the next one, so this number must follow
    // when that text gains or loses lines.
    EXPECT_EQ(e.line(), 57);
    EXPECT_NE(e.message().find("unclosed tag"), std::string::npos) << e.message();
  }
}

TEST(TemplateRobustness, InvalidUtf8IsCopiedInTextAndRejectedInTags) {
  EXPECT_EQ(render("\xFF{{ x }}\xC3", R"({"x": "v"})"), "\xFFv\xC3");
  EXPECT_THROW(render("{{ x \xC3 }}"), template_syntax_error);
  // Stripping back from the tag removes the space and stops at the stray byte, which stays.
  EXPECT_EQ(render("\xC3 {{- x }}", R"({"x": "v"})"), "\xC3v");
}

}  // namespace
