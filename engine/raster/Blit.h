// Copies between bitmaps with the rules of GDI's BitBlt and StretchBlt on
// memory bitmaps, optionally through a clip region.
//
// Common rules:
//   - rectangles are given as (x, y, width, height) with (x, y) the top-left
//     pixel, in the coordinates of the bitmap they belong to;
//   - only pixels inside the destination bitmap, and inside `clip` when it is
//     not null, are written; nothing else of the destination changes;
//   - a destination pixel whose source pixel lies outside the source bitmap
//     keeps its value (for scaled copies GDI instead cuts the source block to
//     the bitmap and scales again, which moves that edge by a pixel; nothing
//     here copies from outside its source);
//   - source and destination may be the same bitmap, with overlapping
//     rectangles: the source is read as it was before the copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Region.h"

namespace lmv {

// BitBlt with SRCCOPY: the w x h block at (sx, sy) of src goes to (dx, dy) of
// dst. A zero size copies nothing; a negative one covers x + w + 1 .. x (and
// y + h + 1 .. y) on both sides, as a stretch with equal sizes would.
void BlockCopy(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
               const Region* clip = nullptr);

// StretchBlt in the COLORONCOLOR mode: the sw x sh block at (sx, sy) of src
// is scaled onto the dw x dh block at (dx, dy) of dst by dropping or repeating
// whole pixels. The scale is that of the whole destination block, also where
// it reaches outside dst; only the part inside is drawn.
//
// Each axis maps destination pixel i (0 <= i < d) to source pixel j:
//   d == s: j = i;
//   d >  s (enlarging): j = floor(((2i + 1) * s - 1) / (2d)), the source pixel
//          under the destination pixel's centre (the left one on a tie);
//   d <  s (shrinking), across: j = floor(((2i + 2) * s - d) / (2d)), the
//          source pixel nearest to the end of the destination pixel's share;
//   d <  s (shrinking), down:   j = floor((2i * s + d) / (2d)), the source
//          pixel nearest to the start of the destination pixel's share
//          (GDI rounds the two axes differently; the engine keeps its choice).
// Pixel i counts from the block's origin (x, y) in the direction of the sign
// of its size: a negative width or height mirrors that side, the block then
// covering x + w + 1 .. x (or y + h + 1 .. y) from its origin backwards. A
// zero size on either side copies nothing. A mirror copy of r columns, column
// D - k receiving column S + k: StretchCopy(dst, D, 0, -r, h, src, S, 0, r, h).
void StretchCopy(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& src, int sx, int sy, int sw, int sh,
                 const Region* clip = nullptr);

// Every pixel of dst inside `mask` from `inside`, every other one from
// `outside`, each from the same place: one pass that gives what copying
// `outside` whole and then `inside` through the mask gives. The three bitmaps
// have the same size (otherwise only the part all three share is drawn).
void CopyEither(Bitmap& dst, const Bitmap& inside, const Bitmap& outside, const Region& mask);

// The source column of each destination column of a stretch, and how to pick
// them, worked out once for all the rows the stretch draws.
class ColumnPicks {
 public:
  ColumnPicks() = default;
  // `source` is monotonic (a stretch's columns are), every column inside a
  // source row srcWidth pixels wide.
  ColumnPicks(std::vector<int> source, int srcWidth);

  const std::vector<int>& Source() const { return source_; }
  // to[k] := s[Source()[first + k]] for 0 <= k < n, the pixels taken left to
  // right or right to left (within one row, the order in which no pixel is
  // written before it is read).
  void Pick(Pixel* to, const Pixel* s, std::size_t first, std::size_t n, bool rightToLeft) const;

 private:
  std::vector<int> source_;
  int srcWidth_ = 0;
  // The web build's groups of four columns (see Blit.cpp); none elsewhere.
  int windows_ = 0;
  std::vector<int> groupStart_;
  std::vector<std::uint8_t> groupBytes_;
};

// The columns of a stretch that scales only across, worked out once for many
// rows: Copy(dstRow, srcRow) draws on that row what
// StretchCopy(dst, dx, y, dw, 1, src, sx, y', sw, 1) draws, for a destination
// row dstWidth pixels wide and a source row srcWidth wide (two different
// rows). Effects that draw several blocks on every row use it to walk the
// rows once.
class RowStretch {
 public:
  RowStretch(int dx, int dw, int sx, int sw, int dstWidth, int srcWidth);
  void Copy(Pixel* dstRow, const Pixel* srcRow) const;
  // The columns Copy draws: First() .. First() + Count() - 1.
  int First() const { return first_; }
  int Count() const { return static_cast<int>(columns_.Source().size()); }
  // Asks for the cache lines Copy reads of srcRow, to be read soon (see FetchPixels).
  void Fetch(const Pixel* srcRow) const;

 private:
  int first_ = 0;          // first destination column drawn
  ColumnPicks columns_;    // the source column of each column drawn
  bool whole_ = false;     // the columns are taken one to one
  std::vector<int> lines_;  // a source column of each cache line read
};

// The rows of a stretch, the counterpart of RowStretch down: Source()[k] is
// the source row that destination row First() + k takes in
// StretchCopy(dst, dx, dy, dw, dh, src, sx, sy, sw, sh) for a destination
// dstHeight rows high and a source srcHeight rows high (none when nothing is
// drawn).
class ColumnStretch {
 public:
  ColumnStretch(int dy, int dh, int sy, int sh, int dstHeight, int srcHeight);
  int First() const { return first_; }
  const std::vector<int>& Source() const { return source_; }

 private:
  int first_ = 0;
  std::vector<int> source_;
};

// Fills the part of r inside dst (and inside clip, when given) with p.
void FillRect(Bitmap& dst, const Rect& r, Pixel p, const Region* clip = nullptr);

// The whole bitmap less the rectangle r: the clip that excludes r from drawing
// onto bm (ExcludeClipRect on a surface without a clip region).
Region ClipExcluding(const Bitmap& bm, const Rect& r);

}  // namespace lmv
