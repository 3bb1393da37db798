// libjpeg reports errors by calling error_exit, which must not return: ours
// keeps the message and jumps back with longjmp to the guard that started
// the call. The jump crosses only libjpeg's frames and the step functions
// below, which hold no object with a destructor.
#include "codec/JpegEncode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace lmv {
namespace {

struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  struct {
    jpeg_error_mgr pub;  // first, so that cinfo.err points at the whole struct
    JpegEncoder* owner;
  } err{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  bool outOfMemory = false;
  bool created = false;

  const Bitmap* picture = nullptr;
  int quality = 0;
  unsigned char* buffer = nullptr;  // jpeg_mem_dest's, grown with malloc
  unsigned long size = 0;

  JpegEncoder() = default;
  ~JpegEncoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegEncoder* e = reinterpret_cast<decltype(JpegEncoder::err)*>(cinfo->err)->owner;
  e->outOfMemory = cinfo->err->msg_code == JERR_OUT_OF_MEMORY;
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

bool Guarded(JpegEncoder* e, void (*step)(JpegEncoder*)) {
  if (setjmp(e->jump) != 0) return false;
  step(e);
  return true;
}

void CreateStep(JpegEncoder* e) {
  jpeg_create_compress(&e->cinfo);
  e->created = true;
}

void WriteStep(JpegEncoder* e) {
  jpeg_compress_struct& c = e->cinfo;
  jpeg_mem_dest(&c, &e->buffer, &e->size);
  c.image_width = static_cast<JDIMENSION>(e->picture->Width());
  c.image_height = static_cast<JDIMENSION>(e->picture->Height());
  // The bitmap's own layout: blue, green, red and a byte that is passed over.
  c.input_components = 4;
  c.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&c);  // YCbCr, 4:2:0
  jpeg_set_quality(&c, e->quality, TRUE);
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    const Pixel* row = e->picture->ScanLine(static_cast<int>(c.next_scanline));
    JSAMPROW samples = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(row));
    jpeg_write_scanlines(&c, &samples, 1);
  }
  jpeg_finish_compress(&c);
}

}  // namespace

std::string CompressJpeg(const Bitmap& picture, int quality) {
  if (quality < 1 || quality > 100) throw std::invalid_argument("a JPEG quality is 1 to 100");
  JpegEncoder e;
  e.picture = &picture;
  e.quality = quality;
  e.cinfo.err = jpeg_std_error(&e.err.pub);
  e.err.pub.error_exit = OnError;
  e.err.pub.emit_message = OnMessage;
  e.err.owner = &e;
  if (!Guarded(&e, CreateStep) || !Guarded(&e, WriteStep)) {
    if (e.outOfMemory) throw std::bad_alloc();
    throw std::runtime_error(std::string("cannot write the JPEG picture: ") + e.message);
  }
  return std::string(reinterpret_cast<const char*>(e.buffer), e.size);
}

}  // namespace lmv
