// The vector kernel of line 23, eight rows of one column at a time, built
// with Highway for each instruction set that has vectors of eight 32-bit
// lanes and picked at run time. Per lane it does what multiply_subtract does, on the easy
// cases only:
//
//   product  m(f) and m(p) are split at 10^4, so that the four partial
//            products and their carries fit 32-bit lanes; a 16-digit product
//            keeps its first eight digits, a 15-digit one is scaled by ten,
//            and the ninth digit rounds half away from zero;
//   align    m(S) / 10^d by a multiplier and a shift from a table of eight;
//   result   the sum or difference, with at most one digit lost.
//
// A lane that needs anything else is left for the exact scalar path.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "solver/vector_kernel_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "solver/update_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace simeq::elimination::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_MAX_BYTES >= 32

// For d = 1 to 8: twice m(S) / 10^d, that is n / (5 x 10^(d - 1)), as
// (n x kHalfDivide[d mod 8]) >> (kHalfShift[d mod 8] + 32). With M x D - 2^k
// = e, e x 10^8 < 2^k for each, so it is exact for every mantissa. Its last
// bit is whether the first digit dropped is 5 or more, the rest is W.
alignas(32) constexpr std::uint32_t kHalfDivide[8] = {2882303762u, 3435973837u, 2748779070u,
                                                      2199023256u, 3518437209u, 2814749768u,
                                                      2251799814u, 3602879702u};
alignas(32) constexpr std::uint32_t kHalfShift[8] = {25, 2, 5, 8, 12, 15, 18, 22};

