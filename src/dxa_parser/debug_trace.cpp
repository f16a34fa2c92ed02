#include "dxa_parser/debug_trace.hpp"

#include <cmath>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "common/files.hpp"
#include "common/text.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {

namespace {

constexpr const char* raw_suffix = "_1_raw.png";
constexpr const char* annotated_suffix = "_2_annotated.png";
constexpr const char* summary_suffix = "_3_summary.txt";

// Leptonica's bitmap fonts share their glyph images through plain (non-atomic) reference
// counts, so drawing text is kept to one thread at a time.
std::mutex& font_mutex() {
  static std::mutex m;
  return m;
}

L_BMF* label_font() {
  // The smallest built-in size; its capitals stand 12 px above the baseline, which is where the
  // labels' tops are placed.
  static L_BMF* font = bmfCreate(nullptr, 4);
  return font;
}

// The bitmap font has glyphs for printable ASCII only.
std::string drawable_text(const std::string& text) {
  std::string out;
  std::u32string chars;
  try {
    chars = decode_utf8(text);
  } catch (const std::runtime_error&) {
    chars.assign(text.begin(), text.end());  // raw bytes: each becomes '?' below
  }
  for (char32_t c : chars) {
    if (c >= 0x20 && c <= 0x7E)
      out += static_cast<char>(c);
    else
      out += is_unicode_space(c) ? ' ' : '?';
  }
  return out;
}

l_int32 truncated(double v) {
  // Corner points are pixel positions; anything beyond the int range is off the image anyway.
  if (!std::isfinite(v)) return 0;
  if (v > 1e9) return 1'000'000'000;
  if (v < -1e9) return -1'000'000'000;
  return static_cast<l_int32>(std::trunc(v));
}

}  // namespace

std::string local_timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
  return buf;
}

std::string claim_trace_stem(const std::filesystem::path& dir, const std::string& ts) {
  for (int n = 1;; ++n) {
    const std::string stem = n == 1 ? ts : ts + "-" + std::to_string(n);
    const auto summary = dir / (stem + summary_suffix);
    if (!write_file_exclusive(summary, "")) continue;
    // Files left by an earlier call that ended with an error (its summary never written) keep
    // their stem: nothing of theirs is overwritten.
    std::error_code ec;
    const bool stale = std::filesystem::exists(dir / (stem + raw_suffix), ec) ||
                       std::filesystem::exists(dir / (stem + annotated_suffix), ec);
    if (!stale) return stem;
    std::filesystem::remove(summary, ec);
    if (ec)
      throw std::runtime_error("cannot remove '" + summary.string() + "': " + ec.message());
  }
}

rgb_image draw_annotated(const rgb_image& img, const std::vector<ocr_line>& lines) {
  quiet_leptonica();
  pix_ptr pix = pix_from_rgb(img);
  std::lock_guard<std::mutex> lock(font_mutex());
  L_BMF* font = label_font();
  if (!font) throw std::runtime_error("cannot create Leptonica's built-in bitmap font");
  for (const auto& line : lines) {
    if (line.confidence < 0.1 || trim(line.text).empty()) continue;
    std::unique_ptr<PTA, void (*)(PTA*)> pts(ptaCreate(4), [](PTA* p) { ptaDestroy(&p); });
    if (!pts) throw std::bad_alloc();
    for (const auto& p : line.box) ptaAddPt(pts.get(), static_cast<l_float32>(truncated(p.x)),
                                            static_cast<l_float32>(truncated(p.y)));
    pixRenderPolylineArb(pix.get(), pts.get(), 1, 255, 0, 0, 1);
    const l_int32 x = truncated(line.box[0].x);
    const l_int32 y = std::max<l_int32>(0, truncated(line.box[0].y) - 12);
    const std::string text = drawable_text(line.text);
    l_int32 width = 0, overflow = 0;
    // The font is placed by its baseline; the label's top goes to y.
    pixSetTextline(pix.get(), font, text.c_str(), 0xff000000u, x, y + font->baseline2, &width,
                   &overflow);
  }
  return rgb_from_pix(pix.get());
}

std::string summary_text(const std::vector<std::string>& log) {
  std::string joined;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (i) joined += '\n';
    joined += log[i];
  }
  return to_platform_newlines(joined);
}

debug_trace::debug_trace(const std::optional<std::filesystem::path>& dir) : ts_(local_timestamp()) {
  if (!dir || dir->empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec || !std::filesystem::is_directory(*dir)) {
    throw std::runtime_error("cannot create debug directory '" + dir->string() +
                             "': " + (ec ? ec.message() : std::string("a file of that name exists")));
  }
  stem_ = claim_trace_stem(*dir, ts_);
  dir_ = dir;
}

debug_trace::~debug_trace() {
  // A call ended by an error leaves no summary: drop the empty file that held the stem.
  if (dir_ && !finished_) {
    std::error_code ec;
    std::filesystem::remove(file(summary_suffix), ec);
  }
}

std::filesystem::path debug_trace::file(const std::string& suffix) const {
  return *dir_ / (stem_ + suffix);
}

void debug_trace::save_raw(const rgb_image& img) {
  if (on()) save_png(img, file(raw_suffix));
}

void debug_trace::save_annotated(const rgb_image& img, const std::vector<ocr_line>& lines) {
  if (on()) save_png(draw_annotated(img, lines), file(annotated_suffix));
}

std::optional<std::string> debug_trace::finish(std::optional<std::string> result) {
  if (on() && !log_.empty()) {
    // Replaces the empty file that claimed the stem.
    write_file_atomic(file(summary_suffix), summary_text(log_));
    finished_ = true;
  }
  return result;
}

}  // namespace dxa
