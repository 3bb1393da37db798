// Our regions and copies against real GDI (run under wine64): the same shapes
// and copies made both ways must give the same pixels. A failing random case
// is printed as code ready to paste into a regression table.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/raster/Blit.h"
#include "engine/raster/Region.h"
#include "win/Dib.h"

namespace lmv {
namespace {

// ---- GDI helpers -----------------------------------------------------------

struct GdiRegion {
  // Owns the handle: the destructor deletes it once, and copying is removed so two wrappers can
  // never delete the same handle. A null handle is simply left alone.
  HRGN h = nullptr;
  explicit GdiRegion(HRGN r) : h(r) {}
  ~GdiRegion() {
    if (h) DeleteObject(h);
  }
  GdiRegion(const GdiRegion&) = delete;
  GdiRegion& operator=(const GdiRegion&) = delete;
};

// The rectangles GDI holds for a region. `sane` is false when GDI returned
// rectangles outside its own bounding box (seen from some tiny round shapes).
struct GdiRects {
  std::vector<Rect> rects;
  bool sane = true;
};
// Asks GDI for the region's rectangle list in two calls: the first with no buffer reports how many
// bytes are needed, the second fills that buffer. A null handle or a failed call gives an empty
// list that is still marked sane.
GdiRects RectsOf(HRGN h) {
  GdiRects out;
  if (!h) return out;
  const DWORD n = GetRegionData(h, 0, nullptr);
  std::vector<char> buf(n);
  auto* d = reinterpret_cast<RGNDATA*>(buf.data());
  // A zero size means the first call failed. Either failure leaves `out` empty, so the region
  // reads as covering no pixels.
  if (!n || !GetRegionData(h, n, d)) return out;
  const RECT* rc = reinterpret_cast<const RECT*>(d->Buffer);
  const RECT b = d->rdh.rcBound;
  for (DWORD i = 0; i < d->rdh.nCount; ++i) {
    const Rect r{rc[i].left, rc[i].top, rc[i].right, rc[i].bottom};
    // Empty rectangles are dropped before the bounds check, so they can never mark the region as
    // broken.
    if (r.IsEmpty()) continue;
    if (r.left < b.left || r.right > b.right || r.top < b.top || r.bottom > b.bottom) out.sane = false;
    out.rects.push_back(r);
  }
  return out;
}
// Drops the sane flag. Callers that need it call RectsOf themselves, as the round-shape tests do.
Region FromGdi(HRGN h) { return Region::FromRects(RectsOf(h).rects); }

// Uses the winding fill rule, so where loops overlap (the bow tie, the self-overlapping loop) a
// pixel is inside whenever its winding count is nonzero.
HRGN GdiPolygon(const std::vector<Point>& pts) {
  std::vector<POINT> p;
  for (const Point& q : pts) p.push_back({q.x, q.y});
  return CreatePolygonRgn(p.data(), static_cast<int>(p.size()), WINDING);
}
// Hands the rectangles to ExtCreateRegion exactly as given, inverted or overlapping ones included,
// so GDI decides what such a list covers. RectangleListsMatch then checks the engine decides the
// same.
HRGN GdiFromRects(const std::vector<Rect>& rs) {
  std::vector<char> buf(sizeof(RGNDATAHEADER) + rs.size() * sizeof(RECT));
  auto* d = reinterpret_cast<RGNDATA*>(buf.data());
  d->rdh.dwSize = sizeof(RGNDATAHEADER);
  d->rdh.iType = RDH_RECTANGLES;
  d->rdh.nCount = static_cast<DWORD>(rs.size());
  d->rdh.nRgnSize = 16;
  // The bounding box the region builder writes: each edge on its own.
  RECT b{2147483647, 2147483647, -2147483647, -2147483647};
  auto* rc = reinterpret_cast<RECT*>(d->Buffer);
  // Each edge of the bound is taken separately, so an inverted rectangle such as {10, 0, 5, 5}
  // pulls left to 10 and right to 5 independently. An empty list leaves the starting extremes,
  // with left greater than right.
  for (std::size_t i = 0; i < rs.size(); ++i) {
    rc[i] = {rs[i].left, rs[i].top, rs[i].right, rs[i].bottom};
    b.left = std::min<LONG>(b.left, rs[i].left);
    b.top = std::min<LONG>(b.top, rs[i].top);
    b.right = std::max<LONG>(b.right, rs[i].right);
    b.bottom = std::max<LONG>(b.bottom, rs[i].bottom);
  }
  d->rdh.rcBound = b;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(buf.size()), d);
}

// Pixels in one region and not the other.
long long DiffPixels(const Region& a, const Region& b) {
  // Sums width times height over the rectangles of the XOR, so 0 means both cover the same pixels
  // however each splits them into rectangles. The 64-bit total keeps huge shapes from overflowing.
  long long n = 0;
  (a ^ b).ForEachRect([&](const Rect& r) { n += static_cast<long long>(r.Width()) * r.Height(); });
  return n;
}

// Formats points as a brace initializer ready to paste, e.g. {{1, 2}, {3, 4}}. An empty list gives
// {}.
std::string PointsCode(const std::vector<Point>& pts) {
  std::ostringstream os;
  os << "{";
  for (std::size_t i = 0; i < pts.size(); ++i) os << (i ? ", " : "") << "{" << pts[i].x << ", " << pts[i].y << "}";
  os << "}";
  return os.str();
}
// Same format for rectangles, in the order left, top, right, bottom.
std::string RectsCode(const std::vector<Rect>& rs) {
  std::ostringstream os;
  os << "{";
  for (std::size_t i = 0; i < rs.size(); ++i)
    os << (i ? ", " : "") << "{" << rs[i].left << ", " << rs[i].top << ", " << rs[i].right << ", " << rs[i].bottom << "}";
  os << "}";
  return os.str();
}

// A 32-bit DIB section in its own memory DC, to copy with GDI and compare with
// a Bitmap. Bottom-up like the engine's bitmaps: GDI's stretch works in the
// order of the rows in memory, so the row order matters.
class Surface {
 public:
  // Members are built in declaration order, not list order: the DC first, then the DIB made for
  // it, then the scope that selects the DIB into it. They are torn down in reverse, so the DIB is
  // deselected before either is freed. COLORONCOLOR makes a shrinking stretch drop rows and
  // columns instead of blending them, so each output pixel copies one source pixel.
  Surface(int w, int h) : w_(w), h_(h), dib_(w, h, win::RowOrder::BottomUp, dc_), select_(dc_, dib_.get()) {
    SetStretchBltMode(dc_, COLORONCOLOR);
  }
  HDC dc() const { return dc_; }
  // Flushes pending GDI work before writing memory directly. Rows are flipped because the DIB is
  // bottom-up: with h = 300, bitmap row 0 is memory row 299.
  void load(const Bitmap& b) {
    GdiFlush();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) dib_.Pixels()[(h_ - 1 - y) * w_ + x] = b.PixelAt(x, y);
  }
  // Flushes first so GDI's last copy is in memory before it is read. Rows are flipped back the
  // same way as in load.
  Bitmap read() const {
    GdiFlush();
    Bitmap b(w_, h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) b.SetPixel(x, y, dib_.Pixels()[(h_ - 1 - y) * w_ + x]);
    return b;
  }

