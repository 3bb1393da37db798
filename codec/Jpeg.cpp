// JPEG pictures through libjpeg(-turbo).
//
// libjpeg reports errors by calling error_exit, which must not return. Ours
// stores the message and jumps back with longjmp to the guard that started the
// libjpeg call. The jump only crosses libjpeg's frames and the small step
// functions below, none of which holds an object with a destructor; every C++
// object (the bitmap, buffers, the decoder itself) lives in the frame of
// DecodeJpegPicture, which the jump never leaves.

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "codec/DecodeSupport.h"

namespace lmv {
namespace {

// Memory libjpeg may use for its whole-picture buffers (a progressive picture
// keeps all its coefficients: 2 to 6 bytes per pixel); with no backing store
// built in, a picture that needs more fails cleanly instead of allocating it.
constexpr long kMemoryLimit = 512L * 1024 * 1024;
// Each scan of a progressive picture walks the whole picture again; real
// encoders write about ten, so a few hundred are a damaged or hostile file.
constexpr int kMaxScans = 500;
// Huffman coding spends at least one bit on each 8 x 8 block of the
// full-size component in every scan that codes its DC values (two in a
// sequential picture: a DC and an end-of-block code), so a whole picture has
// at most 512 pixels per byte; real encoders reach 256 with a flat grey
// picture. Twice that leaves room for odd files and still refuses a small
// file that declares a huge picture before its bitmap is allocated.
constexpr std::int64_t kPixelsPerByte = 1024;
// Arithmetic coding has no such floor: a flat picture of 12 megapixels takes
// about 125 bytes. Those pictures pass up to this size, whatever their bytes.
constexpr std::int64_t kArithmeticPixelsAlwaysAllowed = std::int64_t{1} << 24;

struct JpegDecoder {
  jpeg_decompress_struct cinfo;
  struct {
    jpeg_error_mgr pub;  // first, so that cinfo.err points at the whole struct
    JpegDecoder* owner;
  } err;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX + 64];

  // Open step: the file's bytes, or a source to read them from on demand.
  // Read step: where the rows go.
  const unsigned char* data;
  unsigned long size;
  struct SourceReader* reader;
  Bitmap* picture;
  std::uint8_t* cmykRow;
  // When set, the rows go through it (reduced on the way into `picture`)
  // by way of `band`, 16 rows of the decoded width.
  BoxReducer* reducer;
  Pixel* band;

  JpegDecoder() {
    std::memset(&cinfo, 0, sizeof cinfo);  // jpeg_destroy_decompress is harmless on it
    std::memset(&progress, 0, sizeof progress);
    message[0] = '\0';
    data = nullptr;
    size = 0;
    reader = nullptr;
    picture = nullptr;
    cmykRow = nullptr;
    reducer = nullptr;
    band = nullptr;
  }
  ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
};

JpegDecoder* OwnerOf(j_common_ptr cinfo) {
  return reinterpret_cast<decltype(JpegDecoder::err)*>(cinfo->err)->owner;
}

[[noreturn]] void Fail(JpegDecoder* d) { std::longjmp(d->jump, 1); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegDecoder* d = OwnerOf(cinfo);
  (*cinfo->err->format_message)(cinfo, d->message);
  Fail(d);
}

// Warnings are tolerated (real files often carry a few stray bytes before a
// marker), except those saying that the picture's data stops before the
// picture does, at the end of the file or at a marker: libjpeg would fill the
// rest with grey and carry on, but a truncated picture is an error here.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) {
    cinfo->err->num_warnings++;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) OnError(cinfo);
  }
}

void OnProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    JpegDecoder* d = OwnerOf(cinfo);
    CopyMessage(d->message, sizeof d->message, "the JPEG picture has more than " + std::to_string(kMaxScans) + " scans");
    Fail(d);
  }
}

// Runs one step of libjpeg calls; false when libjpeg reported an error.
bool Guarded(JpegDecoder* d, void (*step)(JpegDecoder*)) {
  if (setjmp(d->jump) != 0) return false;
  step(d);
  return true;
}

