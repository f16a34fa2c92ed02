// Hostile and damaged input at every entrance of the pipeline: image files, the report
// template, recorded OCR results and page results. Each must end in a clear error that names
// the file and the fault, or in a normal bounded run; never a crash, undefined behaviour or
// an exhausted memory.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.hpp"
#include "common/files.hpp"
#include "common/json_text.hpp"
#include "common/text.hpp"
#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/page.hpp"
#include "dxa_parser/recorded_ocr.hpp"
#include "main/merge.hpp"
#include "main/worker.hpp"
#include "report_generator/report.hpp"
#include "report_generator/report_template.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dxa;

class BadInput : public ::testing::Test {
 protected:
  fs::path file(const std::string& name, const std::string& bytes) const {
    const fs::path p = dir_ / name;
    write_file_atomic(p, bytes);
    return p;
  }
  testing_support::temp_dir scratch_{"kelvora-badinput"};
  const fs::path dir_ = scratch_.path();
};

// --- PNG bytes, built and damaged by hand -----------------------------------------------------

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

const std::string png_signature = "\x89PNG\r\n\x1a\n";

// A PNG header stating the size, with correct checksums, and no image data.
std::string png_header_only(std::uint32_t w, std::uint32_t h) {
  return png_signature + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5)) +
         chunk("IEND", "");
}

// Offset of the first chunk of `type` (its length field) in a PNG file's bytes.
std::size_t chunk_at(const std::string& png, const std::string& type) {
  std::size_t at = png_signature.size();
  while (at + 8 <= png.size()) {
    const std::uint32_t len = (std::uint32_t{static_cast<unsigned char>(png[at])} << 24) |
                              (std::uint32_t{static_cast<unsigned char>(png[at + 1])} << 16) |
                              (std::uint32_t{static_cast<unsigned char>(png[at + 2])} << 8) |
                              std::uint32_t{static_cast<unsigned char>(png[at + 3])};
    if (png.compare(at + 4, 4, type) == 0) return at;
    at += 12 + len;
  }
  ADD_FAILURE() << "no " << type << " chunk";
  return 0;
}