 private:
  int w_, h_;
  win::MemoryDc dc_;
  win::DibSection dib_;
  win::SelectObjectScope select_;
};

// Each pixel holds base + y·4096 + x in 24 bits, so a pixel can be traced back to where it came
// from. With base 0x10000, pixel (5, 2) is 0x12005. Pictures up to 300 rows stay below 0x800000,
// so values with the 0x800000 base never collide with them.
Bitmap Numbered(int w, int h, Pixel base) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, (base + static_cast<Pixel>(y * 4096 + x)) & 0xFFFFFF);
  return b;
}

// Walks a's width and height, so b must be at least that large. Every caller passes two bitmaps of
// one size.
long long DiffPixels(const Bitmap& a, const Bitmap& b) {
  long long n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
  return n;
}

// ---- Regions ---------------------------------------------------------------

struct PolygonCase {
  const char* name;
  std::vector<Point> pts;
};

// Each outline is built both ways and compared by pixels covered, not by rectangle lists.
// Degenerate inputs (one point, a line, two points) are included, and they must match GDI as well.
TEST(GdiOracle, PolygonsMatch) {
  const PolygonCase cases[] = {
      {"triangle upper-left half", {{0, 0}, {800, 0}, {0, 600}}},
      {"tiny", {{10, 10}, {11, 10}, {11, 11}}},
      {"tiny square", {{3, 3}, {4, 3}, {4, 4}, {3, 4}}},
      {"one point", {{5, 5}, {5, 5}, {5, 5}}},
      {"line", {{0, 0}, {30, 17}, {60, 34}}},
      {"flat", {{0, 9}, {40, 9}, {20, 9}}},
      {"two points", {{0, 0}, {40, 40}}},
      {"pentagram", {{50, 0}, {90, 180}, {-30, 70}, {130, 70}, {10, 180}}},
      {"bow tie", {{0, 0}, {100, 60}, {100, 0}, {0, 60}}},
      {"self-overlapping loop",
       {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 0}}},
      {"far outside", {{-5000, -3000}, {7000, -2500}, {300, 9000}}},
      {"steep and shallow", {{0, 0}, {1, 300}, {700, 301}, {3, 2}}},
      {"V from left", {{0, 150 - 75}, {2 * 100, 150}, {0, 150 + 75}}},
      {"diamond", {{200 - 120, 150}, {200, 150 - 90}, {200 + 120, 150}, {200, 150 + 90}}},
      {"star of rotational star",
       {{-400, 150}, {100, 75}, {200, -300}, {300, 75}, {800, 150}, {300, 225}, {200, 600}, {100, 225}}},
      {"zigzag 24 points",
       {{0, 180},  {80, 60},   {160, 180}, {240, 60},  {320, 180}, {400, 60},  {480, 180}, {560, 60},
        {640, 180}, {720, 60},  {800, 180}, {880, 60},  {880, 420}, {800, 540}, {720, 420}, {640, 540},
        {560, 420}, {480, 540}, {400, 420}, {320, 540}, {240, 420}, {160, 540}, {80, 420},  {0, 540}}},
      {"sector", {{400, 300}, {400, -200}, {555, -176}, {694, -105}, {805, 6}, {876, 145}}},
      {"collinear points", {{0, 0}, {7, 1}, {14, 2}, {3, 30}}},
      {"negative", {{-20, -20}, {-2, -15}, {-9, -1}}},
  };
  for (const PolygonCase& c : cases) {
    GdiRegion g(GdiPolygon(c.pts));
    const Region theirs = FromGdi(g.h), ours = Region::Polygon(c.pts);
    // On failure, prints the case name and its points as an initializer ready for the table above.
    EXPECT_EQ(DiffPixels(ours, theirs), 0) << c.name << " " << PointsCode(c.pts);
  }
}

