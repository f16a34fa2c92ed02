// The report template engine: a small Jinja-like language, compiled whole before rendering.
//
// Accepted constructs (everything else is a syntax error that names the construct and line):
//   {{ expr }}                     output; text unchanged, numbers in shortest round-trip form,
//                                  null as "None", a missing name as nothing, true/false as
//                                  "True"/"False"; nothing is escaped
//   {% if expr %} {% elif expr %} {% else %} {% endif %}    blocks, nested to any depth
//   {# ... #}                      comment, produces nothing
//   {%- -%} {{- -}} {#- -#}        whitespace control: strips the white space (line breaks
//                                  included) before / after the tag
//   expr:  name | true | false | none (also True, False, None) | ( expr )
//          | expr is defined | expr is not defined | not expr | expr and expr | expr or expr
//          precedence: `is` tests, then not, then and, then or; `and`/`or` short-circuit and
//          yield one of their operands, `not` and tests yield true/false
// Not accepted: filters, loops, set, other tags and tests, string and number literals,
// comparisons, arithmetic, attribute/item access, calls, "+" whitespace control.
// Parentheses nest at most `max_paren_depth` deep, so no input can exhaust the stack.
// A syntax error carries the line where it is found: an unclosed block at the end of the text
// (its message names the line that opened the block), an unclosed tag or comment at the line
// where it opens, anything else at the offending token.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report_generator/report_template.hpp"

namespace dxa::tmpl {

inline constexpr int max_paren_depth = 100;

enum class expr_kind : std::uint8_t { name, constant, not_, and_, or_, defined };
enum class constant_value : std::uint8_t { true_, false_, none };

struct expr {
  expr_kind kind{};
  std::uint32_t name = 0;               // name: index into compiled_template::names
  constant_value constant{};            // constant
  std::uint32_t count = 0;              // not_: how many `not` in a row
  bool negated = false;                 // defined: `is not defined`
  std::vector<std::uint32_t> operands;  // not_, defined: one; and_, or_: two or more
};

enum class node_kind : std::uint8_t { text, output, if_block };

struct node {
  node_kind kind{};
  std::uint32_t a = 0;  // text: offset in source; output: expr; if_block: index into ifs
  std::uint32_t b = 0;  // text: length
};

struct if_block {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> branches;  // (condition expr, body)
  std::optional<std::uint32_t> else_body;
};

// Flat arrays, so that neither rendering nor destruction recurses over nested blocks.
struct compiled_template {
  std::string source;
  std::vector<std::string> names;
  std::vector<expr> exprs;
  std::vector<node> nodes;
  std::vector<if_block> ifs;
  std::vector<std::vector<std::uint32_t>> bodies;  // bodies[0]: the whole template
};

// Compiles a text whose line breaks are single LFs (the caller normalises them and removes
// the one trailing line break). Throws template_syntax_error.
compiled_template compile_template(std::string text);

// Throws dxa::bad_input_error when the context is not an object or a name the template uses
// holds an array or object.
std::string render_template(const compiled_template& tmpl, const report_context& context);

}  // namespace dxa::tmpl