rgb_image gradient(int w, int h) {
  rgb_image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (std::size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<std::uint8_t>(i * 7);
  return img;
}

TEST_F(BadInput, DamagedImageFilesAreRefusedNamingFileAndFault) {
  save_png(gradient(40, 30), dir_ / "good.png");
  const std::string good = read_file(dir_ / "good.png");

  std::string crc_ihdr = good;
  crc_ihdr[chunk_at(good, "IHDR") + 8 + 13] ^= 0x5a;  // first byte of the IHDR checksum
  std::string crc_idat = good;
  crc_idat[chunk_at(good, "IDAT") + 8 + 2] ^= 0x5a;  // a data byte: its checksum no longer fits

  struct row {
    const char* name;
    std::string bytes;
    const char* fault;  // the words the message must carry
  };
  const row rows[] = {
      {"empty.png", "", "empty"},
      {"text.png", "this is not an image\n", "not an image"},
      {"zero_size.png", png_header_only(0, 0), ""},
      {"zero_width.png", png_header_only(0, 10), ""},
      {"huge_header.png", png_header_only(20000, 20000), "too large"},
      {"widest.png", png_header_only(0x7fffffffu, 1), ""},
      {"crc_ihdr.png", crc_ihdr, ""},
      {"crc_idat.png", crc_idat, "damaged"},
      {"truncated.png", good.substr(0, good.size() / 2), ""},
      {"signature_only.png", png_signature, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path p = file(r.name, r.bytes);
    try {
      const rgb_image img = load_image(p);
      ADD_FAILURE() << "loaded " << img.width << " x " << img.height;
    } catch (const bad_input_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(p.string()), std::string::npos) << msg;
      EXPECT_NE(msg.find(r.fault), std::string::npos) << msg;
      EXPECT_GT(msg.size(), p.string().size() + 20) << "no fault named: " << msg;
    }
  }
  EXPECT_EQ(load_image(dir_ / "good.png").pixels, gradient(40, 30).pixels);
}

// A real, valid 20000 x 20000 PNG (1.2 GB as RGB): refused from its header, before decoding.
TEST_F(BadInput, HugeImageIsRefusedBeforeDecoding) {
  const fs::path p = dir_ / "huge.png";
  {
    PIX* pix = pixCreate(20000, 20000, 1);
    ASSERT_NE(pix, nullptr);
    ASSERT_EQ(pixWrite(p.string().c_str(), pix, IFF_PNG), 0);
    pixDestroy(&pix);
  }
  try {
    (void)load_image(p);
    ADD_FAILURE() << "a 20000 x 20000 image was decoded";
  } catch (const bad_input_error& e) {
    EXPECT_NE(std::string(e.what()).find("20000 x 20000"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
  }
  // The CLI's and the worker's way in: load_page refuses it the same way.
  EXPECT_THROW((void)load_page(p), bad_input_error);
}

// Tiny and empty captures through the real engine: no text, no page result, a whole trace.
TEST_F(BadInput, TinyImagesYieldNothingThroughTheRealEngine) {
  try {
    (void)get_reader();
  } catch (const ocr_unavailable_error& e) {
    GTEST_SKIP() << e.what();
  }
  for (int side : {1, 2, 3}) {
    SCOPED_TRACE(side);
    const fs::path debug = dir_ / ("debug" + std::to_string(side));
    EXPECT_EQ(process_dxa_image(gradient(side, side), debug), std::nullopt);
    EXPECT_EQ(process_dxa_image(gradient(side, side), std::nullopt), std::nullopt);
    int raws = 0, summaries = 0;
    for (const auto& e : fs::directory_iterator(debug)) {
      const std::string n = e.path().filename().string();
      if (n.find("_1_raw.png") != std::string::npos) ++raws;
      if (n.find("_3_summary.txt") != std::string::npos) {
        ++summaries;
        EXPECT_EQ(read_file(e.path()).rfind("=== DXA Parsing Debug Log [", 0), 0u);
      }
    }
    EXPECT_EQ(raws, 1);
    EXPECT_EQ(summaries, 1);
  }
  // A 1 x 1 PNG file is a valid image and loads as one.
  save_png(gradient(1, 1), dir_ / "one.png");
  EXPECT_EQ(load_image(dir_ / "one.png").width, 1);

  // An image with no pixels at all is refused with a clear error, with or without a trace.
  for (const auto& debug : {std::optional<fs::path>{}, std::optional<fs::path>{dir_ / "debug0"}}) {
    try {
      EXPECT_EQ(process_dxa_image(rgb_image{}, debug), std::nullopt);
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("0 x 0"), std::string::npos) << e.what();
    }
  }
}

// --- report template ---------------------------------------------------------------------------

TEST_F(BadInput, TemplateThatIsNotUtf8IsRefusedNamingFileAndOffset) {
  struct row {
    const char* name;
    std::string bytes;
    std::size_t offset;
  };
  const row rows[] = {
      {"latin1.txt", "EXAM: caf\xe9\n", 9},
      {"lone_continuation.txt", "\x80", 0},
      {"overlong.txt", "ab\xc0\xaf", 2},
      {"surrogate.txt", "{{ x }}\xed\xa0\x80", 7},
      {"cut_at_end.txt", "IMPRESSION: \xe2\x82", 12},
      {"utf16.txt", std::string("\xff\xfe" "E\0X\0", 6), 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path p = file(r.name, r.bytes);
    try {
      (void)load_report_template(p);
      ADD_FAILURE() << "accepted";
    } catch (const template_syntax_error&) {
      ADD_FAILURE() << "reported as a syntax error";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(p.string()), std::string::npos) << msg;
      EXPECT_NE(msg.find(std::to_string(r.offset)), std::string::npos) << msg;
    }
    EXPECT_EQ(read_file(p), r.bytes) << "the file was changed";
  }
}

TEST_F(BadInput, TenMegabyteTemplateRendersWhole) {
  const std::string line = "{% if AXIAL_BMD %}BMD {{ AXIAL_BMD }}{% else %}none{% endif %} & <x>\n";
  std::string text, expect;
  while (text.size() < 10u * 1024 * 1024) {
    text += line;
    expect += "BMD 0.963 & <x>\n";
  }
  expect.pop_back();  // one final line break is dropped
  const fs::path p = file("big.txt", text);
  report_context ctx;
  ctx["AXIAL_BMD"] = 0.963;
  const std::string out = render_report_template(load_report_template(p), ctx);
  EXPECT_EQ(out.size(), expect.size());
  EXPECT_TRUE(out == expect);
}

TEST_F(BadInput, DeeplyNestedBlocksNeverOverflowTheStack) {
  const int depth = 10000;
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  report_context ctx;
  ctx["t"] = "yes";
  ctx["f"] = 0.0;
  struct row {
    const char* name;
    std::string text;
    std::optional<std::string> output;  // nothing: a syntax error
  };
  const row rows[] = {
      {"all true", repeat("{% if t %}", depth) + "x" + repeat("{% endif %}", depth), "x"},
      {"innermost false", repeat("{% if t %}", depth) + "{% if f %}x{% endif %}" + repeat("{% endif %}", depth), ""},
      {"outermost false", "{% if f %}" + repeat("{% if t %}", depth) + "x" + repeat("{% endif %}", depth + 1), ""},
      {"else chain", repeat("{% if f %}a{% else %}", depth) + "b" + repeat("{% endif %}", depth), "b"},
      {"unclosed", repeat("{% if t %}", depth) + "x", std::nullopt},
      {"stray endifs", "x" + repeat("{% endif %}", depth), std::nullopt},
      {"deep parentheses", "{% if " + repeat("(", depth) + "t" + repeat(")", depth) + " %}z{% endif %}", "z"},
      {"long not chain", "{% if " + repeat("not ", depth + 1) + "f %}w{% endif %}", "w"},
      {"deep presence tests", repeat("{% if t is defined %}", depth) + "y" + repeat("{% endif %}", depth), "y"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    try {
      const std::string out = render_report_template(r.text, ctx);
      if (r.output) {
        EXPECT_EQ(out, *r.output);
      } else {
        ADD_FAILURE() << "rendered without a syntax error";
      }
    } catch (const template_syntax_error& e) {
      // A depth limit is a fair answer too, as long as it says so.
      if (r.output) {
        EXPECT_NE(e.message().find("nest"), std::string::npos) << e.message();
      }
      EXPECT_GE(e.line(), 1);
    }
  }
}

// --- recorded OCR results ----------------------------------------------------------------------

std::string recorded_line(const std::string& x, const std::string& y, const std::string& text,
                          const std::string& conf = "0.9") {
  return "[[[" + x + ", " + y + "], [" + x + ", " + y + "], [" + x + ", " + y + "], [" + x +
         ", " + y + "]], \"" + text + "\", " + conf + "]";
}

TEST_F(BadInput, RecordedResultWithNonNumbersIsRefusedNamingFile) {
  struct row {
    const char* name;
    std::string text;
  };
  const row rows[] = {
      {"nan.ocr.json", "[" + recorded_line("NaN", "10", "Neck") + "]"},
      {"infinity.ocr.json", "[" + recorded_line("Infinity", "10", "Neck") + "]"},
      {"overflow.ocr.json", "[" + recorded_line("1e400", "10", "Neck") + "]"},
      {"conf_overflow.ocr.json", "[" + recorded_line("1", "10", "Neck", "-1e999") + "]"},
      {"string_coordinate.ocr.json", "[" + recorded_line("\"12\"", "10", "Neck") + "]"},
      {"three_corners.ocr.json", "[[[[0,0],[1,0],[1,1]], \"Neck\", 0.9]]"},
      {"not_array.ocr.json", "{\"lines\": []}"},
      {"deep.ocr.json", std::string(100000, '[') + std::string(100000, ']')},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path p = file(r.name, r.text);
    try {
      (void)read_recorded_ocr(p);
      ADD_FAILURE() << "accepted";
    } catch (const bad_input_error& e) {
      EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
    }
  }
}

// Finite but absurd coordinates: centres, distances and drawing positions overflow to
// infinity if computed naively. The run must stay defined and end normally.
TEST_F(BadInput, RecordedResultWithHugeCoordinatesRunsToAnEnd) {
  const std::vector<std::string> texts = {"Lunar", "Neck", "BMD", "T-Score", "Z-Score",
                                          "0.712", "-2.5", "-1.9", "Left Femur", "Total"};
  // Beyond a billion pixels a recording is refused; up to it the extraction must cope.
  const std::vector<std::string> coords = {"1e308", "-1e308", "1.7976931348623157e308",
                                           "-1.7976931348623157e308", "1e154", "1e20",
                                           "1e9", "-1e9", "4e-320"};
  for (const auto& c : coords) {
    SCOPED_TRACE(c);
    std::string json = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i) json += ", ";
      // Alternate huge and ordinary values, so that sums and differences mix both.
      json += recorded_line(i % 2 ? c : std::to_string(10 * i), i % 3 ? c : "20", texts[i],
                            i % 4 ? "0.9" : c);
    }
    json += "]";
    const fs::path p = file("huge.ocr.json", json);
    std::vector<ocr_line> lines;
    try {
      lines = read_recorded_ocr(p);
    } catch (const bad_input_error& e) {
      // Refusing absurd geometry up front is a fair answer; it must name the file.
      EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
      continue;
    }
    const auto result = process_dxa_lines(lines, dir_ / "debug");
    if (result) {
      EXPECT_TRUE(parse_json_text(*result, "page result").is_array()) << *result;
    }

    // The worker draws nothing for recorded pages; through it the run ends with a report,
    // with no data, or with a logged error, and the clipboard payload is whole JSON.
    struct port final : desktop_port {
      std::vector<std::string> clipboard, notes;
      void notify(const std::string& t, const std::string& x) override { notes.push_back(t + ": " + x); }
      void set_clipboard(const std::string& text) override { clipboard.push_back(text); }
      void post_template_error(const template_syntax_error&) override { ADD_FAILURE(); }
    } rec;
    worker_settings s;
    s.debug_dir = dir_ / "debug";
    s.error_log = dir_ / "error.log";
    s.template_file = dir_ / "report_macro.txt";
    const auto outcome = perform_ocr_worker(rec, {page_input{lines, p.string()}}, s);
    if (outcome == worker_outcome::success) {
      ASSERT_EQ(rec.clipboard.size(), 1u);
      const std::string separator = "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n";
      const auto sep = rec.clipboard[0].find(separator);
      ASSERT_NE(sep, std::string::npos);
      EXPECT_NO_THROW(parse_json_text(rec.clipboard[0].substr(sep + separator.size()), "dump"));
    } else {
      EXPECT_NE(outcome, worker_outcome::template_error);
      EXPECT_TRUE(rec.clipboard.empty());
    }
  }
}

// --- page results with unexpected JSON types --------------------------------------------------

// Items of shapes no extraction writes. The merge keeps going or stops with an error of ours;
// the report refuses a damaged number naming the item and the field. Never an exception of
// the JSON library, whose message names neither.
TEST_F(BadInput, PageResultWithUnexpectedTypesGivesAClearError) {
  const char* const pages[] = {
      R"([{"BodyPart": 5, "TargetRow": "Neck", "BMD": 0.7, "T-Score": -1.0}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": ["Neck"], "BMD": 0.7, "T-Score": -1.0}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": {"a": 1}, "BMD": 0.7}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": 33, "BMD": 0.7}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": null, "BMD": 0.7}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": "0.7", "T-Score": -1.0}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 0.7, "T-Score": "low"}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": true, "T-Score": -1.0}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 0.7, "PreviousBMDChange": [1]}])",
      R"([{"BodyPart": "AXIAL", "TargetRow": "L1-L4", "BMD": 1.1, "Manufacturer": 3, "PreviousScanDate": 20220201, "FRAXScore": "14"}])",
      R"([{"BodyPart": "AXIAL", "TargetRow": "L1-L4", "BMD": 1.1, "FRAXScore": {"v": 14}}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 0.7}, {"BodyPart": "GLOBAL_PAGE", "TargetRow": "GLOBAL", "PreviousScanDate": ["2022-02-01"], "RegionChanges": {"neck": "x"}}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 0.7}, {"BodyPart": "GLOBAL_PAGE", "TargetRow": "GLOBAL", "PreviousScanDate": "2022-02-01", "RegionChanges": [["neck", -2.1]]}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 0.7, "T-Score": -1.0}, {"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": {"x": 1}, "T-Score": "a"}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 1e308, "T-Score": -1e308}, {"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": -1e308}])",
      R"([{"BodyPart": "FEMUR", "TargetRow": "Neck Left", "BMD": 18446744073709551615, "T-Score": -9223372036854775808}])",
  };
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    merged_results all_results;
    bool overwritten = false;
    std::vector<dxa_item> items;
    for (auto& e : parse_json_text(page, "page")) items.push_back(e);
    try {
      merge_page_items(all_results, overwritten, 0, items);
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << "merge leaked a JSON library error: " << e.what();
      continue;
    } catch (const std::exception& e) {
      EXPECT_GT(std::string(e.what()).size(), 0u);
      continue;
    }
    const auto final_list = all_results.final_list();
    try {
      const std::string report = build_report(final_list, dir_ / "report_macro.txt");
      EXPECT_EQ(report.rfind("EXAM: BONE MINERAL DENSITOMETRY", 0), 0u);
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << "report leaked a JSON library error: " << e.what();
    } catch (const std::runtime_error& e) {
      // The message names the damaged value (the item's field or its report name).
      const std::string msg = to_lower(e.what());
      EXPECT_TRUE(msg.find("bmd") != std::string::npos || msg.find("score") != std::string::npos ||
                  msg.find("change") != std::string::npos || msg.find("frax") != std::string::npos)
          << msg;
    }
    ordered_json dump = ordered_json::array();
    for (const auto& item : final_list) dump.push_back(item);
    EXPECT_NO_THROW(parse_json_text(to_json_text(dump), "dump"));
  }
}

}  // namespace
