#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/regex.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/ocr_glyphs.hpp"
#include "dxa_parser/ocr_lines.hpp"
#include "dxa_parser/ocr_preprocess.hpp"
#include "dxa_parser/ocr_tesseract.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {

namespace {

#ifdef _WIN32
constexpr const char* null_device = "NUL";
#else
constexpr const char* null_device = "/dev/null";
#endif

std::string tessdata_description(const std::optional<std::filesystem::path>& tessdata) {
  if (tessdata) return "'" + tessdata->string() + "'";
  if (const char* env = std::getenv("TESSDATA_PREFIX"); env && *env) {
    return "'" + std::string(env) + "' (TESSDATA_PREFIX)";
  }
  return "the system tessdata directory";
}

// Height (recognition pixels) to which a re-read cell is scaled.
constexpr double reread_height = 40.0;

// Text the page pass made of a number cell: digits with whatever it read the minus sign and
// decimal point as (quotes, dashes, middle dots).
bool looks_numeric(const std::string& text) {
  static const dxa::regex pattern(R"(^[-\x{2010}-\x{2015}\x{2212}~_'"\x{2018}-\x{201D}\x{00B7}.,:;]*[0-9][0-9.,:;'\x{00B7}]*%?$)");
  return text.size() <= 12 && pattern.search(text);
}

bool is_number(const std::string& text) {
  static const dxa::regex pattern(R"(^-?[0-9]+(\.[0-9]+)?%?$)");
  return pattern.search(text);
}

// Leftmost x a cell's ink may reach: short of the line or grid line to its left.
double left_limit(const std::vector<ocr_line>& lines, std::size_t i,
                  const std::vector<ocr_rule>& rules) {
  const ocr_line& line = lines[i];
  const double left = line.box[0].x, top = line.box[0].y, bottom = line.box[2].y;
  double limit = -1e9;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& other = lines[k];
    if (k == i || other.box[2].x > left || other.box[2].y < top || other.box[0].y > bottom) {
      continue;
    }
    limit = std::max(limit, other.box[2].x + 2);
  }
  for (const ocr_rule& rule : rules) {
    if (rule.x < left && rule.top < bottom && rule.bottom > top) {
      limit = std::max(limit, rule.x + 2);
    }
  }
  return limit;
}

// Short labels the page pass read with little confidence: row labels such as "L1-L4", "L1".
bool doubtful_label(const ocr_line& line) {
  return line.confidence < 0.75 && line.text.size() <= 12;
}

class tesseract_engine final : public ocr_engine {
 public:
  tesseract_engine(const std::optional<std::filesystem::path>& tessdata,
                   const ocr_options& options)
      : options_(options) {
    quiet_leptonica();
    std::string path;
    if (tessdata) {
      path = tessdata->string();
    } else if (const char* env = std::getenv("TESSDATA_PREFIX"); env && *env) {
      path = env;
    }
    // LSTM only: the legacy engine is not in the shipped model and would only add time.
    if (api_.Init(path.empty() ? nullptr : path.c_str(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
      throw ocr_unavailable_error(
          "OCR engine not installed: the Tesseract English model (eng.traineddata) cannot be "
          "loaded from " + tessdata_description(tessdata) +
          "; the OCR pipeline will fail until it is installed");
    }
    // Tesseract's per-page diagnostics ("Empty page!!" and the like) are noise for a tray tool.
    api_.SetVariable("debug_file", null_device);
  }

  ocr_result recognize(const rgb_image& img) override {
    pix_ptr rgb = pix_from_rgb(img);
    std::lock_guard lock(mutex_);
    prepared_page page = prepare_page(rgb.get(), options_);
    std::vector<ocr_word> words = read_words(page);
    std::vector<ocr_line> lines = group_words_into_lines(std::move(words), page.rules);
    if (options_.reread_numbers || options_.reread_labels) reread_cells(page, lines);
    if (options_.check_glyphs) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (looks_numeric(lines[i].text)) {
          check_number_glyphs(page.native.get(), lines[i], left_limit(lines, i, page.rules));
        }
      }
    }
    sort_reading_order(lines);
    return lines;
  }