// These use Region equality instead of a pixel count, so the list rebuilt from GDI must compare
// equal to Region(r). The zero-width and zero-height cases are among them.
TEST(GdiOracle, RectanglesMatch) {
  const Rect cases[] = {{0, 0, 10, 10}, {5, 5, 5, 9}, {5, 5, 9, 5}, {-30, -20, -10, 0}, {0, 0, 1, 1}};
  for (const Rect& r : cases) {
    GdiRegion g(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    EXPECT_EQ(FromGdi(g.h), Region(r)) << RectsCode({r});
  }
  // CreateRectRgn sorts the corners of an inverted rectangle; Region(Rect), like
  // every Rect here, takes it as empty (and so does a rectangle list, below).
  GdiRegion inverted(CreateRectRgn(9, 9, 5, 5));
  EXPECT_EQ(FromGdi(inverted.h), Region(Rect{5, 5, 9, 9}));
  EXPECT_TRUE(Region(Rect{9, 9, 5, 5}).IsEmpty());
}

struct RoundCase {
  const char* name;
  Rect box;
  int ew, eh;
  long long knownDiff;  // pixels GDI draws differently, explained in the note below
};

// Ellipses and rounded rectangles. Circles and ellipses up to moderate
// eccentricity match exactly; on flatter ones GDI's outline runs slightly inside
// ours and a few row ends differ by one pixel. Those counts are pinned, so that
// a change either way shows up.
TEST(GdiOracle, EllipsesAndRoundRectsMatch) {
  // These sizes set up the reveal cases. For example, "curved reveal 58" is the box {-800, 0, 400,
  // 301} with an 800 by 800 corner ellipse.
  const int W = 400, H = 300, X = 200, Y = 150, hw = 200, hh = 150;
  const RoundCase cases[] = {
      {"circle 64", {0, 0, 64, 64}, -1, -1, 0},
      {"circle 65", {0, 0, 65, 65}, -1, -1, 0},
      {"ellipse 200x100", {0, 0, 200, 100}, -1, -1, 0},
      {"ellipse 400x300", {0, 0, 400, 300}, -1, -1, 0},
      {"ellipse 399x299", {0, 0, 399, 299}, -1, -1, 0},
      {"ellipse much larger than the picture", {-3000, -2000, 3400, 2300}, -1, -1, 8},
      {"ellipse inverted box", {400, 300, 0, 0}, -1, -1, 0},
      {"ellipse 2 wide", {0, 0, 2, 30}, -1, -1, 0},
      {"ellipse 1 wide", {0, 0, 1, 30}, -1, -1, 0},
      {"ellipse 4x4", {0, 0, 4, 4}, -1, -1, 0},
      {"curved reveal 58", {-2 * W, 0, 2 * X, H + 1}, 2 * W, 2 * W, 0},
      {"curved reveal 69", {0, -2 * H, W + 1, 2 * Y}, 2 * H, 2 * H, 0},
      {"corner 80", {-W, -H, 3 * X / 2, 3 * Y / 2}, 2 * W, 2 * H, 4},
      {"elliptic reveal 84", {hw - X, hh - Y, hw + X, hh + Y}, 9 * X / 5, 9 * Y / 5, 0},
      {"elliptic reveal 84 small", {hw - 8, hh - 6, hw + 8, hh + 6}, 9 * 8 / 5, 9 * 6 / 5, 0},
      {"round rect no rounding", {0, 0, 30, 20}, 0, 0, 0},
      {"round rect 10x8", {0, 0, 30, 20}, 10, 8, 0},
      {"round rect 11x9", {0, 0, 30, 20}, 11, 9, 0},
      {"round rect huge ellipse", {0, 0, 30, 20}, 40000, 50000, 0},
      {"round rect inverted", {30, 20, 0, 0}, 10, 8, 0},
      {"round rect empty", {5, 5, 4, 4}, 10, 10, 0},
      {"round rect negative ellipse", {0, 0, 60, 40}, -20, -10, 0},
  };
  for (const RoundCase& c : cases) {
    // Only when both ew and eh are negative are the ellipse functions chosen. Any other pair, zero
    // included, goes to the round-rect functions.
    const bool ellipse = c.ew < 0 && c.eh < 0;
    GdiRegion g(ellipse ? CreateEllipticRgn(c.box.left, c.box.top, c.box.right, c.box.bottom)
                        : CreateRoundRectRgn(c.box.left, c.box.top, c.box.right, c.box.bottom, c.ew, c.eh));
    const Region theirs = FromGdi(g.h);
    const Region ours = ellipse ? Region::Ellipse(c.box) : Region::RoundRect(c.box, c.ew, c.eh);
    // Adds a note when GDI's rectangles left its own bound, so a broken GDI region can be told
    // apart from a real mismatch.
    EXPECT_EQ(DiffPixels(ours, theirs), c.knownDiff) << c.name << (RectsOf(g.h).sane ? "" : " (GDI region broken)");
  }
}

// The fixed seed makes every run build the same 60 lists, including possibly empty ones. ASSERT
// stops at the first mismatch, so only one list is printed.
TEST(GdiOracle, RectangleListsMatch) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> coord(-50, 450), count(0, 300);
  for (int iter = 0; iter < 60; ++iter) {
    std::vector<Rect> rs(static_cast<std::size_t>(count(rng)));
    for (Rect& r : rs) r = {coord(rng), coord(rng), coord(rng), coord(rng)};  // about half inverted
    GdiRegion g(GdiFromRects(rs));
    const Region theirs = FromGdi(g.h), ours = Region::FromRects(rs);
    // The message is a call ready to paste, such as Region::FromRects(std::vector<Rect>{{1, 2, 3,
    // 4}}).
    ASSERT_EQ(DiffPixels(ours, theirs), 0) << "Region::FromRects(std::vector<Rect>" << RectsCode(rs) << ")";
  }
}