// libjpeg's source manager over a ByteSource: the bytes come in blocks as
// libjpeg asks for them, and markers it skips are passed over unread. A
// failure of the source is kept and rethrown once libjpeg has been left.
struct SourceReader {
  jpeg_source_mgr pub;  // first, so that cinfo.src points at the whole struct
  JpegDecoder* owner;
  ByteSource* source;
  std::uint64_t offset;  // of the next block
  std::uint8_t* block;
  std::size_t blockSize;
  std::exception_ptr failure;
};

SourceReader* ReaderOf(j_decompress_ptr cinfo) { return reinterpret_cast<SourceReader*>(cinfo->src); }

void StartSource(j_decompress_ptr) {}
void EndSource(j_decompress_ptr) {}

boolean FillFromSource(j_decompress_ptr cinfo) {
  SourceReader* r = ReaderOf(cinfo);
  std::size_t got = 0;
  bool failed = false;
  try {
    got = r->source->Read(r->offset, {r->block, r->blockSize});
  } catch (...) {
    r->failure = std::current_exception();
    failed = true;
  }
  if (failed) {
    CopyMessage(r->owner->message, sizeof r->owner->message, "the file cannot be read");
    Fail(r->owner);
  }
  if (got == 0) {
    // As libjpeg's own sources do at the end of the data: a fake end marker
    // and a warning, which OnMessage turns into an error.
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    r->pub.next_input_byte = kEnd;
    r->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  r->offset += got;
  r->pub.next_input_byte = r->block;
  r->pub.bytes_in_buffer = got;
  return TRUE;
}

void SkipInSource(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  SourceReader* r = ReaderOf(cinfo);
  const auto n = static_cast<std::size_t>(count);
  if (n <= r->pub.bytes_in_buffer) {
    r->pub.next_input_byte += n;
    r->pub.bytes_in_buffer -= n;
    return;
  }
  r->offset += n - r->pub.bytes_in_buffer;
  r->pub.bytes_in_buffer = 0;
}

void OpenStep(JpegDecoder* d) {
  jpeg_create_decompress(&d->cinfo);
  d->cinfo.mem->max_memory_to_use = kMemoryLimit;
  if (d->reader) {
    SourceReader* r = d->reader;
    r->pub.init_source = StartSource;
    r->pub.fill_input_buffer = FillFromSource;
    r->pub.skip_input_data = SkipInSource;
    r->pub.resync_to_restart = jpeg_resync_to_restart;
    r->pub.term_source = EndSource;
    r->pub.next_input_byte = nullptr;
    r->pub.bytes_in_buffer = 0;
    d->cinfo.src = &r->pub;
  } else {
    jpeg_mem_src(&d->cinfo, d->data, d->size);
  }
  jpeg_save_markers(&d->cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d->cinfo, TRUE);
}

void StartStep(JpegDecoder* d) {
  d->progress.progress_monitor = OnProgress;
  d->cinfo.progress = &d->progress;
  // A progressive picture is read whole here, into libjpeg's own buffers.
  jpeg_start_decompress(&d->cinfo);
}

// Stored CMYK values are read as Adobe's programs write them, inverted
// (0 = full ink), when the file has an Adobe marker, and as plain ink amounts
// otherwise. Each channel is the colour's share times the black's share.
void CmykRowToPixels(const std::uint8_t* cmyk, Pixel* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[x] = Rgb(static_cast<int>((c * k + 127) / 255), static_cast<int>((m * k + 127) / 255),
                 static_cast<int>((y * k + 127) / 255));
  }
}

