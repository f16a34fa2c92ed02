/*
 * Compiles a small template language ({{ }}, {% if %} and {# #}) into flat tables and renders them
 * against a context. The compiler walks the source once, cutting it into text pieces and tags; tag
 * contents go through a tokenizer with one token of lookahead into a recursive descent parser.
 * Nodes, expressions, if blocks and bodies refer to one another by index, and text nodes are
 * offsets into the kept source. The renderer first resolves the template's names against the
 * context, then runs the bodies with an explicit stack. Syntax faults end compilation with a
 * template_syntax_error, so nothing is rendered from a template that does not compile.
 */
#include "report_generator/template_engine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "common/errors.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"

namespace dxa::tmpl {

namespace {

// The code point at s[i] and its length in bytes, or nothing for a malformed sequence.
std::optional<std::pair<char32_t, std::size_t>> code_point_at(std::string_view s, std::size_t i) {
  // The caller must pass an index inside the text. The lead byte gives the expected length, and
  // decoding exactly that many bytes must yield one code point; a cut-off or malformed sequence
  // gives nothing.
  auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (i + len > s.size()) return std::nullopt;
  try {
    auto u = decode_utf8(s.substr(i, len));
    if (u.size() != 1) return std::nullopt;
    return std::pair<char32_t, std::size_t>{u[0], len};
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// How a character that cannot start a token is named in a message.
std::string describe_char(std::string_view s, std::size_t i) {
  // Printable ASCII is quoted as it is; other characters are named by code point, so an e with
  // acute accent reads "U+00E9". A byte that starts no valid sequence is shown in hex, which keeps
  // the message itself valid text.
  auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  char buf[32];
  if (auto cp = code_point_at(s, i)) {
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp->first));
  } else {
    std::snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned>(c));
  }
  return buf;
}

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// Words of the expression language that cannot be names.
bool is_keyword(std::string_view w) {
  // The words true, false and none are left out on purpose: they arrive as names and parse_primary
  // turns them into constants.
  return w == "and" || w == "or" || w == "not" || w == "is" || w == "in" || w == "if" ||
         w == "else";
}

enum class tok : std::uint8_t { name, number, op, end };

// The text is a view into the template source, so a token is valid only while that source stays
// unchanged. An end token holds the closing delimiter as written, including a leading '-'.
struct token {
  tok kind = tok::end;
  std::string_view text;
  int line = 1;
};

// Holds the state of one compilation. run() alternates between plain text and tags; a tag's parser
// reads tokens from pos_ onward and leaves pos_ just behind the closing delimiter, where the next
// text begins. Nodes go to the body of the innermost open if, or to body 0 outside of one. line_
// advances with each stretch of source consumed, because error messages depend on it.
class compiler {
 public:
  explicit compiler(compiled_template& out) : out_(out), s_(out.source) {}

