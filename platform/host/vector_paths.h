#pragma once
// Which path the platform's speed-ups take. Each one written with the x86
// vector instructions (SSE2) has a plain path beside it that gives the same
// pixels, bytes and charges. VELMORIA_SSE2() is 1 where the vector paths are
// taken: on a machine with SSE2, unless the build asks for the plain paths
// (the CMake option VELMORIA_PLAIN_PATHS), as scripts/test's clang build does
// so that the whole suite runs through them too. A machine without SSE2 (the
// browser's) takes the plain paths. A macro with brackets: a file that asks
// `#if VELMORIA_SSE2()` without this header fails to compile, where a plain
// name would quietly read as 0 and take the plain paths.
#if defined(__SSE2__) && !defined(VELMORIA_PLAIN_PATHS)
#define VELMORIA_SSE2() 1
#else
#define VELMORIA_SSE2() 0
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
