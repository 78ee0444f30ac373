// The vector kernel of line 23, a vector of rows of one column at a time (8
// with AVX2, 16 with AVX-512), built with Highway's headers for each
// instruction set that has vectors of eight 32-bit lanes or more, and picked
// at run time. Each lane follows the steps of
// multiply_subtract (decimal/multiply_subtract.h) as the scalar kernel does,
// in the same order and under the same names, inside the bounds of
// fast_path.h; each step says in one line where it departs from them. A lane
// outside the bounds is left for the exact scalar path.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "solver/vector_kernel_hwy.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "runtime/processor_features.h"
#include "solver/fast_path.h"
#include "solver/update_kernels.h"

// The tables and their proofs, once for all the instruction sets.
#ifndef SIMEQ_VECTOR_KERNEL_TABLES
#define SIMEQ_VECTOR_KERNEL_TABLES
namespace simeq::elimination::vector_tables {

// fast_path::kTwiceW for d = 1 to 8, looked up by d mod 8, with the shift
// less the 32 bits of the high half that the products are taken from.
// The entries repeat for vectors of sixteen lanes.
struct AlignTables {
  alignas(64) std::uint32_t multiplier[16];
  alignas(64) std::uint32_t shift[16];
};
constexpr AlignTables align_tables() {
  AlignTables t{};
  for (int j = 0; j < 16; ++j) {
    const fast_path::TwiceW& by = fast_path::kTwiceW[j % 8 == 0 ? 8 : j % 8];
    t.multiplier[j] = by.multiplier;
    t.shift[j] = by.shift - 32;
  }
  return t;
}
alignas(64) inline constexpr AlignTables kAlign = align_tables();

// n div 10 = (n x kTenth) >> 35 for every n < 2^31: kTenth x 10 exceeds 2^35
// by 2, and 2 x 2^31 < 2^35.
inline constexpr std::uint32_t kTenth = 0xCCCCCCCDu;
static_assert((std::uint64_t{kTenth} * 10 - (std::uint64_t{1} << 35)) << 31 < std::uint64_t{1}
                                                                                  << 35);

// The product's rounding in double: t = (P + 5 x 10^7) div 10^8 is X div 5^8
// with X = (P + 5 x 10^7) div 2^8 < kXEnd (P < 10^16), formed as
// X x kByFiveTo8 + (2^52 - 1/2), rounded once to a whole number, whose low
// bits are then t. kByFiveTo8 is 1 / 5^8 made larger by about 2^-46 of
// itself, so that X x kByFiveTo8 exceeds X / 5^8 by more than 0 and by less
// than 1 / 5^8, the least distance of a fraction X / 5^8 from the next whole
// number: the rounding gives the whole part. Both bounds are checked in
// double, where kByFiveTo8 - 1 / 5^8 is exact but for the error of 1 / 5^8
// itself, at most 2^-72.
inline constexpr double kFiveTo8 = 390625.0;
inline constexpr double kByFiveTo8 = 1.0 / kFiveTo8 * (1.0 + 0x1p-46);
inline constexpr double kRoundDown = 0x1p52 - 0.5;
inline constexpr double kXEnd = (1e16 + 5e7) / 256 + 1;
static_assert(kXEnd < 0x1p52);
static_assert((kByFiveTo8 - 1.0 / kFiveTo8) - 0x1p-72 > 0);
static_assert(((kByFiveTo8 - 1.0 / kFiveTo8) + 0x1p-72) * kXEnd < 1.0 / kFiveTo8);

}  // namespace simeq::elimination::vector_tables
#endif

HWY_BEFORE_NAMESPACE();
namespace simeq::elimination::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_MAX_BYTES >= 32

// Eight lanes with 256-bit vectors, sixteen with 512-bit ones.
inline constexpr std::size_t kLanes = HWY_MAX_BYTES / sizeof(std::int32_t);
static_assert(kVectorRows % kLanes == 0);
using DI = hn::FixedTag<std::int32_t, kLanes>;
using DU = hn::FixedTag<std::uint32_t, kLanes>;
using DW = hn::Repartition<std::uint64_t, DU>;
using DD = hn::Repartition<double, DU>;
using DF = hn::Repartition<float, DI>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;
using VW = hn::Vec<DW>;

