// What the processor offers the code paths that need more than the baseline
// instruction set. Where the C library has already asked the processor
// (glibc keeps what it found at start-up), its answers are read: asking again
// runs CPUID once per question, and each one traps to the host when the
// program runs in a virtual machine (about 50 us a run, measured).
#pragma once

#include <cstddef>  // defines __GLIBC__ where there is one

#if defined(__x86_64__) || defined(__i386__)
// The C library's header is C that GCC also takes as C++ (its _Bool); clang
// does not, and builds with clang ask the processor.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)) && \
    !defined(__clang__)
#include <sys/platform/x86.h>
#define SIMEQ_FEATURES_FROM_LIBC 1
#endif

namespace simeq {

enum class X86Feature { Ssse3, Avx2, Fma, Bmi2, Avx512F, Avx512Vl, Avx512Dq, Avx512Bw };

// True when the processor has `f` and the system saves its registers.
inline bool processor_has(X86Feature f) {
#ifdef SIMEQ_FEATURES_FROM_LIBC
#define SIMEQ_ASK(libc_name, gcc_name) CPU_FEATURE_ACTIVE(libc_name)
#else
  __builtin_cpu_init();  // this may run before the constructor that does it
#define SIMEQ_ASK(libc_name, gcc_name) __builtin_cpu_supports(gcc_name)
#endif
  switch (f) {
    case X86Feature::Ssse3:
      return SIMEQ_ASK(SSSE3, "ssse3");
    case X86Feature::Avx2:
      return SIMEQ_ASK(AVX2, "avx2");
    case X86Feature::Fma:
      return SIMEQ_ASK(FMA, "fma");
    case X86Feature::Bmi2:
      return SIMEQ_ASK(BMI2, "bmi2");
    case X86Feature::Avx512F:
      return SIMEQ_ASK(AVX512F, "avx512f");
    case X86Feature::Avx512Vl:
      return SIMEQ_ASK(AVX512VL, "avx512vl");
    case X86Feature::Avx512Dq:
      return SIMEQ_ASK(AVX512DQ, "avx512dq");
    case X86Feature::Avx512Bw:
      return SIMEQ_ASK(AVX512BW, "avx512bw");
  }
#undef SIMEQ_ASK
  return false;
}

}  // namespace simeq
#endif
