// Capture files: every bad input is refused with the file and the fault named.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors.hpp"
#include "dxa_parser/image.hpp"
#include "dxa_parser/pix_image.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

// Bitwise CRC-32 in the reflected form that PNG chunks use. The mask 0u - (c & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Most significant byte first, as PNG stores its integers: 13 becomes 00 00 00 0d. The braces
// build the string from four chars, so zero bytes are kept.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG with a correct IHDR chunk and no image data.
std::string png_header(std::uint32_t width, std::uint32_t height) {
  // The explicit length 5 keeps the trailing zero bytes, which would otherwise end the literal
  // after two. They follow bit depth 8 and colour type 2 (RGB).
  const std::string body = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5);
  // The length 13 counts the data alone (4 + 4 + 5 bytes), while the CRC also covers the chunk
  // type. With the checksums correct, a refusal has to come from something other than a CRC
  // mismatch.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + body + be32(crc32(body)) + be32(0) +
         "IEND" + be32(crc32("IEND"));
}

class image_files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the running test keeps tests of this fixture apart when they run
    // at the same time.
    dir_ = fs::temp_directory_path() /
           ("dxa_image_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  std::string good_png_bytes() {
    rgb_image img{3, 2, std::vector<std::uint8_t>(18, 0)};
    // The largest value is 17 * 13 = 221, so no byte wraps.
    for (std::size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<std::uint8_t>(i * 13);
    save_png(img, dir_ / "good.png");
    std::ifstream in(dir_ / "good.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(image_files, bad_inputs_are_refused_naming_the_file_and_the_fault) {
  const std::string good = good_png_bytes();
  std::string damaged = good;
  // Four bytes of chunk type precede the data, so + 6 is the third data byte, just past the
  // two-byte zlib header.
  damaged[good.find("IDAT") + 6] ^= 0x5a;  // CRC of the image data no longer matches
  struct case_t {
    const char* what;
    fs::path path;
    const char* fault;
  };
  // An empty fault matches any message, so the zero width case checks only that the path is named.
  const std::vector<case_t> cases = {
      {"missing", dir_ / "nowhere.png", "not found"},
      {"directory", dir_, "directory"},
      {"empty", write("empty.png", ""), "empty"},
      {"not an image", write("notes.png", "Region BMD T-score\n"), "not an image"},
      {"truncated", write("cut.png", good.substr(0, good.size() / 2)), "damaged"},
      {"damaged chunk", write("crc.png", damaged), "damaged"},
      {"zero width", write("zero.png", png_header(0, 10)), ""},
      {"too large", write("huge.png", png_header(20000, 20000)), "too large"},
  };
  for (const auto& c : cases) {
    try {
      load_image(c.path);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const bad_input_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.path.string()), std::string::npos) << c.what << ": " << what;
      EXPECT_NE(what.find(c.fault), std::string::npos) << c.what << ": " << what;
    }
  }
}

TEST_F(image_files, png_round_trip_keeps_every_pixel) {
  rgb_image img{3, 2, {}};
  for (int i = 0; i < 18; ++i) img.pixels.push_back(static_cast<std::uint8_t>(i * 14));
  save_png(img, dir_ / "rt.png");
  const rgb_image back = load_image(dir_ / "rt.png");
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, img.pixels);

  rgb_image one{1, 1, {10, 20, 30}};
  save_png(one, dir_ / "one.png");
  EXPECT_EQ(load_image(dir_ / "one.png").pixels, one.pixels);
}

TEST_F(image_files, grey_palette_and_transparent_images_load_as_rgb) {
  pix_ptr grey(pixCreate(2, 1, 8));
  pixSetPixel(grey.get(), 0, 0, 40);
  pixSetPixel(grey.get(), 1, 0, 200);
  ASSERT_EQ(pixWrite((dir_ / "grey.png").c_str(), grey.get(), IFF_PNG), 0);
  EXPECT_EQ(load_image(dir_ / "grey.png").pixels, (std::vector<std::uint8_t>{40, 40, 40, 200, 200, 200}));

  pix_ptr mapped(pixCreate(2, 1, 8));
  PIXCMAP* cmap = pixcmapCreate(8);
  pixcmapAddColor(cmap, 255, 0, 0);
  pixcmapAddColor(cmap, 0, 0, 255);
  // The pix takes ownership of the colormap here, so it must not be destroyed separately.
  pixSetColormap(mapped.get(), cmap);
  // Pixel 0 keeps index 0 from the zeroed image and loads as red; index 1 is blue.
  pixSetPixel(mapped.get(), 1, 0, 1);
  ASSERT_EQ(pixWrite((dir_ / "mapped.png").c_str(), mapped.get(), IFF_PNG), 0);
  EXPECT_EQ(load_image(dir_ / "mapped.png").pixels, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));

  // Fully transparent pixels show the white they would be shown on.
  pix_ptr clear(pixCreate(1, 1, 32));
  // A new 32-bit pix counts three samples per pixel; without the fourth, the alpha would not be
  // written.
  pixSetSpp(clear.get(), 4);
  pixSetPixel(clear.get(), 0, 0, 0x11223300);
  ASSERT_EQ(pixWrite((dir_ / "clear.png").c_str(), clear.get(), IFF_PNG), 0);
  EXPECT_EQ(load_image(dir_ / "clear.png").pixels, (std::vector<std::uint8_t>{255, 255, 255}));
}

TEST_F(image_files, save_png_failures_name_the_path) {
  const fs::path target = dir_ / "no_such_dir" / "x.png";
  try {
    save_png(rgb_image{1, 1, {1, 2, 3}}, target);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  // A 2 x 2 image needs 12 bytes and gets 3; the refusal must leave no file behind.
  EXPECT_THROW(save_png(rgb_image{2, 2, {1, 2, 3}}, dir_ / "short.png"), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_ / "short.png"));
}

}  // namespace
}  // namespace dxa