  void run() {
    // Body 0 is the top level of the template; current_body() and the renderer both rely on it
    // being there first.
    out_.bodies.emplace_back();
    std::size_t text_start = 0;
    std::size_t scan = 0;
    while (true) {
      std::size_t tag = find_tag_open(scan);
      if (tag == std::string_view::npos) {
        line_ += static_cast<int>(
            std::count(s_.begin() + static_cast<std::ptrdiff_t>(text_start), s_.end(), '\n'));
        emit_text(text_start, s_.size());
        break;
      }
      // Line breaks are counted over the raw text, before trimming, so white space removed by
      // "{%-" still counts towards later line numbers.
      line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(text_start),
                                           s_.begin() + static_cast<std::ptrdiff_t>(tag), '\n'));
      // In range, because find_tag_open returns a position only when a second delimiter character
      // follows it.
      char kind = s_[tag + 1];
      pos_ = tag + 2;
      tag_line_ = line_;
      bool strip_before = false;
      if (pos_ < s_.size() && s_[pos_] == '-') {
        strip_before = true;
        ++pos_;
      } else if (pos_ < s_.size() && s_[pos_] == '+') {
        fail(std::string("'+' whitespace control ('") + '{' + kind + "+') is not supported", line_);
      }
      emit_text(text_start, strip_before ? rstrip_end(text_start, tag) : tag);
      // Must be cleared for each tag; otherwise one "-%}" would also trim the text behind later
      // tags.
      strip_after_ = false;
      if (kind == '#') {
        comment();
      } else {
        tag_kind_ = kind;
        if (kind == '{')
          output_tag();
        else
          block_tag();
      }
      // Trimming here moves pos_ itself, so the next text piece starts behind the white space and
      // its line breaks are counted once, by skip_space.
      if (strip_after_) skip_space();
      text_start = scan = pos_;
    }
    // The innermost unclosed block is reported. The error carries the line where the template
    // ends, and the message names the line where the block began.
    if (!open_.empty()) {
      const auto& o = open_.back();
      fail("unexpected end of template: the '{% if %}' block opened at line " +
               std::to_string(o.line) + " is not closed; expected " +
               (o.in_else ? "'{% endif %}'" : "'{% elif %}', '{% else %}' or '{% endif %}'"),
           line_);
    }
  }

 private:
  // An if block still waiting for its endif. if_index points into out_.ifs and body is the branch
  // now collecting nodes. Both are indices, since the vectors they refer to grow while the block
  // is open and references into them would not survive.
  struct open_if {
    std::uint32_t if_index;
    std::uint32_t body;
    int line;
    bool in_else;
  };

  [[noreturn]] static void fail(const std::string& message, int line) {
    throw template_syntax_error(message, line);
  }

  std::size_t find_tag_open(std::size_t from) const {
    while (from < s_.size()) {
      const void* p = std::memchr(s_.data() + from, '{', s_.size() - from);
      if (!p) return std::string_view::npos;
      std::size_t i = static_cast<std::size_t>(static_cast<const char*>(p) - s_.data());
      // A brace followed by anything else is plain text: in "a {b} {{ c }}" the first brace is
      // passed over and the second match is returned.
      if (i + 1 < s_.size() && (s_[i + 1] == '{' || s_[i + 1] == '%' || s_[i + 1] == '#')) return i;
      from = i + 1;
    }
    return std::string_view::npos;
  }

  std::uint32_t current_body() const { return open_.empty() ? 0 : open_.back().body; }

  // The node goes to the shared table, and its index to the body being filled; the order of
  // indices within a body is the order of output.
  void append_node(node n) {
    out_.nodes.push_back(n);
    out_.bodies[current_body()].push_back(static_cast<std::uint32_t>(out_.nodes.size() - 1));
  }

  void emit_text(std::size_t begin, std::size_t end) {
    // Empty pieces, as between two adjacent tags, make no node.
    if (end > begin)
      append_node({node_kind::text, static_cast<std::uint32_t>(begin),
                   static_cast<std::uint32_t>(end - begin)});
  }

  // End of s_[begin, end) without its trailing white space.
  std::size_t rstrip_end(std::size_t begin, std::size_t end) const {
    // Works backwards one character at a time: k steps over UTF-8 continuation bytes to a lead
    // byte, and the character counts only if it ends exactly at end. With "a" followed by a
    // two-byte space, end goes from 3 to 1. It never passes begin, so the preceding tag is not
    // touched.
    while (end > begin) {
      std::size_t k = end - 1;
      while (k > begin && (static_cast<unsigned char>(s_[k]) & 0xC0) == 0x80 && end - k < 4) --k;
      auto cp = code_point_at(s_, k);
      if (!cp || k + cp->second != end || !is_unicode_space(cp->first)) break;
      end = k;
    }
    return end;
  }

  // Skips white space at pos_, counting line breaks.
  void skip_space() {
    while (pos_ < s_.size()) {
      auto c = static_cast<unsigned char>(s_[pos_]);
      if (c < 0x80) {
        if (!is_unicode_space(c)) return;
        // Only LF advances the line number; render_report_template normalises the line breaks
        // before compiling.
        if (c == '\n') ++line_;
        ++pos_;
        continue;
      }
      auto cp = code_point_at(s_, pos_);
      if (!cp || !is_unicode_space(cp->first)) return;
      pos_ += cp->second;
    }
  }

  // ---- comments ----

  void comment() {
    // The body of a comment is never tokenized, so tags and quotes inside it have no effect. The
    // search starts behind the opening delimiter, which means "{#}" does not close itself.
    std::size_t close = s_.find("#}", pos_);
    if (close == std::string_view::npos)
      fail("unclosed comment: '{#' without '#}' before the end of the template", tag_line_);
    // The first test keeps one dash from serving both sides: in "{#-#}" pos_ is already behind the
    // dash and equals close, so only the text before the comment is trimmed.
    strip_after_ = close > pos_ && s_[close - 1] == '-';
    line_ += static_cast<int>(std::count(s_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                         s_.begin() + static_cast<std::ptrdiff_t>(close), '\n'));
    pos_ = close + 2;
  }

  // ---- tokens inside {{ }} and {% %} ----

  std::string open_delim() const { return std::string("{") + tag_kind_; }
  std::string close_delim() const { return tag_kind_ == '{' ? "}}" : "%}"; }

  void advance() { cur_ = next_token(); }

  // Reads the token at pos_ and moves behind it. The closing delimiter is tested before the
  // operators, because '-', '%' and '}' are operator characters too. Running out of source is
  // reported at the line where the tag was opened, which is more use than the last line.
  token next_token() {
    skip_space();
    if (pos_ >= s_.size())
      fail("unclosed tag: '" + open_delim() + "' without '" + close_delim() +
               "' before the end of the template",
           tag_line_);
    std::string_view rest = std::string_view(s_).substr(pos_);
    std::string close = close_delim();
    token t;
    t.line = line_;
    if (rest.size() >= 3 && rest[0] == '-' && rest.substr(1, 2) == close) {
      t.kind = tok::end;
      t.text = rest.substr(0, 3);
      pos_ += 3;
      // Acted on by run() once the tag is complete, when the text behind it is reached.
      strip_after_ = true;
      return t;
    }
    if (rest.substr(0, 2) == close) {
      t.kind = tok::end;
      t.text = rest.substr(0, 2);
      pos_ += 2;
      return t;
    }
    char c = rest[0];
    std::size_t n = 1;
    if (is_name_start(c)) {
      while (n < rest.size() && is_name_char(rest[n])) ++n;
      t.kind = tok::name;
    } else if (c >= '0' && c <= '9') {
      while (n < rest.size() && (is_name_char(rest[n]) || rest[n] == '.')) ++n;
      // Letters and dots are taken along, so "1.5abc" is one token and the message that rejects it
      // can quote it whole.
      t.kind = tok::number;
    } else if (c == '"' || c == '\'') {
      fail("string literals are not supported", line_);
    } else if (std::strchr("+-*/%~<>=!|.,:;()[]{}", c) != nullptr && c != '\0') {
      static constexpr std::string_view two[] = {"**", "//", "==", "!=", "<=", ">="};
      // A two-character operator is taken as one token, so "==" is reported as a comparison and
      // not as an assignment.
      for (auto op : two)
        if (rest.substr(0, 2) == op) n = 2;
      if (c == '!' && n == 1) fail("unexpected character '!'", line_);
      t.kind = tok::op;
    } else {
      fail("unexpected character " + describe_char(s_, pos_), line_);
    }
    t.text = rest.substr(0, n);
    pos_ += n;
    return t;
  }

  bool at_name(std::string_view w) const { return cur_.kind == tok::name && cur_.text == w; }
  bool at_op(std::string_view o) const { return cur_.kind == tok::op && cur_.text == o; }

  std::string describe(const token& t) const {
    switch (t.kind) {
      case tok::end:
        return "the end of the tag '" + std::string(t.text) + "'";
      case tok::name:
        return "'" + std::string(t.text) + "'";
      case tok::number:
        return "the number '" + std::string(t.text) + "'";
      case tok::op:
        return "'" + std::string(t.text) + "'";
    }
    return {};
  }

  // Fails on the current token: names the construct when it is one the language lacks,
  // else says what was expected.
  [[noreturn]] void unexpected(const std::string& expected) const {
    const token& t = cur_;
    std::string o(t.text);
    if (t.kind == tok::op) {
      if (o == "|") fail("filters ('|') are not supported", t.line);
      if (o == ".") fail("attribute access ('.') is not supported", t.line);
      if (o == "[") fail("subscripts and list literals ('[') are not supported", t.line);
      if (o == "{") fail("dict literals ('{') are not supported", t.line);
      if (o == ",") fail("tuples (',') are not supported", t.line);
      if (o == "==" || o == "!=" || o == "<" || o == ">" || o == "<=" || o == ">=")
        fail("comparison operator '" + o + "' is not supported", t.line);
      if (o == "+" || o == "-" || o == "*" || o == "/" || o == "//" || o == "%" || o == "**" ||
          o == "~")
        fail("operator '" + o + "' is not supported", t.line);
      if (o == "=") fail("assignment ('=') is not supported", t.line);
    } else if (t.kind == tok::number) {
      fail("number literals are not supported ('" + o + "')", t.line);
    } else if (t.kind == tok::name) {
      if (o == "in") fail("operator 'in' is not supported", t.line);
      if (o == "if" || o == "else") fail("inline 'if' expressions are not supported", t.line);
    }
    fail("expected " + expected + ", found " + describe(t), t.line);
  }

  void expect_end(const std::string& after) {
    if (cur_.kind != tok::end) unexpected("'" + close_delim() + "' after " + after);
  }

  // ---- expressions ----

  std::uint32_t add_expr(expr e) {
    // Operands are added before the expression that uses them, so an operand's index is always
    // lower than that of its parent.
    out_.exprs.push_back(std::move(e));
    return static_cast<std::uint32_t>(out_.exprs.size() - 1);
  }

  // Lowest precedence level: or, then and, then not, then "is defined". "a or b and c" therefore
  // groups as "a or (b and c)". A chain becomes one node, "a or b or c" having three operands, so
  // its length adds no recursion depth; a single operand is returned without a wrapper.
  std::uint32_t parse_or() {
    std::vector<std::uint32_t> ops{parse_and()};
    while (at_name("or")) {
      advance();
      ops.push_back(parse_and());
    }
    if (ops.size() == 1) return ops[0];
    expr e;
    e.kind = expr_kind::or_;
    e.operands = std::move(ops);
    return add_expr(std::move(e));
  }

  std::uint32_t parse_and() {
    std::vector<std::uint32_t> ops{parse_not()};
    while (at_name("and")) {
      advance();
      ops.push_back(parse_not());
    }
    if (ops.size() == 1) return ops[0];
    expr e;
    e.kind = expr_kind::and_;
    e.operands = std::move(ops);
    return add_expr(std::move(e));
  }

  std::uint32_t parse_not() {
    std::uint32_t count = 0;
    // A run of "not" is counted, not nested, so a long run costs no recursion at parse or render
    // time. The postfix test is parsed inside it: "not x is defined" means "not (x is defined)".
    while (at_name("not")) {
      ++count;
      advance();
    }
    std::uint32_t operand = parse_postfix(parse_primary());
    if (count == 0) return operand;
    expr e;
    e.kind = expr_kind::not_;
    e.count = count;
    e.operands = {operand};
    return add_expr(std::move(e));
  }

  std::uint32_t parse_primary() {
    if (cur_.kind == tok::name && !is_keyword(cur_.text)) {
      expr e;
      std::string_view w = cur_.text;
      if (w == "true" || w == "True") {
        e.kind = expr_kind::constant;
        e.constant = constant_value::true_;
      } else if (w == "false" || w == "False") {
        e.kind = expr_kind::constant;
        e.constant = constant_value::false_;
      } else if (w == "none" || w == "None") {
        e.kind = expr_kind::constant;
        e.constant = constant_value::none;
      } else {
        e.kind = expr_kind::name;
        e.name = intern(w);
      }
      advance();
      return add_expr(std::move(e));
    }
    if (at_op("(")) {
      int open_line = cur_.line;
      // Parentheses are the one way an expression can recurse, so this limit bounds the stack
      // depth of both the parser and eval. The depth drops again at the closing parenthesis;
      // siblings such as "(a) and (b)" do not add up.
      if (++paren_depth_ > max_paren_depth)
        fail("expression nested too deeply (more than " + std::to_string(max_paren_depth) +
                 " levels of parentheses)",
             open_line);
      advance();
      if (at_op(")")) fail("empty parentheses '()' are not supported", cur_.line);
      std::uint32_t inner = parse_or();
      if (!at_op(")")) unexpected("')' to close the '(' at line " + std::to_string(open_line));
      --paren_depth_;
      advance();
      return inner;
    }
    if (cur_.kind == tok::name)
      fail("expected a name, found the keyword '" + std::string(cur_.text) + "'", cur_.line);
    unexpected("a name or '('");
  }

  std::uint32_t parse_postfix(std::uint32_t operand) {
    while (true) {
      if (at_op("(")) fail("calls ('(') are not supported", cur_.line);
      // The expected text can be empty because unexpected() has its own message for each of these
      // three operators.
      if (at_op("|") || at_op(".") || at_op("[")) unexpected("");
      if (!at_name("is")) return operand;
      advance();
      bool negated = false;
      if (at_name("not")) {
        negated = true;
        advance();
      }
      if (cur_.kind != tok::name) unexpected("a test name after 'is'");
      if (cur_.text != "defined")
        fail("unknown test '" + std::string(cur_.text) +
                 "'; only 'is defined' and 'is not defined' are supported",
             cur_.line);
      advance();
      if (at_name("is")) fail("tests cannot be chained ('is' after 'is defined')", cur_.line);
      // A name, number or opening bracket here would be an argument to the test. "and" and "or"
      // are let through, as they carry on the surrounding expression.
      if ((cur_.kind == tok::name && !at_name("and") && !at_name("or") && !at_name("else")) ||
          cur_.kind == tok::number || at_op("(") || at_op("[") || at_op("{"))
        fail("the test 'defined' takes no argument, found " + describe(cur_), cur_.line);
      expr e;
      e.kind = expr_kind::defined;
      e.negated = negated;
      e.operands = {operand};
      operand = add_expr(std::move(e));
    }
  }

  // Gives each distinct name one slot: in "{{ a }}{{ b }}{{ a }}" the slots are 0, 1, 0. The
  // renderer then looks a name up in the context once, however often it is used.
  std::uint32_t intern(std::string_view name) {
    auto [it, inserted] =
        name_index_.try_emplace(name, static_cast<std::uint32_t>(out_.names.size()));
    if (inserted) out_.names.emplace_back(name);
    return it->second;
  }

  // ---- tags ----

  void output_tag() {
    advance();
    // Tested before parsing, so that an empty tag gets its own message instead of a general one
    // about a missing name.
    if (cur_.kind == tok::end) fail("empty output tag '{{ }}': expected a name", tag_line_);
    std::uint32_t e = parse_or();
    expect_end("the expression");
    append_node({node_kind::output, e, 0});
  }

  // Every branch gets its own body, and open_.back().body decides where following nodes go. "if"
  // opens a body, "elif" and "else" switch the same block to a new one, and "endif" pops the block
  // so that nodes go to the enclosing body again.
  void block_tag() {
    advance();
    if (cur_.kind != tok::name)
      fail("expected a tag name after '{%', found " + describe(cur_), cur_.line);
    std::string name(cur_.text);
    int line = cur_.line;
    if (name == "if") {
      advance();
      if (cur_.kind == tok::end) fail("'{% if %}' needs a condition", line);
      std::uint32_t cond = parse_or();
      expect_end("the condition");
      out_.ifs.emplace_back();
      auto if_index = static_cast<std::uint32_t>(out_.ifs.size() - 1);
      // Must come before open_.push_back: the if node belongs to the enclosing body, not to its
      // own branch.
      append_node({node_kind::if_block, if_index, 0});
      std::uint32_t body = new_body();
      out_.ifs[if_index].branches.emplace_back(cond, body);
      open_.push_back({if_index, body, line, false});
    } else if (name == "elif") {
      // Checked before the condition is parsed, so a stray "elif" is reported as such even when
      // its condition is faulty too.
      require_open_if(name, line);
      advance();
      if (cur_.kind == tok::end) fail("'{% elif %}' needs a condition", line);
      std::uint32_t cond = parse_or();
      expect_end("the condition");
      std::uint32_t body = new_body();
      out_.ifs[open_.back().if_index].branches.emplace_back(cond, body);
      open_.back().body = body;
    } else if (name == "else") {
      require_open_if(name, line);
      advance();
      expect_end("'else'");
      std::uint32_t body = new_body();
      out_.ifs[open_.back().if_index].else_body = body;
      open_.back().body = body;
      open_.back().in_else = true;
    } else if (name == "endif") {
      if (open_.empty()) fail("'{% endif %}' without an open '{% if %}'", line);
      advance();
      expect_end("'endif'");
      open_.pop_back();
    } else {
      fail("unknown tag '" + name + "'; the known tags are 'if', 'elif', 'else' and 'endif'", line);
    }
  }

  void require_open_if(const std::string& name, int line) const {
    if (open_.empty()) fail("'{% " + name + " %}' without an open '{% if %}'", line);
    // Once the else branch has begun, endif is the one tag that may continue the block; a second
    // else or a late elif stops here.
    if (open_.back().in_else)
      fail("'{% " + name + " %}' after '{% else %}' in the '{% if %}' block opened at line " +
               std::to_string(open_.back().line) + "; expected '{% endif %}'",
           line);
  }

  std::uint32_t new_body() {
    out_.bodies.emplace_back();
    return static_cast<std::uint32_t>(out_.bodies.size() - 1);
  }

  compiled_template& out_;
  // Refers to out_.source. Tokens and the keys of name_index_ are views into it, so it must not be
  // changed or moved during compilation.
  const std::string& s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int tag_line_ = 1;
  char tag_kind_ = '{';
  bool strip_after_ = false;
  int paren_depth_ = 0;
  // The one token of lookahead. Parse functions expect it to be loaded on entry and leave the
  // first token they did not use in it.
  token cur_;
  std::vector<open_if> open_;
  std::unordered_map<std::string_view, std::uint32_t> name_index_;
};