// Each RegionOp is paired with its GDI mode, and each mode is tried twice: polygon with polygon,
// and rectangle with polygon.
TEST(GdiOracle, CombineMatchesInAllFourModes) {
  const struct {
    RegionOp op;
    int mode;
  } modes[] = {{RegionOp::Or, RGN_OR}, {RegionOp::And, RGN_AND}, {RegionOp::Xor, RGN_XOR}, {RegionOp::Diff, RGN_DIFF}};
  const std::vector<Point> tri{{0, 0}, {300, 20}, {40, 250}}, star{{150, 0}, {240, 280}, {0, 100}, {300, 100}, {60, 280}};
  const Rect box{50, 40, 260, 200};
  for (const auto& m : modes) {
    // The result handle is made as an empty rectangle first, because CombineRgn writes into an
    // existing region.
    GdiRegion a(GdiPolygon(tri)), b(GdiPolygon(star)), r(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(r.h, a.h, b.h, m.mode);
    EXPECT_EQ(FromGdi(r.h), Region::Combine(Region::Polygon(tri), Region::Polygon(star), m.op)) << m.mode;
    GdiRegion c(CreateRectRgn(box.left, box.top, box.right, box.bottom)), r2(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(r2.h, c.h, a.h, m.mode);
    EXPECT_EQ(FromGdi(r2.h), Region::Combine(Region(box), Region::Polygon(tri), m.op)) << m.mode;
  }
}

// A few hundred random shapes and operations, all from one seed.
TEST(GdiOracle, RandomShapesAndOperationsAgree) {
  // The fixed seed makes a failing iteration come back on the next run.
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> coord(-60, 460), small(-3, 12), kind(0, 4), op(0, 3), npts(3, 12);
  const int modes[] = {RGN_OR, RGN_AND, RGN_XOR, RGN_DIFF};
  const RegionOp ops[] = {RegionOp::Or, RegionOp::And, RegionOp::Xor, RegionOp::Diff};
  const char* opNames[] = {"RegionOp::Or", "RegionOp::And", "RegionOp::Xor", "RegionOp::Diff"};
  struct Shape {
    Region ours;
    HRGN gdi;
    std::string code;
  };
  auto make = [&]() -> Shape {
    const int k = kind(rng);
    // One shape in four uses the small range -3..12, to reach the tiny round shapes.
    const bool tiny = rng() % 4 == 0;
    auto c = [&]() { return tiny ? small(rng) : coord(rng); };
    // Kinds 0 and 1 both give polygons, 2 gives a rectangle list of 0 to 19 entries, 3 a
    // rectangle, and 4 a round rect.
    if (k <= 1) {
      std::vector<Point> pts(static_cast<std::size_t>(npts(rng)));
      for (Point& p : pts) p = {c(), c()};
      return {Region::Polygon(pts), GdiPolygon(pts), "Region::Polygon(std::vector<Point>" + PointsCode(pts) + ")"};
    }
    if (k == 2) {
      std::vector<Rect> rs(static_cast<std::size_t>(rng() % 20));
      for (Rect& r : rs) r = {c(), c(), c(), c()};
      return {Region::FromRects(rs), GdiFromRects(rs), "Region::FromRects(std::vector<Rect>" + RectsCode(rs) + ")"};
    }
    // Rectangles and circles-ish round rects (the ellipses GDI and we trace alike).
    const int l = c(), t = c(), s = 4 + static_cast<int>(rng() % 200);
    // Width is s plus up to s/2 more, while height is s. With s = 10, the box is 10 to 15 wide and
    // 10 high.
    const Rect box{l, t, l + s + static_cast<int>(rng() % (s / 2 + 1)), t + s};
    if (k == 3) return {Region(box), CreateRectRgn(box.left, box.top, box.right, box.bottom), "Region(" + RectsCode({box}) + "[0])"};
    // ew lies in 0..2s−1 and eh is three quarters of it, e.g. ew 10 gives eh 7.
    const int ew = static_cast<int>(rng() % (2 * s)), eh = ew * 3 / 4;
    std::ostringstream code;
    // RectsCode gives "{{l, t, r, b}}", and substr(1) drops the first brace. seekp(-1) then writes
    // over the last brace, giving "Region::RoundRect(Rect{l, t, r, b}, ew, eh)".
    code << "Region::RoundRect(Rect" << RectsCode({box}).substr(1, std::string::npos);
    code.seekp(-1, std::ios_base::end);
    code << ", " << ew << ", " << eh << ")";
    return {Region::RoundRect(box, ew, eh), CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, ew, eh),
            code.str()};
  };
  int failures = 0;
  long long roundDiff = 0;
  // Runs 300 iterations but stops after five failures, to keep the output short.
  for (int iter = 0; iter < 300 && failures < 5; ++iter) {
    Shape a = make(), b = make();
    const int o = op(rng);
    // Handles are wrapped before the sanity check, so a skipped iteration still frees them.
    GdiRegion ga(a.gdi), gb(b.gdi), gr(CreateRectRgn(0, 0, 0, 0));
    const GdiRects ra = RectsOf(ga.h), rb = RectsOf(gb.h);
    if (!ra.sane || !rb.sane) continue;  // GDI handed back a broken region (tiny round shapes)
    CombineRgn(gr.h, ga.h, gb.h, modes[o]);
    // The operation on GDI's own shapes must give GDI's result exactly...
    const long long opDiff =
        DiffPixels(Region::Combine(Region::FromRects(ra.rects), Region::FromRects(rb.rects), ops[o]), FromGdi(gr.h));
    // ...and so must our shapes, except that a rounded outline may differ by one
    // pixel at a row end (see EllipsesAndRoundRectsMatch).
    long long shapeDiff = 0;
    // Each shape is checked against GDI's own version of it, separately from the combined result.
    for (const auto& [shape, gdi] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
      const long long d = DiffPixels(shape->ours, Region::FromRects(gdi->rects));
      // rfind with position 0 is a prefix test, so only round rects get the tolerance.
      const bool round = shape->code.rfind("Region::RoundRect", 0) == 0;
      // The tolerance allows one pixel at each end of every row. A bound 20 high allows up to 42
      // pixels, which are summed into roundDiff instead of failing.
      if (round && d <= 2LL * (shape->ours.Bounds().Height() + 1)) {
        roundDiff += d;
        continue;
      }
      shapeDiff += d;
    }
    if (shapeDiff != 0 || opDiff != 0) {
      ++failures;
      ADD_FAILURE() << "iteration " << iter << ": shapes differ by " << shapeDiff << " pixels, result by " << opDiff
                    << "\n  const Region a = " << a.code << ";\n  const Region b = " << b.code
                    << ";\n  const Region r = Region::Combine(a, b, " << opNames[o] << ");";
    }
  }
  // The round-outline total is printed for information and is never asserted.
  std::printf("random shapes: round outlines differ from GDI by %lld pixels in all\n", roundDiff);
}

// ---- Copies ----------------------------------------------------------------

struct StretchCase {
  const char* name;
  int dx, dy, dw, dh, sx, sy, sw, sh;
};

TEST(GdiOracle, StretchCopiesMatch) {
  const int W = 400, H = 300;
  std::vector<StretchCase> cases = {
      {"same size", 0, 0, W, H, 0, 0, W, H},
      {"expand from right X=100", W - 100, 0, 100, H, 0, 0, W, H},
      {"expand in from right X=100", 0, 0, 2 * W - 100, H, 0, 0, 100, H},
      {"expand in from left X=100", 100 - W, 0, 2 * W - 100, H, W - 100, 0, 100, H},
      {"expand in to middle X=100", 100 - W, 0, 3 * W - 200, H, (W - 100) / 2, 0, 100, H},
      {"expand in to middle X=3", 3 - W, 0, 3 * W - 6, H, (W - 3) / 2, 0, 3, H},
      {"expand out from middle X=100", (W - 100) / 2, 0, 100, H, 0, 0, W, H},
      {"expand in to middle (horiz) Y=75", 0, 75 - H, W, 3 * H - 150, 0, (H - 75) / 2, W, 75},
      {"appear and contract to middle", 80 - W, 60 - H, 3 * W - 160, 3 * H - 120, (W - 80) / 2, (H - 60) / 2, 80, 60},
      {"appear and contract to bottom right", 120 - W, 90 - H, 2 * W - 120, 2 * H - 90, W - 120, H - 90, 120, 90},
      {"build up from right", 200, 0, 200, H, 200, 0, 40, H},
      {"quarters expand", W - 57, H - 43, 57, 43, W / 2, H / 2, W / 2, H / 2},
      {"squeeze", 120, 0, W - 120, H, 0, 0, W, H},
      {"one column", 0, 0, W, H, 17, 0, 1, H},
      {"mirror columns", 139, 0, -40, H, 140, 0, 40, H},
      {"mirror and scale", 300, 10, -77, 130, 20, 30, 50, 200},
      {"source mirrored", 10, 10, 90, 70, 200, 150, -60, -40},
      {"zero width", 0, 0, 0, H, 0, 0, W, H},
      {"zero source", 0, 0, W, H, 0, 0, 0, H},
      {"source reaching outside", -5, -5, 300, 200, 350, 250, 120, 90},
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pos(-300, 500), size(-200, 900);
  // Source blocks inside the picture (either way round), destinations anywhere...
  auto inside = [&](int limit, int& org, int& len) {
    const int a = static_cast<int>(rng() % limit), b = static_cast<int>(rng() % limit);
    const bool reversed = rng() % 5 == 0;
    org = reversed ? std::max(a, b) : std::min(a, b);
    len = (std::abs(a - b) + 1) * (reversed ? -1 : 1);
  };
  for (int i = 0; i < 200; ++i) {
    // Destination sizes run from −200 to 900, so mirrored and zero-size destinations occur.
    StretchCase c{"random", pos(rng), pos(rng), size(rng), size(rng), 0, 0, 0, 0};
    inside(W, c.sx, c.sw);
    inside(H, c.sy, c.sh);
    cases.push_back(c);
  }
  // ...and a few with the source block anywhere.
  for (int i = 0; i < 40; ++i) {
    cases.push_back({"random anywhere", pos(rng), pos(rng), size(rng), size(rng), pos(rng) / 2, pos(rng) / 2,
                     size(rng) / 2, size(rng) / 2});
  }
  const Bitmap pic = Numbered(W, H, 0x10000);
  const Bitmap old = Numbered(W, H, 0x800000);
  Surface src(W, H), dst(W, H);
  src.load(pic);
  int failures = 0;
  long long outsideDiff = 0;
  int outsideCases = 0;
  for (const StretchCase& c : cases) {
    // A scaled copy whose source block reaches outside the source bitmap: GDI
    // cuts the block to the bitmap and redoes the scale, which moves the edge
    // by a pixel or, with mirrors, drops the copy; the engine keeps the scale of
    // the whole block and skips what has no source (effects never read outside).
    const int sxEnd = c.sx + c.sw + (c.sw < 0 ? 1 : -1), syEnd = c.sy + c.sh + (c.sh < 0 ? 1 : -1);
    const int sx0 = std::min(c.sx, sxEnd), sx1 = std::max(c.sx, sxEnd);
    const int sy0 = std::min(c.sy, syEnd), sy1 = std::max(c.sy, syEnd);
    // Only the sizes are compared, so a mirror at the same size does not count as scaled.
    const bool scaled = std::abs(c.dw) != std::abs(c.sw) || std::abs(c.dh) != std::abs(c.sh);
    // A zero-size source is never put in this group, so it is compared exactly.
    const bool outside = scaled && c.sw && c.sh && (sx0 < 0 || sy0 < 0 || sx1 >= W || sy1 >= H);
    // The destination is reset each time, so one case's pixels never carry into the next.
    dst.load(old);
    StretchBlt(dst.dc(), c.dx, c.dy, c.dw, c.dh, src.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY);
    const Bitmap theirs = dst.read();
    Bitmap ours = old;
    StretchCopy(ours, c.dx, c.dy, c.dw, c.dh, pic, c.sx, c.sy, c.sw, c.sh);
    const long long d = DiffPixels(ours, theirs);
    // These cases are only totalled and printed, never failed.
    if (outside) {
      ++outsideCases;
      outsideDiff += d;
      continue;
    }
    std::ostringstream first;
    // Finds the first differing pixel. The inner break leaves the row, and the non-empty stream
    // ends the outer loop. When d is 0 nothing is scanned.
    for (int y = 0; y < H && d && first.str().empty(); ++y)
      for (int x = 0; x < W; ++x)
        if (ours.PixelAt(x, y) != theirs.PixelAt(x, y)) {
          // Decodes a Numbered pixel. Values from 0x800000 up are from the old picture; otherwise,
          // after subtracting the base, the low 12 bits are x and the rest y, so 0x12005 reads
          // (5,2).
          auto where = [&](Pixel p) {
            std::ostringstream o;
            if (p >= 0x800000) o << "old";
            else o << "(" << ((p - 0x10000) & 4095) << "," << ((p - 0x10000) >> 12) << ")";
            return o.str();
          };
          first << " first at (" << x << "," << y << "): ours " << where(ours.PixelAt(x, y)) << " gdi "
                << where(theirs.PixelAt(x, y));
          break;
        }
    // Every difference counts, but only the first ten are reported, each as a StretchCopy call
    // ready to paste.
    if (d != 0 && ++failures <= 10)
      ADD_FAILURE() << c.name << ": " << d << " pixels differ" << first.str() << "\n  StretchCopy(dst, " << c.dx << ", " << c.dy << ", "
                    << c.dw << ", " << c.dh << ", src, " << c.sx << ", " << c.sy << ", " << c.sw << ", " << c.sh << ");";
  }
  std::printf("stretches with the source reaching outside: %d cases, %lld pixels differ from GDI\n", outsideCases,
              outsideDiff);
}

// Source or destination blocks lie partly or wholly off the bitmap, plus one block with negative
// width and height. Both ways must leave the same pixels.
TEST(GdiOracle, BlockCopiesReachingOutsideMatch) {
  const int W = 160, H = 120;
  const Bitmap pic = Numbered(W, H, 0x10000), old = Numbered(W, H, 0x800000);
  Surface src(W, H), dst(W, H);
  src.load(pic);
  struct Case {
    int dx, dy, w, h, sx, sy;
  } cases[] = {
      {0, 0, W, H, -30, 20},  {0, 0, W, H, 40, -25},   {-20, -10, W, H, 0, 0}, {100, 70, W, H, 0, 0},
      {10, 10, 50, 40, 140, 100}, {-500, 0, W, H, 0, 0}, {0, 0, W, H, 500, 0},  {5, 5, -40, -30, 60, 50},
  };
  for (const Case& c : cases) {
    dst.load(old);
    BitBlt(dst.dc(), c.dx, c.dy, c.w, c.h, src.dc(), c.sx, c.sy, SRCCOPY);
    Bitmap ours = old;
    BlockCopy(ours, c.dx, c.dy, c.w, c.h, pic, c.sx, c.sy);
    EXPECT_EQ(DiffPixels(ours, dst.read()), 0) << "BlockCopy(dst, " << c.dx << ", " << c.dy << ", " << c.w << ", " << c.h
                                               << ", src, " << c.sx << ", " << c.sy << ")";
  }
}

// The source and destination are the same bitmap, so the blocks overlap. The engine's copy must
// give GDI's result whichever way the block moves.
TEST(GdiOracle, CopiesWithinOneBitmapMatch) {
  const int W = 120, H = 90;
  const Bitmap start = Numbered(W, H, 0x30000);
  struct Case {
    const char* name;
    bool stretch;
    int dx, dy, dw, dh, sx, sy, sw, sh;
  } cases[] = {
      {"push right", false, 30, 0, W - 30, H, 0, 0, 0, 0},
      {"push left", false, 0, 0, W - 30, H, 30, 0, 0, 0},
      {"push down", false, 0, 20, W, H - 20, 0, 0, 0, 0},
      {"push up", false, 0, 0, W, H - 20, 0, 20, 0, 0},
      {"diagonal", false, 7, 5, 100, 70, 0, 0, 0, 0},
      {"squeeze right", true, 30, 0, W - 30, H, 0, 0, W, H},
      {"squeeze up", true, 0, 0, W, H - 25, 0, 0, W, H},
      {"pixelate zoom", true, -40, -30, W + 80, H + 60, 20, 15, 30, 22},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh surface, so earlier copies cannot change the starting picture.
    Surface s(W, H);
    s.load(start);
    if (c.stretch)
      StretchBlt(s.dc(), c.dx, c.dy, c.dw, c.dh, s.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY);
    else
      BitBlt(s.dc(), c.dx, c.dy, c.dw, c.dh, s.dc(), c.sx, c.sy, SRCCOPY);
    Bitmap ours = start;
    if (c.stretch)
      StretchCopy(ours, c.dx, c.dy, c.dw, c.dh, ours, c.sx, c.sy, c.sw, c.sh);
    else
      BlockCopy(ours, c.dx, c.dy, c.dw, c.dh, ours, c.sx, c.sy);
    EXPECT_EQ(DiffPixels(ours, s.read()), 0) << c.name;
  }
}

TEST(GdiOracle, ClippedCopiesMatch) {
  const int W = 400, H = 300;
  const Bitmap pic = Numbered(W, H, 0x10000), old = Numbered(W, H, 0x800000);
  Surface src(W, H), dst(W, H);
  src.load(pic);
  struct Clip {
    const char* name;
    Region ours;
    HRGN gdi;
  };
  const std::vector<Point> zig{{0, 180},  {80, 60},  {160, 180}, {240, 60}, {320, 180}, {400, 60},
                               {400, 420}, {320, 240}, {240, 300}, {160, 240}, {80, 300}, {0, 240}};
  std::vector<Clip> clips;
  clips.push_back({"ellipse", Region::Ellipse(Rect{-50, 20, 300, 280}), CreateEllipticRgn(-50, 20, 300, 280)});
  clips.push_back({"polygon", Region::Polygon(zig), GdiPolygon(zig)});
  // The GDI handle is filled in by the next block, which builds the same shape with CombineRgn.
  clips.push_back({"bitmap less a box", Region(Rect{0, 0, W, H}) - Region(Rect{50, 37, 350, 263}), nullptr});
  {
    HRGN a = CreateRectRgn(0, 0, W, H), b = CreateRectRgn(50, 37, 350, 263);
    // a is both the destination and a source, so it becomes the whole bitmap less the box. b is no
    // longer needed afterwards.
    CombineRgn(a, a, b, RGN_DIFF);
    DeleteObject(b);
    clips.back().gdi = a;
  }
  struct Copy {
    bool stretch;
    int dx, dy, dw, dh, sx, sy, sw, sh;
  } copies[] = {{false, 0, 0, W, H, 0, 0, 0, 0}, {false, -20, 13, W, H, 0, 0, 0, 0}, {true, -100, -50, 600, 400, 10, 20, 200, 150}};
  for (Clip& c : clips) {
    for (const Copy& k : copies) {
      dst.load(old);
      SelectClipRgn(dst.dc(), c.gdi);
      if (k.stretch)
        StretchBlt(dst.dc(), k.dx, k.dy, k.dw, k.dh, src.dc(), k.sx, k.sy, k.sw, k.sh, SRCCOPY);
      else
        BitBlt(dst.dc(), k.dx, k.dy, k.dw, k.dh, src.dc(), k.sx, k.sy, SRCCOPY);
      // Removes the clip from the DC again before the next copy uses it.
      SelectClipRgn(dst.dc(), nullptr);
      Bitmap ours = old;
      if (k.stretch)
        StretchCopy(ours, k.dx, k.dy, k.dw, k.dh, pic, k.sx, k.sy, k.sw, k.sh, &c.ours);
      else
        BlockCopy(ours, k.dx, k.dy, k.dw, k.dh, pic, k.sx, k.sy, &c.ours);
      // The clip name, copy kind and dx are enough to tell which of the nine combinations failed.
      EXPECT_EQ(DiffPixels(ours, dst.read()), 0) << c.name << (k.stretch ? " stretch" : " block") << " " << k.dx;
    }
    // Each clip handle is deleted only after all three copies have used it.
    DeleteObject(c.gdi);
  }
}

}  // namespace
}  // namespace lmv
