// Slideshow files for the player's Windows tests: pictures of each kind made
// from a Bitmap, a short wave file, and a package appended to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codec/tests/TestPictures.h"
#include "common/LatinCase.h"
#include "common/Text.h"
#include "crypto/ItemSeal.h"
#include "engine/raster/Bitmap.h"
#include "package/QuellorArchiver.h"

namespace lmv::player_test {

// A picture of four coloured quarters, so that a wrong orientation or a
// misplaced copy shows.
inline Bitmap Quarters(int w, int h, Pixel topLeft, Pixel topRight, Pixel bottomLeft, Pixel bottomRight) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? topLeft : topRight) : (x < w / 2 ? bottomLeft : bottomRight));
  return b;
}

inline std::string ToString(const test::Bytes& b) { return std::string(b.begin(), b.end()); }

// A 24-bit bottom-up BMP file.
inline std::string EncodeBmp(const Bitmap& b) {
  const int stride = (b.Width() * 3 + 3) / 4 * 4;
  test::ByteWriter w;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(stride * b.Height());
  w.text("BM").u32(54 + dataSize).u32(0).u32(54);
  w.u32(40).u32(static_cast<std::uint32_t>(b.Width())).u32(static_cast<std::uint32_t>(b.Height()));
  w.u16(1).u16(24).u32(0).u32(dataSize).u32(2835).u32(2835).u32(0).u32(0);
  for (int y = b.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < b.Width(); ++x) {
      const Pixel p = b.PixelAt(x, y);
      w.u8(BlueOf(p)).u8(GreenOf(p)).u8(RedOf(p));
    }
    for (int pad = b.Width() * 3; pad < stride; ++pad) w.u8(0);
  }
  return ToString(w.take());
}

inline std::vector<test::Bytes> RgbRows(const Bitmap& b) {
  std::vector<test::Bytes> rows;
  for (int y = 0; y < b.Height(); ++y) {
    test::Bytes row;
    for (int x = 0; x < b.Width(); ++x) {
      const Pixel p = b.PixelAt(x, y);
      row.insert(row.end(), {static_cast<std::uint8_t>(RedOf(p)), static_cast<std::uint8_t>(GreenOf(p)),
                             static_cast<std::uint8_t>(BlueOf(p))});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

inline std::string EncodePng(const Bitmap& b) {
  test::PngSource s;
  s.width = b.Width();
  s.height = b.Height();
  s.rows = RgbRows(b);
  return ToString(test::EncodePng(s));
}

inline std::string EncodeJpeg(const Bitmap& b) {
  test::JpegSource s;
  s.width = b.Width();
  s.height = b.Height();
  for (const auto& row : RgbRows(b)) s.samples.insert(s.samples.end(), row.begin(), row.end());
  return ToString(test::EncodeJpeg(s));
}

// `ms` milliseconds of 8-bit mono PCM at 8000 Hz: a quiet square tone.
inline std::string Wave(int ms) {
  const std::uint32_t samples = 8000u * static_cast<std::uint32_t>(ms) / 1000u;
  test::ByteWriter w;
  w.text("RIFF").u32(36 + samples).text("WAVEfmt ").u32(16).u16(1).u16(1).u32(8000).u32(8000).u16(1).u16(8);
  w.text("data").u32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) w.u8((i / 10) % 2 ? 138 : 118);
  return ToString(w.take());
}

// `n` bytes of noise, the same for the same seed.
inline std::string Garbage(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// A password of 14 Latin letters and digits, drawn afresh, so that no copy
// of it comes from a program file when memory is searched for it.
inline std::wstring FreshPassword() {
  static const wchar_t kChars[] = L"abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kChars) - 2);
  std::wstring out = L"q";  // at least one small letter, so that folding changes it
  while (out.size() < 14) out += kChars[pick(rng)];
  return out;
}

// Each form a program could keep a password in: the text as typed and with
// its Latin letters folded to capitals, in UTF-16 and in 8-bit characters.
struct PasswordForm {
  const char* name;
  std::string bytes;
};

inline std::vector<PasswordForm> PasswordForms(const std::wstring& password) {
  const std::wstring folded = UpperLatin(password);
  auto utf16 = [](const std::wstring& w) {
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
  };
  return {{"the password in UTF-16", utf16(password)},
          {"the folded password in UTF-16", utf16(folded)},
          {"the password in 8-bit characters", ToUtf8(password)},
          {"the folded password in 8-bit characters", ToUtf8(folded)}};
}

struct Item {
  std::string name, bytes;
};

// Flips one bit in the middle of the data of item `index` of the package at
// the end of a slideshow file's bytes (found from its trailer).
inline void FlipBitInItem(std::string& file, int index) {
  auto int32At = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(file[at + static_cast<std::size_t>(i)]);
    return static_cast<std::size_t>(v);
  };
  std::size_t at = int32At(file.size() - 15);
  for (int i = 0; i < index; ++i) at += 8 + int32At(at) + int32At(at + 4);
  const std::size_t data = at + 8 + int32At(at), size = int32At(at + 4);
  file[data + size / 2] ^= 0x10;
}

// What a slideshow package holds, with the maker's defaults.
struct Package {
  std::vector<Item> pictures;
  std::optional<Item> music;
  std::string interval = "3000";
  std::string mode = "0";
  std::string step = "5";
  std::string password;  // the password record
  // With a key the pictures and the music are sealed with it, each for its
  // position, as the maker writes a slideshow with a password.
  const PackageKey* key = nullptr;

  void AppendTo(const std::filesystem::path& file) const {
    TQLAFile a;
    auto add = [&](const Item& item) {
      if (!key) return a.AddItem(item.name, item.bytes);
      const auto sealed = SealItem(*key, static_cast<std::uint32_t>(a.Count()),
                                   std::span(reinterpret_cast<const std::uint8_t*>(item.bytes.data()), item.bytes.size()));
      a.AddItem(item.name, std::string(sealed.begin(), sealed.end()));
    };
    for (const Item& p : pictures) add(p);
    if (music) add(*music);
    a.AddItem("interval.txt", interval);
    a.AddItem("regim.txt", mode);
    a.AddItem("timeeffect.txt", step);
    a.AddItem("passtext.txt", password);
    a.AppendToFile(file);
  }
};

}  // namespace lmv::player_test