// A constant the compiler may not look into: it stays one comparison with a
// register or memory operand. GCC 12 otherwise turns x < c with a known c
// into a minimum and a comparison, or rebuilds c inside the loop when the
// registers run out; without this the vector elimination measured 3 to 6%
// slower, with the AVX2 and with the AVX-512 kernel (pinned runs of both
// builds, alternating).
template <class V>
HWY_INLINE V Opaque(V v) {
#if HWY_ARCH_X86 && defined(__GNUC__)
  asm("" : "+x"(v.raw));
#endif
  return v;
}

// BySign: yes where v is negative, else no, through the float blend, which
// reads only each lane's sign bit.
template <class V, class W>
HWY_INLINE W BySign(V v, W yes, W no) {
  const DF df;
  const hn::DFromV<W> d;
  return hn::BitCast(
      d, hn::IfNegativeThenElse(hn::BitCast(df, v), hn::BitCast(df, yes), hn::BitCast(df, no)));
}

// Conditions per lane, as the instruction set keeps them best. AVX-512 has
// mask registers, and selects and combines in them. AVX2 has none: there a
// condition is a vector of all ones or zeros and a selection is BySign, as
// Highway's byte blend makes GCC 12 rebuild the mask byte by byte before
// every use.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
using Cond = hn::Mask<DI>;
template <class M>
HWY_INLINE Cond Is(M mask) {
  return hn::RebindMask(DI(), mask);
}
HWY_INLINE VI Ones(Cond c) {
  return hn::VecFromMask(DI(), c);
}
HWY_INLINE hn::Mask<DI> MaskOf(Cond c) {
  return c;
}
template <class W>
HWY_INLINE W Choose(Cond c, W yes, W no) {
  return hn::IfThenElse(hn::RebindMask(hn::DFromV<W>(), c), yes, no);
}
#else
using Cond = VI;
template <class M>
HWY_INLINE Cond Is(M mask) {
  return hn::VecFromMask(DI(), hn::RebindMask(DI(), mask));
}
HWY_INLINE VI Ones(Cond c) {
  return c;
}
HWY_INLINE hn::Mask<DI> MaskOf(Cond c) {
  return hn::MaskFromVec(c);
}
template <class W>
HWY_INLINE W Choose(Cond c, W yes, W no) {
  return BySign(c, yes, no);
}
#endif
// Masks and vectors of ones combine alike.
HWY_INLINE Cond Either(Cond a, Cond b) {
  return hn::Or(a, b);
}
HWY_INLINE Cond Both(Cond a, Cond b) {
  return hn::And(a, b);
}
HWY_INLINE Cond NotAnd(Cond a, Cond b) {
  return hn::AndNot(a, b);
}  // !a && b
template <class M, class W>
HWY_INLINE W Select(M mask, W yes, W no) {
  return Choose(Is(mask), yes, no);
}

// The high 32 bits of each 32 x 32-bit lane product.
HWY_INLINE VU MulHigh32(VU a, VU b) {
  const DW dw;
  const VW even = hn::MulEven(a, b);
  const VW odd = hn::MulEven(hn::BitCast(DU(), hn::ShiftRight<32>(hn::BitCast(dw, a))),
                             hn::BitCast(DU(), hn::ShiftRight<32>(hn::BitCast(dw, b))));
  return hn::OddEven(hn::BitCast(DU(), odd), hn::BitCast(DU(), hn::ShiftRight<32>(even)));
}

// n div 10 for n < 2^31.
HWY_INLINE VI Div10(VI n, VU tenth) {
  const DW dw;
  const VU nu = hn::BitCast(DU(), n);
  const VW even = hn::MulEven(nu, tenth);
  const VW odd = hn::MulEven(hn::BitCast(DU(), hn::ShiftRight<32>(hn::BitCast(dw, nu))), tenth);
  return hn::BitCast(DI(), hn::OddEven(hn::BitCast(DU(), hn::ShiftRight<3>(odd)),
                                       hn::BitCast(DU(), hn::ShiftRight<35>(even))));
}

// What stays the same for the whole step. The bounds are each the value
// that a greater-than test must pass or fail: GCC 12 keeps that as one
// comparison, where less-than becomes two.
struct Constants {
  VW half_unit, two52_bits;
  hn::Vec<DD> two52, by_five_to_8, round_down;
  VU align_multiplier, align_shift, tenth;
  VI end_less_1, carry_less_1, min, lowest_less_1, highest, shortest_less_1, ten;
};

