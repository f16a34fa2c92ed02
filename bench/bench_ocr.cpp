// OCR adapter benchmark and line-accuracy probe.
//
//   bench_ocr [--scale S] [--psm N] [--no-rules] [--no-invert] [--binarize] [--no-reread]
//             [--no-glyphs] [--repeat N] [--dump] [--debug PREFIX] [--decisions PREFIX]
//             [--plain DIR] PAGE.png...
//
// --debug writes the prepared images and {PREFIX}decisions.txt (every cell left unreadable
// and every vote, with its readings); --decisions writes only the latter.
//
// Per page: time of one whole recognition (preparation and every pass), lines found and,
// when PAGE.truth.ocr.json lies beside it, how many truth lines were read exactly (same text,
// centre within 4 px). Ends with the process's peak memory (ru_maxrss).
//
// --plain DIR: DIR/{stem}.png is the page scaled 3x; each repetition times our recognition and
// then one plain Tesseract pass over that image (sparse text, whole model, text out) in turn,
// in this process, so that the machine's drift and the CLI's start-up weigh on neither side.
// Prints the best of each and their ratio; the peak memory then counts both engines.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_tesseract.hpp"

namespace {

struct truth_line {
  double cx, cy;
  std::string text;
};

std::vector<truth_line> read_truth(const std::filesystem::path& path) {
  std::vector<truth_line> out;
  std::ifstream in(path);
  if (!in) return out;
  const auto j = nlohmann::json::parse(in);
  for (const auto& line : j) {
    double l = 1e18, r = -1e18, t = 1e18, b = -1e18;
    for (const auto& p : line[0]) {
      l = std::min(l, p[0].get<double>());
      r = std::max(r, p[0].get<double>());
      t = std::min(t, p[1].get<double>());
      b = std::max(b, p[1].get<double>());
    }
    out.push_back({(l + r) / 2, (t + b) / 2, line[1].get<std::string>()});
  }
  return out;
}

// What the extraction compares: letters and digits (case-free), with decimal points and minus
// signs, which decide values. Spaces, brackets and the superscript of "cm²" do not matter.
std::string key(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    else if (c == '.' || c == '-') out += static_cast<char>(c);
  }
  return out;
}

bool numeric(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789.-%") == std::string::npos;
}

