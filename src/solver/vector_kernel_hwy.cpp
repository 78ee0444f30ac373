// The vector kernel of line 23, eight rows of one column at a time, built
// with Highway for each instruction set that has vectors of eight 32-bit
// lanes and picked at run time. Per lane it does what multiply_subtract
// does, on the easy cases only:
//
//   product  m(f) x m(p) in 64-bit lanes, a 15-digit one scaled by ten, its
//            first eight digits by one rounded multiply-add in double, the
//            ninth digit rounding half away from zero;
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

void UpdateStep(const StepFactors& f, const PivotRow& row, WorkingMatrix& w, std::uint64_t* done) {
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
  // A constant the compiler may not look into: it stays one comparison
  // with a register or memory operand, where a known one may turn x < c
  // into a minimum and a comparison, or be rebuilt in the loop when the
  // registers run out.
  const auto opaque = [](auto v) {
#if HWY_ARCH_X86 && defined(__GNUC__)
    asm("" : "+x"(v.raw));
#endif
    return v;
  };

  // Selections through the float blend, which reads only each lane's sign
  // bit: the byte blend makes the compiler rebuild the mask byte by byte
  // before every use. by_sign takes a vector and selects where it is
  // negative, so that masks combined by bit operations need no rebuilding.
  const hn::Repartition<float, decltype(di)> df;
  const auto by_sign = [&](auto v, auto yes, auto no) {
    const auto d = hn::DFromV<decltype(yes)>();
    return hn::BitCast(
        d, hn::IfNegativeThenElse(hn::BitCast(df, v), hn::BitCast(df, yes), hn::BitCast(df, no)));
  };
  const auto select = [&](auto mask, auto yes, auto no) {
    return by_sign(hn::VecFromMask(di, hn::RebindMask(di, mask)), yes, no);
  };
  const auto all = [&](auto mask) { return hn::VecFromMask(di, mask); };
  // The last selections, by the fast lanes, as one instruction each: the
  // compiler compares this mask with zero first, not seeing that each lane
  // of it is all ones or all zeros.
  const auto blend_fast = [&](VI mask, VI yes, VI no) {
#if HWY_ARCH_X86 && defined(__GNUC__)
    VI out;
    asm("vblendvps %3, %2, %1, %0" : "=x"(out.raw) : "x"(no.raw), "x"(yes.raw), "x"(mask.raw));
    return out;
#else
    return by_sign(mask, yes, no);
#endif
  };

  const hn::Repartition<double, decltype(du)> dd;
  const auto kHalfUnit = hn::Set(dw, 50000000u);
  const auto kTwo52Bits = hn::Set(dw, 0x4330000000000000u);
  const auto kTwo52 = hn::Set(dd, 4503599627370496.0);
  const auto kByUnit = hn::Set(dd, 1.0 / 390625.0 * (1.0 + 0x1p-46));
  const auto kRoundDown = hn::Set(dd, 4503599627370496.0 - 0.5);
  const VU divide_table = hn::Load(du, kHalfDivide);
  const VU shift_table = hn::Load(du, kHalfShift);
  const VI kMin = opaque(hn::Set(di, static_cast<std::int32_t>(Decimal::kMantissaMin)));
  const VI kEndLess1 = opaque(hn::Set(di, static_cast<std::int32_t>(Decimal::kMantissaEnd - 1)));
  const VI kLow = opaque(hn::Set(di, 1));     // exponents 2 to 254 only: no result
  const VI kHigh = opaque(hn::Set(di, 254));  // can leave the range
  const VI k999999 = opaque(hn::Set(di, 999999));
  const VI zero = hn::Zero(di);
  const VI one = hn::Set(di, 1);
  // One multiplication, where the compiler would shift and add three times.
  const VI ten = opaque(hn::Set(di, 10));

  // Column by column; the constants above stay for all of them.
  for (int c = 0; c < row.count; ++c) {
    std::int32_t* const mantissa = w.mantissa[row.column[c]];
    std::int32_t* const exponent = w.exponent[row.column[c]];
    // A product of fifteen digits is scaled by ten, so that every product
    // has sixteen and one rounding position: m(f) x 10 m(p) instead of
    // m(f) x m(p) where m(f) is below 10^15 / m(p).
    const VI fifteen_below = hn::BitCast(di, hn::Set(du, row.fifteen_below[c]));
    const VI pm = hn::BitCast(di, hn::Set(du, row.mantissa[c]));
    const VI pm10 = hn::BitCast(di, hn::Set(du, row.mantissa[c] * 10u));
    const VI pe = hn::Set(di, row.exponent[c]);
    // All ones for a plus p: the product negated, as subtract adds it, is
    // minus where f x p is plus.
    const VU plus_p = opaque(hn::Not(hn::Set(du, row.negative[c])));

    std::uint64_t column_done = 0;
    for (int i0 = 0; i0 < f.rows; i0 += 8) {
      const VI am_signed = hn::Load(di, mantissa + i0);
      const VI ae = hn::Load(di, exponent + i0);
      const VI fm = hn::BitCast(di, hn::Load(du, f.mantissa + i0));
      const VI fe = hn::Load(di, f.exponent + i0);
      const VU fn = hn::Load(du, f.negative + i0);

      // The product P = m(f) x m(p), or ten times it, in 64-bit lanes, and
      // t = (P + 5 x 10^7) div 10^8 = X div 390625 with X = (P + 5 x 10^7)
      // div 256 < 2^46, in double: X exactly, then X x r + (2^52 - 1/2)
      // rounded once to a whole number, so that t is the low half of its bits.
      // r is 1 / 390625 made larger by about 2^-46 of itself: X x r then
      // exceeds X / 390625 by less than 1.5 x 10^-6, and X / 390625 is a whole
      // number or at least 1 / 390625 from one, so the rounding gives the
      // whole part.
      const auto fifteen = hn::Lt(fm, fifteen_below);
      const VU q = hn::BitCast(du, select(fifteen, pm10, pm));
      const VU fmu = hn::BitCast(du, fm);
      const auto quotient = [&](hn::Vec<decltype(dw)> product) {
        const auto x = hn::ShiftRight<8>(hn::Add(product, kHalfUnit));
        const auto xd = hn::Sub(hn::BitCast(dd, hn::Or(x, kTwo52Bits)), kTwo52);
        return hn::BitCast(du, hn::MulAdd(xd, kByUnit, kRoundDown));
      };
      // The odd rows' m(f) straight from memory, one row on.
      const VU t_even = quotient(hn::MulEven(fmu, q));
      const VU t_odd =
          quotient(hn::MulEven(hn::LoadU(du, f.mantissa + i0 + 1),
                               hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, q)))));
      const VI t = hn::BitCast(
          di, hn::OddEven(hn::BitCast(du, hn::ShiftLeft<32>(hn::BitCast(dw, t_odd))), t_even));
      const VI te = hn::Add(hn::Add(fe, pe), hn::VecFromMask(di, fifteen));  // -1 where fifteen
      const VU tn = hn::Xor(fn, plus_p);

      // a and the negated product in the order of their exponents, L and S,
      // a first where they are equal: the order is then known before t, and
      // a difference that comes out negative (only where d = 0) is turned
      // round below.
      const VI am = hn::Abs(am_signed);
      const VU an = hn::BitCast(du, hn::ShiftRight<31>(am_signed));  // all ones for minus
      const auto t_is_l = hn::Gt(te, ae);
      const VI ml = select(t_is_l, t, am);
      const VI ms = select(t_is_l, am, t);
      const VI el = hn::Max(ae, te);
      const VI es = hn::Min(ae, te);
      const VI d = hn::Sub(el, es);
      const VU l_negative = select(t_is_l, tn, an);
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
      const VI w_rounded = hn::ShiftRight<1>(hn::Add(q2, one));  // W, plus 1 where it rounds up

      // Equal signs: m(L) + W, rounded by the digit after W. A sum that
      // reaches 10^8 that way (a ninth digit, or a rounding carry) is rounded
      // at its ninth digit instead, (m(L) + W + 5) div 10 one place up, which
      // for 99999999 + 1 is the carry's 10^7 too.
      const VI sum = hn::Add(ml, w);
      const VI rounded = hn::Add(ml, w_rounded);
      const auto nine = hn::Gt(rounded, kEndLess1);
      const VI sum_t = select(nine, div10(hn::Add(sum, hn::Set(di, 5))), rounded);
      const VI sum_e = hn::Sub(el, hn::VecFromMask(di, nine));

      // Different signs: at most one leading digit may cancel, else the lane
      // goes to the scalar path. With d = 0 the difference may be negative,
      // and the result then has the sign of S.
      const VI difference = hn::Sub(ml, w_rounded);
      const VI magnitude = hn::Abs(difference);
      const auto short_difference = hn::Lt(magnitude, kMin);
      const VI normalised = select(short_difference, hn::Mul(magnitude, ten), magnitude);
      const VI tm = select(same, sum_t, normalised);
      const VI e = select(same, sum_e, hn::Add(el, hn::VecFromMask(di, short_difference)));

      // An inactive row's factor has an exponent far out of range. The tests
      // for a large el and t are by greater-than, which the compiler keeps as
      // one comparison (less-than becomes a minimum and a comparison).
      const VI result_fits = hn::Or(all(same), all(hn::Gt(magnitude, k999999)));
      const VI fast = hn::AndNot(
          all(hn::Gt(t, kEndLess1)),
          hn::AndNot(all(hn::Gt(el, kHigh)), hn::And(all(hn::Gt(es, kLow)), result_fits)));

      const VU turned =
          hn::AndNot(hn::BitCast(du, all(same)), hn::BitCast(du, hn::ShiftRight<31>(difference)));
      const VU negative = hn::Xor(l_negative, turned);
      const VI signed_result = by_sign(negative, hn::Neg(tm), tm);
      hn::Store(blend_fast(fast, signed_result, am_signed), di, mantissa + i0);
      hn::Store(blend_fast(fast, e, ae), di, exponent + i0);

      std::uint8_t bits[8] = {};
      hn::StoreMaskBits(di, hn::MaskFromVec(fast), bits);
      column_done |= static_cast<std::uint64_t>(bits[0]) << i0;
    }
    done[c] = column_done;
  }
}

#else  // vectors of fewer than eight 32-bit lanes: the scalar kernel only

void UpdateStep(const StepFactors&, const PivotRow& row, WorkingMatrix&, std::uint64_t* done) {
  for (int c = 0; c < row.count; ++c) done[c] = 0;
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
StepKernel vector_kernel() {
  static const StepKernel chosen = []() -> StepKernel {
#if HWY_ARCH_X86 && defined(__GNUC__)
#if HWY_TARGETS & HWY_AVX3
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw"))
      return &N_AVX3::UpdateStep;
#endif
#if HWY_TARGETS & HWY_AVX2
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
        __builtin_cpu_supports("bmi2"))
      return &N_AVX2::UpdateStep;
#endif
#endif
    return nullptr;
  }();
  return chosen;
}

}  // namespace simeq::elimination
#endif