// ---- rendering ----

struct value {
  // Undefined (a name absent from the context) and none (a null value) are both false in a
  // condition, but they print differently and only undefined fails "is defined".
  enum class kind : std::uint8_t { undefined, none, boolean, json } k = kind::undefined;
  bool b = false;
  const ordered_json* j = nullptr;  // a string or a number
};

// Decides conditions: undefined, none, false, empty text and zero are false. Text is judged by its
// length alone, so the string "0" is true, and so is "N/A".
bool truthy(const value& v) {
  switch (v.k) {
    case value::kind::undefined:
    case value::kind::none:
      return false;
    case value::kind::boolean:
      return v.b;
    case value::kind::json:
      if (v.j->is_string()) return !v.j->get_ref<const std::string&>().empty();
      if (v.j->is_number_float()) return v.j->get<double>() != 0.0;  // NaN is true
      if (v.j->is_number_unsigned()) return v.j->get<std::uint64_t>() != 0;
      return v.j->get<std::int64_t>() != 0;
  }
  return false;
}

void append_text(std::string& out, const value& v) {
  switch (v.k) {
    // An absent name prints nothing and is no error; a null value prints "None".
    case value::kind::undefined:
      return;
    case value::kind::none:
      out += "None";
      return;
    case value::kind::boolean:
      out += v.b ? "True" : "False";
      return;
    case value::kind::json:
      if (v.j->is_string())
        out += v.j->get_ref<const std::string&>();
      else if (v.j->is_number_float())
        out += format_number(v.j->get<double>());
      else if (v.j->is_number_unsigned())
        out += std::to_string(v.j->get<std::uint64_t>());
      else
        out += std::to_string(v.j->get<std::int64_t>());
      return;
  }
}