HWY_INLINE Constants MakeConstants() {
  const DI di;
  const auto bound = [di](std::int64_t v) {
    return Opaque(hn::Set(di, static_cast<std::int32_t>(v)));
  };
  return Constants{
      .half_unit = hn::Set(DW(), fast_path::kHalfUnit),
      .two52_bits = hn::Set(DW(), 0x4330000000000000u),  // 2^52 as a double
      .two52 = hn::Set(DD(), 0x1p52),
      .by_five_to_8 = hn::Set(DD(), vector_tables::kByFiveTo8),
      .round_down = hn::Set(DD(), vector_tables::kRoundDown),
      .align_multiplier = hn::Load(DU(), vector_tables::kAlign.multiplier),
      .align_shift = hn::Load(DU(), vector_tables::kAlign.shift),
      .tenth = hn::Set(DU(), vector_tables::kTenth),
      .end_less_1 = bound(Decimal::kMantissaEnd - 1),
      .carry_less_1 = bound(fast_path::kCarry - 1),
      .min = bound(Decimal::kMantissaMin),
      .lowest_less_1 = bound(fast_path::kLowestExponent - 1),
      .highest = bound(fast_path::kHighestExponent),
      .shortest_less_1 = bound(fast_path::kShortestDifference - 1),
      // One multiplication, where GCC 12 would shift and add three times.
      .ten = bound(10),
  };
}

// One entry p of the pivot row, in every lane.
struct Entry {
  VI fifteen_below, pm, pm10, pe;
  VU plus_p;    // all ones for a plus p
  VI m_p, e_p;  // p in the working form, for row K
};

// p in the working form: m(p), negated for a minus p, and E(p).
HWY_INLINE std::uint32_t SignedMantissa(const PivotRow& row, int c) {
  return (row.mantissa[c] ^ row.negative[c]) - row.negative[c];
}
HWY_INLINE std::uint32_t Exponent(const PivotRow& row, int c) {
  return static_cast<std::uint32_t>(row.exponent[c] + Decimal::kExponentBias);
}

HWY_INLINE Entry LoadEntry(const PivotRow& row, int c) {
  const DU du;
  return Entry{hn::BitCast(DI(), hn::Set(du, row.fifteen_below[c])),
               hn::BitCast(DI(), hn::Set(du, row.mantissa[c])),
               hn::BitCast(DI(), hn::Set(du, row.mantissa[c] * 10u)),
               hn::Set(DI(), row.exponent[c]),
               Opaque(hn::Not(hn::Set(du, row.negative[c]))),
               hn::BitCast(DI(), hn::Set(du, SignedMantissa(row, c))),
               hn::BitCast(DI(), hn::Set(du, Exponent(row, c)))};
}

// Two entries, c in the lower half of the lanes and c + 1 in the upper.
HWY_INLINE Entry LoadEntryPair(const PivotRow& row, int c) {
  const hn::Half<DU> dh;
  const auto both = [&](std::uint32_t lower, std::uint32_t upper) {
    return hn::BitCast(DI(), hn::Combine(DU(), hn::Set(dh, upper), hn::Set(dh, lower)));
  };
  return Entry{both(row.fifteen_below[c], row.fifteen_below[c + 1]),
               both(row.mantissa[c], row.mantissa[c + 1]),
               both(row.mantissa[c] * 10u, row.mantissa[c + 1] * 10u),
               both(static_cast<std::uint32_t>(row.exponent[c]),
                    static_cast<std::uint32_t>(row.exponent[c + 1])),
               Opaque(hn::BitCast(DU(), hn::Not(both(row.negative[c], row.negative[c + 1])))),
               both(SignedMantissa(row, c), SignedMantissa(row, c + 1)),
               both(Exponent(row, c), Exponent(row, c + 1))};
}

// The factors of a vector of rows: m(f), that of the row after each (for the
// odd rows' products), E(f) and the sign.
struct Factors {
  VU fm, fm_next;
  VI fe;
  VU negative;
};

HWY_INLINE Factors LoadFactors(const StepFactors& f, int i0) {
  const DU du;
  // The odd rows' m(f) straight from memory, one row on.
  return Factors{hn::Load(du, f.mantissa + i0), hn::LoadU(du, f.mantissa + i0 + 1),
                 hn::Load(DI(), f.exponent + i0), hn::Load(du, f.negative + i0)};
}

