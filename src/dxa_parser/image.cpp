/*
 * Moves images between files on disk, Leptonica's 32-bit pixel words and the packed RGB bytes of
 * rgb_image. Loading runs from cheap file checks through format and header checks to the full
 * decode, then unpacks the result; saving packs the bytes and writes a PNG. Bad input to a load
 * ends in bad_input_error with the path and the fault. Both directions first silence Leptonica's
 * own messages, a process-wide setting, so its return values are what reveals a failure.
 */
#include "dxa_parser/image.hpp"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/errors.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {

namespace {

// A capture this large is not a screenshot; decoding it would only exhaust memory.
constexpr long long max_image_pixels = 100'000'000;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Never returns, so code after a failed check in load_image may rely on that check having passed.
[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& fault) {
  throw bad_input_error("cannot read image " + quoted(path) + ": " + fault);
}

const char* format_name(l_int32 format) {
  switch (format) {
    case IFF_PNG: return "PNG";
    case IFF_JFIF_JPEG: return "JPEG";
    case IFF_BMP: return "BMP";
    case IFF_TIFF: case IFF_TIFF_PACKBITS: case IFF_TIFF_RLE: case IFF_TIFF_G3:
    case IFF_TIFF_G4: case IFF_TIFF_LZW: case IFF_TIFF_ZIP: case IFF_TIFF_JPEG:
      return "TIFF";
    case IFF_PNM: return "PNM";
    case IFF_GIF: return "GIF";
    case IFF_WEBP: return "WebP";
    case IFF_JP2: return "JPEG 2000";
    default: return "image";
  }
}

}  // namespace

void quiet_leptonica() {
  // A static local is initialised once, even when several threads arrive together, so repeated
  // calls cost almost nothing.
  static const bool done = [] {
    setMsgSeverity(L_SEVERITY_NONE);
    return true;
  }();
  (void)done;
}

pix_ptr pix_from_rgb(const rgb_image& img) {
  // The sign tests come first because a negative size cast to size_t would become huge. A 2 x 2
  // image must hold exactly 12 bytes.
  if (img.width <= 0 || img.height <= 0 ||
      img.pixels.size() != static_cast<std::size_t>(img.width) * img.height * 3) {
    throw std::invalid_argument("RGB image of " + std::to_string(img.width) + " x " +
                                std::to_string(img.height) + " pixels has " +
                                std::to_string(img.pixels.size()) + " bytes");
  }
  pix_ptr pix(pixCreate(img.width, img.height, 32));
  if (!pix) throw std::bad_alloc();
  l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  const std::uint8_t* src = img.pixels.data();
  for (int y = 0; y < img.height; ++y) {
    l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < img.width; ++x, src += 3) {
      // Bytes are widened before shifting, since 200 << 24 would overflow an int. Bytes 1, 2, 3
      // become 0x01020300, the lowest byte staying 0.
      line[x] = (l_uint32{src[0]} << L_RED_SHIFT) | (l_uint32{src[1]} << L_GREEN_SHIFT) |
                (l_uint32{src[2]} << L_BLUE_SHIFT);
    }
  }
  return pix;
}

// An empty 0 x 0 image signals failure, including a null input, and load_image tests for it. The
// caller keeps ownership of pix.
rgb_image rgb_from_pix(PIX* pix) {
  rgb_image out;
  if (!pix) return out;
  pix_ptr rgb(pixConvertTo32(pix));
  if (!rgb) return out;
  if (pixGetSpp(rgb.get()) == 4) {
    // Transparent screenshot areas are shown on white.
    pix_ptr blended(pixAlphaBlendUniform(rgb.get(), 0xffffff00));
    if (!blended) return out;
    rgb = std::move(blended);
  }
  out.width = pixGetWidth(rgb.get());
  out.height = pixGetHeight(rgb.get());
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  const l_uint32* data = pixGetData(rgb.get());
  const l_int32 wpl = pixGetWpl(rgb.get());
  std::uint8_t* dst = out.pixels.data();
  for (int y = 0; y < out.height; ++y) {
    const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (int x = 0; x < out.width; ++x) {
      // The casts keep the low eight bits: 0x01020300 >> 16 is 0x0102, stored as 2 for green.
      const l_uint32 v = line[x];
      *dst++ = static_cast<std::uint8_t>(v >> L_RED_SHIFT);
      *dst++ = static_cast<std::uint8_t>(v >> L_GREEN_SHIFT);
      *dst++ = static_cast<std::uint8_t>(v >> L_BLUE_SHIFT);
    }
  }
  return out;
}

rgb_image load_image(const std::filesystem::path& path) {
  quiet_leptonica();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) refuse(path, "file not found");
  if (std::filesystem::is_directory(status)) refuse(path, "is a directory, not an image file");
  // On failure file_size returns the largest possible value, not 0, so ec is tested before the
  // size.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) refuse(path, "cannot determine its size (" + ec.message() + ")");
  if (size == 0) refuse(path, "file is empty");
  {
    // Tells an unreadable file from an unknown format; the scope closes it before Leptonica opens
    // the path itself.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) refuse(path, "file cannot be opened for reading");
  }

  const std::string name = path.string();
  l_int32 format = IFF_UNKNOWN;
  if (findFileFormat(name.c_str(), &format) != 0 || format == IFF_UNKNOWN) {
    refuse(path, "not an image (unrecognised file format)");
  }
  const std::string kind = format_name(format);

  // Check the stated size before decoding, so that a huge or zero-size header never reaches
  // the decoder's allocation.
  l_int32 w = 0, h = 0, bps = 0, spp = 0, iscmap = 0;
  if (pixReadHeader(name.c_str(), &format, &w, &h, &bps, &spp, &iscmap) != 0) {
    refuse(path, kind + " header is damaged or unreadable");
  }
  if (w <= 0 || h <= 0) {
    refuse(path, "image has no pixels (" + std::to_string(w) + " x " + std::to_string(h) + ")");
  }
  // Multiplied as long long because 50,000 x 50,000 overflows 32 bits. Exactly 10,000 x 10,000
  // still passes.
  if (static_cast<long long>(w) * h > max_image_pixels) {
    refuse(path, "image of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels is too large (more than 100 megapixels)");
  }

  // Leptonica refuses damaged JPEG data unless asked to continue, so every decoder error
  // surfaces here.
  pix_ptr pix(pixRead(name.c_str()));
  if (!pix) refuse(path, kind + " data is damaged or truncated");

  rgb_image img = rgb_from_pix(pix.get());
  if (img.width <= 0 || img.height <= 0) {
    refuse(path, kind + " image of depth " + std::to_string(pixGetDepth(pix.get())) +
                     " cannot be converted to RGB");
  }
  return img;
}

void save_png(const rgb_image& img, const std::filesystem::path& path) {
  quiet_leptonica();
  pix_ptr pix;
  try {
    // invalid_argument is not a runtime_error, so it is rethrown as the type callers are promised,
    // with the path added.
    pix = pix_from_rgb(img);
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error("cannot write PNG '" + path.string() + "': " + e.what());
  }
  if (pixWrite(path.string().c_str(), pix.get(), IFF_PNG) != 0) {
    throw std::runtime_error("cannot write PNG '" + path.string() +
                             "': the file cannot be created or written");
  }
}

}  // namespace dxa