// Resolves the names up front and then only reads. Its values point into the context and t_ refers
// to the template, so both must outlive the renderer, as they do in render_template.
class renderer {
 public:
  renderer(const compiled_template& t, const report_context& context) : t_(t) {
    if (!context.is_null() && !context.is_object())
      throw bad_input_error(std::string("report context: expected an object of names, got ") +
                            context.type_name());
    values_.resize(t.names.size());
    if (context.is_null()) return;
    // One hash lookup per name, however many names the template and the context hold.
    std::unordered_map<std::string_view, const ordered_json*> by_name;
    by_name.reserve(context.size());
    for (auto it = context.begin(); it != context.end(); ++it) by_name.emplace(it.key(), &*it);
    for (std::size_t i = 0; i < t.names.size(); ++i) {
      auto found = by_name.find(t.names[i]);
      // The slot keeps its default, undefined.
      if (found == by_name.end()) continue;
      const ordered_json* it = found->second;
      value& v = values_[i];
      if (it->is_null()) {
        v.k = value::kind::none;
      } else if (it->is_boolean()) {
        v.k = value::kind::boolean;
        v.b = it->get<bool>();
      } else if (it->is_string() || it->is_number()) {
        v.k = value::kind::json;
        v.j = it;
      } else {
        // Reached only for names the template mentions; an array or object under another name in
        // the context does no harm.
        throw bad_input_error("report context: the value of '" + t.names[i] + "' is " +
                              (it->is_array() ? "an array" : "an object") +
                              "; only text, numbers, true/false and null can be rendered");
      }
    }
  }