std::uint64_t UpdateColumn(const StepFactors& f, std::int32_t* mantissa, std::int32_t* exponent,
                           const Decimal& p) {
  const hn::FixedTag<std::int32_t, 8> di;
  const hn::FixedTag<std::uint32_t, 8> du;
  const hn::Repartition<std::uint64_t, decltype(du)> dw;
  using VI = hn::Vec<decltype(di)>;
  using VU = hn::Vec<decltype(du)>;

  // n / 10 for n < 2^31 as (n x 0xCCCCCCCD) >> 35.
  const VU k10 = hn::Set(du, 0xCCCCCCCDu);
  const auto div10 = [&](VI n) {
    const VU nu = hn::BitCast(du, n);
    const auto even = hn::MulEven(nu, k10);
    const auto odd = hn::MulEven(hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, nu))), k10);
    return hn::BitCast(di, hn::OddEven(hn::BitCast(du, hn::ShiftRight<3>(odd)),
                                       hn::BitCast(du, hn::ShiftRight<35>(even))));
  };
  // (n x m) >> 45 for n < 3 x 10^9: n / 10^4.
  const VU k10000 = hn::Set(du, 3518437209u);
  const auto div10000 = [&](VI n) {
    const VU nu = hn::BitCast(du, n);
    const auto even = hn::MulEven(nu, k10000);
    const auto odd = hn::MulEven(hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, nu))), k10000);
    return hn::BitCast(di, hn::OddEven(hn::BitCast(du, hn::ShiftRight<13>(odd)),
                                       hn::BitCast(du, hn::ShiftRight<45>(even))));
  };

  const auto ge = [](VI a, VI b) { return hn::Not(hn::Lt(a, b)); };

  // A constant the compiler may not look into: it stays one comparison
  // with a register or memory operand, where a known one may turn x < c
  // into a minimum and a comparison, or be rebuilt in the loop when the
  // registers run out.
  const auto opaque = [](VI v) {
#if HWY_ARCH_X86 && defined(__GNUC__)
    asm("" : "+x"(v.raw));
#endif
    return v;
  };

  // Selections through the float blend, which reads only each lane's sign
  // bit: the byte blend makes the compiler rebuild the mask byte by byte
  // before every use.
  const hn::Repartition<float, decltype(di)> df;
  const auto select = [&](auto mask, auto yes, auto no) {
    const auto d = hn::DFromV<decltype(yes)>();
    return hn::BitCast(
        d, hn::IfThenElse(hn::RebindMask(df, mask), hn::BitCast(df, yes), hn::BitCast(df, no)));
  };

  // A product of fifteen digits is scaled by ten, so that every product has
  // sixteen and one rounding position: m(f) x 10 m(p) instead of m(f) x m(p)
  // where m(f) is below 10^15 / m(p).
  const std::uint32_t pm = p.mantissa();
  const VI fifteen_below =
      hn::Set(di, static_cast<std::int32_t>((1000000000000000u + pm - 1) / pm));
  const VI ph = hn::Set(di, static_cast<std::int32_t>(pm / 10000u));
  const VI pl = hn::Set(di, static_cast<std::int32_t>(pm % 10000u));
  const VI ph10 = hn::Set(di, static_cast<std::int32_t>(pm / 1000u));
  const VI pl10 = hn::Set(di, static_cast<std::int32_t>(pm % 1000u * 10u));
  const VI pe = hn::Set(di, p.exponent() - Decimal::kExponentBias);
  // All ones for a plus p: the product negated, as subtract adds it, is
  // minus where f x p is plus.
  const VU plus_p = hn::Set(du, p.negative() ? 0u : ~0u);
  const VU divide_table = hn::Load(du, kHalfDivide);
  const VU shift_table = hn::Load(du, kHalfShift);
  const VI kMin = opaque(hn::Set(di, static_cast<std::int32_t>(Decimal::kMantissaMin)));
  const VI kEndLess1 = opaque(hn::Set(di, static_cast<std::int32_t>(Decimal::kMantissaEnd - 1)));
  const VI kLow = opaque(hn::Set(di, 1));     // exponents 2 to 254 only: no result
  const VI kHigh = opaque(hn::Set(di, 254));  // can leave the range
  const VI k999999 = opaque(hn::Set(di, 999999));
  const VI zero = hn::Zero(di);
  const VI one = hn::Set(di, 1);

  std::uint64_t done = 0;
  for (int i0 = 0; i0 < f.rows; i0 += 8) {
    const VI am_signed = hn::Load(di, mantissa + i0);
    const VI ae = hn::Load(di, exponent + i0);
    const VI fm = hn::BitCast(di, hn::Load(du, f.mantissa + i0));
    const VI fh = hn::BitCast(di, hn::Load(du, f.high + i0));
    const VI fl = hn::BitCast(di, hn::Load(du, f.low + i0));
    const VI fe = hn::Load(di, f.exponent + i0);
    const VU fn = hn::Load(du, f.negative + i0);

    // The product P = m(f) x m(p), or ten times it: split at 10^4, P = hi x
    // 10^8 + mid x 10^4 + lo, and t = (P + 5 x 10^7) div 10^8 in two steps
    // of 10^4, each partial sum below 2^31.
    const auto fifteen = hn::Lt(fm, fifteen_below);
    const VI qh = select(fifteen, ph10, ph);
    const VI ql = select(fifteen, pl10, pl);
    const VI hi = hn::Mul(fh, qh);
    const VI mid = hn::Add(hn::Mul(fh, ql), hn::Mul(fl, qh));
    const VI lo = hn::Add(hn::Mul(fl, ql), hn::Set(di, 50000000));
    const VI t = hn::Add(hi, div10000(hn::Add(mid, div10000(lo))));
    const VI te = hn::Add(hn::Add(fe, pe), hn::VecFromMask(di, fifteen));  // -1 where fifteen
    const VU tn = hn::Xor(fn, plus_p);

    // a and the negated product in the order of their magnitudes: L and S.
    const VI am = hn::Abs(am_signed);
    const VU an = hn::BitCast(du, hn::ShiftRight<31>(am_signed));  // all ones for minus
    const auto a_is_l = hn::Or(hn::Gt(ae, te), hn::And(hn::Eq(ae, te), ge(am, t)));
    const VI ml = select(a_is_l, am, t);
    const VI ms = select(a_is_l, t, am);
    const VI el = hn::Max(ae, te);
    const VI es = hn::Min(ae, te);
    const VI d = hn::Sub(el, es);
    const VU negative = select(hn::RebindMask(du, a_is_l), an, tn);
    const auto same = hn::RebindMask(di, hn::Eq(an, tn));

    // W = m(S) / 10^d and whether the first digit dropped is 5 or more; for
    // d = 0 nothing is dropped, from d = 9 on S has no effect.
    // d = 0 and d >= 9 look up something and are replaced below.
    const VI index = hn::And(d, hn::Set(di, 7));
    const auto indices = hn::IndicesFromVec(du, hn::BitCast(du, index));
    const VU mul = hn::TableLookupLanes(divide_table, indices);
    const VU shift = hn::TableLookupLanes(shift_table, indices);
    const VU msu = hn::BitCast(du, ms);
    const auto even = hn::MulEven(msu, mul);
    const auto odd = hn::MulEven(hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, msu))),
                                 hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, mul))));
    // The high halves of the products, each in its lane, then the rest of
    // the shift.
    const VU high = hn::OddEven(hn::BitCast(du, odd), hn::BitCast(du, hn::ShiftRight<32>(even)));
    const VI twice = hn::BitCast(di, hn::Shr(high, shift));
    const auto none_dropped = hn::Eq(d, zero);
    const auto vanished = hn::Gt(d, hn::Set(di, 8));
    const VI q2 = hn::IfThenZeroElse(vanished, select(none_dropped, hn::Add(ms, ms), twice));
    const VI w = hn::ShiftRight<1>(q2);
    const VI r_neg = hn::Neg(hn::And(q2, one));  // -1 where the dropped digits round up

    // Equal signs: m(L) + W, rounded by the digit after W. A sum that
    // reaches 10^8 that way (a ninth digit, or a rounding carry) is rounded
    // at its ninth digit instead, (m(L) + W + 5) div 10 one place up, which
    // for 99999999 + 1 is the carry's 10^7 too.
    const VI sum = hn::Add(ml, w);
    const VI rounded = hn::Sub(sum, r_neg);
    const auto nine = hn::Gt(rounded, kEndLess1);
    const VI sum_t = select(nine, div10(hn::Add(sum, hn::Set(di, 5))), rounded);
    const VI sum_e = hn::Sub(el, hn::VecFromMask(di, nine));

    // Different signs: at most one leading digit may cancel, else the lane
    // goes to the scalar path.
    const VI difference = hn::Add(hn::Sub(ml, w), r_neg);
    const auto short_difference = hn::Lt(difference, kMin);
    const VI normalised =
        select(short_difference, hn::Mul(difference, hn::Set(di, 10)), difference);
    const VI tm = select(same, sum_t, normalised);
    const VI e = select(same, sum_e, hn::Add(el, hn::VecFromMask(di, short_difference)));

    // An inactive row's factor has an exponent far out of range. The tests
    // for a large el and t are by greater-than, which the compiler keeps as
    // one comparison (less-than becomes a minimum and a comparison).
    const auto result_fits = hn::Or(same, hn::Gt(difference, k999999));
    const auto fast =
        hn::AndNot(hn::Gt(t, kEndLess1),
                   hn::AndNot(hn::Gt(el, kHigh), hn::And(hn::Gt(es, kLow), result_fits)));

    const VI signed_result = select(hn::RebindMask(di, hn::MaskFromVec(negative)), hn::Neg(tm), tm);
    hn::Store(select(fast, signed_result, am_signed), di, mantissa + i0);
    hn::Store(select(fast, e, ae), di, exponent + i0);

    std::uint8_t bits[8] = {};
    hn::StoreMaskBits(di, fast, bits);
    done |= static_cast<std::uint64_t>(bits[0]) << i0;
  }
  return done;
}

#else  // vectors of fewer than eight 32-bit lanes: the scalar kernel only

std::uint64_t UpdateColumn(const StepFactors&, std::int32_t*, std::int32_t*, const Decimal&) {
  return 0;
}

#endif

}  // namespace simeq::elimination::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace simeq::elimination {

// The choice is made here rather than by Highway's own dispatch, which lives
// in its shared library: loading that library costs every run a few
// milliseconds of timer calibration in its initialisers, more than a whole
// problem of five equations takes. The kernel itself needs none of it.
VectorKernel vector_kernel() {
  static const VectorKernel chosen = []() -> VectorKernel {
#if HWY_ARCH_X86 && defined(__GNUC__)
#if HWY_TARGETS & HWY_AVX3
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw"))
      return &N_AVX3::UpdateColumn;
#endif
#if HWY_TARGETS & HWY_AVX2
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
        __builtin_cpu_supports("bmi2"))
      return &N_AVX2::UpdateColumn;
#endif
#endif
    return nullptr;
  }();
  return chosen;
}

}  // namespace simeq::elimination
#endif
