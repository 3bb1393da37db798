# Tests of the split, corner, blend and push families.
lmv_test(lmv_effects_split_corner_blend_push_tests PORTABLE
  SOURCES SplitWipesTest.cpp CornerWipesTest.cpp PixelBlendsTest.cpp PushPivotTest.cpp
  LIBS lmv_engine)