  std::string run() const {
    std::string out;
    out.reserve(t_.source.size());
    // Each entry is a body and the position of its next node. The explicit stack makes nested if
    // blocks cost heap memory instead of call depth, which matters as their nesting has no limit.
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
      auto& top = stack.back();
      const auto& body = t_.bodies[top.first];
      if (top.second == body.size()) {
        stack.pop_back();
        continue;
      }
      // The position moves on before the node runs, so when a branch pushed by this node is
      // finished, the enclosing body resumes behind the if.
      const node& n = t_.nodes[body[top.second++]];
      switch (n.kind) {
        case node_kind::text:
          out.append(t_.source, n.a, n.b);
          break;
        case node_kind::output:
          append_text(out, eval(n.a));
          break;
        case node_kind::if_block: {
          const if_block& block = t_.ifs[n.a];
          // Starts with the else body, which may be absent; the first true condition replaces it
          // and later conditions are not evaluated. With neither, the block prints nothing.
          std::optional<std::uint32_t> chosen = block.else_body;
          for (const auto& [cond, branch] : block.branches) {
            if (truthy(eval(cond))) {
              chosen = branch;
              break;
            }
          }
          if (chosen) stack.emplace_back(*chosen, 0);  // `top` is not used after this
          break;
        }
      }
    }
    return out;
  }

 private:
  // Recursion here is bounded by the parenthesis depth: and/or/not chains are flat.
  value eval(std::uint32_t id) const {
    const expr& e = t_.exprs[id];
    switch (e.kind) {
      case expr_kind::name:
        return values_[e.name];
      case expr_kind::constant: {
        value v;
        if (e.constant == constant_value::none) {
          v.k = value::kind::none;
        } else {
          v.k = value::kind::boolean;
          v.b = e.constant == constant_value::true_;
        }
        return v;
      }
      case expr_kind::not_: {
        value v;
        v.k = value::kind::boolean;
        // An even count keeps the truth value and an odd one flips it: for a true operand, one
        // "not" gives true == false, so false, and two give true. The result is a boolean, so "not
        // not x" prints "True" and not x itself.
        v.b = truthy(eval(e.operands[0])) == (e.count % 2 == 0);
        return v;
      }
      case expr_kind::and_:
      case expr_kind::or_: {
        // As in Python: the first operand that decides, else the last one.
        bool stop_on = e.kind == expr_kind::or_;
        value v;
        // The result is the operand's own value, not a boolean: "a or b" with a empty and b "x"
        // yields "x". This lets an output tag use "or" to supply a fallback.
        for (auto op : e.operands) {
          v = eval(op);
          if (truthy(v) == stop_on) break;
        }
        return v;
      }
      case expr_kind::defined: {
        value v;
        v.k = value::kind::boolean;
        // A null value counts as defined. The comparison with negated turns the answer round for
        // "is not defined".
        v.b = (eval(e.operands[0]).k != value::kind::undefined) != e.negated;
        return v;
      }
    }
    return {};
  }

  const compiled_template& t_;
  std::vector<value> values_;
};

}  // namespace

compiled_template compile_template(std::string text) {
  compiled_template out;
  // The text must be in its final place before the compiler is built, because the compiler binds
  // to out.source. The compiler is gone when the function returns, and with it the views into that
  // text.
  out.source = std::move(text);
  compiler(out).run();
  return out;
}

std::string render_template(const compiled_template& tmpl, const report_context& context) {
  return renderer(tmpl, context).run();
}

}  // namespace dxa::tmpl
