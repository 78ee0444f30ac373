// The answers read from the C library agree with the processor's own, asked
// through the compiler's built-in.
#include "runtime/processor_features.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
namespace simeq {
namespace {

TEST(ProcessorFeaturesTest, AgreeWithTheCompilersOwnProbe) {
  __builtin_cpu_init();
  const struct {
    X86Feature feature;
    bool expected;
    const char* name;
  } cases[] = {
      {X86Feature::Ssse3, __builtin_cpu_supports("ssse3") != 0, "ssse3"},
      {X86Feature::Avx2, __builtin_cpu_supports("avx2") != 0, "avx2"},
      {X86Feature::Fma, __builtin_cpu_supports("fma") != 0, "fma"},
      {X86Feature::Bmi2, __builtin_cpu_supports("bmi2") != 0, "bmi2"},
      {X86Feature::Avx512F, __builtin_cpu_supports("avx512f") != 0, "avx512f"},
      {X86Feature::Avx512Vl, __builtin_cpu_supports("avx512vl") != 0, "avx512vl"},
      {X86Feature::Avx512Dq, __builtin_cpu_supports("avx512dq") != 0, "avx512dq"},
      {X86Feature::Avx512Bw, __builtin_cpu_supports("avx512bw") != 0, "avx512bw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(processor_has(c.feature), c.expected);
  }
  // Every x86-64 processor has SSE2, and every one this program is tested on
  // has SSSE3, so a probe that answers false for everything cannot pass.
  EXPECT_TRUE(processor_has(X86Feature::Ssse3));
}

}  // namespace
}  // namespace simeq
#endif