 private:
  std::vector<ocr_word> read_words(const prepared_page& page) {
    api_.SetPageSegMode(static_cast<tesseract::PageSegMode>(options_.page_seg_mode));
    api_.SetImage(page.image.get());
    api_.SetSourceResolution(300);
    if (api_.Recognize(nullptr) != 0) {
      throw std::runtime_error("OCR engine failed to recognise the page");
    }
    std::vector<ocr_word> words;
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (!it) return words;
    const auto level = tesseract::RIL_WORD;
    do {
      if (it->Empty(level)) continue;
      std::unique_ptr<char[]> text(it->GetUTF8Text(level));
      int l = 0, t = 0, r = 0, b = 0;
      if (!text || !it->BoundingBox(level, &l, &t, &r, &b)) continue;
      words.push_back(ocr_word{l / page.scale, t / page.scale, r / page.scale, b / page.scale,
                               text.get(), it->Confidence(level)});
    } while (it->Next(level));
    return words;
  }

  struct reread_job {
    std::size_t line = 0;
    bool numeric = false;
    l_int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // crop, native pixels (exclusive ends)
    double scale = 1;
    l_int32 px = 0, py = 0, pw = 0, ph = 0;  // where its scaled crop sits in the strip
  };

  // Short cells that the page pass is known to garble are read again alone, each a small
  // crop scaled up and read as one line: numbers with a digits-only whitelist (the page pass
  // drops minus signs and decimal points), and doubtful short labels ("L1-L4", "L1"). All
  // crops go into one strip image, so the engine gets one image for the whole pass.
  void reread_cells(const prepared_page& page, std::vector<ocr_line>& lines) {
    std::vector<reread_job> jobs = plan_rereads(page, lines);
    if (jobs.empty()) return;
    pix_ptr strip = build_strip(page, jobs);
    if (!options_.debug_prefix.empty()) {
      pixWrite((options_.debug_prefix + "strip.png").c_str(), strip.get(), IFF_PNG);
    }
    api_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api_.SetImage(strip.get());
    api_.SetSourceResolution(300);
    for (bool numeric : {true, false}) {
      api_.SetVariable("tessedit_char_whitelist", numeric ? "0123456789-.%" : "");
      for (const reread_job& job : jobs) {
        if (job.numeric != numeric) continue;
        api_.SetRectangle(job.px, job.py, job.pw, job.ph);
        if (api_.Recognize(nullptr) != 0) continue;
        apply_reread(job, lines[job.line]);
      }
    }
    api_.SetVariable("tessedit_char_whitelist", "");
  }

  std::vector<reread_job> plan_rereads(const prepared_page& page,
                                       const std::vector<ocr_line>& lines) const {
    std::vector<reread_job> jobs;
    const l_int32 width = pixGetWidth(page.native.get());
    const l_int32 height = pixGetHeight(page.native.get());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ocr_line& line = lines[i];
      const bool numeric = options_.reread_numbers && looks_numeric(line.text);
      const bool label = options_.reread_labels && !numeric && doubtful_label(line);
      if (!numeric && !label) continue;
      const double left = line.box[0].x, top = line.box[0].y;
      const double right = line.box[2].x, bottom = line.box[2].y;
      const double h = bottom - top;
      // Widen to the left, where a dropped minus sign sits, but never into the next cell.
      const double crop_left = std::min(
          left, std::max(left - (numeric ? 0.9 : 0.3) * h, left_limit(lines, i, page.rules)));
      reread_job job;
      job.line = i;
      job.numeric = numeric;
      job.x0 = std::clamp(static_cast<l_int32>(std::floor(crop_left)), 0, width);
      job.x1 = std::clamp(static_cast<l_int32>(std::ceil(right + 2)), 0, width);
      job.y0 = std::clamp(static_cast<l_int32>(std::floor(top - 2)), 0, height);
      job.y1 = std::clamp(static_cast<l_int32>(std::ceil(bottom + 2)), 0, height);
      if (job.x1 - job.x0 < 2 || job.y1 - job.y0 < 2) continue;
      job.scale = std::clamp(reread_height / std::max(1.0, h), 2.0, 8.0);
      jobs.push_back(job);
    }
    return jobs;
  }