struct tally {
  int total = 0, right = 0, exact = 0, low_conf = 0, numbers = 0, numbers_right = 0, sign_lost = 0, pages = 0;
  double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  dxa::ocr_options opt;
  int repeat = 1;
  bool dump = false;
  std::filesystem::path plain_dir;
  std::vector<std::filesystem::path> pages;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--scale" && i + 1 < argc) opt.scale = std::atof(argv[++i]);
    else if (a == "--psm" && i + 1 < argc) opt.page_seg_mode = std::atoi(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-rules") opt.remove_rules = false;
    else if (a == "--no-invert") opt.invert_dark = false;
    else if (a == "--binarize") opt.binarize = true;
    else if (a == "--no-glyphs") opt.check_glyphs = false;
    else if (a == "--no-reread") opt.reread_numbers = opt.reread_labels = false;
    else if (a == "--dump") dump = true;
    else if (a == "--plain" && i + 1 < argc) plain_dir = argv[++i];
    else if (a == "--debug" && i + 1 < argc) opt.debug_prefix = argv[++i];
    else if (a == "--decisions" && i + 1 < argc) {
      opt.debug_prefix = argv[++i];
      opt.debug_images = false;
    }
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    } else pages.emplace_back(a);
  }
  auto engine = dxa::make_tesseract_engine(std::nullopt, opt);
  tesseract::TessBaseAPI plain;
  if (!plain_dir.empty() && plain.Init(nullptr, "eng") != 0) {
    std::fprintf(stderr, "bench_ocr: cannot load the English model for the plain pass\n");
    return 2;
  }
  std::map<std::string, tally> families;
  for (const auto& page : pages) {
    const dxa::rgb_image img = dxa::load_image(page);
    PIX* plain_image = nullptr;
    if (!plain_dir.empty()) {
      const auto path = plain_dir / (page.stem().string() + ".png");
      plain_image = pixRead(path.c_str());
      if (!plain_image) {
        std::fprintf(stderr, "bench_ocr: cannot read %s\n", path.c_str());
        return 2;
      }
    }
    dxa::ocr_result result;
    double best = 1e18, best_plain = 1e18;
    for (int k = 0; k < repeat; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      result = engine->recognize(img);
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
      if (plain_image) {
        const auto p0 = std::chrono::steady_clock::now();
        plain.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        plain.SetImage(plain_image);
        std::unique_ptr<char[]> text(plain.GetUTF8Text());
        const auto p1 = std::chrono::steady_clock::now();
        best_plain = std::min(best_plain, std::chrono::duration<double>(p1 - p0).count());
      }
    }
    if (plain_image) {
      pixDestroy(&plain_image);
      std::printf("%-32s ours %7.3f s  plain 3x %7.3f s  ratio %.2f\n", page.filename().c_str(),
                  best, best_plain, best / best_plain);
    }
    const auto& lines = result ? *result : std::vector<dxa::ocr_line>{};
    std::string stem = page.stem().string();
    std::string family = stem.substr(0, stem.find('_'));
    if (std::ifstream meta(page.parent_path() / (stem + ".meta.json")); meta) {
      family = nlohmann::json::parse(meta).value("family", family);
    }
    tally& f = families[family];
    ++f.pages;
    f.seconds += best;
    const auto truth = read_truth(page.parent_path() / (stem + ".truth.ocr.json"));
    int right = 0, exact = 0, low_conf = 0;
    for (const auto& t : truth) {
      bool ok = false, lost_sign = false;
      for (const auto& l : lines) {
        const double cx = (l.box[0].x + l.box[2].x) / 2, cy = (l.box[0].y + l.box[2].y) / 2;
        if (std::abs(cx - t.cx) > 4 || std::abs(cy - t.cy) > 4) continue;
        if (l.text == t.text) ++exact;
        if (key(l.text) == key(t.text)) {
          ok = true;
          low_conf += l.confidence < 0.1;
        }
        else if (t.text[0] == '-' && l.text == t.text.substr(1)) lost_sign = true;
      }
      ++f.total;
      f.exact += exact > 0;
      exact = 0;
      f.right += ok;
      if (numeric(t.text)) {
        ++f.numbers;
        f.numbers_right += ok;
        f.sign_lost += !ok && lost_sign;
      }
      right += ok;
      if (!ok && dump) {
        std::string seen;
        double best_d = 1e18;
        for (const auto& l : lines) {
          const double cx = (l.box[0].x + l.box[2].x) / 2, cy = (l.box[0].y + l.box[2].y) / 2;
          const double d = std::hypot(cx - t.cx, cy - t.cy);
          if (d < best_d && d < 40) {
            best_d = d;
            seen = l.text + " (" + std::to_string(static_cast<int>(d)) + " px, conf " +
                   std::to_string(l.confidence).substr(0, 4) + ")";
          }
        }
        std::printf("  MISSED %-28s at %4.0f,%4.0f  read: %s\n", t.text.c_str(), t.cx, t.cy,
                    seen.c_str());
      }
    }
    std::printf("%-32s %7.3f s  %3zu lines  %d/%zu truth lines\n", page.filename().c_str(), best,
                lines.size(), right, truth.size());
    f.low_conf += low_conf;
    if (dump) {
      for (const auto& l : lines) {
        std::printf("    [%4.0f %4.0f %4.0f %4.0f] %.2f %s\n", l.box[0].x, l.box[0].y, l.box[2].x,
                    l.box[2].y, l.confidence, l.text.c_str());
      }
    }
  }
  for (const auto& [name, f] : families) {
    std::printf("%-8s pages %2d  exact %.1f %%  lines %4d/%4d (%.1f %%)  numbers %4d/%4d (%.1f %%)  signs lost %d"
                "  right but conf < 0.1: %d  mean %.3f s/page\n",
                name.c_str(), f.pages, f.total ? 100.0 * f.exact / f.total : 0.0, f.right, f.total, f.total ? 100.0 * f.right / f.total : 0.0,
                f.numbers_right, f.numbers, f.numbers ? 100.0 * f.numbers_right / f.numbers : 0.0,
                f.sign_lost, f.low_conf, f.pages ? f.seconds / f.pages : 0.0);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory %.1f MB\n", ru.ru_maxrss / 1024.0);
  return 0;
}