void ReadStep(JpegDecoder* d) {
  jpeg_decompress_struct& c = d->cinfo;
  Bitmap& picture = *d->picture;
  const int width = static_cast<int>(c.output_width);
  while (c.output_scanline < c.output_height) {
    const int y = static_cast<int>(c.output_scanline);
    if (d->reducer) {
      Pixel* row = d->band;
      if (d->cmykRow) {
        JSAMPROW in = d->cmykRow;
        if (jpeg_read_scanlines(&c, &in, 1) != 1) ERREXIT(&c, JERR_INPUT_EMPTY);
        CmykRowToPixels(d->cmykRow, row, width, c.saw_Adobe_marker);
        d->reducer->AddRow(row);
        continue;
      }
      JSAMPROW rows[16];
      for (int i = 0; i < 16; ++i) rows[i] = reinterpret_cast<JSAMPROW>(row + static_cast<std::ptrdiff_t>(i) * width);
      const JDIMENSION got = jpeg_read_scanlines(&c, rows, 16);
      if (got == 0) ERREXIT(&c, JERR_INPUT_EMPTY);
      for (JDIMENSION i = 0; i < got; ++i) d->reducer->AddRow(row + static_cast<std::ptrdiff_t>(i) * width);
      continue;
    }
    if (d->cmykRow) {
      JSAMPROW row = d->cmykRow;
      if (jpeg_read_scanlines(&c, &row, 1) != 1) ERREXIT(&c, JERR_INPUT_EMPTY);
      CmykRowToPixels(d->cmykRow, picture.ScanLine(y), width, c.saw_Adobe_marker);
    } else {
      // The rows go straight into the bitmap: BGRX is its pixel layout.
      JSAMPROW rows[16];
      int n = 0;
      while (n < 16 && y + n < static_cast<int>(c.output_height)) {
        rows[n] = reinterpret_cast<JSAMPROW>(picture.ScanLine(y + n));
        ++n;
      }
      if (jpeg_read_scanlines(&c, rows, static_cast<JDIMENSION>(n)) == 0) ERREXIT(&c, JERR_INPUT_EMPTY);
    }
  }
  jpeg_finish_decompress(&c);
}

int OrientationOf(const jpeg_decompress_struct& c) {
  static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < sizeof kExif) continue;
    if (std::memcmp(m->data, kExif, sizeof kExif) != 0) continue;
    return ExifOrientation({m->data + sizeof kExif, m->data_length - sizeof kExif});
  }
  return 1;
}

// The picture's size as it is meant to be seen, after the orientation.
PictureSize SeenSize(const JpegDecoder& d) {
  const int w = static_cast<int>(d.cinfo.image_width), h = static_cast<int>(d.cinfo.image_height);
  return OrientationOf(d.cinfo) >= 5 ? PictureSize{h, w} : PictureSize{w, h};
}

// `shown` (as seen, after the orientation), when not empty: the size to
// reduce the decoded picture to, row by row as libjpeg makes them.
DecodeError Damaged(const JpegDecoder& d) { return DecodeError(std::string("damaged JPEG picture: ") + d.message); }

// Reads the header of `bytes` into `d` and checks the picture's size.
void OpenJpeg(JpegDecoder& d, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw DecodeError("the JPEG file is empty");
  if (bytes.size() > ULONG_MAX) throw DecodeError("the JPEG file is too large");
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = OnError;
  d.err.pub.emit_message = OnMessage;
  d.err.owner = &d;
  d.data = bytes.data();
  d.size = static_cast<unsigned long>(bytes.size());
  if (!Guarded(&d, OpenStep)) throw Damaged(d);
  CheckPictureSize(d.cinfo.image_width, d.cinfo.image_height);
}