// Those of the rows of a problem that fits one vector, straight from column
// K of the working form (m and E, row by row; pivot_row is K - 1):
// prepare_factors's steps, lane by lane. Its stores are still in flight when
// the kernel starts, and a vector load waits for scalar stores to reach the
// cache, where one from registers waits for nothing. The rows past the
// problem hold zero there, so they are inactive as in StepFactors.
HWY_INLINE Factors FactorsOf(VI m, VI e, VI rows, int pivot_row) {
  const DU du;
  const DW dw;
  const VU fm = hn::BitCast(du, hn::Abs(m));
  const auto inactive = hn::Or(hn::Eq(e, hn::Zero(DI())), hn::Eq(rows, hn::Set(DI(), pivot_row)));
  return Factors{fm, hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, fm))),
                 hn::IfThenElse(inactive, hn::Set(DI(), kInactive), e),
                 hn::BitCast(du, hn::ShiftRight<31>(m))};
}

struct Product {
  VI t, te;
  VU y_negative;  // all ones for a minus y = -(f x p)
};

// Product. Departs: fifteen digits known from m(f) alone (PivotRow's bound);
// t by a rounded multiply-add in double in place of the 64-bit division; a
// product that carries is left to the exact path (kCarry).
HWY_INLINE Product ProductStep(const Factors& f, const Entry& p, const Constants& k) {
  const DU du;
  const DW dw;
  const VI fm = hn::BitCast(DI(), f.fm);
  const auto fifteen = hn::Lt(fm, p.fifteen_below);
  const VU q = hn::BitCast(du, Select(fifteen, p.pm10, p.pm));
  const auto quotient = [&](VW exact) {
    const VW x = hn::ShiftRight<8>(hn::Add(exact, k.half_unit));
    const auto xd = hn::Sub(hn::BitCast(DD(), hn::Or(x, k.two52_bits)), k.two52);
    return hn::BitCast(du, hn::MulAdd(xd, k.by_five_to_8, k.round_down));
  };
  const VU t_even = quotient(hn::MulEven(hn::BitCast(du, fm), q));
  const VU t_odd =
      quotient(hn::MulEven(f.fm_next, hn::BitCast(du, hn::ShiftRight<32>(hn::BitCast(dw, q)))));
  const VI t = hn::BitCast(
      DI(), hn::OddEven(hn::BitCast(du, hn::ShiftLeft<32>(hn::BitCast(dw, t_odd))), t_even));
  const VI te = hn::Add(hn::Add(f.fe, p.pe), hn::VecFromMask(DI(), fifteen));  // -1 where fifteen
  return Product{t, te, hn::Xor(f.negative, p.plus_p)};
}

struct Ordered {
  VI ml, ms, el, es;
  VU l_negative;
};

// Order, as decimal_detail::order has it, lane by lane.
HWY_INLINE Ordered OrderStep(VI a_mantissa, VI a_exponent, VU a_negative, const Product& y) {
  const auto y_is_l = hn::Gt(y.te, a_exponent);
  return Ordered{Select(y_is_l, y.t, a_mantissa), Select(y_is_l, a_mantissa, y.t),
                 hn::Max(a_exponent, y.te), hn::Min(a_exponent, y.te),
                 Select(y_is_l, y.y_negative, a_negative)};
}

struct Aligned {
  VI w, w_up;  // W, and W + up
};

// Alignment. Departs: a multiplication from a table (kTwiceW) in place of the
// divisions; d = 0 and d >= 9, which look up something, replaced after.
HWY_INLINE Aligned AlignmentStep(const Ordered& o, const Constants& k) {
  const DU du;
  const VI d = hn::Sub(o.el, o.es);
  const auto indices = hn::IndicesFromVec(du, hn::BitCast(du, hn::And(d, hn::Set(DI(), 7))));
  const VU multiplier = hn::TableLookupLanes(k.align_multiplier, indices);
  const VU shift = hn::TableLookupLanes(k.align_shift, indices);
  const VI twice = hn::BitCast(DI(), hn::Shr(MulHigh32(hn::BitCast(du, o.ms), multiplier), shift));
  const auto none_dropped = hn::Eq(d, hn::Zero(DI()));
  const auto vanished = hn::Gt(d, hn::Set(DI(), 8));
  const VI q2 = hn::IfThenZeroElse(vanished, Select(none_dropped, hn::Add(o.ms, o.ms), twice));
  return Aligned{hn::ShiftRight<1>(q2), hn::ShiftRight<1>(hn::Add(q2, hn::Set(DI(), 1)))};
}

