# Blinds and grid shreds; bars, shreds, speckles and criss-cross reveals;
# curved, sector and turning reveals; polygon reveals.
lmv_test(engine_mask_effects_test PORTABLE WEB
  SOURCES
    BlindsShredsTest.cpp
    BarsShredsTest.cpp
    CurvedRevealsTest.cpp
    PolygonRevealsTest.cpp
    MaskEffectsTest.cpp
  LIBS lmv_engine)