  pix_ptr build_strip(const prepared_page& page, std::vector<reread_job>& jobs) const {
    constexpr l_int32 pad = 16;
    std::vector<pix_ptr> crops;
    l_int32 strip_w = 0, strip_h = pad;
    for (reread_job& job : jobs) {
      BOX* box = boxCreate(job.x0, job.y0, job.x1 - job.x0, job.y1 - job.y0);
      pix_ptr crop(pixClipRectangle(page.native.get(), box, nullptr));
      boxDestroy(&box);
      if (!crop) throw std::runtime_error("OCR re-read: cannot crop a cell");
      pix_ptr scaled(pixScaleGrayLI(crop.get(), static_cast<l_float32>(job.scale),
                                    static_cast<l_float32>(job.scale)));
      if (!scaled) throw std::runtime_error("OCR re-read: cannot scale a cell");
      job.px = pad;
      job.py = strip_h;
      job.pw = pixGetWidth(scaled.get());
      job.ph = pixGetHeight(scaled.get());
      strip_w = std::max(strip_w, job.pw + 2 * pad);
      strip_h += job.ph + pad;
      crops.push_back(std::move(scaled));
    }
    pix_ptr strip(pixCreate(strip_w, strip_h, 8));
    if (!strip) throw std::bad_alloc();
    pixSetAllGray(strip.get(), 255);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      pixRasterop(strip.get(), jobs[k].px, jobs[k].py, jobs[k].pw, jobs[k].ph, PIX_SRC,
                  crops[k].get(), 0, 0);
    }
    // Rectangles get a margin of white around the crop: Tesseract reads a line that touches
    // the rectangle's edge badly.
    for (reread_job& job : jobs) {
      job.px -= pad / 2;
      job.py -= pad / 2;
      job.pw += pad;
      job.ph += pad;
    }
    // Binarised: measured better than grey for these single-line reads.
    pix_ptr binary(pixThresholdToBinary(strip.get(), 170));
    if (!binary) throw std::runtime_error("OCR re-read: cannot binarise the cells");
    return binary;
  }

  void apply_reread(const reread_job& job, ocr_line& line) {
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (!it) return;
    std::string text;
    double conf_sum = 0;
    int count = 0;
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    const auto level = tesseract::RIL_WORD;
    do {
      if (it->Empty(level)) continue;
      std::unique_ptr<char[]> word(it->GetUTF8Text(level));
      int wl = 0, wt = 0, wr = 0, wb = 0;
      if (!word || !it->BoundingBox(level, &wl, &wt, &wr, &wb)) continue;
      // Numbers are one token: "- 1.8" is the minus sign read as a word of its own.
      if (!text.empty() && !job.numeric) text += ' ';
      text += word.get();
      conf_sum += it->Confidence(level);
      ++count;
      l = std::min(l, job.x0 + (wl - job.px - 8) / job.scale);
      r = std::max(r, job.x0 + (wr - job.px - 8) / job.scale);
      t = std::min(t, job.y0 + (wt - job.py - 8) / job.scale);
      b = std::max(b, job.y0 + (wb - job.py - 8) / job.scale);
    } while (it->Next(level));
    if (count == 0) return;
    const double confidence = conf_sum / count / 100.0;

    if (job.numeric) {
      if (!is_number(text) || confidence < 0.5) return;
    } else if (confidence <= line.confidence) {
      return;
    }
    line.text = text;
    line.confidence = confidence;
    // The re-read may have found a minus sign left of the old box; keep the box in step.
    const double left = std::min(line.box[0].x, l), right = std::max(line.box[2].x, r);
    const double top = std::min(line.box[0].y, t), bottom = std::max(line.box[2].y, b);
    line.box = {ocr_point{left, top}, ocr_point{right, top}, ocr_point{right, bottom},
                ocr_point{left, bottom}};
  }

  ocr_options options_;
  std::mutex mutex_;  // one TessBaseAPI is not safe for overlapping calls
  tesseract::TessBaseAPI api_;
};

std::mutex reader_mutex;
// Created once and never destroyed, not even at exit: Tesseract's global dictionary cache is a
// function-local static made after this one, so it is torn down first, and an engine destroyed
// at exit would hand its dictionaries back to a cache that no longer exists (and leak them).
std::unique_ptr<ocr_engine>& _reader = *new std::unique_ptr<ocr_engine>();
std::ostream* startup_stream = &std::cout;

}  // namespace

std::unique_ptr<ocr_engine> make_tesseract_engine(
    const std::optional<std::filesystem::path>& tessdata, const ocr_options& options) {
  return std::make_unique<tesseract_engine>(tessdata, options);
}

ocr_engine& get_reader() {
  std::lock_guard lock(reader_mutex);
  if (!_reader) {
    auto engine = make_tesseract_engine();
    if (startup_stream) {
      *startup_stream << "OCR engine initialised (Tesseract 5, CPU mode, text direction "
                         "classification disabled)."
                      << std::endl;
    }
    _reader = std::move(engine);
  }
  return *_reader;
}

void set_reader_startup_stream(std::ostream* out) {
  std::lock_guard lock(reader_mutex);
  startup_stream = out;
}

void install_reader(std::unique_ptr<ocr_engine> engine) {
  std::lock_guard lock(reader_mutex);
  _reader = std::move(engine);
}

}  // namespace dxa