Bitmap DecodeJpegPicture(std::span<const std::uint8_t> bytes, int scale, PictureSize shown) {
  JpegDecoder d;
  OpenJpeg(d, bytes);
  const auto failed = [&d] { return Damaged(d); };
  CheckPixelsForFileSize(d.cinfo.image_width, d.cinfo.image_height, bytes.size(), kPixelsPerByte,
                         d.cinfo.arith_code ? kArithmeticPixelsAlwaysAllowed : 0);

  const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  const int orientation = OrientationOf(d.cinfo);

  // libjpeg decodes at 1/2, 1/4 or 1/8 size straight from the coefficients,
  // much faster than decoding whole and reducing afterwards.
  d.cinfo.scale_num = 1;
  d.cinfo.scale_denom = static_cast<unsigned>(scale);
  // The reduced size in the stored orientation: 5 to 8 swap the sides.
  const bool turned = orientation >= 5 && orientation <= 8;
  const int storedW = turned ? shown.height : shown.width, storedH = turned ? shown.width : shown.height;
  const auto scaled = [scale](JDIMENSION side) { return static_cast<int>((side + scale - 1) / scale); };
  if (storedW > 0 && storedH > 0 &&
      (storedW < scaled(d.cinfo.image_width) || storedH < scaled(d.cinfo.image_height))) {
    // Rows that are averaged down afterwards hide the small differences of
    // the faster IDCT and colour upsampling.
    d.cinfo.dct_method = JDCT_IFAST;
    d.cinfo.do_fancy_upsampling = FALSE;
  }
  if (!Guarded(&d, StartStep)) throw failed();
  if (d.cinfo.output_components != 4) throw DecodeError("unsupported JPEG colour layout");
  CheckPictureSize(d.cinfo.output_width, d.cinfo.output_height);

  const int outW = static_cast<int>(d.cinfo.output_width), outH = static_cast<int>(d.cinfo.output_height);
  const bool reduce = storedW > 0 && storedH > 0 && storedW <= outW && storedH <= outH &&
                      (storedW < outW || storedH < outH);
  Bitmap picture(reduce ? storedW : outW, reduce ? storedH : outH);
  std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{d.cinfo.output_width} * 4 : 0);
  std::vector<Pixel> band(reduce ? std::size_t{d.cinfo.output_width} * 16 : 0);
  std::optional<BoxReducer> reducer;
  if (reduce) reducer.emplace(outW, outH, storedW, storedH, picture.ScanLine(0), -static_cast<std::ptrdiff_t>(storedW));
  d.picture = &picture;
  d.cmykRow = cmyk ? cmykRow.data() : nullptr;
  d.reducer = reduce ? &*reducer : nullptr;
  d.band = band.data();
  if (!Guarded(&d, ReadStep)) throw failed();

  // libjpeg sets the fourth byte of BGRX to 255; decoded pictures carry 0.
  Pixel* p = picture.PixelRun();
  for (std::size_t i = 0, n = picture.PixelCount(); i < n; ++i) p[i] &= 0x00FFFFFFu;
  return Oriented(std::move(picture), orientation);
}

}  // namespace

Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes) {
  return RunDecoder([&] { return DecodeJpegPicture(bytes, 1, {}); });
}

Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, int scale, PictureSize shown) {
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8) throw DecodeError("JPEG pictures scale by 1, 2, 4 or 8");
  return RunDecoder([&] { return DecodeJpegPicture(bytes, scale, shown); });
}

PictureSize JpegPictureSize(std::span<const std::uint8_t> bytes) {
  JpegDecoder d;
  OpenJpeg(d, bytes);
  return SeenSize(d);
}

PictureSize JpegPictureSize(ByteSource& source) {
  const std::uint64_t size = source.Size();
  if (size == 0) throw DecodeError("the JPEG file is empty");
  // Markers are read in blocks of this size; most headers fit in one.
  std::vector<std::uint8_t> block(4096);
  SourceReader reader{};
  JpegDecoder d;
  reader.owner = &d;
  reader.source = &source;
  reader.block = block.data();
  reader.blockSize = block.size();
  d.reader = &reader;
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = OnError;
  d.err.pub.emit_message = OnMessage;
  d.err.owner = &d;
  if (!Guarded(&d, OpenStep)) {
    if (reader.failure) std::rethrow_exception(reader.failure);
    throw Damaged(d);
  }
  CheckPictureSize(d.cinfo.image_width, d.cinfo.image_height);
  CheckPixelsForFileSize(d.cinfo.image_width, d.cinfo.image_height,
                         static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX)), kPixelsPerByte,
                         d.cinfo.arith_code ? kArithmeticPixelsAlwaysAllowed : 0);
  return SeenSize(d);
}

}  // namespace lmv