struct Sum {
  VI t, e;
};

// Sum, normalisation and rounding. Departs: one comparison for both ends, as
// a sum that reaches 10^8 with its rounding is (sum + 5) div 10 one place up.
HWY_INLINE Sum SumStep(const Ordered& o, const Aligned& a, const Constants& k) {
  const VI sum = hn::Add(o.ml, a.w);
  const VI rounded = hn::Add(o.ml, a.w_up);
  const auto nine = hn::Gt(rounded, k.end_less_1);
  return Sum{Select(nine, Div10(hn::Add(sum, hn::Set(DI(), 5)), k.tenth), rounded),
             hn::Sub(o.el, hn::VecFromMask(DI(), nine))};
}

struct Difference {
  VI t, e;
  VI magnitude;          // before normalisation
  VI signed_difference;  // negative where turned round
};

// Difference and normalisation. Departs: at most one leading digit lost
// (kShortestDifference), the rest is left to the exact path.
HWY_INLINE Difference DifferenceStep(const Ordered& o, const Aligned& a, const Constants& k) {
  const VI signed_difference = hn::Sub(o.ml, a.w_up);
  const VI magnitude = hn::Abs(signed_difference);
  const auto short_by_one = hn::Lt(magnitude, k.min);
  return Difference{Select(short_by_one, hn::Mul(magnitude, k.ten), magnitude),
                    hn::Add(o.el, hn::VecFromMask(DI(), short_by_one)), magnitude,
                    signed_difference};
}

// Line 23 on a vector of elements a, each with its factor and entry: the
// new elements, and where the fast path took them.
struct Updated {
  VI mantissa, exponent;
  Cond fast;
};

HWY_INLINE Updated Update(const Factors& f, const Entry& p, const Constants& k, VI a_signed,
                          VI a_exponent) {
  const DU du;
  const VI a_mantissa = hn::Abs(a_signed);
  const VU a_negative = hn::BitCast(du, hn::ShiftRight<31>(a_signed));  // all ones for minus

  const Product y = ProductStep(f, p, k);
  const Ordered o = OrderStep(a_mantissa, a_exponent, a_negative, y);
  const Aligned a = AlignmentStep(o, k);
  const Sum sum = SumStep(o, a, k);
  const Difference difference = DifferenceStep(o, a, k);

  // Departs: both ways taken, the result chosen by the signs, lane by lane.
  const auto same = hn::RebindMask(DI(), hn::Eq(a_negative, y.y_negative));
  const VI tm = Select(same, sum.t, difference.t);
  const VI e = Select(same, sum.e, difference.e);
  const Cond fits = Either(Is(same), Is(hn::Gt(difference.magnitude, k.shortest_less_1)));
  const Cond fast =
      NotAnd(Is(hn::Gt(y.t, k.carry_less_1)),
             NotAnd(Is(hn::Gt(o.el, k.highest)), Both(Is(hn::Gt(o.es, k.lowest_less_1)), fits)));
  const VU turned = hn::AndNot(hn::BitCast(du, Ones(Is(same))),
                               hn::BitCast(du, hn::ShiftRight<31>(difference.signed_difference)));
  const VU negative = hn::Xor(o.l_negative, turned);
  return Updated{Choose(fast, BySign(negative, hn::Neg(tm), tm), a_signed),
                 Choose(fast, e, a_exponent), fast};
}

// The lanes of a condition as bits, the first lane lowest.
HWY_INLINE std::uint64_t Bits(Cond c) {
  std::uint8_t bits[8] = {};
  hn::StoreMaskBits(DI(), MaskOf(c), bits);
  return std::uint64_t{bits[0]} | std::uint64_t{bits[1]} << 8;
}

// Line 23 for rows i0 to i0 + kLanes - 1 of one column; returns the rows it
// updated, as bits.
HWY_INLINE std::uint64_t UpdateRows(const Factors& f, int i0, const Entry& p, const Constants& k,
                                    std::int32_t* mantissa, std::int32_t* exponent) {
  const Updated u = Update(f, p, k, hn::Load(DI(), mantissa + i0), hn::Load(DI(), exponent + i0));
  hn::Store(u.mantissa, DI(), mantissa + i0);
  hn::Store(u.exponent, DI(), exponent + i0);
  return Bits(u.fast) << i0;
}

