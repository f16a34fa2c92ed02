// page: one page's result text; ocr: the engine's lines of an image as a recorded OCR result.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.hpp"
#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/page.hpp"
#include "dxa_parser/recorded_ocr.hpp"

namespace fs = std::filesystem;

namespace dxa::cli {

namespace {

struct page_options {
  std::string debug_dir;
  std::string page;
};

// Prints nothing when the page yields no result. Exceptions are not caught here; they reach the
// handlers in main, which choose the exit code.
int run_page(const page_options& opt) {
  const page_input page = load_page(opt.page);
  std::optional<fs::path> debug_dir;
  // An empty string stands for an option that was not given, so the trace directory stays unset.
  if (!opt.debug_dir.empty()) debug_dir = fs::path(opt.debug_dir);
  const auto result = process_page(page, debug_dir);
  if (!result) return nothing_found;
  std::cout << *result;
  std::cout.flush();
  return done;
}

// Unlike run_page, this returns done even when the engine gives no result: an empty line list is
// then printed as the recording.
int run_ocr(const std::string& image_path) {
  const rgb_image img = load_image(image_path);
  const ocr_result lines = get_reader().recognize(img);
  std::cout << recorded_ocr_text(lines ? *lines : std::vector<ocr_line>{});
  std::cout.flush();
  return done;
}

}  // namespace

void add_page_commands(CLI::App& app) {
  // CLI11 keeps references to the bound fields and fills them during parsing, after this function
  // has returned. The callback's copy of the shared pointer keeps them alive until then; a plain
  // local would dangle.
  auto opt = std::make_shared<page_options>();
  auto* page = app.add_subcommand(
      "page",
      "Extracts one page (an image or a recorded OCR result *.ocr.json) and prints its page "
      "result (JSON); exit code 1 and no output when the page yields nothing.");
  page->add_option("--debug-dir", opt->debug_dir, "write the page's debug trace here");
  page->add_option("PAGE", opt->page, "page image or recorded OCR result")->required();
  page->callback([opt] { result_code() = run_page(*opt); });

  auto image = std::make_shared<std::string>();
  auto* ocr = app.add_subcommand(
      "ocr", "Runs the OCR engine over an image and prints its lines as a recorded OCR result.");
  ocr->add_option("IMAGE", *image, "image file (PNG, JPEG, BMP, TIFF, ...)")->required();
  ocr->callback([image] { result_code() = run_ocr(*image); });
}

}  // namespace dxa::cli
