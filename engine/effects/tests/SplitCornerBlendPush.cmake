# Tests of the split, corner, blend and push families. Checking every pixel of
# every member's frames takes a minute or more under the sanitizers on a busy machine.
lmv_test(lmv_effects_split_corner_blend_push_tests PORTABLE WEB TIMEOUT 600
  SOURCES SplitWipesTest.cpp CornerWipesTest.cpp PixelBlendsTest.cpp PushPivotTest.cpp
  LIBS lmv_engine)