// UpdateRows for rows 0 to kLanes - 1 of a problem that fits them, the
// pivot row's lane taken in as p: line 23 leaves it as it comes in, so that
// the column leaves with line 18's quotient in it, from the kernel's own
// store.
HWY_INLINE std::uint64_t UpdateRowsWithPivot(const Factors& f, const Entry& p, const Constants& k,
                                             hn::Mask<DI> pivot, std::int32_t* mantissa,
                                             std::int32_t* exponent) {
  const Updated u = Update(f, p, k, hn::IfThenElse(pivot, p.m_p, hn::Load(DI(), mantissa)),
                           hn::IfThenElse(pivot, p.e_p, hn::Load(DI(), exponent)));
  hn::Store(u.mantissa, DI(), mantissa);
  hn::Store(u.exponent, DI(), exponent);
  return Bits(u.fast);
}

// Rows that fill half a vector or less: two columns to a vector, the lower
// half of the lanes the first rows of column `lower`, the upper half those
// of `upper`. Returns the rows updated in each, as bits side by side.
inline constexpr std::size_t kHalf = kLanes / 2;

// The pivot row's lanes are taken in as p, as UpdateRowsWithPivot has it.
HWY_INLINE std::uint64_t UpdatePair(const Factors& f, const Entry& p, const Constants& k,
                                    hn::Mask<DI> pivot, std::int32_t* lower_mantissa,
                                    std::int32_t* lower_exponent, std::int32_t* upper_mantissa,
                                    std::int32_t* upper_exponent) {
  const hn::Half<DI> dh;
  const VI a_mantissa =
      hn::Combine(DI(), hn::Load(dh, upper_mantissa), hn::Load(dh, lower_mantissa));
  const VI a_exponent =
      hn::Combine(DI(), hn::Load(dh, upper_exponent), hn::Load(dh, lower_exponent));
  const Updated u = Update(f, p, k, hn::IfThenElse(pivot, p.m_p, a_mantissa),
                           hn::IfThenElse(pivot, p.e_p, a_exponent));
  hn::Store(hn::LowerHalf(dh, u.mantissa), dh, lower_mantissa);
  hn::Store(hn::UpperHalf(dh, u.mantissa), dh, upper_mantissa);
  hn::Store(hn::LowerHalf(dh, u.exponent), dh, lower_exponent);
  hn::Store(hn::UpperHalf(dh, u.exponent), dh, upper_exponent);
  return Bits(u.fast);
}

// A problem whose rows fill half a vector or less: two columns to a vector,
// the factors once, in registers. Every column is loaded and stored by
// halves, so that each load finds a store of its own size to take its
// lanes from, where a load of a whole vector after stores of halves would
// wait for them to reach the cache.
HWY_INLINE std::uint64_t UpdateStepHalfVector(const StepFactors& f, const PivotRow& row,
                                              WorkingMatrix& w, std::uint64_t* done,
                                              const Constants& k) {
  const hn::Half<DI> dh;
  const auto twice = [](hn::Vec<hn::Half<DI>> half) { return hn::Combine(DI(), half, half); };
  const VI rows = twice(hn::Iota(dh, 0));
  const Factors factors = FactorsOf(twice(hn::Load(dh, w.mantissa[f.column])),
                                    twice(hn::Load(dh, w.exponent[f.column])), rows, f.column);
  const auto pivot = hn::Eq(rows, hn::Set(DI(), f.column));
  constexpr std::uint64_t kLower = (std::uint64_t{1} << kHalf) - 1;
  std::uint64_t every = ~std::uint64_t{0};
  int c = 0;
  for (; c + 1 < row.count; c += 2) {
    const int lower = row.column[c];
    const int upper = row.column[c + 1];
    const std::uint64_t bits =
        UpdatePair(factors, LoadEntryPair(row, c), k, pivot, w.mantissa[lower], w.exponent[lower],
                   w.mantissa[upper], w.exponent[upper]);
    done[c] = bits & kLower;
    done[c + 1] = bits >> kHalf;
    every &= done[c] & done[c + 1];
  }
  if (c < row.count) {
    // The last column alone, in both halves.
    const int j = row.column[c];
    done[c] = UpdatePair(factors, LoadEntry(row, c), k, pivot, w.mantissa[j], w.exponent[j],
                         w.mantissa[j], w.exponent[j]) &
              kLower;
    every &= done[c];
  }
  return every;
}

