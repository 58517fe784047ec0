# The extended type of floor/extended.h. Where long double is the x87's 80-bit format (x86-64,
# 32-bit x86) it is long double and the program needs nothing more. Elsewhere, or with
# KIVRON_SOFT_EXTENDED=ON (which runs the program on the software type on x86), it is the
# software type, whose arithmetic is GNU MPFR's at 64 bits (Debian's libmpfr-dev, with GMP
# beneath it), in a library of its own. Where MPFR is installed the tests link that library on
# every machine, so that on x86 they compare it with the hardware. The archives are taken first,
# so that the statically linked program stays static.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <cfloat>
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381);
int main() { return 0; }" KIVRON_LONG_DOUBLE_IS_X87)
option(KIVRON_SOFT_EXTENDED "Compute in the software extended type even where long double is x87" OFF)
set(KIVRON_NEEDS_SOFT_EXTENDED OFF)
if(KIVRON_SOFT_EXTENDED OR NOT KIVRON_LONG_DOUBLE_IS_X87)
  set(KIVRON_NEEDS_SOFT_EXTENDED ON)
endif()

find_path(MPFR_INCLUDE_DIR mpfr.h)
find_path(GMP_INCLUDE_DIR gmp.h)  # in the multiarch directory, where the compiler may not look
find_library(MPFR_LIBRARY NAMES libmpfr.a mpfr)
find_library(GMP_LIBRARY NAMES libgmp.a gmp)
if(MPFR_INCLUDE_DIR AND GMP_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY)
  add_library(kivron_soft_extended STATIC floor/extended.cpp)
  target_include_directories(kivron_soft_extended PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(kivron_soft_extended SYSTEM PRIVATE ${MPFR_INCLUDE_DIR} ${GMP_INCLUDE_DIR})
  target_link_libraries(kivron_soft_extended PUBLIC ${MPFR_LIBRARY} ${GMP_LIBRARY})
elseif(KIVRON_NEEDS_SOFT_EXTENDED)
  message(FATAL_ERROR "GNU MPFR not found: long double is not the x87 format here, and the "
                      "software extended type needs it (scripts/install-deps: libmpfr-dev)")
endif()

if(KIVRON_NEEDS_SOFT_EXTENDED)
  message(STATUS "Extended precision: software (GNU MPFR at 64 bits)")
  target_link_libraries(kivron_floor PUBLIC kivron_soft_extended)
  if(KIVRON_SOFT_EXTENDED)
    target_compile_definitions(kivron_floor PUBLIC KIVRON_SOFT_EXTENDED)
  endif()
else()
  message(STATUS "Extended precision: long double (x87)")
endif()

# On 32-bit x86 the compiler keeps float and double in the x87's registers, in 64 bits, and rounds
# them when it pleases: the double precision fast path and every float and double expression would
# be rounded twice. In SSE registers they are rounded once, as on x86-64; long double stays the
# x87's. Every x86 processor since 2001 has SSE2.
check_cxx_source_compiles("
#if !defined(__i386__)
#error not 32-bit x86
#endif
int main() { return 0; }" KIVRON_X86_32)
option(KIVRON_X86_SSE2 "On 32-bit x86, keep float and double in SSE registers" ON)
if(KIVRON_X86_32 AND KIVRON_X86_SSE2)
  target_compile_options(kivron_floor PUBLIC -msse2 -mfpmath=sse)
endif()

# Where the C library's time_t is 32 bits by default (armhf and i386 on Debian 12), the dates of
# the pointing aids (1900 to 2100) do not fit it: the C library's 64-bit time_t is asked for.
check_cxx_source_compiles("
#include <ctime>
static_assert(sizeof(std::time_t) >= 8);
int main() { return 0; }" KIVRON_TIME_IS_64_BITS)
if(NOT KIVRON_TIME_IS_64_BITS)
  target_compile_definitions(kivron_floor PUBLIC _FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