// A problem whose rows fit one vector: its factors once, in registers.
HWY_INLINE std::uint64_t UpdateStepOneVector(const StepFactors& f, const PivotRow& row,
                                             WorkingMatrix& w, std::uint64_t* done,
                                             const Constants& k) {
  const VI rows = hn::Iota(DI(), 0);
  const Factors factors = FactorsOf(hn::Load(DI(), w.mantissa[f.column]),
                                    hn::Load(DI(), w.exponent[f.column]), rows, f.column);
  const auto pivot = hn::Eq(rows, hn::Set(DI(), f.column));
  std::uint64_t every = ~std::uint64_t{0};
  for (int c = 0; c < row.count; ++c) {
    const int j = row.column[c];
    done[c] =
        UpdateRowsWithPivot(factors, LoadEntry(row, c), k, pivot, w.mantissa[j], w.exponent[j]);
    every &= done[c];
  }
  return every;
}

std::uint64_t UpdateStep(const StepFactors& f, const PivotRow& row, WorkingMatrix& w,
                         std::uint64_t* done) {
  const Constants k = MakeConstants();
  if (f.rows <= static_cast<int>(kHalf)) return UpdateStepHalfVector(f, row, w, done, k);
  if (f.rows <= static_cast<int>(kLanes)) return UpdateStepOneVector(f, row, w, done, k);
  std::uint64_t every = ~std::uint64_t{0};
  for (int c = 0; c < row.count; ++c) {
    const Entry p = LoadEntry(row, c);
    std::int32_t* const mantissa = w.mantissa[row.column[c]];
    std::int32_t* const exponent = w.exponent[row.column[c]];
    std::uint64_t column_done = 0;
    for (int i0 = 0; i0 < f.rows; i0 += static_cast<int>(kLanes))
      column_done |= UpdateRows(LoadFactors(f, i0), i0, p, k, mantissa, exponent);
    // Row K gets p itself: line 18's quotient.
    mantissa[f.column] = static_cast<std::int32_t>(SignedMantissa(row, c));
    exponent[f.column] = static_cast<std::int32_t>(Exponent(row, c));
    done[c] = column_done;
    every &= column_done;
  }
  return every;
}

#else  // vectors of fewer than eight 32-bit lanes: the scalar kernel only

std::uint64_t UpdateStep(const StepFactors&, const PivotRow& row, WorkingMatrix&,
                         std::uint64_t* done) {
  for (int c = 0; c < row.count; ++c) done[c] = 0;
  return 0;
}

#endif

}  // namespace simeq::elimination::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace simeq::elimination {

// The choice is made here rather than by Highway's own dispatch
// (HWY_DYNAMIC_DISPATCH), which needs its shared library: a program that only
// asks that library for the supported targets measured 4 to 5 ms slower per
// run than one that asks the processor (300 pinned runs each, 6.3 to 7.6
// against 2.4 to 2.5 ms), more than a whole problem of five equations takes.
// The kernels themselves use Highway's headers only.
std::span<const VectorKernel> vector_kernels() {
  struct Found {
    VectorKernel kernels[2];
    std::size_t count = 0;
  };
  static const Found found = [] {
    Found f;
#if HWY_ARCH_X86 && defined(__GNUC__)
#if HWY_TARGETS & HWY_AVX3
    if (processor_has(X86Feature::Avx512F) && processor_has(X86Feature::Avx512Vl) &&
        processor_has(X86Feature::Avx512Dq) && processor_has(X86Feature::Avx512Bw))
      f.kernels[f.count++] = VectorKernel{"AVX3", &N_AVX3::UpdateStep};
#endif
#if HWY_TARGETS & HWY_AVX2
    if (processor_has(X86Feature::Avx2) && processor_has(X86Feature::Fma) &&
        processor_has(X86Feature::Bmi2))
      f.kernels[f.count++] = VectorKernel{"AVX2", &N_AVX2::UpdateStep};
#endif
#endif
    return f;
  }();
  return {found.kernels, found.count};
}

StepKernel vector_kernel() {
  const std::span<const VectorKernel> all = vector_kernels();
  return all.empty() ? nullptr : all.front().step;
}

}  // namespace simeq::elimination
#endif
